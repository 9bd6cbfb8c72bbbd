#pragma once

#include "ScrollView.h"
#include "TableViewCell.h"

#include <QtCore/QPointer>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::ui {

class TableView;

class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView *) { return 1; }
    virtual int numberOfRowsInSection(TableView *, int section) = 0;
    // A cell for the row: a new one, or one from dequeueReusableCellWithIdentifier(). The table
    // keeps it.
    virtual TableViewCell *cellForRowAtIndexPath(TableView *, const IndexPath &) = 0;
    virtual std::optional<QString> titleForHeaderInSection(TableView *, int) { return std::nullopt; }
    virtual std::optional<QString> titleForFooterInSection(TableView *, int) { return std::nullopt; }
    // The text alignment (a TextAlignment value) of a section's header title, for header views that show it.
    virtual std::optional<int> titleAlignmentForHeaderInSection(TableView *, int) { return std::nullopt; }
    virtual std::optional<bool> canEditRowAtIndexPath(TableView *, const IndexPath &) { return std::nullopt; }
    virtual void commitEditingStyle(TableView *, TableViewCell::EditingStyle, const IndexPath &) { }
};

class TableViewDelegate : public ScrollViewDelegate
{
public:
    virtual std::optional<qreal> heightForRowAtIndexPath(TableView *, const IndexPath &) { return std::nullopt; }
    virtual std::optional<qreal> heightForHeaderInSection(TableView *, int) { return std::nullopt; }
    virtual std::optional<qreal> heightForFooterInSection(TableView *, int) { return std::nullopt; }
    // A view the table keeps for the section's header (null: none of its own).
    virtual View *viewForHeaderInSection(TableView *, int) { return nullptr; }
    virtual View *viewForFooterInSection(TableView *, int) { return nullptr; }
    virtual void willDisplayCell(TableView *, TableViewCell *, const IndexPath &) { }
    virtual void didEndDisplayingCell(TableView *, TableViewCell *, const IndexPath &) { }
    virtual std::optional<bool> shouldHighlightRowAtIndexPath(TableView *, const IndexPath &) { return std::nullopt; }
    // The row to select instead, or nullopt to select none.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView *, const IndexPath &path) { return path; }
    virtual void didSelectRowAtIndexPath(TableView *, const IndexPath &) { }
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView *, const IndexPath &path) { return path; }
    virtual void didDeselectRowAtIndexPath(TableView *, const IndexPath &) { }
    virtual void accessoryButtonTappedForRowWithIndexPath(TableView *, const IndexPath &) { }
    virtual std::optional<TableViewCell::EditingStyle> editingStyleForRowAtIndexPath(TableView *, const IndexPath &)
    {
        return std::nullopt;
    }
    virtual std::optional<QString> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView *, const IndexPath &)
    {
        return std::nullopt;
    }
    virtual std::optional<bool> shouldIndentWhileEditingRowAtIndexPath(TableView *, const IndexPath &)
    {
        return std::nullopt;
    }
    virtual void willBeginEditingRowAtIndexPath(TableView *, const IndexPath &) { }
    virtual void didEndEditingRowAtIndexPath(TableView *, const IndexPath &) { }
    virtual std::optional<int> indentationLevelForRowAtIndexPath(TableView *, const IndexPath &)
    {
        return std::nullopt;
    }
};

