/*
 * Gives other screens their print-location sections, cells and messages without their naming the
 * concrete classes. The overrides forward to the section classes or read the location behind a
 * printer. While the program loads, a namespace-scope initialiser registers one shared instance
 * and fills two provider callbacks of the print-settings factory.
 */
#include "KRMSVPrintLocationInfoSections.h"
#include "GBPrinterMSVServiceAdditions.h"
#include "KRMSVInfoSectionCell.h"
#include "KRMSVPartnerBannerSection.h"
#include "KRMSVPrinterInfoTableViewSection.h"
#include "KRMSVPrinterLegalInfoTableViewSection.h"

#include "Sources/printconfig/KRPrintConfigurationTableViewSectionsFactory.h"

std::shared_ptr<KRTableViewSection> KRMSVPrintLocationInfoSections::partnerBannerSectionWithPrinter(
    const GBPrinter::Ptr &printer)
{
    return KRMSVPartnerBannerSection::MSVPartnerBannerSectionWithPrinter(printer);
}

QList<std::shared_ptr<KRTableViewSection>> KRMSVPrintLocationInfoSections::sectionsForMSVService(
    const std::shared_ptr<OVService> &service, const QStringList &excludeTypes)
{
    return KRMSVPrinterInfoTableViewSection::sectionsForMSVService(service, excludeTypes);
}

platform::ui::TableViewCell *KRMSVPrintLocationInfoSections::newInfoSectionCell(
    platform::ui::TableViewCell::Style style)
{
    return KRMSVInfoSectionCell::tableViewCellWithStyle(style);
}

// Null has two causes: the printer is not of this kind, or it has no location. Callers need to
// test the result before using it.
std::shared_ptr<OVService> KRMSVPrintLocationInfoSections::MSVServiceForPrinter(const GBPrinter &printer)
{
    if (!GBPrinterMSVAdditions::isMSVPrinter(printer))
        return nullptr;
    const auto location = GBPrinterMSVAdditions::MSVPrintService(printer);
    return location ? location->service() : nullptr;
}

QString KRMSVPrintLocationInfoSections::importantMessageForPrinter(const GBPrinter &printer)
{
    if (!GBPrinterMSVAdditions::isMSVPrinter(printer))
        return {};
    const auto location = GBPrinterMSVAdditions::MSVPrintService(printer);
    return location ? location->importantMessage() : QString();
}

namespace {

// The job history's detail and the print-settings screens take their print-location sections
// from here.
const bool printLocationInfoSectionsRegistered = [] {
    // This runs during static initialisation, whose order across source files is not fixed, so
    // nothing here may rely on another file's registration having run.
    KRMSVPrintLocationSections::registerSections(std::make_shared<KRMSVPrintLocationInfoSections>());
    auto &providers = KRPrintConfigurationTableViewSectionsFactory::providers();
    providers.MSVPrinterInfoSections = [](const GBPrinter::Ptr &printer, const QStringList &excludeTypes) {
        return KRMSVPrinterInfoTableViewSection::sectionsForMSVPrinter(printer, excludeTypes);
    };
    providers.MSVPrinterLegalInfoSection
        = [](const GBPrinter::Ptr &printer, const QString &screen) -> std::shared_ptr<KRTableViewSection> {
        // Creation may give null, which is passed on as "no section"; the screen name is set only
        // on a real one.
        auto legal = KRMSVPrinterLegalInfoTableViewSection::create(printer);
        if (legal)
            legal->setGANScreenName(screen);
        return legal;
    };
    return true;
}();

} // namespace
