/*
 * Styles grouped lists by combining two builders. Bars and buttons come from the tablet base
 * class, while section views, their heights and the label styling are delegated to a phone builder
 * that is created on demand and kept for this builder's lifetime. Headers and footers returned by
 * the phone builder pass through withInsets, which applies this builder's text insets. Cells get
 * their backgrounds and accessory images from static helpers of the phone builder.
 */
#include "KRiPadGroupedTableViewUIBuilder.h"

#include "KRGroupedTableViewUIBuilder.h"
#include "KRViewWithLabel.h"
#include "foundation/GBSystemVersion.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

KRiPadGroupedTableViewUIBuilder::KRiPadGroupedTableViewUIBuilder() = default;
// Defined here, not in the header, because destroying the unique_ptr needs the full
// KRGroupedTableViewUIBuilder type, which the header only declares.
KRiPadGroupedTableViewUIBuilder::~KRiPadGroupedTableViewUIBuilder() = default;

KRGroupedTableViewUIBuilder *KRiPadGroupedTableViewUIBuilder::defaultImplementor()
{
    // Later calls return the same object. The pointer stays owned by this builder, so callers must
    // not delete it or keep it longer than the builder.
    if (!m_defaultImplementor)
        m_defaultImplementor = std::make_unique<KRGroupedTableViewUIBuilder>();
    return m_defaultImplementor.get();
}

bool KRiPadGroupedTableViewUIBuilder::shouldSetupCellFont()
{
    // A subclass that returns false keeps setupCell from touching the label styling through the
    // phone builder.
    return true;
}

void KRiPadGroupedTableViewUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    // The base setup has to come first, so that the colours and separator style below have the
    // last word.
    KRiPadUIBuilder::setupTableView(tableView);
    tableView->setBackgroundColor(Qt::white);
    tableView->setSeparatorColor(Qt::transparent);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
}

qreal KRiPadGroupedTableViewUIBuilder::heightForRowAtIndexPath(const IndexPath &, TableView *)
{
    // The same for every row; neither the table's own rowHeight nor the index path plays a part.
    return 40;
}

std::optional<QFont> KRiPadGroupedTableViewUIBuilder::headerDefaultFont()
{
    return boldDefaultFontOfSize(14);
}

std::optional<QFont> KRiPadGroupedTableViewUIBuilder::footerDefaultFont()
{
    return defaultFontOfSize(14);
}

qreal KRiPadGroupedTableViewUIBuilder::headerViewTextInset()
{
    // Older systems get the header text moved in by 30 on both sides, newer ones by nothing.
    return GBSystemVersion::version() >= 70000 ? 0 : 30;
}

void KRiPadGroupedTableViewUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    KRGroupedTableViewUIBuilder::setupPositionBackgrounds(cell, tableView, indexPath);
    cell->textLabel()->setBackgroundColor(Qt::transparent);
    // The detail label is optional and may be null, whereas textLabel() is used without a check.
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setBackgroundColor(Qt::transparent);
    // This builder is passed along with the cell, so the phone code can work with the tablet
    // builder as well as its own settings.
    if (shouldSetupCellFont())
        defaultImplementor()->setupCellLabels(cell, this);
    if (cell->accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setAccessoryView(KRGroupedTableViewUIBuilder::accessoryImageView(
            QStringLiteral("list-menu-arrow-normal"), QStringLiteral("list-menu-arrow-pressed")));
    // Editing mode uses its own arrow images and also replaces the checkmark. A checkmark outside
    // editing is left to the cell.
    if (cell->editingAccessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setEditingAccessoryView(KRGroupedTableViewUIBuilder::accessoryImageView(
            QStringLiteral("grouped-list-menu-arrow-normal"), QStringLiteral("grouped-list-menu-arrow-pressed")));
    else if (cell->editingAccessoryType() == TableViewCell::AccessoryType::Checkmark)
        cell->setEditingAccessoryView(KRGroupedTableViewUIBuilder::accessoryImageView(
            QStringLiteral("Checkmark"), QStringLiteral("HighlightedCheckmark")));
}

void KRiPadGroupedTableViewUIBuilder::setupLabel(Label *label)
{
    defaultImplementor()->setupLabel(label);
}

View *KRiPadGroupedTableViewUIBuilder::withInsets(View *view, qreal inset)
{
    // The cast gives null for a null view and for views of other kinds, and both are returned
    // unchanged. The inset goes to the left and right only, and the view is resized afterwards
    // because its text area has changed.
    if (auto *withLabel = qobject_cast<KRViewWithLabel *>(view)) {
        withLabel->setTextInsets(EdgeInsets(inset, 0, inset, 0));
        withLabel->sizeToFit();
    }
    return view;
}

View *KRiPadGroupedTableViewUIBuilder::headerForSection(int section, TableView *tableView)
{
    return withInsets(defaultImplementor()->headerForSection(section, tableView), headerViewTextInset());
}

View *KRiPadGroupedTableViewUIBuilder::footerForSection(int section, TableView *tableView)
{
    return withInsets(defaultImplementor()->footerForSection(section, tableView), footerViewTextInset());
}

qreal KRiPadGroupedTableViewUIBuilder::headerHeightForSection(int section, TableView *tableView)
{
    // Taken straight from the phone builder, so the resizing done in withInsets has no influence
    // on the section height.
    return defaultImplementor()->headerHeightForSection(section, tableView);
}

qreal KRiPadGroupedTableViewUIBuilder::footerHeightForSection(int section, TableView *tableView)
{
    return defaultImplementor()->footerHeightForSection(section, tableView);
}
