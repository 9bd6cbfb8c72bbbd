/*
 * Turns a printer's availability and readiness into its status dot; availability is tested first,
 * so an unavailable printer is grey even if it reports ready.
 */
#include "GBPrinterAdditions.h"

#include "platform/NamedImageCache.h"

namespace GBPrinterAdditions {

QString statusImageNameForPrinter(const GBPrinter &printer)
{
    if (!printer.isAvailable())
        return QStringLiteral("Bubble_grey");
    return printer.isReady() ? QStringLiteral("Bubble_green") : QStringLiteral("Bubble_red");
}

QImage statusImageForPrinter(const GBPrinter &printer)
{
    return platform::NamedImageCache::imageNamed(statusImageNameForPrinter(printer));
}

} // namespace GBPrinterAdditions
