/*
 * Decides which printers a list keeps, by state flags or by printer kind combined with each
 * filter's switches. The checks run in order and the first one that settles the matter returns.
 */
#include "KRPrintersListFilter.h"

#include "GBPrinterKinds.h"

KRPrintersListFilter::Ptr KRPrintersListFilter::availabilityFilter()
{
    return filterWithBlock([](const GBPrinter::Ptr &printer) { return printer && printer->isAvailable(); });
}

KRPrintersListFilter::Ptr KRPrintersListFilter::readinessFilter()
{
    return filterWithBlock([](const GBPrinter::Ptr &printer) { return printer && printer->isReady(); });
}

bool KRPrintersListAllFilter::filterStatusForPrinter(const GBPrinter &printer) const
{
    if (!printer.isAvailable())
        return false;
    if (m_showingWiFiPrinters && GBPrinterKinds::isWiFiPrinter(printer))
        return true;
    // A cloud printer outside the white list passes only when added cloud printers are shown.
    if (m_showingCloudPrinters && GBPrinterKinds::isCloudPrintPrinter(printer))
        return GBPrinterKinds::isWhiteListed(printer) || m_showingAddedCloudPrinters;
    return false;
}

bool KRPrintersListMSVFilter::filterStatusForPrinter(const GBPrinter &printer) const
{
    if (!GBPrinterKinds::isMSVPrinter(printer))
        return false;
    // Dropping text-search results doesn't reject here but falls through, so a location found both
    // ways is still kept as a near one.
    if (GBPrinterKinds::isFoundWithSearchString(printer) && !m_filteringServicesFoundWithSearchString)
        return true;
    if (GBPrinterKinds::isFoundAsNear(printer))
        return !m_filteringNearServices;
    return false;
}

bool KRPrintersListMSRFilter::filterStatusForPrinter(const GBPrinter &printer) const
{
    // Narrows the parent's result, so the parent's two switches apply here too.
    return KRPrintersListMSVFilter::filterStatusForPrinter(printer) && GBPrinterKinds::isMSRPrinter(printer);
}
