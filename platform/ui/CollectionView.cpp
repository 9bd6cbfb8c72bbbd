/*
 * Lays items out in lines, keeps cells only for those in view and tracks which are selected.
 * computeLayout() asks the data source and delegate for counts and sizes and stores a frame for
 * each item; tile() compares those frames with the visible bounds, recycles cells that left and
 * requests cells that came in. reloadData() runs both and must come first, which layoutSubviews()
 * sees to. Scrolling only tiles again. Selection is held by index path, not in the cells, so it
 * outlives a cell that scrolls away.
 */
#include "CollectionView.h"

namespace platform::ui {

CollectionViewCell::CollectionViewCell(const QRectF &frame)
    : View(frame)
{
    m_contentView = new View(bounds());
    m_contentView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_contentView);
}

void CollectionViewCell::prepareForReuse()
{
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::setBackgroundView(View *view)
{
    // The old view is deleted, unless the same view is being set again.
    if (m_backgroundView && m_backgroundView != view)
        delete m_backgroundView.data();
    m_backgroundView = view;
    if (view)
        insertSubview(view, 0);
    setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(View *view)
{
    if (m_selectedBackgroundView && m_selectedBackgroundView != view)
        delete m_selectedBackgroundView.data();
    m_selectedBackgroundView = view;
    // Goes directly below the content view. As the background view goes in at index 0, it stays
    // beneath this one whichever of the two is set first.
    if (view)
        insertSubviewBelow(view, m_contentView);
    // Hides a newly set view at once if the cell is neither selected nor highlighted.
    applyState();
    setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected)
{
    m_selected = selected;
    applyState();
}

void CollectionViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    applyState();
}

void CollectionViewCell::applyState()
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setHidden(!(m_selected || m_highlighted));
}

void CollectionViewCell::layoutSubviews()
{
    const QRectF b = bounds();
    m_contentView->setFrame(b);
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->setFrame(b);
}

CollectionView::CollectionView(const QRectF &frame)
    : ScrollView(frame)
{
    setBackgroundColor(Qt::black);
    setAlwaysBounceVertical(true);
}

CollectionView::~CollectionView()
{
    // recycle() took these cells out of the view tree, so no superview will delete them.
    for (auto &[id, cells] : m_reusable)
        for (CollectionViewCell *cell : cells)
            delete cell;
}

void CollectionView::setDataSource(CollectionViewDataSource *dataSource)
{
    m_dataSource = dataSource;
    // Only marks the data as stale. The next layout pass calls reloadData(), so several changes
    // made before it cost one load.
    m_loaded = false;
    setNeedsLayout();
}

void CollectionView::setDelegate(CollectionViewDelegate *delegate)
{
    m_delegate = delegate;
    ScrollView::setDelegate(delegate);
    // Item sizes and section insets can come from the delegate, so the stored frames may no longer
    // hold.
    if (m_loaded)
        reloadData();
}

void CollectionView::setItemSize(const QSizeF &size)
{
    m_itemSize = size;
    // Before the first load there are no frames to correct; that load will read the new value.
    if (m_loaded)
        reloadData();
}

void CollectionView::setMinimumInteritemSpacing(qreal spacing)
{
    m_interitem = std::max<qreal>(0, spacing);
    if (m_loaded)
        reloadData();
}

void CollectionView::setMinimumLineSpacing(qreal spacing)
{
    m_line = std::max<qreal>(0, spacing);
    if (m_loaded)
        reloadData();
}

void CollectionView::setSectionInset(const EdgeInsets &insets)
{
    m_sectionInset = insets;
    if (m_loaded)
        reloadData();
}

void CollectionView::registerCellFactory(const QString &identifier, CellFactory factory)
{
    m_factories[identifier] = std::move(factory);
}

