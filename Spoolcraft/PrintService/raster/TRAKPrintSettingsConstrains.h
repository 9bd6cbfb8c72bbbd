#pragma once

#include "GBPrintSettingsConstrains.h"

#include <QtCore/QSet>
#include <QtCore/QStringList>

// The settings a raster-kit printer allows: the print modes its family really supports (quality,
// media type, colour mode, and whether the mode prints two-sided with the chosen paper) and the
// trays usable for the chosen paper.
class TRAKPrintSettingsConstrains : public GBPrintSettingsConstrains
{
public:
    static const QStringList &duplexModesForAllowedDuplexPrinting();
    static const QStringList &duplexModesForDisallowedDuplexPrinting();

    // Empty names leave their key out of the mode.
    void appendPrintModeWithQuality(
        const QString &quality, const QString &mediaType, const QString &colorMode, bool duplexCapable);
    // An empty name is ignored.
    void appendPaperTray(const QString &tray);

    const QList<QVariantMap> &printModes() const { return m_printModes; }
    QStringList paperTrays() const;

    bool isEmpty() const override { return false; }
    std::optional<QVariantMap> currentValueSet() const override { return m_currentValueSet; }
    void setCurrentValueSet(const QVariantMap &valueSet) override;
    QVariantList availableValuesForSetting(const QString &setting) const override;

    // The current values with "duplex-mode" reduced to a two-sided requirement.
    const QVariantMap &requiredValueSet() const;
    // The print modes that match the required values.
    const QList<QVariantMap> &filteredPrintModes() const;

private:
    QList<QVariantMap> m_printModes;
    QStringList m_paperTrays;
    std::optional<QVariantMap> m_currentValueSet;
    mutable std::optional<QVariantMap> m_requiredValueSet;
    mutable std::optional<QList<QVariantMap>> m_filteredPrintModes;
};
