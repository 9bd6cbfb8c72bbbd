/*
 * Turns an application print setting and its value into the text the cloud service expects, by
 * finding the value's row in a per-setting table and picking one of that row's entries. A lookup
 * runs from matchedCPValueForSettingName through the row search to matchForSettingName, which
 * reads a map filled on first use from the virtual table methods. The laser matcher changes only
 * the tray table and inherits the rest. Both matchers are process-wide instances, so that map is
 * state shared between threads and stays unchanged once built.
 */
#include "GBCPNameMatcher.h"

#include "Spoolcraft/PrintService/core/NSStringModelNameExtension.h"

#include <mutex>

namespace {
// Orientation is a number on the application side; rows are compared by their text.
bool sameApplicationValue(const QVariant &a, const QVariant &b)
{
    // Both sides must be valid, because an invalid variant's text is empty and would equal a valid
    // empty string. Compared by text, the orientation row keyed 0 is found for the number 0 and
    // for "0" alike.
    return a.isValid() && b.isValid() && a.toString() == b.toString();
}
} // namespace

const QMap<QString, QString> &GBCPNameMatcher::serviceSettingNames()
{
    static const QMap<QString, QString> names {
        { QStringLiteral("quality"), QStringLiteral("quality") },
        { QStringLiteral("media"), QStringLiteral("mediatype") },
        { QStringLiteral("duplex-mode"), QStringLiteral("plex") },
        { QStringLiteral("colorMode"), QStringLiteral("color") },
        { QStringLiteral("selectedTray"), QStringLiteral("inputbin") },
        { QStringLiteral("numberOfCopies"), QStringLiteral("numberOfCopies") },
        { QStringLiteral("paper-option"), QStringLiteral("mediasize") },
        { QStringLiteral("orientation"), QStringLiteral("orientation") },
    };
    return names;
}

std::shared_ptr<GBCPNameMatcher> GBCPNameMatcher::nameMatcherForModelName(const QString &modelName)
{
    // Local statics are initialised once even when threads race here, and they keep both matchers
    // and their built maps until the process ends.
    static const auto base = std::make_shared<GBCPNameMatcherBase>();
    static const auto laser = std::make_shared<GBCPCorinNameMatcher>();
    if (!modelName.isEmpty() && NSStringModelNameExtension::isCorinDeviceModelName(modelName))
        return laser;
    return base;
}

GBCPValueTable GBCPNameMatcherBase::mediaTypeMatch() const
{
    return { { QStringLiteral("plain-paper"), { QStringLiteral("Plain") } },
        { QStringLiteral("photo-paper"), { QStringLiteral("LightGlossy"), QStringLiteral("NQGlossy220") } } };
}

GBCPValueTable GBCPNameMatcherBase::paperMatch() const
{
    // Entry order matters in a row with several names: for photo-l-35x5 the millimetre name is
    // tried before the inch name of the same size (3.5 x 25.4 = 88.9).
    return { { QStringLiteral("na-letter"), { QStringLiteral("NaLetter_8.5x11in") } },
        { QStringLiteral("iso-a4"), { QStringLiteral("IsoA4_210x297mm") } },
        { QStringLiteral("na-legal"), { QStringLiteral("NaLegal_8.5x14in") } },
        { QStringLiteral("photo-4x6-10x15"), { QStringLiteral("NaIndex_4x6_4x6in") } },
        { QStringLiteral("photo-5x7-13x18"), { QStringLiteral("Na_5x7_5x7in") } },
        { QStringLiteral("photo-l-35x5"),
            { QStringLiteral("OmPhoto_89x127mm"), QStringLiteral("oe_photo-l_3.5x5in") } } };
}

GBCPValueTable GBCPNameMatcherBase::colorMatch() const
{
    return { { QStringLiteral("black-and-white"), { QStringLiteral("Grey_K") } },
        { QStringLiteral("grayscale"), { QStringLiteral("Grey_CMY") } },
        { QStringLiteral("color"), { QStringLiteral("Color") } } };
}

GBCPValueTable GBCPNameMatcherBase::qualityMatch() const
{
    return { { QStringLiteral("normal"), { QStringLiteral("Normal") } },
        { QStringLiteral("draft"), { QStringLiteral("FastDraft") } } };
}

GBCPValueTable GBCPNameMatcherBase::inputBinMatch() const
{
    return { { QStringLiteral("auto-tray-selection"), { QStringLiteral("AutoSelect") } },
        { QStringLiteral("photo-tray"), { QStringLiteral("PhotoTray") } },
        { QStringLiteral("main-tray"), { QStringLiteral("Tray1"), QStringLiteral("Main") } } };
}

