/*
 * Adapts the photo grid to a column that can be partly covered, and splits its buttons between two
 * bars. Layout passes and column scrolling both end in fitTilesToVisibleColumn(), which changes
 * the section insets and leaves the tile size alone. reloadData() leads to setupNavigationItems(),
 * which puts select or cancel on the column's own item and print on the separate top item.
 * setMultipleSelectionMode() shows or hides the holder's top bar to match and moves the grid's
 * content inset with it.
 */
#include "KRiPadAssetsGroupViewController.h"

#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRUIBuilder.h"

#include "platform/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"

KRiPadAssetsGroupViewController::~KRiPadAssetsGroupViewController() = default;

KRNavigationItem *KRiPadAssetsGroupViewController::customTopNavigationItem()
{
    // Built on demand, so callers get a non-null item; it belongs to this controller and dies with
    // it.
    if (!m_customTopNavigationItem)
        m_customTopNavigationItem = std::make_unique<KRNavigationItem>();
    return m_customTopNavigationItem.get();
}

KRAssetsGroupViewController::LayoutValues KRiPadAssetsGroupViewController::layoutValues() const
{
    // Insets are left, top, right, bottom.
    return { QSizeF(119.0, 100.0), 15.0, 16.0, platform::ui::EdgeInsets(20, 20, 20, 0),
        platform::ui::EdgeInsets(1, 1, 1, 1) };
}

void KRiPadAssetsGroupViewController::viewDidLoad()
{
    KRAssetsGroupViewController::viewDidLoad();
    collectionView()->setShowsHorizontalScrollIndicator(false);
}

void KRiPadAssetsGroupViewController::viewDidLayoutSubviews()
{
    // The tablet's tiles keep their size; the visible column moves the insets instead.
    KRCollectionViewController::viewDidLayoutSubviews();
    fitTilesToVisibleColumn();
}

void KRiPadAssetsGroupViewController::columnViewControllerDidChangeOffset()
{
    fitTilesToVisibleColumn();
}

void KRiPadAssetsGroupViewController::fitTilesToVisibleColumn()
{
    // The column can move before this view exists; asking isViewLoaded() first keeps this from
    // touching the grid too early.
    platform::ui::CollectionView *grid = isViewLoaded() ? collectionView() : nullptr;
    if (!grid)
        return;
    // Each pass starts from the fixed insets rather than the grid's current ones, so repeated
    // calls while scrolling do not add up.
    platform::ui::EdgeInsets inset = layoutValues().sectionInset;
    KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(this);
    if (columns && columns->isViewLoaded() && grid->superview()) {
        const QRectF shown = grid->superview()->convertRectToView(grid->frame(), columns->view());
        // The strip left of the first column lies under the home screen's source bar.
        const QRectF area = columns->view()->bounds().adjusted(columns->leftOffset(), 0, 0, 0);
        // Both rectangles are in the coordinates of the container's view. Without an overlap the
        // intersection is an empty rectangle of width 0, and the plain insets are kept.
        const QRectF visible = shown.intersected(area);
        // Wholly out of sight: nothing to follow.
        if (visible.width() > 0) {
            // Each side grows by the width hidden on that side. With the grid at x 100 to 800 and
            // the visible area starting at 200, the left inset becomes 20 + 100 = 120 and the
            // right one stays 20.
            inset.setLeft(inset.left() + (visible.left() - shown.left()));
            inset.setRight(inset.right() + (shown.right() - visible.right()));
        }
    }
    // This runs inside layout passes, so an unchanged inset is not set again and gives no cause
    // for another pass.
    if (grid->sectionInset() != inset)
        grid->setSectionInset(inset);
}

std::shared_ptr<platform::ui::BarButtonItem> KRiPadAssetsGroupViewController::printButtonItem()
{
    // Null until setupNavigationItems() has run with multiple selection on.
    return customTopNavigationItem()->rightBarButtonItem();
}

void KRiPadAssetsGroupViewController::printPhotos()
{
    sendSelection();
}

void KRiPadAssetsGroupViewController::reloadData()
{
    KRAssetsGroupViewController::reloadData();
    // Comes after the base reload because the choice of buttons depends on the number of assets in
    // the group.
    setupNavigationItems();
}

QColor KRiPadAssetsGroupViewController::suggestionBackgroundColor() const
{
    const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this));
    return builder ? builder->blurredWhiteTextColor() : QColor();
}

void KRiPadAssetsGroupViewController::setupNavigationItems()
{
    KRNavigationItem *column = customNavigationItem();
    const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this));
    // An empty album offers nothing to select, so the button goes and the mode is switched off;
    // that call returns at once if the mode is already off.
    if (assetsGroup()->numberOfAssets() < 1) {
        column->setRightBarButtonItem(nullptr);
        setMultipleSelectionMode(false);
        return;
    }
    // The bar items hold these callbacks and may outlive the controller; the guard turns null
    // then, and a late tap does nothing.
    QPointer<KRiPadAssetsGroupViewController> guard(this);
    if (!multipleSelectionMode()) {
        column->setLeftBarButtonItem(nullptr);
        auto select = multiSelectButtonItem();
        column->setRightBarButtonItem(
            builder ? builder->setupNavigationBarButtonItem(select, MPUIBuilder::PositionRight) : select);
        return;
    }
    auto cancel = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cCancel")),
        platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->cancel();
        });
    column->setRightBarButtonItem(
        builder ? builder->setupNavigationBarButtonItem(cancel, 2, MPUIBuilder::PositionRight) : cancel);
    auto print = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cPrint")),
        platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->printPhotos();
        });
    if (builder)
        print = builder->setupNavigationBarButtonItem(print, 1, MPUIBuilder::PositionRight);
    // Applied after the builder step, because the builder's result replaces the item and the state
    // has to land on the one that is shown.
    setItemEnabled(print.get(), !selectedAssets().isEmpty());
    customTopNavigationItem()->setRightBarButtonItem(print);
}

void KRiPadAssetsGroupViewController::setMultipleSelectionMode(bool multiple)
{
    // The early return also protects the cached inset. With a top inset of 64, switching on stores
    // 64 and sets 7; a second switch on without this check would store 7 and lose the 64.
    if (multiple == multipleSelectionMode())
        return;
    KRAssetsGroupViewController::setMultipleSelectionMode(multiple);
    if (KRColumnHolderViewController *holder = ViewControllerColumnHolderAdditions::columnHolderViewController(this))
        holder->setTopBarHidden(!multiple, true);
    platform::ui::CollectionView *grid = collectionView();
    platform::ui::EdgeInsets inset = grid->contentInset();
    if (multiple) {
        m_cachedContentInsetTopValue = inset.top();
        inset.setTop(7.0);
    } else {
        inset.setTop(m_cachedContentInsetTopValue);
    }
    platform::ui::Animation::animate(0.3, [grid, inset] { grid->setContentInset(inset); });
}