CollectionViewCell *CollectionView::dequeueReusableCell(const QString &identifier, const IndexPath &)
{
    // Takes the cell recycled last, and only a pooled cell goes through prepareForReuse(). With an
    // empty pool the registered factory makes one, or a plain cell stands in when there is none.
    auto it = m_reusable.find(identifier);
    if (it != m_reusable.end() && !it->second.empty()) {
        CollectionViewCell *cell = it->second.back();
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = m_factories.find(identifier);
    CollectionViewCell *cell
        = factory != m_factories.end() && factory->second ? factory->second() : new CollectionViewCell;
    // recycle() files the cell under this name later; without it the cell would be deleted instead
    // of reused.
    cell->m_reuseIdentifier = identifier;
    return cell;
}

void CollectionView::computeLayout()
{
    m_frames.clear();
    const qreal width = frame().width();
    qreal y = 0;
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInCollectionView(this)) : 0;
    for (int s = 0; s < sections; ++s) {
        // A section inset from the delegate wins over the collection's own, section by section.
        const EdgeInsets inset
            = m_delegate ? m_delegate->insetForSectionAtIndex(this, s).value_or(m_sectionInset) : m_sectionInset;
        const int count = std::max(0, m_dataSource->numberOfItemsInSection(this, s));
        std::vector<QRectF> frames(count);
        y += inset.top();
        const qreal left = inset.left(), right = width - inset.right();
        // Items fill a line left to right; the spare width spreads between them.
        int i = 0;
        while (i < count) {
            std::vector<QSizeF> line;
            qreal used = 0;
            for (int j = i; j < count; ++j) {
                QSizeF size
                    = m_delegate ? m_delegate->sizeForItemAtIndexPath(this, { s, j }).value_or(m_itemSize) : m_itemSize;
                size = QSizeF(std::max<qreal>(0, size.width()), std::max<qreal>(0, size.height()));
                // The first item of a line is taken even if it is too wide. Without that the line
                // could stay empty, i would not advance and the loop would not end.
                const qreal need = line.empty() ? size.width() : used + m_interitem + size.width();
                if (!line.empty() && need > right - left)
                    break;
                used = need;
                line.push_back(size);
            }
            // With a width of 320 and side insets of 10, 300 is free. Three items of 90 with a
            // spacing of 10 use 290, and a fourth would need 390. The spare 10 is shared by two
            // gaps, so each is 15 and the items start at 10, 115 and 220, the last ending at 310.
            // A short last line spreads out in the same way, and a lone item stays at the left.
            const qreal spare = std::max<qreal>(0, (right - left) - used);
            const qreal gap = line.size() > 1 ? m_interitem + spare / (line.size() - 1) : 0;
            qreal x = left, lineHeight = 0;
            // The full line height has to be known before any item can be centred in it.
            for (size_t k = 0; k < line.size(); ++k) {
                lineHeight = std::max(lineHeight, line[k].height());
            }
            for (size_t k = 0; k < line.size(); ++k) {
                // Centres each item vertically in its line: one 40 high in a line of 60 sits 10
                // down.
                frames[i + int(k)]
                    = QRectF(x, y + (lineHeight - line[k].height()) / 2, line[k].width(), line[k].height());
                x += line[k].width() + gap;
            }
            i += int(line.size());
            y += lineHeight;
            // Line spacing goes between lines only, not after the section's last one.
            if (i < count)
                y += m_line;
        }
        y += inset.bottom();
        m_frames.push_back(std::move(frames));
    }
    setContentSize(QSizeF(width, y));
}

int CollectionView::numberOfItemsInSection(int section) const
{
    // Answers from the last layout, not the data source, so it matches the frames until the next
    // reload.
    return section >= 0 && section < int(m_frames.size()) ? int(m_frames[section].size()) : 0;
}

QRectF CollectionView::frameForItemAtIndexPath(const IndexPath &path) const
{
    // An unknown path gives a null rectangle, which callers here treat as "no such item".
    if (path.section < 0 || path.section >= int(m_frames.size()) || path.row < 0
        || path.row >= int(m_frames[path.section].size()))
        return QRectF();
    return m_frames[path.section][path.row];
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF &point) const
{
    // The point is in content coordinates, like the frames. Edges count as inside, so where two
    // items touch the first one wins.
    for (int s = 0; s < int(m_frames.size()); ++s)
        for (int i = 0; i < int(m_frames[s].size()); ++i)
            if (m_frames[s][i].contains(point))
                return IndexPath { s, i };
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell *cell) const
{
    for (const auto &[path, c] : m_visible)
        if (c == cell)
            return path;
    return std::nullopt;
}

