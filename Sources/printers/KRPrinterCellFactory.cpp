/*
 * Turns a printer into a cell class and derives the new cell, its reuse identifier and its row
 * height from that one choice. The choice is made afresh for each call, so the three agree for a
 * printer as long as its kind and the installed slots stay the same. The slots sit in one
 * function-local static behind a mutex, and a class put there late affects the next lookup, not
 * cells already made.
 */
#include "KRPrinterCellFactory.h"

#include "KRSecurePullPrintQueueCell.h"
#include "KRWiFiPrinterCell.h"
#include "KRiPadPrinterCell.h"

#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"

#include <QtCore/QMutex>

namespace {

struct PrintLocationCellSlots
{
    QMutex mutex;
    KRPrinterCellFactory::CellClass phone;
    KRPrinterCellFactory::CellClass tablet;
};

PrintLocationCellSlots &printLocationCellSlots()
{
    static PrintLocationCellSlots installedPrintLocationCells;
    return installedPrintLocationCells;
}

KRPrinterCellFactory::CellClass printLocationCellClass(KRPrinterCellFactory::PrintLocationCell slot)
{
    auto &all = printLocationCellSlots();
    // The result is copied while the lock is held, so the caller keeps a usable class even if the
    // slot is replaced right after.
    QMutexLocker lock(&all.mutex);
    return slot == KRPrinterCellFactory::PrintLocationCell::Tablet ? all.tablet : all.phone;
}

} // namespace

KRPrinterCellFactory &KRPrinterCellFactory::sharedPrinterCellFactory()
{
    static KRPrinterCellFactory factory;
    return factory;
}

void KRPrinterCellFactory::setPrintLocationCellClass(PrintLocationCell slot, CellClass cellClass)
{
    auto &all = printLocationCellSlots();
    QMutexLocker lock(&all.mutex);
    (slot == PrintLocationCell::Tablet ? all.tablet : all.phone) = std::move(cellClass);
}

KRPrinterCellFactory::CellClass KRPrinterCellFactory::cellClassForPrinter(const GBPrinter::Ptr &printer) const
{
    const bool msr = printer && GBPrinterKinds::isMSRPrinter(*printer);
    // Tablets have two outcomes, so Wi-Fi printers and secure pull queues get the iPad cell here.
    if (MPUIBuilder::isTablet()) {
        if (msr)
            if (CellClass location = printLocationCellClass(PrintLocationCell::Tablet); location.isValid())
                return location;
        return cellClass<KRiPadPrinterCell>();
    }
    // On phones the order decides: a printer that passes several of these tests gets the cell of
    // the first.
    if (printer && GBPrinterKinds::isWiFiPrinter(*printer))
        return cellClass<KRWiFiPrinterCell>();
    if (printer && GBPrinterKinds::isSecurePullPrintQueue(*printer))
        return cellClass<KRSecurePullPrintQueueCell>();
    if (msr)
        if (CellClass location = printLocationCellClass(PrintLocationCell::Phone); location.isValid())
            return location;
    return cellClass<KRPrinterCell>();
}

KRPrinterCell *KRPrinterCellFactory::newCellForPrinter(const GBPrinter::Ptr &printer) const
{
    KRPrinterCell *cell = cellClassForPrinter(printer).make();
    // A null printer counts as no print location and passes true.
    cell->setShouldAlwaysShowPrinterIcon(!(printer && GBPrinterKinds::isMSRPrinter(*printer)));
    return cell;
}

QString KRPrinterCellFactory::cellReuseIdentifierForPrinter(const GBPrinter::Ptr &printer) const
{
    return cellClassForPrinter(printer).reuseIdentifier;
}

quint64 KRPrinterCellFactory::cellHeightForPrinter(const GBPrinter::Ptr &printer) const
{
    // The fraction is dropped, so 64.5 gives 64; a negative height becomes 0 before the conversion
    // to an unsigned type.
    return quint64(std::max<qreal>(0, cellClassForPrinter(printer).height));
}
