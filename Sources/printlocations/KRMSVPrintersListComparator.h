#pragma once

#include "Spoolcraft/PrintService/core/KRPrintersListComparator.h"

// Orders print locations by their place in one search's answer. Without an index, or with
// neither flag set, two printers count as equal (no fall-back to the name order).
class KRMSVPrintersListComparator : public KRPrintersListComparator
{
public:
    bool sortingNearServices() const { return m_sortingNearServices; }
    // The two flags exclude each other: setting one clears the other.
    void setSortingNearServices(bool sorting);
    bool sortingServicesFoundWithSearchString() const { return m_sortingServicesFoundWithSearchString; }
    void setSortingServicesFoundWithSearchString(bool sorting);

    int comparePrinter(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const override;

private:
    bool m_sortingNearServices = false;
    bool m_sortingServicesFoundWithSearchString = false;
};
