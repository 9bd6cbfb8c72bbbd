/*
 * Styles grouped tables: picks each row's background image from its place in the section, sets
 * fonts, colours and arrow accessories, and builds labelled header and footer views from the data
 * source's titles. The height methods build the same view that headerForSection() or
 * footerForSection() returns, measure it and discard it, so heights follow the text, the insets
 * and any subclass's own viewForHeader() or viewForFooter().
 */
#include "KRGroupedTableViewUIBuilder.h"
#include "KRInterfaceConditions.h"

#include "KRViewWithLabel.h"
#include "foundation/GBSystemVersion.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

using namespace platform::ui;

namespace {

// A finished section view is the view plus this much space.
constexpr qreal SectionViewSpacing = 15;

} // namespace

KRGroupedTableViewUIBuilder::CellPosition KRGroupedTableViewUIBuilder::cellPosition(int rowCount, int row)
{
    // Tested first, since row 0 of a one-row section would otherwise count as Top. With three
    // rows, row 0 is Top, row 1 Middle and row 2 Bottom.
    if (rowCount == 1)
        return CellPosition::Single;
    if (row == 0)
        return CellPosition::Top;
    if (row + 1 == rowCount)
        return CellPosition::Bottom;
    return CellPosition::Middle;
}

QString KRGroupedTableViewUIBuilder::backgroundImageName(CellPosition position, bool pressed)
{
    // The enum value is the index, so this order must match CellPosition: Bottom is 3, and its
    // pressed image is "grouped-list-menu-bottom-item-bg-pressed".
    static const char *const names[] = { "single", "top", "middle", "bottom" };
    return QStringLiteral("grouped-list-menu-%1-item-bg-%2")
        .arg(QLatin1String(names[int(position)]), pressed ? QLatin1String("pressed") : QLatin1String("normal"));
}

std::optional<int> KRGroupedTableViewUIBuilder::rowsInSection(TableView *tableView, int section)
{
    if (!tableView || section < 0)
        return std::nullopt;
    // The data source is asked before the table, and a negative answer counts as 0 rows. Only the
    // fallback below compares the section with the table's own number of sections.
    if (auto *dataSource = tableView->dataSource())
        return std::max(0, dataSource->numberOfRowsInSection(tableView, section));
    if (section >= tableView->numberOfSections())
        return std::nullopt;
    return tableView->numberOfRowsInSection(section);
}

void KRGroupedTableViewUIBuilder::setupPositionBackgrounds(TableViewCell *cell, TableView *tableView,
                                                           const IndexPath &indexPath)
{
    // An unknown row count is taken as 1, which gives the Single images whatever the row is.
    const CellPosition position = cellPosition(rowsInSection(tableView, indexPath.section).value_or(1), indexPath.row);
    cell->setBackgroundView(new ImageView(stretchableImage(backgroundImageName(position, false))));
    cell->setSelectedBackgroundView(new ImageView(stretchableImage(backgroundImageName(position, true))));
}

View *KRGroupedTableViewUIBuilder::accessoryImageView(const QString &name, const QString &highlightedName)
{
    auto *view = new ImageView(platform::ResizableImage { image(name), {} });
    view->setHighlightedImage(image(highlightedName));
    view->sizeToFit();
    return view;
}

bool KRGroupedTableViewUIBuilder::shouldSetupCellFont()
{
    return true;
}

KRViewWithLabel *KRGroupedTableViewUIBuilder::makeSectionView(bool header, qreal inset)
{
    // The 320 x 480 frame is only a starting size; headerForSection() and footerForSection() call
    // sizeToFit() once the text is set.
    auto *view = new KRViewWithLabel(QRectF(0, 0, 320, 480));
    setupLabel(view->textLabel());
    view->textLabel()->setTextAlignment(header ? TextAlignment::Left : TextAlignment::Center);
    view->setTextInsets(EdgeInsets(inset, 0, inset, 0));
    return view;
}

KRViewWithLabel *KRGroupedTableViewUIBuilder::viewForHeader()
{
    return makeSectionView(true, headerViewTextInset());
}

KRViewWithLabel *KRGroupedTableViewUIBuilder::viewForFooter()
{
    return makeSectionView(false, footerViewTextInset());
}

void KRGroupedTableViewUIBuilder::setupTableView(TableView *tableView)
{
    if (!tableView)
        return;
    // The base setup runs first so that the grouped values below override it.
    KRUIBuilder::setupTableView(tableView);
    tableView->setBackgroundColor(QColor(250, 250, 250));
    tableView->setSeparatorColor(Qt::transparent);
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setSectionHeaderHeight(9);
    tableView->setSectionFooterHeight(9);
}

qreal KRGroupedTableViewUIBuilder::heightForRowAtIndexPath(const IndexPath &, TableView *)
{
    return 43;
}

void KRGroupedTableViewUIBuilder::setupLabel(Label *label)
{
    if (!label)
        return;
    label->setFont(defaultFontOfSize(16));
    label->setTextColor(labelTextDefaultColor());
    label->setBackgroundColor(Qt::transparent);
    label->setOpaque(false);
    label->setNumberOfLines(0);
}

