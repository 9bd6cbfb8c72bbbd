#pragma once

#include "KRPrintersListTableViewSection.h"

class KRPrinterCellDelegate;

// The printer rows of the printers lists: each row a factory-made cell of its printer.
class KRPrintersTableViewSection : public KRPrintersListTableViewSection
{
    Q_OBJECT

public:
    using KRPrintersListTableViewSection::KRPrintersListTableViewSection;

    // Given to every cell the section hands out; not owned.
    KRPrinterCellDelegate *cellDelegate() const { return m_cellDelegate; }
    void setCellDelegate(KRPrinterCellDelegate *delegate) { m_cellDelegate = delegate; }

    platform::ui::TableViewCell *cellForRowIndex(quint64 row, platform::ui::TableView *tableView) override;
    void updateCell(platform::ui::TableViewCell *cell, quint64 row) override;
    qreal cellHeightForRowIndex(quint64 row, platform::ui::TableView *tableView) override;

private:
    KRPrinterCellDelegate *m_cellDelegate = nullptr;
};
