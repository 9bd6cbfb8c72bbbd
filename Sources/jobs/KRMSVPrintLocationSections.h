#pragma once

#include "OVService.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "platform/ui/TableViewCell.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <memory>

class KRTableViewSection;

// What the print-location job screens take from the print-location screens, which register their
// implementation at start-up. Until then: no partner banner, no service sections, no service and
// plain info cells. Main thread.
class KRMSVPrintLocationSections
{
public:
    virtual ~KRMSVPrintLocationSections() = default;

    // The registered sections, else ones that show nothing of the location.
    static KRMSVPrintLocationSections &shared();
    // Null puts back the ones that show nothing.
    static void registerSections(std::shared_ptr<KRMSVPrintLocationSections> sections);

    // The retail partner's banner of the printer's location; none without a printer or a banner.
    virtual std::shared_ptr<KRTableViewSection> partnerBannerSectionWithPrinter(const GBPrinter::Ptr &)
    {
        return nullptr;
    }
    // One section per section of the service whose type is not excluded, in the order of their
    // titles; none for a null service.
    virtual QList<std::shared_ptr<KRTableViewSection>> sectionsForMSVService(
        const std::shared_ptr<OVService> &, const QStringList & /*excludeTypes*/)
    {
        return {};
    }
    // A new cell of the location info rows (its tablet variant on tablets); the caller owns it.
    virtual platform::ui::TableViewCell *newInfoSectionCell(platform::ui::TableViewCell::Style style);

    // The print location's service of a printer, and the texts of its "IMPORTANT" sections;
    // none for a printer that is not a print location.
    virtual std::shared_ptr<OVService> MSVServiceForPrinter(const GBPrinter &) { return nullptr; }
    virtual QString importantMessageForPrinter(const GBPrinter &) { return QString(); }
};
