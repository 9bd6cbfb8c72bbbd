/*
 * Implements the general print preset and the tables that map a category name to a default preset
 * or to a preset factory. Values that vary by class go through virtual methods, and copying goes
 * through the factory from presetClass(), so shared code here works for derived presets too.
 * Archiving writes the name and settings under two keys, and decoding checks their types before a
 * preset is made.
 */
#include "GBPrintPreset.h"

#include "GBEverydayPrintPreset.h"
#include "GBMixedPrintPreset.h"
#include "GBPaperDescriptionManager.h"
#include "GBPhotoPrintPreset.h"
#include "GBValueText.h"
#include "platform/Bundle.h"

#include <QtCore/QLocale>

namespace {
// These keys are part of the archive format: encodeWithCoder and decodeFields must use the same
// ones, and renaming them makes existing archives unreadable.
const QString PresetNameKey = QStringLiteral("preset-name");
const QString SettingsKey = QStringLiteral("preset-settings");

// Registration runs during static initialisation. The string must equal what className() returns,
// since that is the name written to the archive. The returned true only gives the constant a
// value.
const bool registeredGBPrintPreset = [] {
    platform::KeyedUnarchiver::registerClass<GBPrintPreset>(QStringLiteral("GBPrintPreset"));
    return true;
}();
} // namespace

GBPrintPreset::GBPrintPreset(const QString &name, const QVariantMap &settings)
    : m_name(name)
    , m_settings(settings)
{ }

std::shared_ptr<GBPrintPreset> GBPrintPreset::presetNamed(const QString &name, const QVariantMap &settings)
{
    return std::make_shared<GBPrintPreset>(name, settings);
}

std::shared_ptr<GBPrintPreset> GBPrintPreset::photoCategoryPresetNamed(const QString &name, const QVariantMap &settings)
{
    return GBPhotoPrintPreset::presetNamed(name, settings);
}

std::shared_ptr<GBPrintPreset> GBPrintPreset::everydayCategoryPresetNamed(
    const QString &name, const QVariantMap &settings)
{
    return GBEverydayPrintPreset::presetNamed(name, settings);
}

std::shared_ptr<GBPrintPreset> GBPrintPreset::mixedCategoryPresetNamed(const QString &name, const QVariantMap &settings)
{
    return GBMixedPrintPreset::presetNamed(name, settings);
}

const QMap<QString, GBPrintPreset::PresetPtr> &GBPrintPreset::defaultPresets()
{
    static const QMap<QString, PresetPtr> presets = [] {
        const QString media = QStringLiteral("media");
        const QString quality = QStringLiteral("quality");
        const QString normal = QStringLiteral("normal");
        QMap<QString, PresetPtr> map;
        map.insert(QStringLiteral("photo"),
            photoCategoryPresetNamed(QStringLiteral("Photo-Normal"),
                { { media, QStringLiteral("photo-paper") }, { quality, normal },
                    { QStringLiteral("paperSource"), QStringLiteral("photo-tray") } }));
        map.insert(QStringLiteral("everyday"),
            everydayCategoryPresetNamed(
                QStringLiteral("Plain-Normal"), { { media, QStringLiteral("plain-paper") }, { quality, normal } }));
        // Same name and settings as the everyday preset; only the class, and so the category,
        // tells them apart.
        map.insert(QStringLiteral("mixed"),
            mixedCategoryPresetNamed(
                QStringLiteral("Plain-Normal"), { { media, QStringLiteral("plain-paper") }, { quality, normal } }));
        map.insert(QStringLiteral("general"), presetNamed(QStringLiteral("Default"), {}));
        return map;
    }();
    return presets;
}

const QMap<QString, GBPrintPreset::PresetClass> &GBPrintPreset::presetClassesCatalog()
{
    static const QMap<QString, PresetClass> catalog {
        { QStringLiteral("general"), &GBPrintPreset::presetNamed },
        { QStringLiteral("photo"), &GBPhotoPrintPreset::presetNamed },
        { QStringLiteral("everyday"), &GBEverydayPrintPreset::presetNamed },
        { QStringLiteral("mixed"), &GBMixedPrintPreset::presetNamed },
    };
    return catalog;
}

std::optional<GBPaper> GBPrintPreset::defaultPaperForPresetOfCategory(const QString &category)
{
    // An unknown category yields a null function pointer here, which must be tested before the
    // call below.
    const PresetClass presetClass = presetClassesCatalog().value(category);
    if (!presetClass)
        return std::nullopt;
    // The class values do not depend on the instance, so a blank instance answers for its class.
    const QString paperName = presetClass(QString(), {})->defaultPaperSizeName();
    return GBPaperDescriptionManager::defaultManager().genericPaperNamed(paperName);
}

