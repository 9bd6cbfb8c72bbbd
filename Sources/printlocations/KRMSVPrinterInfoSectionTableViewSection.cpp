/*
 * Turns one section of a location's service description into table rows, one for each tag. The
 * factory refuses a section without tags, sorts the tags and carries the title over. Each row is
 * then filled from its tag's label and text. Row heights come from the same filling code: a cell
 * is filled, laid out and measured, so fonts and texts match what the table shows.
 */
#include "KRMSVPrinterInfoSectionTableViewSection.h"
#include "OVSectionTagSortingAdditions.h"

#include "Sources/ui/MPUIManager.h"
#include "platform/ui/Label.h"

#include <limits>

using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {

constexpr qreal kServiceSectionRowPadding = 20;

// The height a label needs for its text at its current width.
qreal serviceSectionLabelHeight(platform::ui::Label *label)
{
    // A label without a width yet is measured as if it had unlimited room, so its text does not
    // wrap.
    const qreal width = label->frame().width() > 0 ? label->frame().width() : std::numeric_limits<qreal>::max();
    return label->sizeThatFits(QSizeF(width, std::numeric_limits<qreal>::max())).height();
}

} // namespace

std::shared_ptr<KRMSVPrinterInfoSectionTableViewSection> KRMSVPrinterInfoSectionTableViewSection::create(
    const OVSectionPtr &section)
{
    if (!section || section->sectionTags().isEmpty())
        return nullptr;
    auto made = std::make_shared<KRMSVPrinterInfoSectionTableViewSection>(
        OVSectionTagSortingAdditions::sortedSectionTags(*section));
    made->setTitle(section->title());
    return made;
}

QPair<QString, QString> KRMSVPrinterInfoSectionTableViewSection::textsForTag(const OVSectionTag &tag)
{
    if (!tag.label().isEmpty() && !tag.text().isEmpty())
        return { tag.label(), tag.text() };
    // A tag with neither label nor text gives two empty strings, so its row stays in the table,
    // blank.
    return { tag.label().isEmpty() ? tag.text() : tag.label(), QString() };
}

TableViewCell *KRMSVPrinterInfoSectionTableViewSection::cellForRowIndex(quint64 row, TableView *tableView)
{
    if (row >= quint64(m_tags.size()) || !m_tags[qsizetype(row)])
        return nullptr;
    TableViewCell *cell = tableView ? tableView->dequeueReusableCellWithIdentifier(CellIdentifier) : nullptr;
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Subtitle, CellIdentifier);
    // Both labels wrap, so the cell takes the table's width before its text is laid out or
    // measured.
    if (tableView)
        cell->setFrame(QRectF(0, 0, tableView->bounds().width(), cell->frame().height()));
    cell->textLabel()->setNumberOfLines(0);
    cell->detailTextLabel()->setNumberOfLines(0);

    const auto builder = UIBuilderOrPlain(this);
    if (MPUIBuilder::isTablet()) {
        cell->textLabel()->setFont(builder->boldDefaultFontOfSize(16));
        cell->textLabel()->setTextColor(builder->greyTextColor());
    } else {
        cell->textLabel()->setFont(builder->defaultFontOfSize(16));
        cell->textLabel()->setTextColor(builder->labelTextDefaultColor());
    }
    cell->detailTextLabel()->setFont(builder->defaultFontOfSize(12));
    cell->detailTextLabel()->setTextColor(QColor(150, 150, 150));

    const auto texts = textsForTag(*m_tags[qsizetype(row)]);
    cell->textLabel()->setText(texts.first);
    // Set even when empty, because a reused cell still holds the detail of its former row.
    cell->detailTextLabel()->setText(texts.second);
    return cell;
}

qreal KRMSVPrinterInfoSectionTableViewSection::cellHeightForRowIndex(quint64 row, TableView *tableView)
{
    TableViewCell *cell = cellForRowIndex(row, tableView);
    if (!cell)
        return kServiceSectionRowPadding;
    cell->layoutIfNeeded();
    qreal height = serviceSectionLabelHeight(cell->textLabel());
    if (!cell->detailTextLabel()->text().isEmpty())
        height += serviceSectionLabelHeight(cell->detailTextLabel()) + 2;
    // Only measured: a cell the table does not show goes at once.
    if (!cell->superview())
        delete cell;
    // A main label 19 high with a detail 14 high gives 19 + 14 + 2 + 20 = 55; without the detail
    // it is 39.
    return height + kServiceSectionRowPadding;
}