CollectionViewCell *CollectionView::cellForItemAtIndexPath(const IndexPath &path) const
{
    auto it = m_visible.find(path);
    return it == m_visible.end() ? nullptr : it->second;
}

std::vector<CollectionViewCell *> CollectionView::visibleCells() const
{
    std::vector<CollectionViewCell *> cells;
    for (const auto &[path, cell] : m_visible)
        cells.push_back(cell);
    return cells;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath &path, bool animated)
{
    const QRectF r = frameForItemAtIndexPath(path);
    if (!r.isNull())
        scrollRectToVisible(r, animated);
}

void CollectionView::recycle(CollectionViewCell *cell)
{
    cell->removeFromSuperview();
    // A cell without an identifier has no pool to go to. deleteLater() waits for the event loop,
    // so code still running on the cell can finish.
    if (cell->reuseIdentifier().isEmpty()) {
        cell->deleteLater();
        return;
    }
    m_reusable[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::tile()
{
    // Data source and delegate calls below may scroll or reload, which would lead back here and
    // change m_visible in the middle of a loop.
    if (m_tiling || !m_dataSource)
        return;
    m_tiling = true;
    const QRectF visible = bounds();
    std::set<IndexPath> wanted;
    for (int s = 0; s < int(m_frames.size()); ++s)
        for (int i = 0; i < int(m_frames[s].size()); ++i)
            if (m_frames[s][i].intersects(visible))
                wanted.insert({ s, i });
    // Recycling comes before the requests below, so a cell that just left the view can be dequeued
    // again in the same pass.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!wanted.count(it->first)) {
            recycle(it->second);
            it = m_visible.erase(it);
        } else {
            // A cell that stays may still have moved, for example after a width change.
            it->second->setFrame(frameForItemAtIndexPath(it->first));
            ++it;
        }
    }
    for (const IndexPath &path : wanted) {
        if (m_visible.count(path))
            continue;
        CollectionViewCell *cell = m_dataSource->cellForItemAtIndexPath(this, path);
        if (!cell)
            cell = new CollectionViewCell;
        // Recorded before the delegate is called, so cellForItemAtIndexPath() already finds the
        // cell from willDisplayCell().
        m_visible[path] = cell;
        addSubview(cell);
        cell->setFrame(frameForItemAtIndexPath(path));
        // A reused cell was cleared when dequeued, so its selection is restored from the set.
        cell->setSelected(m_selected.count(path) > 0);
        if (m_delegate)
            m_delegate->willDisplayCell(this, cell, path);
        cell->layoutIfNeeded();
    }
    m_tiling = false;
}

void CollectionView::reloadData()
{
    m_loaded = true;
    // All cells go back first and the selection is dropped, because after a reload a path may
    // stand for a different item.
    for (auto &[path, cell] : m_visible)
        recycle(cell);
    m_visible.clear();
    m_selected.clear();
    computeLayout();
    const QPointF max = maximumContentOffset();
    // Content that became shorter would leave the view scrolled past its end. During a drag the
    // offset is left to the drag.
    if (contentOffset().y() > max.y() && !isDragging())
        setContentOffset(QPointF(contentOffset().x(), max.y()));
    tile();
}

void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath> &paths)
{
    for (const IndexPath &path : paths) {
        auto it = m_visible.find(path);
        // An item out of view has no cell to renew; it gets a fresh one when it scrolls in. Frames
        // and selection stay as they are.
        if (it == m_visible.end())
            continue;
        recycle(it->second);
        m_visible.erase(it);
    }
    tile();
}

void CollectionView::applyCountChange(int delta)
{
    // Compares the counts of the last layout with what the data source reports now, so the data
    // must be changed before the call. With 10 items and 2 inserted, it has to report 12. A
    // mismatch logs a warning, and the reload follows either way.
    int before = 0;
    for (const auto &section : m_frames)
        before += int(section.size());
    int after = 0;
    const int sections = m_dataSource ? std::max(0, m_dataSource->numberOfSectionsInCollectionView(this)) : 0;
    for (int s = 0; s < sections; ++s)
        after += std::max(0, m_dataSource->numberOfItemsInSection(this, s));
    if (after != before + delta)
        qWarning("platform::ui: invalid collection update (%d items, %d expected); reloading instead", after,
            before + delta);
    reloadData();
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath> &paths)
{
    applyCountChange(int(paths.size()));
}