bool GBPrintPreset::isJapanLocale()
{
    // The match is case-sensitive and looks at the whole name: "ja_JP" gives true, "en_JP" gives
    // false.
    return QLocale().name().contains(QLatin1String("ja"));
}

QString GBPrintPreset::humanReadableName() const
{
    // The stored name doubles as the localisation key, so renaming a preset also changes which
    // text is looked up.
    return platform::localizedString(m_name);
}

QString GBPrintPreset::categoryName() const
{
    return QStringLiteral("general");
}

QString GBPrintPreset::defaultPaperSizeName() const
{
    return QStringLiteral("na-letter");
}

QStringList GBPrintPreset::photoPaperSizes()
{
    QStringList names;
    for (const QString &name :
        { QStringLiteral("photo-l-35x5"), QStringLiteral("photo-4x6-10x15"), QStringLiteral("photo-5x7-13x18") })
        names << GBPaper::borderlessPaperNameForName(name) << name;
    // Three names give six entries, each borderless name directly before its plain one.
    return names;
}

QList<GBPaperOption> GBPrintPreset::singlePaperOptions(const QStringList &names)
{
    QList<GBPaperOption> options;
    for (const QString &name : names)
        if (auto option = GBPaperOption::singlePaperOptionForPaperName(name))
            options.append(*option);
    return options;
}

QStringList GBPrintPreset::supportedPaperSizes() const
{
    return photoPaperSizes() << QStringLiteral("na-letter") << QStringLiteral("iso-a4") << QStringLiteral("na-legal");
}

QList<GBPaperOption> GBPrintPreset::supportedPaperOptions() const
{
    // The sizes come from a virtual call, so a subclass that overrides only supportedPaperSizes()
    // gets matching options.
    return singlePaperOptions(supportedPaperSizes());
}

std::shared_ptr<GBPrintPreset> GBPrintPreset::copy() const
{
    // Going through the class's factory keeps a derived preset's class; constructing a
    // GBPrintPreset here would lose it.
    return presetClass()(m_name, m_settings);
}

QString GBPrintPreset::description() const
{
    // Both places are filled by one arg call, so a "%2" inside a preset name is not taken for a
    // placeholder.
    return QStringLiteral("%1 = %2").arg(GBValueText::object(className().toLatin1().constData(), this),
        QStringLiteral("name = %1, settings = %2").arg(m_name, GBValueText::value(m_settings)));
}

bool GBPrintPreset::isKindOfClassOf(const GBPrintPreset &) const
{
    // Every preset derives from this class, so the base answer is true. It makes isEqual depend on
    // direction: a general preset can equal a derived one with the same name and settings, while
    // the reverse is decided by the derived class.
    return true;
}

size_t GBPrintPreset::hash() const
{
    // Built from the same two fields that isEqualToPreset compares, so equal presets hash alike.
    // The class is left out, so the everyday and mixed defaults collide, which a hash allows.
    return qHash(m_name) ^ GBDictionaryHash(m_settings);
}

void GBPrintPreset::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_name, PresetNameKey);
    coder.encodeValue(m_settings, SettingsKey);
}

bool GBPrintPreset::decodeFields(platform::KeyedUnarchiver &coder, QString &name, QVariantMap &settings)
{
    const QVariant nameValue = coder.decodeValue(PresetNameKey);
    const QVariant settingsValue = coder.decodeValue(SettingsKey);
    // The type is checked rather than converted, because toString() would turn a stored number
    // into a name. A missing name fails here as well.
    if (nameValue.metaType().id() != QMetaType::QString)
        return false;
    // Missing settings are accepted and become an empty map below; only a value of another type is
    // refused.
    if (settingsValue.isValid() && settingsValue.metaType().id() != QMetaType::QVariantMap)
        return false;
    // The outputs are written only after both checks, so a failed read leaves the caller's values
    // untouched.
    name = nameValue.toString();
    settings = settingsValue.toMap();
    return true;
}

std::shared_ptr<GBPrintPreset> GBPrintPreset::decode(platform::KeyedUnarchiver &coder)
{
    QString name;
    QVariantMap settings;
    if (!decodeFields(coder, name, settings))
        return nullptr;
    return presetNamed(name, settings);
}