// Rows in sections, built from real cell views: only the rows on screen have cells, and cells
// that scroll away wait to be reused. Row insertions, deletions and reloads must agree with the
// data source's new counts; a batch that does not is refused and the table reloads instead.
class TableView : public ScrollView
{
    Q_OBJECT

public:
    enum class Style { Plain, Grouped };
    enum class RowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine, SingleLineEtched };
    enum class RowChange { Insert, Delete, Reload };
    using CellFactory = std::function<TableViewCell *()>;

    explicit TableView(const QRectF &frame = QRectF(), Style style = Style::Plain);
    ~TableView() override;

    Style style() const { return m_style; }
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(TableViewDataSource *dataSource);
    TableViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TableViewDelegate *delegate);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    qreal sectionHeaderHeight() const { return m_sectionHeaderHeight; }
    void setSectionHeaderHeight(qreal height);
    qreal sectionFooterHeight() const { return m_sectionFooterHeight; }
    void setSectionFooterHeight(qreal height);
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor &color);
    EdgeInsets separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(const EdgeInsets &insets);
    // The separator inset every table made from now on starts with (the appearance of all tables).
    static EdgeInsets appearanceSeparatorInset();
    static void setAppearanceSeparatorInset(const EdgeInsets &insets);
    // The table owns these views.
    View *backgroundView() const { return m_backgroundView; }
    void setBackgroundView(View *view);
    View *tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(View *view);
    View *tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(View *view);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool v) { m_allowsSelection = v; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool v) { m_allowsMultipleSelection = v; }
    bool allowsSelectionDuringEditing() const { return m_allowsSelectionDuringEditing; }
    void setAllowsSelectionDuringEditing(bool v) { m_allowsSelectionDuringEditing = v; }

    void reloadData();
    void reloadSections(const std::set<int> &sections, RowAnimation animation = RowAnimation::Automatic);
    void insertSections(const std::set<int> &sections, RowAnimation animation = RowAnimation::Automatic);
    void deleteSections(const std::set<int> &sections, RowAnimation animation = RowAnimation::Automatic);
    void insertRowsAtIndexPaths(const std::vector<IndexPath> &paths, RowAnimation animation = RowAnimation::Automatic);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath> &paths, RowAnimation animation = RowAnimation::Automatic);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath> &paths, RowAnimation animation = RowAnimation::Automatic);
    void beginUpdates();
    void endUpdates();

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    QRectF rectForSection(int section) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    QRectF rectForRowAtIndexPath(const IndexPath &path) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF &point) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell *cell) const;
    // The cell of a visible row, else null.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &path) const;
    std::vector<TableViewCell *> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    View *headerViewForSection(int section) const;
    View *footerViewForSection(int section) const;
    void scrollToRowAtIndexPath(const IndexPath &path, ScrollPosition position, bool animated);

    TableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);
    void registerCellFactory(const QString &identifier, CellFactory factory);
    // A reused cell, or a new one from the registered factory.
    TableViewCell *dequeueReusableCell(const QString &identifier, const IndexPath &path);

    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return { m_selected.begin(), m_selected.end() }; }
    void selectRowAtIndexPath(const std::optional<IndexPath> &path, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &path, bool animated);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);
    // Off by default: tables whose rows can be deleted by a swipe turn it on.
    bool isSwipeToDeleteEnabled() const { return m_swipeToDeleteEnabled; }
    void setSwipeToDeleteEnabled(bool enabled) { m_swipeToDeleteEnabled = enabled; }

    void layoutSubviews() override;
    void touchesBegan(const Touch &touch) override;
    void touchesMoved(const Touch &touch) override;
    void touchesEnded(const Touch &touch) override;
    void touchesCancelled(const Touch &touch) override;

    // Used by cells.
    void accessoryTapped(TableViewCell *cell);
    void editingControlTapped(TableViewCell *cell);
    void deleteConfirmed(TableViewCell *cell);
    QString deleteConfirmationTitle(TableViewCell *cell);
    void forgetCell(TableViewCell *cell);

signals:
    // Told of each row change as it is asked for, and of each whole reload, so that what a
    // screen did to its rows can be followed.
    void rowsChangeRequested(platform::ui::TableView::RowChange change,
        const std::vector<platform::ui::IndexPath> &paths, platform::ui::TableView::RowAnimation animation);
    void dataReloaded();

protected:
    void contentOffsetDidChange() override;

private:
    struct Section
    {
        qreal top = 0;
        qreal headerHeight = 0;
        qreal footerHeight = 0;
        std::vector<qreal> rowTops;
        std::vector<qreal> rowHeights;
        QPointer<View> header;
        QPointer<View> footer;
        qreal end = 0;
    };
    struct PendingUpdates
    {
        std::set<int> insertedSections, deletedSections, reloadedSections;
        std::set<IndexPath> insertedRows, deletedRows, reloadedRows;
        bool animated = false;
    };

    void rebuildGeometry(bool askViews);
    void rebuildHeaderFooterViews();
    void tile();
    void placeCell(TableViewCell *cell, const IndexPath &path);
    void placeHeadersAndFooters();
    // Puts a cell back in the pool (or lets it go); a reusable cell with inPlace stays in the view
    // until a row takes it or the caller takes it out. Returns whether it stayed.
    bool recycle(TableViewCell *cell, bool inPlace = false);
    void applyUpdates();
    void updateCellEditing(TableViewCell *cell, const IndexPath &path, bool animated);
    bool isEditable(const IndexPath &path);
    void selectByUser(const IndexPath &path);
    void hideDeleteConfirmation();
    // A horizontal stroke on a deletable row outside edit mode shows its delete button.
    bool beginSwipeToDelete(const QPointF &location);
    View *makeTitleView(const QString &title, bool header);

    Style m_style;
    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    qreal m_rowHeight = 44;
    qreal m_sectionHeaderHeight;
    qreal m_sectionFooterHeight;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(200, 199, 204);
    EdgeInsets m_separatorInset = appearanceSeparatorInset();
    QPointer<View> m_backgroundView;
    QPointer<View> m_tableHeaderView;
    QPointer<View> m_tableFooterView;
    bool m_allowsSelection = true;
    bool m_allowsMultipleSelection = false;
    bool m_allowsSelectionDuringEditing = false;
    bool m_editing = false;
    bool m_swipeToDeleteEnabled = false;

    std::vector<Section> m_sections;
    bool m_loaded = false;
    std::map<IndexPath, TableViewCell *> m_visible;
    std::map<QString, std::vector<TableViewCell *>> m_reusable;
    std::map<QString, CellFactory> m_factories;
    std::set<IndexPath> m_selected;
    std::optional<IndexPath> m_touchedRow;
    // A touch that may become a swipe to delete: where it began and on which row.
    std::optional<QPointF> m_swipeStart;
    std::optional<IndexPath> m_swipeRow;
    QPointer<TableViewCell> m_confirming;
    int m_updateDepth = 0;
    PendingUpdates m_pending;
    bool m_tiling = false;
};

} // namespace platform::ui
