#pragma once

#include "Sources/ui/KRObjectsListTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"

#include <QtCore/QPointer>

namespace platform::ui {
class TableViewCell;
}

using KRPrintersListTableViewSectionBase = KRObjectsListTableViewSection<GBPrinter::Ptr>;

// A section of printer rows over an objects list of printers, knowing the current printer.
class KRPrintersListTableViewSection : public KRPrintersListTableViewSectionBase
{
    Q_OBJECT

public:
    explicit KRPrintersListTableViewSection(std::shared_ptr<KRObjectsList<GBPrinter::Ptr>> objectsList);

    // The shared manager when none was set.
    GBPrintersManager *printersManager() const;
    void setPrintersManager(GBPrintersManager *manager) { m_printersManager = manager; }
    GBPrinter::Ptr currentPrinter() const;

    // The printer of a row; null past the end.
    GBPrinter::Ptr printerAtIndex(quint64 row) const;

protected:
    // Whether the printer is the current printer.
    bool isCurrentPrinter(const GBPrinter::Ptr &printer) const;
    // A cell that deselected itself after its tap stays selected in the table's own bookkeeping,
    // and the table would light it again the next time it hands out the selection (a cell reused
    // for the row, rows inserted or removed): forget that selection.
    static void forgetSelectionOfDeselectedCell(platform::ui::TableView *tableView, platform::ui::TableViewCell *cell);

private:
    GBPrintersManager *m_printersManager = nullptr;
};
