/*
 * Declares a table section that holds its printer and listens to it as a delegate from
 * construction to destruction. The cell does not come from the constructor, so updateAnimated has
 * to run first.
 */
#pragma once

#include "Sources/ui/KRTableViewSection.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtCore/QPointer>

class KRPrinterCell;

// One row: the printer's cell, kept up to date while the printer's availability changes.
class KRPrinterTableViewSection : public KRTableViewSection, public GBPrinterDelegate
{
    Q_OBJECT

public:
    explicit KRPrinterTableViewSection(const GBPrinter::Ptr &printer);
    ~KRPrinterTableViewSection() override;

    GBPrinter::Ptr printer() const { return m_printer; }
    // Null until updateAnimated has placed a printer cell.
    KRPrinterCell *printerCell() const;

    void updateAnimated(bool animated) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

    void printerDidBecomeAvailable(GBPrinter *printer, bool available) override;

private:
    GBPrinter::Ptr m_printer;
};
