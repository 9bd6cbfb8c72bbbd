/*
 * Gives printer cells in the first section their own background images and passes other cells to
 * the grouped table style.
 */
#include "KRPrintConfigurationUIBuilder.h"

#include "platform/ui/View.h"

#include "foundation/ImageExtension.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

void KRPrintConfigurationUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    // The class is matched by name through Qt's meta-object, which also accepts subclasses.
    if (indexPath.section != 0 || !cell->inherits("KRPrinterCell")) {
        KRGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
        return;
    }
    cell->setBackgroundColor(Qt::transparent);
    // An unknown row count is treated as an empty section, and the cell then gets no more than the
    // transparent background.
    if (rowsInSection(tableView, indexPath.section).value_or(0) <= 0)
        return;
    const QImage background = image(QStringLiteral("Home_printer_cell"));
    const QImage pressed = image(QStringLiteral("Home_printer_cell_pressed"));
    cell->setBackgroundView(new ImageView(GBExtension::stretchableImage(background)));
    // Without a pressed image, a plain coloured view shows the selection.
    if (pressed.isNull()) {
        auto *selected = new View(cell->bounds());
        selected->setBackgroundColor(blueBackgroundColor());
        cell->setSelectedBackgroundView(selected);
    } else {
        cell->setSelectedBackgroundView(new ImageView(GBExtension::stretchableImage(pressed)));
    }
    cell->setAccessoryType(TableViewCell::AccessoryType::None);
}
