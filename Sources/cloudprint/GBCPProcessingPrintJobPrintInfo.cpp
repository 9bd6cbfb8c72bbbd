// The job parameters of a print info for a cloud printer.
#include "GBCPPrintService.h"
#include "GBCPProcessingPrintJob.h"
#include "GBCloudPrintPrinterAttributes.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

namespace {

// Leaves the key out when the matcher found nothing, so a missing key means "no match". Only a
// null string counts as missing; an empty but non-null one is still stored.
void printInfoParameterSet(QVariantMap &parameters, const QString &key, const QString &value)
{
    if (!value.isNull())
        parameters.insert(key, value);
}

// A bin that is not known offers no list: every value of the table counts then.
std::optional<QStringList> printInfoOfferedValues(const QVariantMap &bin, QStringList (*reader)(const QVariantMap &))
{
    if (bin.isEmpty())
        return std::nullopt;
    return reader(bin);
}

} // namespace

// Works in two stages. Printer, job name and copies come straight from the arguments, and without
// a name matcher they are the whole result. The other settings are translated by the matcher into
// the service's values. A printer ID wins over the e-mail address, and with neither the map names
// no printer.
QVariantMap GBCPProcessingPrintJob::printJobParametersForPrintInfo(
    GBPrintInfo &printInfo, const GBCPPrintService &printService)
{
    QVariantMap parameters;
    const QVariantMap elements = AttributesAddition::supportedProcessingElements(printService.attributes());
    const auto matcher = printService.nameMatcher();

    if (!printService.orvioerID().isEmpty())
        parameters.insert(PrinterIDKey, printService.orvioerID());
    else if (!printService.email().isEmpty())
        parameters.insert(PrinterEmailKey, printService.email());
    if (!printInfo.jobName().isEmpty())
        parameters.insert(NameKey, printInfo.jobName());
    parameters.insert(NumberOfCopiesKey, QVariant::fromValue<qint64>(qint64(printInfo.numberOfCopies())));
    if (!matcher)
        return parameters;

    const QVariantList bins = ProcessingElementsAddition::supportedCPInputBins(elements);
    QStringList binNames;
    for (const QVariant &bin : bins)
        binNames.append(InputBinAddition::name(bin.toMap()));
    // The tray is matched first because the bin it yields narrows the choice of media size and
    // type below.
    const QString inputBin
        = matcher->matchedCPValueForSettingName(QStringLiteral("selectedTray"), printInfo.selectedPaperTray(), binNames);
    printInfoParameterSet(parameters, InputBinKey, inputBin);
    // With no matching bin this map stays empty, and size and type are then matched without a list
    // of offered values.
    const QVariantMap bin = inputBin.isNull() ? QVariantMap() : InputBinsAddition::CPInputBinWithName(bins, inputBin);

    const std::optional<GBPaper> paper = printInfo.paper();
    bool borderless = false;
    if (paper) {
        borderless = paper->isBorderless();
        QString paperName = paper->name();
        // The matcher gets the plain paper name: "a4-borderless" is looked up as "a4". That the
        // paper was borderless survives only in the flag, which decides the margin type at the
        // end.
        if (borderless)
            paperName.remove(QStringLiteral("-borderless"));
        printInfoParameterSet(parameters, MediaSizeKey,
            matcher->matchedCPValueForSettingName(QStringLiteral("paper-option"), paperName,
                printInfoOfferedValues(bin, &InputBinAddition::supportedCPMediaSizes)));
    }
    printInfoParameterSet(parameters, MediaTypeKey,
        matcher->matchedCPValueForSettingName(QStringLiteral("media"), printInfo.mediaType(),
            printInfoOfferedValues(bin, &InputBinAddition::supportedCPMediaTypes)));
    // Duplex depends on the chosen bin, so no plex value is sent unless that bin supports it.
    if (InputBinAddition::isDuplexSupported(bin))
        printInfoParameterSet(parameters, PlexKey,
            matcher->matchedCPValueForSettingName(QStringLiteral("duplex-mode"), printInfo.duplexMode(), std::nullopt));
    printInfoParameterSet(parameters, OrientationKey,
        matcher->matchedCPValueForSettingName(QStringLiteral("orientation"),
            QVariant::fromValue<quint64>(printInfo.printOrientation()), std::nullopt));
    printInfoParameterSet(parameters, QualityKey,
        matcher->matchedCPValueForSettingName(QStringLiteral("quality"), printInfo.quality(),
            ProcessingElementsAddition::supportedCPQuality(elements)));
    printInfoParameterSet(parameters, ColorKey,
        matcher->matchedCPValueForSettingName(QStringLiteral("colorMode"), printInfo.colorMode(),
            ProcessingElementsAddition::supportedCPColor(elements)));
    // Unlike the matched settings, this key is always present once a matcher exists. Borderless
    // paper on a printer that does not allow it gives "None", as does having no paper at all.
    parameters.insert(MarginTypeKey,
        borderless && ProcessingElementsAddition::isBorderLessAllowed(elements) ? QStringLiteral("MarginLess")
                                                                                : QStringLiteral("None"));
    return parameters;
}
