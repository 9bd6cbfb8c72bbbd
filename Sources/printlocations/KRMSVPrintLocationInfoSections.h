/*
 * Holds no state of its own and answers from its arguments, so a single shared instance can serve
 * several screens; both a null pointer and an empty message are ordinary answers that mean there
 * is nothing to show.
 */
#pragma once

#include "Sources/jobs/KRMSVPrintLocationSections.h"

// The print-location sections the job history's detail shows, registered with it at load.
class KRMSVPrintLocationInfoSections : public KRMSVPrintLocationSections
{
public:
    std::shared_ptr<KRTableViewSection> partnerBannerSectionWithPrinter(const GBPrinter::Ptr &printer) override;
    QList<std::shared_ptr<KRTableViewSection>> sectionsForMSVService(
        const std::shared_ptr<OVService> &service, const QStringList &excludeTypes) override;
    platform::ui::TableViewCell *newInfoSectionCell(platform::ui::TableViewCell::Style style) override;
    std::shared_ptr<OVService> MSVServiceForPrinter(const GBPrinter &printer) override;
    QString importantMessageForPrinter(const GBPrinter &printer) override;
};
