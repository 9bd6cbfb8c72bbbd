/*
 * Orders printers by name and identifier, and builds comparators that put printers with a given
 * flag first. Both ways return -1, 0 or 1 and accept null pointers.
 */
#include "KRPrintersListComparator.h"

namespace {

// Reduces the result to its sign, since QString::compare promises only negative, zero or positive.
int plainCompare(const QString &a, const QString &b)
{
    const int result = QString::compare(a, b, Qt::CaseSensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

KRPrintersListComparator::Ptr flagComparator(bool (GBPrinter::*flag)() const)
{
    return KRObjectsListComparator<GBPrinter::Ptr>::comparatorWithBlock(
        [flag](const GBPrinter::Ptr &first, const GBPrinter::Ptr &second, const std::any &) {
            // A null printer counts as one without the flag, so it ties with an unavailable
            // printer instead of sorting after it.
            const bool a = first && ((*first).*flag)();
            const bool b = second && ((*second).*flag)();
            return a == b ? 0 : (a ? -1 : 1);
        });
}

} // namespace

KRPrintersListComparator::Ptr KRPrintersListComparator::availabilityComparator()
{
    return flagComparator(&GBPrinter::isAvailable);
}

KRPrintersListComparator::Ptr KRPrintersListComparator::readinessComparator()
{
    return flagComparator(&GBPrinter::isReady);
}

int KRPrintersListComparator::compareObject(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const
{
    return comparePrinter(first, second);
}

int KRPrintersListComparator::comparePrinter(const GBPrinter::Ptr &first, const GBPrinter::Ptr &second) const
{
    // Null printers go last, and two nulls are equal.
    if (!first || !second)
        return first == second ? 0 : (first ? -1 : 1);
    const QString name = first->humanReadableName();
    if (!name.isNull()) {
        if (const int result = plainCompare(name, second->humanReadableName()))
            return result;
    }
    // Separates printers that share a name, so their order doesn't depend on how they arrived.
    return plainCompare(first->identifier(), second->identifier());
}
