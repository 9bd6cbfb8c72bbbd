/*
 * Assembles the section list in screen order. Both public overloads start with the same helper for
 * the printer part, and the one taking a print info then appends the settings and possibly an
 * e-mail section. Sections owned by other subsystems come through the shared providers, which are
 * read at each call, so a slot filled later affects only lists built afterwards.
 */
#include "KRPrintConfigurationTableViewSectionsFactory.h"

#include "KRPrintConfigurationOptions.h"
#include "KRPrintSettingsTableViewSection.h"
#include "KRPrinterTableViewSection.h"

#include "Sources/shell/KRCurrentPrinterTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "foundation/GBSystemVersion.h"

namespace {

using Sections = KRPrintConfigurationTableViewSectionsFactory::Sections;

// Steps common to both kinds of screen: the printer section and a print location's sections.
Sections factoryPrinterSections(const GBPrinter::Ptr &printer, quint64 options, GBPrintersManager *printersManager)
{
    // The options are bit flags. FollowCurrentPrinter chooses the kind of printer section only
    // when PrinterSection is also set, but it selects the legal section's screen path either way.
    Sections sections;
    if (options & KRPrintConfigurationOptions::PrinterSection) {
        if (options & KRPrintConfigurationOptions::FollowCurrentPrinter) {
            auto current = std::make_shared<KRCurrentPrinterTableViewSection>(printersManager);
            current->setCellOffset(9.0);
            current->setCellShouldAdjustWidth(GBSystemVersion::version() < 70000);
            sections << current;
        } else {
            sections << std::make_shared<KRPrinterTableViewSection>(printer);
        }
    }
    if (printer && GBPrinterKinds::isMSVPrinter(*printer)) {
        const auto &providers = KRPrintConfigurationTableViewSectionsFactory::providers();
        if (providers.MSVPrinterInfoSections) {
            // Null entries in the returned list are dropped, so callers can use every section from
            // a provider without checking it.
            for (const auto &section : providers.MSVPrinterInfoSections(printer, { QStringLiteral("CONTACT") }))
                if (section)
                    sections << section;
        }
        if (providers.MSVPrinterLegalInfoSection) {
            const QString screen = (options & KRPrintConfigurationOptions::FollowCurrentPrinter)
                ? QStringLiteral("/print-settings/legal")
                : QStringLiteral("/printers/service/map/location-detail/legal");
            if (auto legal = providers.MSVPrinterLegalInfoSection(printer, screen))
                sections << legal;
        }
    }
    return sections;
}

} // namespace

KRPrintConfigurationTableViewSectionsFactory::Providers &KRPrintConfigurationTableViewSectionsFactory::providers()
{
    // Built on the first call and kept for the whole run. The caller gets a reference, so
    // assigning to a slot changes it for everyone.
    static Providers sectionProviders;
    return sectionProviders;
}

Sections KRPrintConfigurationTableViewSectionsFactory::printConfigurationTableViewSections(
    const GBPrinter::Ptr &printer, quint64 options, GBPrintersManager *printersManager)
{
    // Without a print info there are no setting rows and no e-mail section, even for a cloud
    // printer.
    return factoryPrinterSections(printer, options, printersManager);
}

Sections KRPrintConfigurationTableViewSectionsFactory::printConfigurationTableViewSections(
    const std::shared_ptr<GBPrintInfo> &printInfo, quint64 options, GBPrintersManager *printersManager)
{
    // The cast gives null when the print info has no printer or its printer is not a GBPrinter.
    // The sections that depend on the printer's kind are then left out, but the ordinary settings
    // section is still added.
    const auto printer = printInfo ? std::dynamic_pointer_cast<GBPrinter>(printInfo->printer()) : nullptr;
    Sections sections = factoryPrinterSections(printer, options, printersManager);
    if (printer && GBPrinterKinds::isMSVPrinter(*printer)) {
        if (auto settings = KRPrintSettingsTableViewSection::MSVPrintSettingsTableViewSection(printInfo, options))
            sections << settings;
        // This kind of printer has its own settings section, so returning here keeps the ordinary
        // one and the e-mail section out of the list, even when the special section came back
        // null.
        return sections;
    }
    sections << KRPrintSettingsTableViewSection::printSettingsTableViewSection(printInfo, options);
    const auto &emailSection = providers().cloudPrinterInfoEmailSection;
    if (printer && emailSection && GBPrinterKinds::isCloudPrintPrinter(*printer))
        if (auto email = emailSection(printer))
            sections << email;
    return sections;
}
