#pragma once

#include "GBCPNameMatcher.h"

#include "Spoolcraft/PrintService/core/GBPaper.h"
#include "Spoolcraft/PrintService/core/GBPrintSettingsConstrains.h"

#include <QtCore/QSet>

// Which setting values a cloud printer allows, from its supported processing elements: the input
// bins (media sizes, media types, two-sided printing), qualities and colour modes.
class GBCloudPrintSettingsConstrains : public GBPrintSettingsConstrains
{
public:
    // Null without processing elements or matcher; the paper may be absent.
    static std::shared_ptr<GBCloudPrintSettingsConstrains> create(const std::optional<QVariantMap> &processingElements,
        std::shared_ptr<GBCPNameMatcher> nameMatcher, const std::optional<GBPaper> &paper);

    GBCloudPrintSettingsConstrains(
        QVariantMap processingElements, std::shared_ptr<GBCPNameMatcher> nameMatcher, std::optional<GBPaper> paper);

    bool isEmpty() const override { return false; }
    std::optional<QVariantMap> currentValueSet() const override { return m_currentValueSet; }
    void setCurrentValueSet(const QVariantMap &valueSet) override { m_currentValueSet = valueSet; }

    // The application values the printer allows for the setting; null for a setting it does not
    // constrain, and an empty set when it allows none.
    std::optional<QSet<QString>> availableValueSetForSetting(const QString &setting) const;
    // The print info's view of the same answer: a list, where an empty one means "unconstrained".
    QVariantList availableValuesForSetting(const QString &setting) const override;

    // The bins the current values and the paper leave usable.
    QVariantList filteredCPInputBins() const;
    // Application values of the setting whose translation against the offered values exists.
    QSet<QString> availableValuesForSetting(const QString &setting, const std::optional<QStringList> &CPValues) const;

    bool legalDuplexDisabled() const { return m_legalDuplexDisabled; }
    void setLegalDuplexDisabled(bool disabled) { m_legalDuplexDisabled = disabled; }

    const QVariantMap &supportedProcessingElements() const { return m_supportedProcessingElements; }
    const std::shared_ptr<GBCPNameMatcher> &nameMatcher() const { return m_nameMatcher; }
    const std::optional<GBPaper> &paper() const { return m_paper; }

private:
    QVariantMap m_supportedProcessingElements;
    std::shared_ptr<GBCPNameMatcher> m_nameMatcher;
    std::optional<GBPaper> m_paper;
    bool m_legalDuplexDisabled = false;
    QVariantMap m_currentValueSet;
};
