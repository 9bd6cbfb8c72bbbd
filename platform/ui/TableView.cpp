/*
 * Shows rows of cells in a scroll view while keeping cells only for the rows in sight. A reload
 * asks the data source and delegate for counts, views and heights and stores every position;
 * tiling then compares those positions with the visible bounds, recycles cells that left and
 * fetches cells for rows that came in. Batched changes are checked against the new counts and
 * carry surviving cells to their new rows, or end in a full reload. Touches select rows, or open a
 * delete button after a sideways swipe.
 */
#include "TableView.h"

#include "Animation.h"
#include "Font.h"
#include "Label.h"

#include <QtCore/QDebug>

namespace platform::ui {

namespace {

// A section title drawn as the system does: grey small capitals for grouped tables, a grey band
// for plain ones.
class SectionTitleView : public View
{
public:
    // The flags choose the look once and for all. They are kept because layout places the three
    // kinds differently.
    SectionTitleView(const QString &title, bool grouped, bool header)
    {
        m_label = new Label;
        m_label->setText(grouped && header ? title.toUpper() : title);
        m_label->setFont(grouped ? Font::systemFont(header ? 14 : 13) : Font::boldSystemFont(17));
        m_label->setTextColor(grouped ? QColor(109, 109, 114) : QColor(0, 0, 0));
        m_label->setNumberOfLines(grouped ? 0 : 1);
        addSubview(m_label);
        if (!grouped)
            setBackgroundColor(QColor(247, 247, 247, 240));
        m_grouped = grouped;
        m_header = header;
        // Touches are not meant for the title.
        setUserInteractionEnabled(false);
    }
    void layoutSubviews() override
    {
        const QRectF b = bounds();
        if (m_grouped && m_header) {
            const qreal h = m_label->sizeThatFits(QSizeF(b.width() - 30, 0)).height();
            // Grouped headers sit close to their rows: a label 17 high in a header 38 high starts
            // at 15 and leaves 6 below. Footers mirror this with 6 above.
            m_label->setFrame(QRectF(15, b.height() - h - 6, b.width() - 30, h));
        } else if (m_grouped) {
            const qreal h = m_label->sizeThatFits(QSizeF(b.width() - 30, 0)).height();
            m_label->setFrame(QRectF(15, 6, b.width() - 30, h));
        } else {
            m_label->setFrame(QRectF(15, 0, b.width() - 30, b.height()));
        }
    }

private:
    Label *m_label;
    bool m_grouped;
    bool m_header;
};

} // namespace

// The heights set here are fallbacks, used for sections that have a header or footer view when
// neither the delegate nor the view gives a height.
TableView::TableView(const QRectF &frame, Style style)
    : ScrollView(frame)
    , m_style(style)
    , m_sectionHeaderHeight(style == Style::Grouped ? 38 : 22)
    , m_sectionFooterHeight(style == Style::Grouped ? 30 : 22)
{
    setBackgroundColor(style == Style::Grouped ? QColor(239, 239, 244) : QColor(Qt::white));
    setAlwaysBounceVertical(true);
}

// Cells outlive the table's own members, so each one must lose its pointer back to the table
// first.
TableView::~TableView()
{
    for (auto &[path, cell] : m_visible) {
        // The cells go with the table's children, after the table's own members.
        cell->m_table = nullptr;
        // The owner still holds this cell, so it has to leave the view tree before the table's
        // children are deleted.
        if (cell->isKeptByOwner())
            cell->removeFromSuperview();
    }
    m_visible.clear();
    // Cells still fading out are children too.
    for (TableViewCell *cell : findChildren<TableViewCell *>())
        if (cell->m_table == this)
            cell->m_table = nullptr;
    for (auto &[id, cells] : m_reusable)
        for (TableViewCell *cell : cells) {
            // Cleared before the delete, so that the dying cell has no way back to the table while
            // this loop walks the pool.
            cell->m_table = nullptr;
            delete cell;
        }
}

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    // The next layout then does a full reload with the new source, so nothing is asked of it yet.
    m_loaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_delegate = delegate;
    // The scroll view part keeps its own delegate and needs the same object for scrolling events.
    ScrollView::setDelegate(delegate);
    // Heights and section views may come from the delegate, so the stored geometry is out of date.
    if (m_loaded)
        reloadData();
}

void TableView::setRowHeight(qreal height)
{
    m_rowHeight = std::max<qreal>(0, height);
    if (m_loaded)
        reloadData();
}

void TableView::setSectionHeaderHeight(qreal height)
{
    m_sectionHeaderHeight = std::max<qreal>(0, height);
    if (m_loaded)
        reloadData();
}

void TableView::setSectionFooterHeight(qreal height)
{
    m_sectionFooterHeight = std::max<qreal>(0, height);
    if (m_loaded)
        reloadData();
}

void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    // Separators are set while a cell is placed, so placing the visible cells again is enough.
    // Rows that come in later pick up the new value by themselves.
    for (auto &[path, cell] : m_visible)
        placeCell(cell, path);
}

void TableView::setSeparatorColor(const QColor &color)
{
    m_separatorColor = color;
    for (auto &[path, cell] : m_visible)
        placeCell(cell, path);
}

namespace {
// Tables are made on the main thread only.
EdgeInsets &appearanceInset()
{
    static EdgeInsets inset(15, 0, 0, 0);
    return inset;
}
} // namespace

EdgeInsets TableView::appearanceSeparatorInset()
{
    return appearanceInset();
}

void TableView::setAppearanceSeparatorInset(const EdgeInsets &insets)
{
    appearanceInset() = insets;
}

void TableView::setSeparatorInset(const EdgeInsets &insets)
{
    m_separatorInset = insets;
    for (auto &[path, cell] : m_visible)
        placeCell(cell, path);
}