void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath> &paths)
{
    applyCountChange(-int(paths.size()));
}

void CollectionView::selectItemAtIndexPath(const IndexPath &path, bool)
{
    if (frameForItemAtIndexPath(path).isNull())
        return;
    // Loops over a copy, because deselecting erases from m_selected and would invalidate the
    // iterator. This route does not tell the delegate; only touches do.
    if (!m_allowsMultiple)
        for (const IndexPath &p : std::set<IndexPath>(m_selected))
            deselectItemAtIndexPath(p, false);
    m_selected.insert(path);
    if (CollectionViewCell *cell = cellForItemAtIndexPath(path))
        cell->setSelected(true);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath &path, bool)
{
    m_selected.erase(path);
    if (CollectionViewCell *cell = cellForItemAtIndexPath(path))
        cell->setSelected(false);
}

void CollectionView::layoutSubviews()
{
    if (!m_loaded) {
        reloadData();
        return;
    }
    // computeLayout() stores the frame width as the content width, so a difference means the lines
    // must be broken anew. A change in height alone only needs tiling.
    if (contentSize().width() != frame().width())
        computeLayout();
    tile();
}

void CollectionView::contentOffsetDidChange()
{
    if (m_loaded)
        tile();
}

void CollectionView::touchesBegan(const Touch &touch)
{
    m_touched.reset();
    if (!m_allowsSelection)
        return;
    // Remembers the path, not the cell, as the cell may be recycled while the finger is down.
    m_touched = indexPathForItemAtPoint(touch.locationInView(this));
    if (m_touched)
        if (CollectionViewCell *cell = cellForItemAtIndexPath(*m_touched))
            cell->setHighlighted(true);
}

void CollectionView::touchesMoved(const Touch &touch)
{
    if (!m_touched || frameForItemAtIndexPath(*m_touched).contains(touch.locationInView(this)))
        return;
    if (CollectionViewCell *cell = cellForItemAtIndexPath(*m_touched))
        cell->setHighlighted(false);
    // Leaving the item ends the tap for good; moving back onto it does not start it again.
    m_touched.reset();
}

void CollectionView::touchesEnded(const Touch &)
{
    if (!m_touched)
        return;
    // Copied and cleared first, so a delegate call that reloads or starts other work finds no
    // touch pending.
    const IndexPath path = *m_touched;
    m_touched.reset();
    if (CollectionViewCell *cell = cellForItemAtIndexPath(path))
        cell->setHighlighted(false);
    // With multiple selection, a tap on a selected item takes it out again and goes no further.
    if (m_allowsMultiple && m_selected.count(path)) {
        deselectItemAtIndexPath(path, false);
        if (m_delegate)
            m_delegate->didDeselectItemAtIndexPath(this, path);
        return;
    }
    // Asked before anything changes, so a refusal leaves the earlier selection in place.
    if (m_delegate && m_delegate->shouldSelectItemAtIndexPath(this, path) == false)
        return;
    if (!m_allowsMultiple)
        for (const IndexPath &p : std::set<IndexPath>(m_selected))
            if (p != path) {
                deselectItemAtIndexPath(p, false);
                if (m_delegate)
                    m_delegate->didDeselectItemAtIndexPath(this, p);
            }
    // Stored even if the item has no cell now, and before the delegate is told; tile() marks the
    // cell when one appears.
    m_selected.insert(path);
    if (CollectionViewCell *cell = cellForItemAtIndexPath(path))
        cell->setSelected(true);
    if (m_delegate)
        m_delegate->didSelectItemAtIndexPath(this, path);
}

void CollectionView::touchesCancelled(const Touch &)
{
    // Undoes the highlight only; the selection is left alone.
    if (m_touched)
        if (CollectionViewCell *cell = cellForItemAtIndexPath(*m_touched))
            cell->setHighlighted(false);
    m_touched.reset();
}

} // namespace platform::ui
