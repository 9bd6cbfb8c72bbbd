#include "KRMSVPrintLocationSections.h"

namespace {
std::shared_ptr<KRMSVPrintLocationSections> &registeredPrintLocationSections()
{
    static auto sections = std::make_shared<KRMSVPrintLocationSections>();
    return sections;
}
} // namespace

KRMSVPrintLocationSections &KRMSVPrintLocationSections::shared()
{
    return *registeredPrintLocationSections();
}

void KRMSVPrintLocationSections::registerSections(std::shared_ptr<KRMSVPrintLocationSections> sections)
{
    registeredPrintLocationSections() = sections ? std::move(sections) : std::make_shared<KRMSVPrintLocationSections>();
}

platform::ui::TableViewCell *KRMSVPrintLocationSections::newInfoSectionCell(platform::ui::TableViewCell::Style style)
{
    return new platform::ui::TableViewCell(style);
}