void TableView::setBackgroundView(View *view)
{
    // The table deletes the view it replaces, and passing null removes it. Setting the same view
    // again must not delete it.
    if (m_backgroundView && m_backgroundView != view)
        delete m_backgroundView.data();
    m_backgroundView = view;
    if (view) {
        insertSubview(view, 0);
        view->setFrame(bounds());
    }
}

void TableView::setTableHeaderView(View *view)
{
    // The old header is deleted when replaced, but kept when the same view is set again, as after
    // a change of its height.
    if (m_tableHeaderView && m_tableHeaderView != view)
        delete m_tableHeaderView.data();
    m_tableHeaderView = view;
    if (view)
        addSubview(view);
    // The header pushes every section down, so all stored positions have to be worked out again.
    if (m_loaded)
        reloadData();
}

void TableView::setTableFooterView(View *view)
{
    if (m_tableFooterView && m_tableFooterView != view)
        delete m_tableFooterView.data();
    m_tableFooterView = view;
    if (view)
        addSubview(view);
    if (m_loaded)
        reloadData();
}

View *TableView::makeTitleView(const QString &title, bool header)
{
    return new SectionTitleView(title, m_style == Style::Grouped, header);
}

// Asks for each section's header and footer afresh. A view from the delegate wins, then a
// non-empty title from the data source wrapped in a title view, and otherwise there is none.
void TableView::rebuildHeaderFooterViews()
{
    // Weak pointers, because the callbacks below may destroy one of the old views.
    std::vector<QPointer<View>> old;
    for (Section &section : m_sections) {
        old.push_back(section.header);
        old.push_back(section.footer);
    }
    // Without a data source the count is 0, which is why the loop can use the source without
    // checking it. Negative counts are treated as 0 too.
    const int count = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInTableView(this)) : 0;
    m_sections.assign(count, Section());
    std::set<View *> kept;
    for (int s = 0; s < count; ++s) {
        Section &section = m_sections[s];
        View *header = m_delegate ? m_delegate->viewForHeaderInSection(this, s) : nullptr;
        if (!header) {
            const auto title = m_dataSource->titleForHeaderInSection(this, s);
            if (title && !title->isEmpty())
                header = makeTitleView(*title, true);
        }
        View *footer = m_delegate ? m_delegate->viewForFooterInSection(this, s) : nullptr;
        if (!footer) {
            const auto title = m_dataSource->titleForFooterInSection(this, s);
            if (title && !title->isEmpty())
                footer = makeTitleView(*title, false);
        }
        section.header = header;
        section.footer = footer;
        for (View *v : { header, footer })
            if (v) {
                // A delegate may hand back the same view as before, and it must survive the
                // clean-up below.
                kept.insert(v);
                addSubview(v);
            }
    }
    // Views no section shows any more go.
    for (const auto &v : old)
        if (v && !kept.count(v)) {
            v->removeFromSuperview();
            // Deleted later, since the view may still be in use further up the call stack.
            v->deleteLater();
        }
}

// Walks down the table once and stores where everything lies. With a table header 20 high and a
// plain section with a title header of 22 and two rows of 40, the section top is 20, the rows
// start at 42 and 82, and the section ends at 122. Header and footer views must be rebuilt first,
// since their presence affects the heights.
void TableView::rebuildGeometry(bool)
{
    const qreal width = frame().width();
    qreal y = 0;
    if (m_tableHeaderView) {
        m_tableHeaderView->setFrame(QRectF(0, 0, width, m_tableHeaderView->frame().height()));
        y += m_tableHeaderView->frame().height();
    }
    const bool grouped = m_style == Style::Grouped;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        Section &section = m_sections[s];
        section.top = y;
        std::optional<qreal> hh = m_delegate ? m_delegate->heightForHeaderInSection(this, s) : std::nullopt;
        // The delegate's height comes first, then the frame height of a custom view, then the
        // table's default. Title views made by the table skip the second step, because the table
        // itself sets their frames. Grouped tables leave a gap even without a header: 35 above the
        // first section and 17.5 above the others.
        if (!hh)
            hh = section.header
                ? (section.header->frame().height() > 0 && !dynamic_cast<SectionTitleView *>(section.header.data())
                        ? section.header->frame().height()
                        : m_sectionHeaderHeight)
                : (grouped ? (s == 0 ? 35.0 : 17.5) : 0.0);
        section.headerHeight = std::max<qreal>(0, *hh);
        y += section.headerHeight;
        const int rows = m_dataSource ? std::max(0, m_dataSource->numberOfRowsInSection(this, s)) : 0;
        section.rowTops.resize(rows);
        section.rowHeights.resize(rows);
        for (int r = 0; r < rows; ++r) {
            std::optional<qreal> h = m_delegate ? m_delegate->heightForRowAtIndexPath(this, { s, r }) : std::nullopt;
            section.rowTops[r] = y;
            // A negative height counts as 0, which keeps the row tops in ascending order for the
            // binary search.
            section.rowHeights[r] = std::max<qreal>(0, h.value_or(m_rowHeight));
            y += section.rowHeights[r];
        }
        std::optional<qreal> fh = m_delegate ? m_delegate->heightForFooterInSection(this, s) : std::nullopt;
        // Follows the same order as the header height, with 17.5 as the gap of a grouped section
        // that has no footer.
        if (!fh)
            fh = section.footer
                ? (section.footer->frame().height() > 0 && !dynamic_cast<SectionTitleView *>(section.footer.data())
                        ? section.footer->frame().height()
                        : m_sectionFooterHeight)
                : (grouped ? 17.5 : 0.0);
        section.footerHeight = std::max<qreal>(0, *fh);
        y += section.footerHeight;
        section.end = y;
    }
    if (m_tableFooterView) {
        m_tableFooterView->setFrame(QRectF(0, y, width, m_tableFooterView->frame().height()));
        y += m_tableFooterView->frame().height();
    }
    // The scroll range follows from the final y, so this comes after everything has been added up.
    setContentSize(QSizeF(width, y));
}

int TableView::numberOfRowsInSection(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[section].rowTops.size()) : 0;
}