// The detail label may be null, so it is tested before each use. The fonts come in through a
// separate builder, which lets a caller combine another builder's fonts with these colours.
void KRGroupedTableViewUIBuilder::setupCellLabels(TableViewCell *cell, MPUIBuilder *fonts)
{
    Label *text = cell->textLabel();
    Label *detail = cell->detailTextLabel();
    text->setFont(fonts->defaultFontOfSize(16));
    text->setHighlightedTextColor(Qt::white);
    if (detail)
        detail->setFont(fonts->defaultFontOfSize(14));
    // A checked cell gets blue text and returns early, so its detail label receives a font here
    // but no colours. Both paths set the text colour, so a reused cell does not stay blue after
    // losing its checkmark.
    if (cell->accessoryType() == TableViewCell::AccessoryType::Checkmark) {
        text->setTextColor(blueTextColor());
        return;
    }
    text->setTextColor(labelTextDefaultColor());
    if (detail) {
        detail->setTextColor(linkTextColor());
        if (cell->selectionStyle() != TableViewCell::SelectionStyle::None)
            detail->setHighlightedTextColor(Qt::white);
    }
}

void KRGroupedTableViewUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    setupPositionBackgrounds(cell, tableView, indexPath);
    if (shouldSetupCellFont())
        setupCellLabels(cell, this);
    const QString arrow = QStringLiteral("Forward_arrow");
    const QString arrowPressed = QStringLiteral("Forward_arrow-pressed");
    // The normal and the editing accessory each get an image view of their own, because a view can
    // have only one superview. Other accessory types are left as they are.
    if (cell->accessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setAccessoryView(accessoryImageView(arrow, arrowPressed));
    if (cell->editingAccessoryType() == TableViewCell::AccessoryType::DisclosureIndicator)
        cell->setEditingAccessoryView(accessoryImageView(arrow, arrowPressed));
    // Stands outside the shouldSetupCellFont() test, so a subclass that turns font setup off still
    // gets labels that let the position image show through.
    cell->textLabel()->setBackgroundColor(Qt::transparent);
    if (cell->detailTextLabel())
        cell->detailTextLabel()->setBackgroundColor(Qt::transparent);
    cell->setBackgroundColor(Qt::transparent);
    if (modernSystem())
        cell->setSeparatorInset(EdgeInsets());
}

qreal KRGroupedTableViewUIBuilder::headerViewTextInset()
{
    return modernSystem() ? 1 : 10;
}

qreal KRGroupedTableViewUIBuilder::footerViewTextInset()
{
    return modernSystem() ? 1 : 10;
}

View *KRGroupedTableViewUIBuilder::headerForSection(int section, TableView *tableView)
{
    if (!tableView || !tableView->dataSource())
        return nullptr;
    // A missing or empty title gives no view at all, which headerHeightForSection() turns into
    // height 0 without the spacing.
    const auto title = tableView->dataSource()->titleForHeaderInSection(tableView, section);
    if (!title || title->isEmpty())
        return nullptr;
    KRViewWithLabel *view = viewForHeader();
    view->textLabel()->setText(*title);
    // The alignment comes from the first source that gives one: the alignment interface, if the
    // data source implements it, then the data source's own integer answer. If neither does, the
    // alignment set by viewForHeader() stays.
    std::optional<TextAlignment> alignment;
    if (auto *aligned = dynamic_cast<KRSectionTitleAlignmentDataSource *>(tableView->dataSource()))
        alignment = aligned->titleAlignmentForHeaderInSection(tableView, section);
    // Section screens answer through the table's own data source.
    if (!alignment) {
        const auto asked = tableView->dataSource()->titleAlignmentForHeaderInSection(tableView, section);
        // The integer is checked against the enum's range before the cast, so an out-of-range
        // answer is ignored.
        if (asked && *asked >= int(TextAlignment::Left) && *asked <= int(TextAlignment::Right))
            alignment = TextAlignment(*asked);
    }
    if (alignment)
        view->textLabel()->setTextAlignment(*alignment);
    // Runs after the text is set, because the resulting height is what headerHeightForSection()
    // reads.
    view->sizeToFit();
    return view;
}

View *KRGroupedTableViewUIBuilder::footerForSection(int section, TableView *tableView)
{
    if (!tableView || !tableView->dataSource())
        return nullptr;
    const auto title = tableView->dataSource()->titleForFooterInSection(tableView, section);
    if (!title || title->isEmpty())
        return nullptr;
    // Unlike headers, footers ask nobody about alignment and keep the one viewForFooter() set.
    KRViewWithLabel *view = viewForFooter();
    view->textLabel()->setText(*title);
    view->sizeToFit();
    return view;
}

qreal KRGroupedTableViewUIBuilder::headerHeightForSection(int section, TableView *tableView)
{
    // The caller owns the view, so the unique_ptr frees it after measuring. A view 30 high gives
    // 45; no title gives 0, not 15.
    std::unique_ptr<View> view(headerForSection(section, tableView));
    return view ? view->frame().height() + SectionViewSpacing : 0;
}

qreal KRGroupedTableViewUIBuilder::footerHeightForSection(int section, TableView *tableView)
{
    // Measured like the header: a footer view 20 high gives 35, and a section without a footer
    // title gives 0.
    std::unique_ptr<View> view(footerForSection(section, tableView));
    return view ? view->frame().height() + SectionViewSpacing : 0;
}
