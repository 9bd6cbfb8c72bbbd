#pragma once

#include "GBPrinter.h"

#include "foundation/KRObjectsListComparator.h"

// Orders printers by human-readable name, then identifier (plain, case-sensitive comparison).
class KRPrintersListComparator : public KRObjectsListComparator<GBPrinter::Ptr>
{
public:
    using Ptr = std::shared_ptr<KRObjectsListComparator<GBPrinter::Ptr>>;

    // Closure comparators: available, respectively ready, printers first.
    static Ptr availabilityComparator();
    static Ptr readinessComparator();

    int compareObject(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const override;
    virtual int comparePrinter(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const;
};