QRectF TableView::rectForSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRectF();
    const Section &s = m_sections[section];
    return QRectF(0, s.top, frame().width(), s.end - s.top);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRectF();
    const Section &s = m_sections[section];
    return QRectF(0, s.top, frame().width(), s.headerHeight);
}

QRectF TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return QRectF();
    const Section &s = m_sections[section];
    // Measured back from the section's end, because the footer is the last thing in it.
    return QRectF(0, s.end - s.footerHeight, frame().width(), s.footerHeight);
}

// A path that does not exist gives a null rectangle, which callers use to test whether a row
// exists.
QRectF TableView::rectForRowAtIndexPath(const IndexPath &path) const
{
    if (path.section < 0 || path.section >= int(m_sections.size()))
        return QRectF();
    const Section &s = m_sections[path.section];
    if (path.row < 0 || path.row >= int(s.rowTops.size()))
        return QRectF();
    return QRectF(0, s.rowTops[path.row], frame().width(), s.rowHeights[path.row]);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF &point) const
{
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &section = m_sections[s];
        // The end is exclusive, so a point on the border belongs to the section below.
        if (point.y() < section.top || point.y() >= section.end)
            continue;
        // Finds the first row that starts below the point; the row before it is the candidate.
        // With tops 42 and 82, y 90 runs to the end and gives row 1, while y 30 stops at the start
        // and lies in the header. Among rows with the same top the last one is taken, which skips
        // rows of no height.
        auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y());
        if (it == section.rowTops.begin())
            return std::nullopt;
        const int r = int(it - section.rowTops.begin()) - 1;
        // Fails for points in the footer, which lie below the last row.
        if (point.y() < section.rowTops[r] + section.rowHeights[r])
            return IndexPath { s, r };
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (const auto &[path, c] : m_visible)
        if (c == cell)
            return path;
    return std::nullopt;
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &path) const
{
    // Finds a cell only while its row is in sight; other rows have none.
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<TableViewCell *> TableView::visibleCells() const
{
    std::vector<TableViewCell *> cells;
    for (const auto &[path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> paths;
    for (const auto &[path, cell] : m_visible)
        paths.push_back(path);
    return paths;
}

View *TableView::headerViewForSection(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? m_sections[section].header.data() : nullptr;
}

View *TableView::footerViewForSection(int section) const
{
    return section >= 0 && section < int(m_sections.size()) ? m_sections[section].footer.data() : nullptr;
}

// For a row at 400 that is 40 high in a table 200 high, Top gives 400, Middle 320 and Bottom 240.
void TableView::scrollToRowAtIndexPath(const IndexPath &path, ScrollPosition position, bool animated)
{
    const QRectF row = rectForRowAtIndexPath(path);
    if (row.isNull())
        return;
    const qreal h = frame().height();
    QPointF offset = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        offset.setY(row.top());
        break;
    case ScrollPosition::Middle:
        offset.setY(row.center().y() - h / 2);
        break;
    case ScrollPosition::Bottom:
        offset.setY(row.bottom() - h);
        break;
    case ScrollPosition::None:
        // Leaves it to the scroll view to move as it sees fit, without a fixed place for the row.
        scrollRectToVisible(row, animated);
        return;
    }
    const QPointF min = minimumContentOffset(), max = maximumContentOffset();
    // Rows near either end cannot reach the wanted place, so the offset stops at the scroll
    // limits.
    setContentOffset(QPointF(offset.x(), std::clamp(offset.y(), min.y(), max.y())), animated);
}

// Takes the cell that was pooled last. reloadData depends on this order to give rows their own
// cells back.
TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = m_reusable.find(identifier);
    if (it == m_reusable.end() || it->second.empty())
        return nullptr;
    TableViewCell *cell = it->second.back();
    it->second.pop_back();
    // Gives the cell a chance to drop its old contents before the data source fills it.
    cell->prepareForReuse();
    return cell;
}

void TableView::registerCellFactory(const QString &identifier, CellFactory factory)
{
    m_factories[identifier] = std::move(factory);
}

// Tries the pool, then the registered factory, and finally a default cell, which carries the
// identifier so that it can be pooled later.
TableViewCell *TableView::dequeueReusableCell(const QString &identifier, const IndexPath &)
{
    if (TableViewCell *cell = dequeueReusableCellWithIdentifier(identifier))
        return cell;
    auto it = m_factories.find(identifier);
    if (it != m_factories.end() && it->second)
        return it->second();
    return new TableViewCell(TableViewCell::Style::Default, identifier);
}

// Removes each reference to the cell: its row, the pool and the open delete button. Without this
// the plain pointers would outlast the cell.
void TableView::forgetCell(TableViewCell *cell)
{
    for (auto it = m_visible.begin(); it != m_visible.end();)
        it = it->second == cell ? m_visible.erase(it) : std::next(it);
    for (auto &[id, cells] : m_reusable)
        cells.erase(std::remove(cells.begin(), cells.end(), cell), cells.end());
    if (m_confirming == cell)
        m_confirming = nullptr;
}

// Settles what becomes of a cell that no longer shows a row. Kept cells are only detached, cells
// without an identifier are deleted, and the rest go to the pool. The result is true only for a
// pooled cell that was left in the view, which the caller must remove if no row takes it.
bool TableView::recycle(TableViewCell *cell, bool inPlace)
{
    if (!cell)
        return false;
    const bool reusable = !cell->isKeptByOwner() && !cell->reuseIdentifier().isEmpty();
    const bool stays = inPlace && reusable && cell->superview() == this;
    if (!stays)
        cell->removeFromSuperview();
    cell->setHighlighted(false);
    if (cell->isKeptByOwner()) {
        cell->m_table = nullptr;
        return false;
    }
    if (!reusable) {
        cell->m_table = nullptr;
        // Deleted later and not at once, because callers still pass the cell to the delegate after
        // this.
        cell->deleteLater();
        return false;
    }
    m_reusable[cell->reuseIdentifier()].push_back(cell);
    return stays;
}

void TableView::placeCell(TableViewCell *cell, const IndexPath &path)
{
    const QRectF r = rectForRowAtIndexPath(path);
    cell->setFrame(r);
    // The last row of a grouped section gets default insets for its separator in place of the
    // table's own.
    const bool lastInGroup = m_style == Style::Grouped && path.row == numberOfRowsInSection(path.section) - 1;
    cell->setSeparator(
        m_separatorStyle != SeparatorStyle::None, m_separatorColor, lastInGroup ? EdgeInsets() : m_separatorInset);
}

// Brings a cell in line with the table's edit mode. Rows that cannot be edited get the style None
// and stay out of editing even while the table is in it.
void TableView::updateCellEditing(TableViewCell *cell, const IndexPath &path, bool animated)
{
    const bool editable = isEditable(path);
    TableViewCell::EditingStyle style = TableViewCell::EditingStyle::Delete;
    if (m_delegate)
        style = m_delegate->editingStyleForRowAtIndexPath(this, path).value_or(TableViewCell::EditingStyle::Delete);
    cell->setEditingStyle(editable ? style : TableViewCell::EditingStyle::None);
    if (m_delegate)
        cell->setShouldIndentWhileEditing(
            m_delegate->shouldIndentWhileEditingRowAtIndexPath(this, path).value_or(true));
    // The editing state is set only when it changes; a cell already in editing just refreshes its
    // control, as its style may be new.
    if (cell->isEditing() != (m_editing && editable)) {
        cell->setEditing(m_editing && editable, animated);
    } else if (cell->isEditing()) {
        cell->updateEditingControl();
    }
}

bool TableView::isEditable(const IndexPath &path)
{
    // Rows can be edited unless the data source says no; no answer counts as yes.
    return !m_dataSource || m_dataSource->canEditRowAtIndexPath(this, path).value_or(true);
}

// Makes the cells match the rows in sight. It reads stored geometry only, so the geometry has to
// be up to date before the call.
void TableView::tile()
{
    if (m_tiling || !m_dataSource)
        return;
    // Adding cells and calling the delegate can lead back here. The flag makes such nested calls
    // return at once, so m_visible does not change under the loops.
    m_tiling = true;
    const QRectF visible = bounds();
    std::set<IndexPath> wanted;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section &section = m_sections[s];
        // Whole sections out of sight are skipped without looking at their rows.
        if (section.end <= visible.top() || section.top >= visible.bottom())
            continue;
        for (int r = 0; r < int(section.rowTops.size()); ++r) {
            const qreal top = section.rowTops[r], bottom = top + section.rowHeights[r];
            // With bounds from 100 to 300, a row from 60 to 100 only touches the edge and is left
            // out, while one that starts at 290 is wanted. Rows of no height never get a cell.
            if (bottom > visible.top() && top < visible.bottom() && section.rowHeights[r] > 0)
                wanted.insert({ s, r });
        }
    }
    // Old cells are recycled before new ones are fetched, so a row scrolling in can reuse the cell
    // of a row that just left.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.count(it->first)) {
            TableViewCell *cell = it->second;
            const IndexPath path = it->first;
            // Erased before the callbacks, so the row no longer counts as visible when the
            // delegate is told.
            it = m_visible.erase(it);
            recycle(cell);
            if (m_delegate)
                m_delegate->didEndDisplayingCell(this, cell, path);
        } else {
            ++it;
        }
    }
    for (const IndexPath &path : wanted) {
        if (m_visible.count(path))
            continue;
        TableViewCell *cell = m_dataSource->cellForRowAtIndexPath(this, path);
        if (!cell) {
            qWarning(
                "platform::ui: the table's data source gave no cell for row %d of section %d", path.row, path.section);
            // An empty cell stands in, so that the code below and the users of m_visible do not
            // meet a null pointer.
            cell = new TableViewCell;
        }
        cell->m_table = this;
        m_visible[path] = cell;
        // Cells lie under section headers and the table's own views.
        int index = m_backgroundView ? 1 : 0;
        insertSubview(cell, index);
        placeCell(cell, path);
        // A pooled cell still carries the state of its last row, so selection and editing are set
        // again for this one.
        cell->setSelected(m_selected.count(path) > 0);
        updateCellEditing(cell, path, false);
        if (m_delegate) {
            if (auto level = m_delegate->indentationLevelForRowAtIndexPath(this, path))
                cell->setIndentationLevel(*level);
            // Called after the table's own settings, so the delegate has the last word on how the
            // cell looks.
            m_delegate->willDisplayCell(this, cell, path);
        }
        cell->layoutIfNeeded();
    }
    m_tiling = false;
}

