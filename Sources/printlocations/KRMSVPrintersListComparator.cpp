/*
 * Turns the index a printer got from a text search or a nearby search into a three-way result for
 * sorting. Both indexes come from the same kind of search, since positions in different answers
 * say nothing about each other.
 */
#include "KRMSVPrintersListComparator.h"

#include "GBPrinterMSVServiceAdditions.h"

void KRMSVPrintersListComparator::setSortingNearServices(bool sorting)
{
    m_sortingNearServices = sorting;
    // Clearing a flag leaves the other as it is, so both may be false.
    if (sorting)
        m_sortingServicesFoundWithSearchString = false;
}

void KRMSVPrintersListComparator::setSortingServicesFoundWithSearchString(bool sorting)
{
    m_sortingServicesFoundWithSearchString = sorting;
    if (sorting)
        m_sortingNearServices = false;
}

int KRMSVPrintersListComparator::comparePrinter(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const
{
    if (!first || !second)
        return 0;
    std::optional<quint64> a;
    std::optional<quint64> b;
    if (m_sortingServicesFoundWithSearchString) {
        a = GBPrinterMSVAdditions::foundWithSearchStringSortIndex(*first);
        b = GBPrinterMSVAdditions::foundWithSearchStringSortIndex(*second);
    } else if (m_sortingNearServices) {
        a = GBPrinterMSVAdditions::foundAsNearSortIndex(*first);
        b = GBPrinterMSVAdditions::foundAsNearSortIndex(*second);
    }
    // The optionals are tested before they are read. Indexes 2 and 5 give -1, 5 and 2 give 1.
    if (!a || !b || *a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}
