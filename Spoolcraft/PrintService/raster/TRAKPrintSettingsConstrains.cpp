/*
 * Keeps a list of print modes and a list of trays, and answers which values a setting can still
 * take given the values already chosen. Modes and trays are appended first or later; a query turns
 * the chosen values into requirements, filters the modes by them and collects the distinct values
 * left. Requirements and filtered modes are computed on first use inside const methods and kept
 * until a change drops them.
 */
#include "TRAKPrintSettingsConstrains.h"

namespace {
const QString DuplexKey = QStringLiteral("duplex-mode");
const QString DuplexOff = QStringLiteral("off");
} // namespace

const QStringList &TRAKPrintSettingsConstrains::duplexModesForAllowedDuplexPrinting()
{
    static const QStringList modes { DuplexOff, QStringLiteral("short-edge-binding"),
        QStringLiteral("long-edge-binding") };
    return modes;
}

const QStringList &TRAKPrintSettingsConstrains::duplexModesForDisallowedDuplexPrinting()
{
    static const QStringList modes { DuplexOff };
    return modes;
}

void TRAKPrintSettingsConstrains::appendPrintModeWithQuality(
    const QString &quality, const QString &mediaType, const QString &colorMode, bool duplexCapable)
{
    QVariantMap mode;
    if (!quality.isEmpty())
        mode.insert(QStringLiteral("quality"), quality);
    if (!mediaType.isEmpty())
        mode.insert(QStringLiteral("media"), mediaType);
    if (!colorMode.isEmpty())
        mode.insert(QStringLiteral("colorMode"), colorMode);
    // Stored as a bool, while the value set holds a binding name; requiredValueSet() bridges the
    // two. Unlike the other keys, this one is present in every mode.
    mode.insert(DuplexKey, duplexCapable);
    m_printModes.append(mode);
    // Destroys the list that filteredPrintModes() returned by reference, so a caller must not hold
    // it across an append. The required values depend only on the current value set and stay.
    m_filteredPrintModes.reset();
}

void TRAKPrintSettingsConstrains::appendPaperTray(const QString &tray)
{
    if (!tray.isEmpty() && !m_paperTrays.contains(tray))
        m_paperTrays.append(tray);
}

QStringList TRAKPrintSettingsConstrains::paperTrays() const
{
    return m_paperTrays;
}

void TRAKPrintSettingsConstrains::setCurrentValueSet(const QVariantMap &valueSet)
{
    // An equal value set filters to the same modes: the cache stays valid.
    if (m_currentValueSet && *m_currentValueSet == valueSet)
        return;
    m_currentValueSet = valueSet;
    m_requiredValueSet.reset();
    m_filteredPrintModes.reset();
}

const QVariantMap &TRAKPrintSettingsConstrains::requiredValueSet() const
{
    if (!m_requiredValueSet) {
        QVariantMap required = m_currentValueSet.value_or(QVariantMap());
        const auto duplex = required.find(DuplexKey);
        // "off" drops the key, since a mode that can print two-sided also prints one-sided. Any
        // other value becomes true: quality "best" with "long-edge-binding" requires quality
        // "best" and duplex true, matching the bool in the modes.
        if (duplex != required.end()) {
            if (duplex.value().toString() == DuplexOff)
                required.erase(duplex);
            else
                duplex.value() = true;
        }
        m_requiredValueSet = required;
    }
    return *m_requiredValueSet;
}

const QList<QVariantMap> &TRAKPrintSettingsConstrains::filteredPrintModes() const
{
    if (!m_filteredPrintModes) {
        if (!m_currentValueSet || m_currentValueSet->isEmpty()) {
            m_filteredPrintModes = m_printModes;
        } else {
            const QVariantMap &required = requiredValueSet();
            QList<QVariantMap> filtered;
            for (const QVariantMap &mode : m_printModes) {
                bool allowed = true;
                for (auto it = required.cbegin(); allowed && it != required.cend(); ++it) {
                    // A mode without the key accepts any value for it, so a chosen tray, which no
                    // mode records, rules nothing out.
                    const auto value = mode.find(it.key());
                    allowed = value == mode.cend() || value.value() == it.value();
                }
                if (allowed)
                    filtered.append(mode);
            }
            m_filteredPrintModes = filtered;
        }
    }
    return *m_filteredPrintModes;
}

QVariantList TRAKPrintSettingsConstrains::availableValuesForSetting(const QString &setting) const
{
    if (setting.isEmpty())
        return {};
    QVariantList values;
    if (setting == QLatin1String("selectedTray")) {
        for (const QString &tray : m_paperTrays)
            values.append(tray);
        return values;
    }
    if (setting == DuplexKey) {
        bool twoSided = false;
        // One two-sided mode among those left is enough to offer both bindings; if no mode is
        // left, only "off" is offered.
        for (const QVariantMap &mode : filteredPrintModes())
            twoSided = twoSided || mode.value(DuplexKey).toBool();
        for (const QString &name :
            twoSided ? duplexModesForAllowedDuplexPrinting() : duplexModesForDisallowedDuplexPrinting())
            values.append(name);
        return values;
    }
    // Values keep the order in which their modes were appended, and modes lacking the setting add
    // nothing.
    for (const QVariantMap &mode : filteredPrintModes()) {
        const auto value = mode.find(setting);
        if (value != mode.cend() && !values.contains(value.value()))
            values.append(value.value());
    }
    return values;
}