// Runs after tiling, so that headers come to lie above cells that were just added.
void TableView::placeHeadersAndFooters()
{
    const QRectF visible = bounds();
    for (int s = 0; s < int(m_sections.size()); ++s) {
        Section &section = m_sections[s];
        if (section.header) {
            QRectF r = rectForHeaderInSection(s);
            // Plain tables keep the header of the section at the top in view.
            if (m_style == Style::Plain && r.height() > 0) {
                // The header follows the top edge until its section runs out. For a section from
                // 100 to 500 with a header of 22 and no footer, the limit is 478: with no inset,
                // an offset of 300 puts the header at 300, and an offset of 490 leaves it at 478,
                // already sliding out. The outer max keeps it from rising above its natural place.
                const qreal limit = section.end - section.footerHeight - r.height();
                r.moveTop(std::max(r.top(), std::min(visible.top() + contentInset().top(), limit)));
            }
            section.header->setFrame(r);
            section.header->setHidden(r.height() <= 0);
            bringSubviewToFront(section.header);
        }
        if (section.footer) {
            const QRectF r = rectForFooterInSection(s);
            section.footer->setFrame(r);
            section.footer->setHidden(r.height() <= 0);
        }
    }
}

// Starts over from the data source: cells return to the pool, selection and pending changes are
// dropped, and views, heights and cells are built anew. The order matters, since each step reads
// what the one before has stored.
void TableView::reloadData()
{
    m_loaded = true;
    emit dataReloaded();
    // Has to happen while m_visible is still filled, because the row of the open button is looked
    // up there.
    hideDeleteConfirmation();
    // Reusable cells in view go back to the pool still in place, the last row's first, so that the
    // rows dequeue their own cells again: taking a cell out of the view and showing it again costs
    // more than giving it its row's contents.
    std::vector<TableViewCell *> parked;
    // Rows 0, 1 and 2 are pooled as 2, 1, 0. The pool hands out its last cell first, so row 0 gets
    // its own cell back, then 1, then 2.
    for (auto it = m_visible.rbegin(); it != m_visible.rend(); ++it) {
        TableViewCell *cell = it->second;
        if (recycle(cell, true))
            parked.push_back(cell);
        if (m_delegate)
            m_delegate->didEndDisplayingCell(this, cell, it->first);
    }
    m_visible.clear();
    m_selected.clear();
    // Changes gathered so far describe the old rows and mean nothing after a reload.
    m_pending = PendingUpdates();
    rebuildHeaderFooterViews();
    rebuildGeometry(true);
    // Keeps the offset inside the new content.
    const QPointF offset = contentOffset();
    const QPointF min = minimumContentOffset(), max = maximumContentOffset();
    const QPointF clamped(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
    // During a drag the offset may lie outside the limits, and moving it would pull the content
    // from under the finger.
    if (clamped != offset && !isDragging())
        setContentOffset(clamped);
    tile();
    // The parked cells that no row took leave the view.
    if (!parked.empty()) {
        std::set<TableViewCell *> shown;
        for (const auto &[path, cell] : m_visible)
            shown.insert(cell);
        // A parked cell is still a subview, so an unused one would stay painted over the new rows.
        for (TableViewCell *cell : parked)
            if (!shown.count(cell) && cell->superview() == this)
                cell->removeFromSuperview();
    }
    placeHeadersAndFooters();
}

void TableView::layoutSubviews()
{
    // The first layout does the loading, so a table fetches nothing before it is laid out.
    if (!m_loaded) {
        reloadData();
    } else if (contentSize().width() != frame().width()) {
        rebuildGeometry(false);
        for (auto &[path, cell] : m_visible)
            placeCell(cell, path);
        tile();
        placeHeadersAndFooters();
    } else {
        tile();
        placeHeadersAndFooters();
    }
    // The bounds move with scrolling, so setting the frame again keeps the background still behind
    // the rows.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());
}

void TableView::contentOffsetDidChange()
{
    // Before the first load there are no positions to tile from.
    if (!m_loaded)
        return;
    tile();
    placeHeadersAndFooters();
}

// Blocks can be nested; changes are only collected until the outermost endUpdates.
void TableView::beginUpdates()
{
    ++m_updateDepth;
}

void TableView::endUpdates()
{
    // An end without a matching begin is ignored, which keeps the depth from going below zero.
    if (m_updateDepth == 0)
        return;
    if (--m_updateDepth == 0)
        applyUpdates();
}

void TableView::reloadSections(const std::set<int> &sections, RowAnimation animation)
{
    m_pending.reloadedSections.insert(sections.begin(), sections.end());
    // One animated change makes the whole batch animated.
    m_pending.animated = m_pending.animated || animation != RowAnimation::None;
    // Outside a begin and end block each call is a batch of its own and is applied at once, so the
    // data source must already hold the new data.
    if (m_updateDepth == 0)
        applyUpdates();
}

void TableView::insertSections(const std::set<int> &sections, RowAnimation animation)
{
    m_pending.insertedSections.insert(sections.begin(), sections.end());
    m_pending.animated = m_pending.animated || animation != RowAnimation::None;
    if (m_updateDepth == 0)
        applyUpdates();
}

void TableView::deleteSections(const std::set<int> &sections, RowAnimation animation)
{
    m_pending.deletedSections.insert(sections.begin(), sections.end());
    m_pending.animated = m_pending.animated || animation != RowAnimation::None;
    if (m_updateDepth == 0)
        applyUpdates();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath> &paths, RowAnimation animation)
{
    emit rowsChangeRequested(RowChange::Insert, paths, animation);
    // Inserted paths count in the table as it will be after the batch.
    m_pending.insertedRows.insert(paths.begin(), paths.end());
    m_pending.animated = m_pending.animated || animation != RowAnimation::None;
    if (m_updateDepth == 0)
        applyUpdates();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath> &paths, RowAnimation animation)
{
    emit rowsChangeRequested(RowChange::Delete, paths, animation);
    // Deleted paths count in the table as it was before the batch, whatever the order of the
    // calls.
    m_pending.deletedRows.insert(paths.begin(), paths.end());
    m_pending.animated = m_pending.animated || animation != RowAnimation::None;
    if (m_updateDepth == 0)
        applyUpdates();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath> &paths, RowAnimation animation)
{
    emit rowsChangeRequested(RowChange::Reload, paths, animation);
    // Reloaded paths use the old numbering, like deleted ones.
    m_pending.reloadedRows.insert(paths.begin(), paths.end());
    m_pending.animated = m_pending.animated || animation != RowAnimation::None;
    if (m_updateDepth == 0)
        applyUpdates();
}

namespace {

// Maps the survivors of old indices (less the removed ones) onto new indices (less the added
// ones), in order.
std::map<int, int> survivorMap(int oldCount, const std::set<int> &removed, int newCount, const std::set<int> &added)
{
    // With five old rows less row 1, and five new rows of which row 0 was added, the result is 0
    // to 1, 2 to 2, 3 to 3 and 4 to 4.
    std::map<int, int> map;
    int n = 0;
    for (int o = 0; o < oldCount; ++o) {
        if (removed.count(o))
            continue;
        while (n < newCount && added.count(n))
            ++n;
        if (n >= newCount)
            break;
        map[o] = n++;
    }
    return map;
}

} // namespace

// Checks the collected changes against the data source's new counts, then moves surviving cells
// and selection to their new paths. Until the checks are over the cells, selection and geometry
// are untouched, so a refused batch can simply become a reload.
void TableView::applyUpdates()
{
    PendingUpdates updates = std::move(m_pending);
    // Moving the batch out leaves its plain flag as it was, so a fresh one is needed. Changes
    // requested by the callbacks below then start a new batch.
    m_pending = PendingUpdates();
    // With nothing loaded there is nothing to move. The changes are dropped, as the first load
    // reads the final data anyway.
    if (!m_loaded || !m_dataSource) {
        setNeedsLayout();
        return;
    }
    const int oldSections = int(m_sections.size());
    std::vector<int> oldRows;
    // The old row counts have to be saved here, because the rebuild below overwrites them.
    for (const Section &s : m_sections)
        oldRows.push_back(int(s.rowTops.size()));
    const int newSections = std::max(0, m_dataSource->numberOfSectionsInTableView(this));

    auto refuse = [this](const QString &why) {
        qWarning("platform::ui: invalid table update (%s); reloading the table instead", qPrintable(why));
        reloadData();
    };
    for (int s : updates.deletedSections)
        if (s < 0 || s >= oldSections)
            return refuse(QStringLiteral("deleted section %1 does not exist").arg(s));
    for (int s : updates.insertedSections)
        if (s < 0 || s >= newSections)
            return refuse(QStringLiteral("inserted section %1 is out of range").arg(s));
    // Three sections less one deleted plus two inserted must leave four, or the data and the
    // announced changes disagree.
    if (newSections != oldSections - int(updates.deletedSections.size()) + int(updates.insertedSections.size()))
        return refuse(QStringLiteral("%1 sections after the update, %2 before").arg(newSections).arg(oldSections));
    const std::map<int, int> sectionMap
        = survivorMap(oldSections, updates.deletedSections, newSections, updates.insertedSections);

    std::map<int, std::set<int>> deleted, inserted, reloaded;
    for (const IndexPath &p : updates.deletedRows) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldRows[p.section])
            return refuse(QStringLiteral("deleted row %1 of section %2 does not exist").arg(p.row).arg(p.section));
        deleted[p.section].insert(p.row);
    }
    for (const IndexPath &p : updates.reloadedRows) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= oldRows[p.section])
            return refuse(QStringLiteral("reloaded row %1 of section %2 does not exist").arg(p.row).arg(p.section));
        reloaded[p.section].insert(p.row);
    }
    std::vector<int> newRows(newSections);
    for (int s = 0; s < newSections; ++s)
        newRows[s] = std::max(0, m_dataSource->numberOfRowsInSection(this, s));
    for (const IndexPath &p : updates.insertedRows) {
        if (p.section < 0 || p.section >= newSections || p.row < 0 || p.row >= newRows[p.section])
            return refuse(QStringLiteral("inserted row %1 of section %2 is out of range").arg(p.row).arg(p.section));
        inserted[p.section].insert(p.row);
    }
    std::map<int, int> newToOld;
    // Turned round so that a new section can be traced to its old one; inserted sections have no
    // entry.
    for (const auto &[o, n] : sectionMap)
        newToOld[n] = o;
    for (int s = 0; s < newSections; ++s) {
        auto it = newToOld.find(s);
        // New and reloaded sections are read afresh, so their row counts need not add up.
        if (it == newToOld.end() || updates.reloadedSections.count(it->second))
            continue;
        const int o = it->second;
        // Five old rows less two deleted plus one inserted have to give four.
        const int expected = oldRows[o] - int(deleted[o].size()) + int(inserted[s].size());
        if (newRows[s] != expected)
            return refuse(QStringLiteral("section %1 has %2 rows after the update, %3 expected")
                              .arg(s)
                              .arg(newRows[s])
                              .arg(expected));
    }

    // Where each surviving row goes.
    std::map<IndexPath, IndexPath> rowMap;
    for (const auto &[o, n] : sectionMap) {
        // Leaving a reloaded section out of the map makes all its cells count as gone, so new ones
        // are fetched.
        if (updates.reloadedSections.count(o))
            continue;
        // A reloaded row takes part in the numbering, so its neighbours land correctly, but it
        // gets no entry and loses its cell.
        for (const auto &[ro, rn] : survivorMap(oldRows[o], deleted[o], newRows[n], inserted[n]))
            if (!reloaded[o].count(ro))
                rowMap[{ o, ro }] = { n, rn };
    }

    // Comes before m_visible is replaced, so the delegate hears the row's old path.
    hideDeleteConfirmation();
    const bool animated = updates.animated && Animation::mode() == Animation::Mode::Clocked;
    std::map<IndexPath, TableViewCell *> moved;
    std::vector<std::pair<IndexPath, TableViewCell *>> gone;
    for (const auto &[path, cell] : m_visible) {
        auto it = rowMap.find(path);
        if (it != rowMap.end())
            moved[it->second] = cell;
        else
            gone.emplace_back(path, cell);
    }
    std::set<IndexPath> selected;
    // The selection moves with its rows; rows that were deleted or reloaded lose it.
    for (const IndexPath &p : m_selected) {
        auto it = rowMap.find(p);
        if (it != rowMap.end())
            selected.insert(it->second);
    }
    m_selected = selected;
    // From here on the cells are filed under their new paths, which have to match the geometry
    // rebuilt next.
    m_visible = moved;

    rebuildHeaderFooterViews();
    rebuildGeometry(true);
    for (auto &[path, cell] : gone) {
        if (m_delegate)
            m_delegate->didEndDisplayingCell(this, cell, path);
        // A kept cell may be shown again at once by the same batch: no fade that would take it away later.
        if (animated && !cell->isKeptByOwner()) {
            // Weak pointers, because the cell or the table may be destroyed before the fade ends.
            QPointer<TableViewCell> weak(cell);
            QPointer<TableView> self(this);
            Animation::animate(
                Animation::DefaultDuration, [cell = cell] { cell->setAlpha(0); },
                [weak, self](bool) {
                    if (weak && self) {
                        // Restored before pooling, or the next row to use this cell would be
                        // invisible.
                        weak->setAlpha(1);
                        self->recycle(weak);
                    }
                });
        } else {
            recycle(cell);
        }
    }
    // Noted before tiling, so that the cells tiling adds can be told apart and faded in.
    std::set<TableViewCell *> existing;
    for (const auto &[path, cell] : m_visible)
        existing.insert(cell);
    if (animated) {
        // The cells still have their old frames, so placing them inside the animation makes them
        // slide to their new rows.
        Animation::animate(Animation::DefaultDuration, [this] {
            for (auto &[path, cell] : m_visible)
                placeCell(cell, path);
        });
    } else {
        for (auto &[path, cell] : m_visible)
            placeCell(cell, path);
    }
    for (auto &[path, cell] : m_visible)
        cell->setSelected(m_selected.count(path) > 0);
    const QPointF offset = contentOffset();
    const QPointF max = maximumContentOffset();
    // Deletions can shorten the content to above the current offset; a drag in progress is left
    // alone.
    if (offset.y() > max.y() && !isDragging())
        setContentOffset(QPointF(offset.x(), max.y()));
    tile();
    placeHeadersAndFooters();
    if (animated) {
        for (auto &[path, cell] : m_visible) {
            if (existing.count(cell))
                continue;
            cell->setAlpha(0);
            Animation::animate(Animation::DefaultDuration, [cell = cell] { cell->setAlpha(1); });
        }
    }
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (m_selected.empty())
        return std::nullopt;
    // With several rows selected this is the first in path order, not the one selected last.
    return *m_selected.begin();
}

