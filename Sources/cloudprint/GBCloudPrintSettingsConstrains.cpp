/*
 * Works out which application values a printer accepts for a setting by narrowing its input bins
 * and translating candidates through the name matcher. A query first filters the bins by the tray,
 * paper, media and duplex mode in force, then keeps the application values that match something
 * the remaining bins offer. Quality and colour mode are read directly from the processing
 * elements, so the bins do not affect them. Answers follow the value set stored last, so it has to
 * be set before asking.
 */
#include "GBCloudPrintSettingsConstrains.h"

#include "GBCloudPrintPrinterAttributes.h"

namespace {
const QString cpcMedia = QStringLiteral("media");
const QString cpcPaperOption = QStringLiteral("paper-option");
const QString cpcDuplexMode = QStringLiteral("duplex-mode");
const QString cpcSelectedTray = QStringLiteral("selectedTray");

// Bins without a name are left out, so positions in the result need not line up with positions in
// the bin list.
QStringList cpcBinNames(const QVariantList &bins)
{
    QStringList names;
    for (const QVariant &bin : bins) {
        const QString name = InputBinAddition::name(bin.toMap());
        if (!name.isNull())
            names.append(name);
    }
    return names;
}
} // namespace

std::shared_ptr<GBCloudPrintSettingsConstrains> GBCloudPrintSettingsConstrains::create(
    const std::optional<QVariantMap> &processingElements, std::shared_ptr<GBCPNameMatcher> nameMatcher,
    const std::optional<GBPaper> &paper)
{
    if (!processingElements || !nameMatcher)
        return nullptr;
    return std::make_shared<GBCloudPrintSettingsConstrains>(*processingElements, std::move(nameMatcher), paper);
}

GBCloudPrintSettingsConstrains::GBCloudPrintSettingsConstrains(
    QVariantMap processingElements, std::shared_ptr<GBCPNameMatcher> nameMatcher, std::optional<GBPaper> paper)
    : m_supportedProcessingElements(std::move(processingElements))
    , m_nameMatcher(std::move(nameMatcher))
    , m_paper(std::move(paper))
{ }

QSet<QString> GBCloudPrintSettingsConstrains::availableValuesForSetting(
    const QString &setting, const std::optional<QStringList> &CPValues) const
{
    QSet<QString> allowed;
    // A null translation is what excludes a candidate. The set keeps the application's own value,
    // not the printer's name for it.
    for (const QVariant &value : m_nameMatcher->applicapableValuesForSetting(setting))
        if (!m_nameMatcher->matchedCPValueForSettingName(setting, value, CPValues).isNull())
            allowed.insert(value.toString());
    return allowed;
}

QVariantList GBCloudPrintSettingsConstrains::filteredCPInputBins() const
{
    const QVariantList bins = ProcessingElementsAddition::supportedCPInputBins(m_supportedProcessingElements);
    const QVariant tray = m_currentValueSet.value(cpcSelectedTray);
    // A chosen tray decides alone: paper, media and duplex are not checked, and the answer holds
    // one bin at most. A tray that matches no bin gives an empty list instead of falling back to
    // the others.
    if (tray.isValid()) {
        const QString name = m_nameMatcher->matchedCPValueForSettingName(cpcSelectedTray, tray, cpcBinNames(bins));
        const QVariantMap bin = InputBinsAddition::CPInputBinWithName(bins, name);
        if (name.isNull() || bin.isEmpty())
            return {};
        return { bin };
    }

    QString paperName;
    if (m_paper) {
        paperName = m_paper->name();
        // Bins list plain sizes, so a name made of "na-letter" and the suffix is looked up as
        // "na-letter".
        if (paperName.endsWith(GBPaper::BorderlessSuffix))
            paperName.chop(GBPaper::BorderlessSuffix.size());
    }
    const QVariant media = m_currentValueSet.value(cpcMedia);
    const QVariant duplex = m_currentValueSet.value(cpcDuplexMode);
    QVariantList usable;
    for (const QVariant &entry : bins) {
        const QVariantMap bin = entry.toMap();
        if (m_paper
            && m_nameMatcher
                   ->matchedCPValueForSettingName(
                       cpcPaperOption, paperName, InputBinAddition::supportedCPMediaSizes(bin))
                   .isNull())
            continue;
        if (media.isValid()
            && m_nameMatcher->matchedCPValueForSettingName(
                                cpcMedia, media, InputBinAddition::supportedCPMediaTypes(bin))
                   .isNull())
            continue;
        // An unset mode or "off" keeps the bin. With "on" and two bins of which one can print on
        // both sides, only that one stays.
        if (duplex.isValid() && duplex.toString() != QLatin1String("off") && !InputBinAddition::isDuplexSupported(bin))
            continue;
        usable.append(bin);
    }
    return usable;
}

std::optional<QSet<QString>> GBCloudPrintSettingsConstrains::availableValueSetForSetting(const QString &setting) const
{
    const QVariantList bins = filteredCPInputBins();
    if (setting == cpcMedia)
        return availableValuesForSetting(setting, InputBinsAddition::supportedCPMediaTypes(bins));
    if (setting == QLatin1String("quality")) {
        const QVariant list = m_supportedProcessingElements.value(GBCloudPrintPrinterAttributes::Quality);
        // A missing attribute is passed on as no list at all, which the matcher can tell apart
        // from a list that is empty.
        return availableValuesForSetting(
            setting, list.isValid() ? std::optional<QStringList>(list.toStringList()) : std::nullopt);
    }
    if (setting == QLatin1String("colorMode")) {
        const QVariant list = m_supportedProcessingElements.value(GBCloudPrintPrinterAttributes::Color);
        return availableValuesForSetting(
            setting, list.isValid() ? std::optional<QStringList>(list.toStringList()) : std::nullopt);
    }
    if (setting == cpcDuplexMode) {
        // Tested before the bins, so a bin that supports duplex cannot bring "on" back for legal
        // paper while the flag is set.
        if (m_paper && m_paper->name() == QLatin1String("na-legal") && m_legalDuplexDisabled)
            return QSet<QString> { QStringLiteral("off") };
        if (InputBinsAddition::isDuplexSupported(bins))
            return QSet<QString> { QStringLiteral("off"), QStringLiteral("on") };
        return std::nullopt;
    }
    if (setting == cpcSelectedTray)
        return availableValuesForSetting(setting, cpcBinNames(bins));
    return std::nullopt;
}

QVariantList GBCloudPrintSettingsConstrains::availableValuesForSetting(const QString &setting) const
{
    QVariantList list;
    // Null and an empty set both become an empty list here, and the order is that of a hash set.
    // Callers that need the difference have to use the set version.
    for (const QString &value : availableValueSetForSetting(setting).value_or(QSet<QString>()))
        list.append(value);
    return list;
}
