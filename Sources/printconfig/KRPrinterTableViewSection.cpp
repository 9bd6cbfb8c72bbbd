/*
 * Builds a single printer cell through the shared cell factory and refreshes it when the printer
 * reports a change of availability. The constructor registers the section as the printer's
 * delegate and the destructor takes it off again.
 */
#include "KRPrinterTableViewSection.h"

#include "Sources/printers/KRPrinterCellFactory.h"

using platform::ui::TableView;
using platform::ui::TableViewCell;

KRPrinterTableViewSection::KRPrinterTableViewSection(const GBPrinter::Ptr &printer)
    : m_printer(printer)
{
    if (m_printer)
        m_printer->addDelegate(this);
}

KRPrinterTableViewSection::~KRPrinterTableViewSection()
{
    if (m_printer)
        m_printer->removeDelegate(this);
}

KRPrinterCell *KRPrinterTableViewSection::printerCell() const
{
    const auto list = cells();
    return list.isEmpty() ? nullptr : qobject_cast<KRPrinterCell *>(list.first());
}

void KRPrinterTableViewSection::updateAnimated(bool)
{
    // Later updates keep the cell that is there; a factory that returned none is asked again.
    if (!cells().isEmpty())
        return;
    KRPrinterCell *cell = KRPrinterCellFactory::sharedPrinterCellFactory().newCellForPrinter(m_printer);
    if (!cell)
        return;
    cell->updateForPrinter(m_printer, false);
    cell->setAccessoryType(TableViewCell::AccessoryType::None);
    setCells({ cell });
}

qreal KRPrinterTableViewSection::cellHeightForRowIndex(quint64, TableView *)
{
    return qreal(KRPrinterCellFactory::sharedPrinterCellFactory().cellHeightForPrinter(m_printer));
}

void KRPrinterTableViewSection::printerDidBecomeAvailable(GBPrinter *, bool)
{
    // The report can arrive before updateAnimated has made a cell.
    if (KRPrinterCell *cell = printerCell())
        cell->updateForPrinter(m_printer, false);
}
