#pragma once

#include "Sources/ui/KRTableViewSection.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class GBPrinter;
class GBPrintersManager;
class GBPrintInfo;

// The sections of the phone print-settings screen, top to bottom: the printer, a print location's information and
// legal sections, the setting rows, a cloud printer's e-mail address.
class KRPrintConfigurationTableViewSectionsFactory
{
public:
    using Sections = QList<std::shared_ptr<KRTableViewSection>>;

    // The sections other subsystems make; an empty slot (or a null answer) adds nothing.
    struct Providers
    {
        // A print location's information sections, without those of the excluded types.
        std::function<Sections(const std::shared_ptr<GBPrinter> &, const QStringList &excludeTypes)>
            MSVPrinterInfoSections;
        // A print location's legal section reporting the analytics screen; null without disclaimers.
        std::function<std::shared_ptr<KRTableViewSection>(const std::shared_ptr<GBPrinter> &, const QString &screen)>
            MSVPrinterLegalInfoSection;
        // A cloud printer's e-mail address.
        std::function<std::shared_ptr<KRTableViewSection>(const std::shared_ptr<GBPrinter> &)>
            cloudPrinterInfoEmailSection;
    };
    static Providers &providers();

    KRPrintConfigurationTableViewSectionsFactory() = delete;

    // The current-printer section follows the manager (the shared one when null).
    static Sections printConfigurationTableViewSections(
        const std::shared_ptr<GBPrinter> &printer, quint64 options, GBPrintersManager *printersManager = nullptr);
    static Sections printConfigurationTableViewSections(
        const std::shared_ptr<GBPrintInfo> &printInfo, quint64 options, GBPrintersManager *printersManager = nullptr);
};