GBCPValueTable GBCPNameMatcherBase::plexModeMatch() const
{
    return { { QStringLiteral("off"), { QStringLiteral("None") } },
        { QStringLiteral("on"), { QStringLiteral("Duplex") } } };
}

GBCPValueTable GBCPNameMatcherBase::orientationMatch() const
{
    return { { 0, { QStringLiteral("Portrait") } }, { 1, { QStringLiteral("Landscape") } } };
}

const QMap<QString, GBCPValueTable> &GBCPNameMatcherBase::settingsMatchMap() const
{
    // Shared matchers are read from several threads; the map is built once under a lock.
    static std::mutex buildLock;
    // The lock is released on return while the caller goes on using the reference. That works only
    // because the map is never reset or altered after it is set.
    std::lock_guard lock(buildLock);
    if (!m_settingsMatchMap) {
        // The table methods run with the lock held, and std::mutex is not recursive: an override
        // that called back into settingsMatchMap would deadlock.
        m_settingsMatchMap = QMap<QString, GBCPValueTable> {
            { QStringLiteral("media"), mediaTypeMatch() },
            { QStringLiteral("paper-option"), paperMatch() },
            { QStringLiteral("colorMode"), colorMatch() },
            { QStringLiteral("quality"), qualityMatch() },
            { QStringLiteral("selectedTray"), inputBinMatch() },
            { QStringLiteral("duplex-mode"), plexModeMatch() },
            { QStringLiteral("orientation"), orientationMatch() },
        };
    }
    return *m_settingsMatchMap;
}

std::optional<GBCPValueTable> GBCPNameMatcherBase::matchForSettingName(const QString &setting) const
{
    const auto &map = settingsMatchMap();
    const auto found = map.constFind(setting);
    // numberOfCopies ends here: it has a service name but no value table. The callers below treat
    // null as an empty table.
    if (found == map.constEnd())
        return std::nullopt;
    return *found;
}

QVariantList GBCPNameMatcherBase::applicapableValuesForSetting(const QString &setting) const
{
    QVariantList values;
    for (const GBCPValueMatch &row : matchForSettingName(setting).value_or(GBCPValueTable()))
        values.append(row.value);
    return values;
}

std::optional<QStringList> GBCPNameMatcherBase::matchedCPValuesForSettingName(
    const QString &setting, const QVariant &value) const
{
    for (const GBCPValueMatch &row : matchForSettingName(setting).value_or(GBCPValueTable()))
        if (sameApplicationValue(row.value, value))
            return row.CPValues;
    return std::nullopt;
}

QString GBCPNameMatcherBase::defaultCPValueForSettingName(
    const QString &setting, const QVariant &value, const std::optional<QStringList> &availableCPValues) const
{
    // With "main-tray" and only "Tray3" offered, the base row (Tray1, Main) fails and "Tray3" is
    // the answer. Without an offered list there is nothing to fall back on.
    if (setting == QLatin1String("selectedTray") && value.toString() == QLatin1String("main-tray") && availableCPValues
        && !availableCPValues->isEmpty())
        return availableCPValues->first();
    return {};
}

QString GBCPNameMatcherBase::matchedCPValueForSettingName(
    const QString &setting, const QVariant &value, const std::optional<QStringList> &availableCPValues) const
{
    // The row's order decides, not the offered order: photo-paper with "NQGlossy220" offered skips
    // LightGlossy and gives NQGlossy220, while no list at all gives LightGlossy. A list that is
    // present but empty rejects every candidate.
    for (const QString &candidate : matchedCPValuesForSettingName(setting, value).value_or(QStringList()))
        if (!availableCPValues || availableCPValues->contains(candidate))
            return candidate;
    return defaultCPValueForSettingName(setting, value, availableCPValues);
}

GBCPValueTable GBCPCorinNameMatcher::inputBinMatch() const
{
    // Tray1 means the photo tray here but the main tray in the base table, so the choice of
    // matcher decides which tray a job is sent to.
    return { { QStringLiteral("auto-tray-selection"), { QStringLiteral("AutoSelect") } },
        { QStringLiteral("photo-tray"), { QStringLiteral("Tray1"), QStringLiteral("AlternateTray") } },
        { QStringLiteral("main-tray"), { QStringLiteral("MainTray"), QStringLiteral("Tray2") } } };
}

std::optional<GBCPValueTable> GBCPCorinNameMatcher::matchForSettingName(const QString &setting) const
{
    // Answered without the shared map or its lock. The map's own tray entry comes from the same
    // override, so the two agree.
    if (setting == QLatin1String("selectedTray"))
        return inputBinMatch();
    return GBCPNameMatcherBase::matchForSettingName(setting);
}