// Selects from code without asking or telling the delegate. A missing path clears the whole
// selection, and a row that does not exist is not selected.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath> &path, bool animated, ScrollPosition position)
{
    if (!m_allowsMultipleSelection || !path) {
        // Loops over a copy, since deselecting erases from the set.
        for (const IndexPath &p : std::set<IndexPath>(m_selected))
            if (!path || p != *path)
                deselectRowAtIndexPath(p, animated);
    }
    if (!path || rectForRowAtIndexPath(*path).isNull())
        return;
    m_selected.insert(*path);
    if (TableViewCell *cell = cellForRowAtIndexPath(*path))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(*path, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &path, bool animated)
{
    // The row is forgotten even if it has no cell now; tiling reads the set when the row comes
    // into sight.
    m_selected.erase(path);
    if (TableViewCell *cell = cellForRowAtIndexPath(path))
        cell->setSelected(false, animated);
}

// Handles a tap: the delegate may refuse or name another row, and hears of the result. In a table
// with multiple selection, a tap on a selected row deselects it instead.
void TableView::selectByUser(const IndexPath &path)
{
    // Delegate calls may destroy the table, so this is checked before members are used again.
    QPointer<TableView> self(this);
    if (m_allowsMultipleSelection && m_selected.count(path)) {
        auto target = m_delegate ? m_delegate->willDeselectRowAtIndexPath(this, path) : std::optional<IndexPath>(path);
        if (!self || !target)
            return;
        deselectRowAtIndexPath(*target, false);
        if (m_delegate)
            m_delegate->didDeselectRowAtIndexPath(this, *target);
        return;
    }
    auto target = m_delegate ? m_delegate->willSelectRowAtIndexPath(this, path) : std::optional<IndexPath>(path);
    if (!self || !target || rectForRowAtIndexPath(*target).isNull())
        return;
    if (!m_allowsMultipleSelection) {
        for (const IndexPath &p : std::set<IndexPath>(m_selected)) {
            if (p == *target)
                continue;
            auto other = m_delegate ? m_delegate->willDeselectRowAtIndexPath(this, p) : std::optional<IndexPath>(p);
            if (!self)
                return;
            // The delegate refused to give this row up, so it stays selected beside the new one.
            if (!other)
                continue;
            deselectRowAtIndexPath(*other, false);
            if (m_delegate)
                m_delegate->didDeselectRowAtIndexPath(this, *other);
            if (!self)
                return;
        }
    }
    m_selected.insert(*target);
    if (TableViewCell *cell = cellForRowAtIndexPath(*target))
        cell->setSelected(true);
    // Comes last, so nothing touches the table if the delegate destroys it here.
    if (m_delegate)
        m_delegate->didSelectRowAtIndexPath(this, *target);
}

void TableView::setEditing(bool editing, bool animated)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    hideDeleteConfirmation();
    // Only cells in sight are changed; tiling gives the others their editing state when they
    // appear.
    for (auto &[path, cell] : m_visible)
        updateCellEditing(cell, path, animated);
}

