/*
 * Declares a scrolling grid of cells grouped in sections, with the interfaces it draws its
 * contents from. The data source must supply item counts and cells; the delegate may answer
 * questions about selection, item sizes and section insets, with nullopt meaning no answer. Item
 * rectangles are stored apart from the cells, so geometry can be known for an item that has no
 * cell. Cells are pooled by reuse identifier, and a factory registered under the same identifier
 * is the source for new ones. Layout, visible cells and selection are all expressed in IndexPath,
 * whose order is section first, then item.
 */
#pragma once

#include "ScrollView.h"

#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::ui {

// The data source and delegate interfaces take pointers to the collection before its definition.
class CollectionView;

// One item of a grid: a content view over optional background views, selectable.
class CollectionViewCell : public View
{
    Q_OBJECT

public:
    explicit CollectionViewCell(const QRectF &frame = QRectF());

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    virtual void prepareForReuse();
    View *contentView() const { return m_contentView; }
    // The cell owns these views.
    View *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View *view);
    View *selectedBackgroundView() const { return m_selectedBackgroundView; }
    void setSelectedBackgroundView(View *view);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);

    void layoutSubviews() override;

private:
    // Gives the collection access to the reuse identifier, which has a public getter but no public
    // setter.
    friend class CollectionView;
    void applyState();

    QString m_reuseIdentifier;
    // Has no initializer here, unlike the flags below, so every constructor must set it.
    View *m_contentView;
    // QPointer turns null if the view is destroyed elsewhere, so neither background leaves a
    // dangling pointer behind.
    QPointer<View> m_backgroundView;
    QPointer<View> m_selectedBackgroundView;
    bool m_selected = false;
    bool m_highlighted = false;
};

// Item count and cell are pure virtual and must be implemented; a source with a single section can
// leave the section count alone.
class CollectionViewDataSource
{
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView *) { return 1; }
    virtual int numberOfItemsInSection(CollectionView *, int section) = 0;
    // Usually from dequeueReusableCell(); the collection keeps it.
    virtual CollectionViewCell *cellForItemAtIndexPath(CollectionView *, const IndexPath &) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate
{
public:
    // Three answers are possible: true, false, or nullopt for no opinion. Code reading the result
    // must not treat nullopt as false.
    virtual std::optional<bool> shouldSelectItemAtIndexPath(CollectionView *, const IndexPath &)
    {
        return std::nullopt;
    }
    virtual void didSelectItemAtIndexPath(CollectionView *, const IndexPath &) { }
    virtual void didDeselectItemAtIndexPath(CollectionView *, const IndexPath &) { }
    virtual void willDisplayCell(CollectionView *, CollectionViewCell *, const IndexPath &) { }
    // Flow layout questions; unanswered ones take the collection's values.
    virtual std::optional<QSizeF> sizeForItemAtIndexPath(CollectionView *, const IndexPath &) { return std::nullopt; }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView *, int) { return std::nullopt; }
};

// Items in sections laid out in rows that wrap at the width (a vertical flow layout), built from
// real cell views with reuse, like the table.
class CollectionView : public ScrollView
{
    Q_OBJECT

public:
    using CellFactory = std::function<CollectionViewCell *()>;

    explicit CollectionView(const QRectF &frame = QRectF());
    ~CollectionView() override;

    CollectionViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(CollectionViewDataSource *dataSource);
    CollectionViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(CollectionViewDelegate *delegate);

    // Flow layout.
    QSizeF itemSize() const { return m_itemSize; }
    // With the default 50-point items, 10-point spacing and zero insets, a row 320 points wide has
    // room for five items: 5 * 50 + 4 * 10 = 290, while six would need 350.
    void setItemSize(const QSizeF &size);
    qreal minimumInteritemSpacing() const { return m_interitem; }
    void setMinimumInteritemSpacing(qreal spacing);
    qreal minimumLineSpacing() const { return m_line; }
    void setMinimumLineSpacing(qreal spacing);
    EdgeInsets sectionInset() const { return m_sectionInset; }
    void setSectionInset(const EdgeInsets &insets);

    void registerCellFactory(const QString &identifier, CellFactory factory);
    CollectionViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &path);

    void reloadData();
    void reloadItemsAtIndexPaths(const std::vector<IndexPath> &paths);
    // Insertions and deletions reload the whole collection after checking the new counts.
    void insertItemsAtIndexPaths(const std::vector<IndexPath> &paths);
    void deleteItemsAtIndexPaths(const std::vector<IndexPath> &paths);

    // Counts the laid-out sections instead of asking the data source, so a change in the data
    // shows here only once m_frames has been rebuilt.
    int numberOfSections() const { return int(m_frames.size()); }
    int numberOfItemsInSection(int section) const;
    QRectF frameForItemAtIndexPath(const IndexPath &path) const;
    // An empty result means no item, which keeps it distinct from the valid path {0, 0}.
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF &point) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell *cell) const;
    CollectionViewCell *cellForItemAtIndexPath(const IndexPath &path) const;
    std::vector<CollectionViewCell *> visibleCells() const;
    void scrollToItemAtIndexPath(const IndexPath &path, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    // Only stores the flag; paths already in m_selected stay there.
    void setAllowsSelection(bool v) { m_allowsSelection = v; }
    bool allowsMultipleSelection() const { return m_allowsMultiple; }
    void setAllowsMultipleSelection(bool v) { m_allowsMultiple = v; }
    // Returns a copy in set order, not in the order of selection: choosing {1, 0} and then {0, 3}
    // gives {0, 3} first.
    std::vector<IndexPath> indexPathsForSelectedItems() const { return { m_selected.begin(), m_selected.end() }; }
    void selectItemAtIndexPath(const IndexPath &path, bool animated);
    void deselectItemAtIndexPath(const IndexPath &path, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const Touch &touch) override;
    // A finger that leaves the touched item takes its highlight away; lifted there, it selects nothing.
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void touchesCancelled(const Touch &touch) override;

protected:
    void contentOffsetDidChange() override;

private:
    void computeLayout();
    void tile();
    void recycle(CollectionViewCell *cell);
    void applyCountChange(int delta);

    // A plain pointer, like m_delegate: it does not become null when its object dies, so both
    // objects must stay alive for as long as the collection may call them.
    CollectionViewDataSource *m_dataSource = nullptr;
    CollectionViewDelegate *m_delegate = nullptr;
    QSizeF m_itemSize { 50, 50 };
    qreal m_interitem = 10;
    qreal m_line = 10;
    EdgeInsets m_sectionInset;
    // Indexed by section, then item: m_frames[1][0] is the first item of the second section. Check
    // both indexes before use, as sections may differ in length or be empty.
    std::vector<std::vector<QRectF>> m_frames;
    bool m_loaded = false;
    bool m_tiling = false;
    // Holds at most one cell per path. Keys are positions, so they stop matching the data once
    // items shift.
    std::map<IndexPath, CollectionViewCell *> m_visible;
    // Keyed by reuse identifier like m_factories, so cells of different kinds need different
    // identifiers or they would share one pool.
    std::map<QString, std::vector<CollectionViewCell *>> m_reusable;
    std::map<QString, CellFactory> m_factories;
    std::set<IndexPath> m_selected;
    // Empty when no item is held by a touch; a default IndexPath could not say so, as it equals
    // the first item's path.
    std::optional<IndexPath> m_touched;
    bool m_allowsSelection = true;
    bool m_allowsMultiple = false;
};

} // namespace platform::ui
