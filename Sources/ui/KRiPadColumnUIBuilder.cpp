/*
 * Styles tables, cells and bar items for the column screens. The table's own separators are
 * switched off and each row paints its lines as border bands of its background view, so row
 * heights have to include those bands. separatorInsetsForRowAtIndexPath is the shared source for
 * the row heights and for the inset that hides the top line, while setupCell spells out its own
 * band widths; a change to one needs a matching change to the other.
 */
#include "KRiPadColumnUIBuilder.h"
#include "KRInterfaceConditions.h"

#include "KRCellBackgroundView.h"
#include "KRColumnViewController.h"
#include "foundation/GBSystemVersion.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

namespace {

// Column containers made from now on part their columns with light greyiPadColumnUIBuilder lines.
const bool columnSeparatorSet = [] {
    // Runs during static initialisation, when the program is loaded, not when a builder is made.
    // The constant exists only to give this call a place to run.
    KRColumnViewController::appearance().setSeparatorColor(grey(213));
    return true;
}();

// Top, left, bottom, right as the cells' bands are given.
EdgeInsets bands(qreal top, qreal left, qreal bottom, qreal right)
{
    // EdgeInsets takes left, top, right, bottom, so bands(1, 0, 1, 0) becomes EdgeInsets(0, 1, 0,
    // 1): one point above and one below.
    return EdgeInsets(left, top, right, bottom);
}

ImageView *arrowView()
{
    auto *view = new ImageView(platform::ResizableImage { KRUIBuilder::image(QStringLiteral("list-menu-arrow-normal")), {} });
    view->setHighlightedImage(KRUIBuilder::image(QStringLiteral("list-menu-arrow-pressed")));
    view->sizeToFit();
    return view;
}

} // namespace

QColor KRiPadColumnUIBuilder::borderColor()
{
    return grey(211);
}

QColor KRiPadColumnUIBuilder::backgroundCellColor()
{
    return grey(250);
}

QColor KRiPadColumnUIBuilder::selectedCellColor()
{
    return QColor(49, 149, 212);
}

bool KRiPadColumnUIBuilder::shouldHideTopSeparator()
{
    return GBSystemVersion::version() < 70000;
}

void KRiPadColumnUIBuilder::setupHolderView(View *view)
{
    // The same grey as the table and the unselected cells, so the area around the rows blends in
    // with them.
    if (view)
        view->setBackgroundColor(blurredWhiteTextColor());
}

void KRiPadColumnUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    tableView->setBackgroundColor(grey(250));
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setRowHeight(50);
    if (shouldHideTopSeparator()) {
        EdgeInsets inset = tableView->contentInset();
        // The first row's top band is 1 high, so the inset becomes -1 and the content moves up by
        // just that band. The other edges keep the insets they had.
        inset.setTop(-separatorInsetsForRowAtIndexPath({ 0, 0 }, tableView).top());
        tableView->setContentInset(inset);
    }
}

EdgeInsets KRiPadColumnUIBuilder::separatorInsetsForRowAtIndexPath(const IndexPath &indexPath, TableView *)
{
    // Only the first row of a section has a line above it. Later rows rely on the bottom band of
    // the row before, which avoids double lines.
    return bands(indexPath.row == 0 ? 1 : 0, 0, 1, 0);
}

qreal KRiPadColumnUIBuilder::heightForRowAtIndexPath(const IndexPath &indexPath, TableView *tableView)
{
    // Adds the bands to the plain row height so that they do not eat into the content. With a row
    // height of 50, row 0 is 50 + 1 + 1 = 52 high and the other rows are 50 + 0 + 1 = 51. Without
    // a table only the bands are counted.
    const EdgeInsets insets = separatorInsetsForRowAtIndexPath(indexPath, tableView);
    return (tableView ? tableView->rowHeight() : 0) + insets.top() + insets.bottom();
}

void KRiPadColumnUIBuilder::setupCell(TableViewCell *cell, TableView *, const IndexPath &indexPath)
{
    if (!cell)
        return;
    cell->setBackgroundColor(Qt::transparent);
    // Refresh rows draw their own backgrounds.
    if (cell->inherits("KRRefreshCell"))
        return;
    // The selected fill gets thicker bands from 70000 on. This affects drawing only:
    // heightForRowAtIndexPath still counts 1 for each band.
    const qreal selectedBand = GBSystemVersion::version() >= 70000 ? 2 : 1;
    auto makeBackground = [&](const QColor &fill, const EdgeInsets &widths) {
        auto *background = new KRCellBackgroundView(cell->bounds());
        background->setColor(fill);
        background->setBorderColor(borderColor());
        background->setBorderWidth(widths);
        return background;
    };
    // The first row draws its top band too; it is held in a plain view that resizes it.
    auto holder = [&](View *inner) {
        auto *view = new View(cell->bounds());
        view->setBackgroundColor(Qt::transparent);
        inner->setFrame(view->bounds());
        // The cell may get its final size after this setup, so the inner background has to follow
        // its holder in both directions.
        inner->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        view->addSubview(inner);
        return view;
    };
    // Cells that show no selection keep whatever selected background they already had.
    const bool selectable = cell->selectionStyle() != TableViewCell::SelectionStyle::None;
    if (indexPath.row != 0) {
        cell->setBackgroundView(makeBackground(backgroundCellColor(), bands(0, 0, 1, 0)));
        if (selectable)
            cell->setSelectedBackgroundView(makeBackground(selectedCellColor(), bands(0, 0, selectedBand, 0)));
    } else {
        cell->setBackgroundView(holder(makeBackground(backgroundCellColor(), bands(1, 0, 1, 0))));
        if (selectable)
            cell->setSelectedBackgroundView(
                holder(makeBackground(selectedCellColor(), bands(selectedBand, 0, selectedBand, 0))));
    }
    // The normal and editing accessories each get an arrow view of their own, because one view
    // cannot sit in two places at once.
    if (cell->accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setAccessoryView(arrowView());
    if (cell->editingAccessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setEditingAccessoryView(arrowView());
}

std::shared_ptr<BarButtonItem> KRiPadColumnUIBuilder::setupNavigationBarButtonItem(std::shared_ptr<BarButtonItem> item,
                                                                                   int position)
{
    // The base overload would pick a coloured button style for an item with a title. Passing
    // ButtonStyleNone to the three-argument overload skips that choice; any other position takes
    // the usual path.
    if (position == PositionNone)
        return KRiPadUIBuilder::setupNavigationBarButtonItem(std::move(item), ButtonStyleNone, PositionNone);
    return KRiPadUIBuilder::setupNavigationBarButtonItem(std::move(item), position);
}