void TableView::hideDeleteConfirmation()
{
    if (!m_confirming)
        return;
    TableViewCell *cell = m_confirming;
    // Cleared before the calls below, so a nested call finds nothing open and returns.
    m_confirming = nullptr;
    cell->setShowingDeleteConfirmation(false);
    // Outside edit mode the button came from a swipe, whose start was announced to the delegate
    // and now needs its end.
    if (auto path = indexPathForCell(cell); path && m_delegate && !m_editing)
        m_delegate->didEndEditingRowAtIndexPath(this, *path);
}

QString TableView::deleteConfirmationTitle(TableViewCell *cell)
{
    auto path = indexPathForCell(cell);
    if (path && m_delegate)
        if (auto title = m_delegate->titleForDeleteConfirmationButtonForRowAtIndexPath(this, *path))
            return *title;
    return tr("Delete");
}

void TableView::accessoryTapped(TableViewCell *cell)
{
    if (auto path = indexPathForCell(cell); path && m_delegate)
        m_delegate->accessoryButtonTappedForRowWithIndexPath(this, *path);
}

// An insert control acts at once, while a delete control only opens or closes the confirmation
// button.
void TableView::editingControlTapped(TableViewCell *cell)
{
    auto path = indexPathForCell(cell);
    if (!path || !m_dataSource)
        return;
    if (cell->editingStyle() == TableViewCell::EditingStyle::Insert) {
        m_dataSource->commitEditingStyle(this, TableViewCell::EditingStyle::Insert, *path);
        return;
    }
    if (m_confirming == cell) {
        hideDeleteConfirmation();
        return;
    }
    // At most one row shows the button, so another row's button is closed first.
    hideDeleteConfirmation();
    m_confirming = cell;
    cell->setShowingDeleteConfirmation(true);
    // Laid out right away, so the button is in place before the next pass.
    cell->layoutIfNeeded();
}

