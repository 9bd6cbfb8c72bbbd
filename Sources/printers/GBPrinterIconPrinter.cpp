/*
 * Wraps printers for the icon manager and decides whether an arriving icon suits the printer on
 * show, unwrapping the answer and then comparing by identity, equality and finally icon key.
 */
#include "GBPrinterIconPrinter.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/protocols/MPPrinterIconManager.h"

std::shared_ptr<GBPrinterIconPrinter> GBPrinterIconPrinter::forPrinter(const GBPrinter::Ptr &printer)
{
    return printer ? std::make_shared<GBPrinterIconPrinter>(printer) : nullptr;
}

GBPrinter::Ptr GBPrinterIconPrinter::printerOf(const MPPrinterIconPrinterPtr &iconPrinter)
{
    const auto *own = dynamic_cast<const GBPrinterIconPrinter *>(iconPrinter.get());
    return own ? own->printer() : nullptr;
}

bool GBPrinterIconPrinter::isIconFor(const MPPrinterIconPrinterPtr &iconPrinter, const GBPrinter::Ptr &shown)
{
    const GBPrinter::Ptr about = printerOf(iconPrinter);
    if (!about || !shown)
        return false;
    if (about == shown || about->isEqual(*shown))
        return true;
    // Different printers can share an icon key. An empty key is no match, or printers without a
    // key would take each other's icons.
    const QString key = MPPrinterIconManager::iconKeyforPrinter(iconPrinter);
    return !key.isEmpty() && key == MPPrinterIconManager::iconKeyforPrinter(forPrinter(shown));
}

bool GBPrinterIconPrinter::isMSVPrinter() const
{
    return GBPrinterKinds::isMSVPrinter(*m_printer);
}

bool GBPrinterIconPrinter::isMSRPrinter() const
{
    return GBPrinterKinds::isMSRPrinter(*m_printer);
}
