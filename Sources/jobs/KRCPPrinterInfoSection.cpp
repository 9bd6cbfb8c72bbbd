/*
 * Fills a printer's information row, falling back to the service's e-mail address when the base
 * class leaves row 0 without text. describes() looks for that same fallback beforehand, so a
 * caller can decide whether the section is worth adding.
 */
#include "KRCPPrinterInfoSection.h"

#include "GBCPPrintService.h"
#include "platform/ui/Label.h"

void KRCPPrinterInfoSection::setupCell(platform::ui::TableViewCell *cell, quint64 row)
{
    KRPrinterInfoSection::setupCell(cell, row);
    if (row != 0 || !cell->textLabel()->text().isEmpty())
        return;
    if (const auto service = std::dynamic_pointer_cast<GBCPPrintService>(printService()))
        cell->textLabel()->setText(service->email());
}

bool KRCPPrinterInfoSection::describes(const std::shared_ptr<GBPrintService> &service)
{
    if (!service)
        return false;
    if (!service->humanReadableName().isEmpty() || !service->makeAndModelName().isEmpty())
        return true;
    const auto cloud = std::dynamic_pointer_cast<GBCPPrintService>(service);
    return cloud && !cloud->email().isEmpty();
}