void TableView::deleteConfirmed(TableViewCell *cell)
{
    // Looked up before the deletion, after which the cell may no longer have a row.
    auto path = indexPathForCell(cell);
    m_confirming = nullptr;
    cell->setShowingDeleteConfirmation(false);
    // Outside edit mode the button came from a swipe: its row's editing ends with the deletion.
    const bool swiped = !m_editing;
    QPointer<TableView> alive(this);
    if (path && m_dataSource)
        m_dataSource->commitEditingStyle(this, TableViewCell::EditingStyle::Delete, *path);
    if (alive && swiped && path && m_delegate)
        m_delegate->didEndEditingRowAtIndexPath(this, *path);
}

void TableView::touchesBegan(const Touch &touch)
{
    m_touchedRow.reset();
    m_swipeStart.reset();
    m_swipeRow.reset();
    if (m_confirming) {
        // A touch anywhere but the confirmation button puts it away.
        hideDeleteConfirmation();
        // The touch is used up: with no row noted, lifting the finger selects nothing.
        return;
    }
    auto path = indexPathForRowAtPoint(touch.locationInView(this));
    // Noted before the selection checks, so swiping also works in tables that do not allow
    // selection.
    if (path && !m_editing && m_swipeToDeleteEnabled) {
        m_swipeStart = touch.locationInView(this);
        m_swipeRow = path;
    }
    if (!m_allowsSelection || (m_editing && !m_allowsSelectionDuringEditing))
        return;
    if (!path)
        return;
    // Only an explicit false prevents the highlight, and with it the selection; no answer allows
    // both.
    if (m_delegate && m_delegate->shouldHighlightRowAtIndexPath(this, *path) == false)
        return;
    m_touchedRow = path;
    if (TableViewCell *cell = cellForRowAtIndexPath(*path))
        cell->setHighlighted(true);
}

// Turns a sideways move into an open delete button. It returns true only when the button has
// opened, and the caller then leaves the rest of the move alone.
bool TableView::beginSwipeToDelete(const QPointF &location)
{
    if (!m_swipeStart || !m_swipeRow || m_editing || m_confirming || !m_dataSource)
        return false;
    const QPointF moved = location - *m_swipeStart;
    constexpr qreal SwipeDistance = 30;
    // The move must be at least 30 across and twice as wide as it is high: 40 across and 15 down
    // passes, 40 across and 25 down does not. Either direction counts. A move that falls short
    // keeps its start, so the next one can still pass.
    if (std::abs(moved.x()) < SwipeDistance || std::abs(moved.x()) < 2 * std::abs(moved.y()))
        return false;
    const IndexPath path = *m_swipeRow;
    // Cleared before the checks below, so a row that refuses is asked only once per touch.
    m_swipeStart.reset();
    m_swipeRow.reset();
    TableViewCell *cell = cellForRowAtIndexPath(path);
    if (!cell || !isEditable(path))
        return false;
    const auto style = m_delegate ? m_delegate->editingStyleForRowAtIndexPath(this, path) : std::nullopt;
    if (style.value_or(TableViewCell::EditingStyle::Delete) != TableViewCell::EditingStyle::Delete)
        return false;
    if (m_touchedRow) {
        // The touch is a swipe now, so the row loses its highlight and lifting the finger will not
        // select it.
        if (TableViewCell *touched = cellForRowAtIndexPath(*m_touchedRow))
            touched->setHighlighted(false);
        m_touchedRow.reset();
    }
    if (m_delegate)
        m_delegate->willBeginEditingRowAtIndexPath(this, path);
    m_confirming = cell;
    cell->setShowingDeleteConfirmation(true);
    cell->layoutIfNeeded();
    return true;
}

void TableView::touchesMoved(const Touch &touch)
{
    if (beginSwipeToDelete(touch.locationInView(this)))
        return;
    if (!m_touchedRow)
        return;
    // Once the finger leaves the row the touch is forgotten, and coming back does not highlight it
    // again.
    if (indexPathForRowAtPoint(touch.locationInView(this)) != m_touchedRow) {
        if (TableViewCell *cell = cellForRowAtIndexPath(*m_touchedRow))
            cell->setHighlighted(false);
        m_touchedRow.reset();
    }
}

void TableView::touchesEnded(const Touch &)
{
    m_swipeStart.reset();
    m_swipeRow.reset();
    if (!m_touchedRow)
        return;
    const IndexPath path = *m_touchedRow;
    // Cleared before the selection, whose callbacks may reload or destroy the table.
    m_touchedRow.reset();
    if (TableViewCell *cell = cellForRowAtIndexPath(path))
        cell->setHighlighted(false);
    selectByUser(path);
}

// Cleans up like a normal end but selects nothing, as when scrolling takes over the touch.
void TableView::touchesCancelled(const Touch &)
{
    m_swipeStart.reset();
    m_swipeRow.reset();
    if (!m_touchedRow)
        return;
    if (TableViewCell *cell = cellForRowAtIndexPath(*m_touchedRow))
        cell->setHighlighted(false);
    m_touchedRow.reset();
}

} // namespace platform::ui
