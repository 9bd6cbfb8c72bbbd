/*
 * Shows one album as a grid of photo tiles and hands the chosen photos to a delegate. The tiles,
 * the title and the selection all follow the album: when it changes, updateWithAssetsGroup drops
 * photos that are no longer valid, then redraws the title and the grid from the album's current
 * list. Listening lasts from viewWillAppear to viewDidDisappear, so each appearance starts with a
 * full update to make up for what was missed. The ticked photos are kept in a list of their own,
 * and the grid's selection is restored from it whenever tiles are rebuilt.
 */
#include "KRAssetsGroupViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "KRAssetViewCell.h"
#include "KRImageWithCheckmarkView.h"

#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRSuggestionViewController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

KRAssetsGroupViewController::KRAssetsGroupViewController(KRAssetsGroupPtr assetsGroup, KRAssetsLibrary *assetsLibrary)
    : m_assetsGroup(std::move(assetsGroup))
    , m_assetsLibrary(assetsLibrary)
{ }

KRAssetsGroupViewController::~KRAssetsGroupViewController()
{
    // The album is shared and can outlive this controller, so it must neither keep a pointer to it
    // nor go on re-reading itself on its behalf. Leaving the screen only removes the delegate;
    // automatic reading ends here.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_assetsGroup) {
        m_assetsGroup->removeDelegate(this);
        m_assetsGroup->stopEnumerateAutomatically();
    }
}

KRAssetsGroupViewController::LayoutValues KRAssetsGroupViewController::layoutValues() const
{
    // Insets are left, top, right, bottom.
    return { QSizeF(78.5, 78.5), 2.0, 2.0, platform::ui::EdgeInsets(0, 2, 0, 2), platform::ui::EdgeInsets() };
}

void KRAssetsGroupViewController::viewDidLayoutSubviews()
{
    KRCollectionViewController::viewDidLayoutSubviews();
    fitTilesToWidth();
}

// Example with the values above: a grid 375 wide has room for floor(377 / 80.5) = 4 columns. The
// three gaps take 6, which leaves 369 / 4 = 92.25 for a tile, rounded down to 92. At 320 the
// result is the base size, 78.5.
void KRAssetsGroupViewController::fitTilesToWidth()
{
    platform::ui::CollectionView *grid = isViewLoaded() ? collectionView() : nullptr;
    if (!grid)
        return;
    const LayoutValues values = layoutValues();
    const platform::ui::EdgeInsets inset = grid->sectionInset();
    const qreal width = grid->bounds().width() - inset.left() - inset.right();
    const qreal gap = values.interitemSpacing;
    const qreal base = values.itemSize.width();
    // A row no wider than one base tile keeps the size it has; this also covers a grid that has
    // not been given its width yet.
    if (width <= base)
        return;
    // One gap is added to the width because n tiles have only n - 1 gaps between them.
    const int columns = std::max(1, int(std::floor((width + gap) / (base + gap))));
    // Whole half points, never wider than the row: the flow layout spreads what is left.
    const qreal side = std::max(base, std::floor((width - (columns - 1) * gap) / columns * 2) / 2);
    // The height is scaled by the same factor as the width, so the tile keeps the proportions of
    // layoutValues.
    const QSizeF size(side, side * values.itemSize.height() / values.itemSize.width());
    // This runs on every layout pass, so the size is set only when it differs; otherwise the grid
    // would be given new layout work each time.
    if (grid->itemSize() != size)
        grid->setItemSize(size);
}

void KRAssetsGroupViewController::viewDidLoad()
{
    KRCollectionViewController::viewDidLoad();
    platform::ui::CollectionView *grid = collectionView();
    const LayoutValues values = layoutValues();
    // The factory holds its own copy of the values, since the grid calls it later, when this
    // method's locals are gone.
    grid->registerCellFactory(KRAssetViewCell::ReuseIdentifier, [values] {
        auto *cell = new KRAssetViewCell(QRectF(QPointF(), values.itemSize));
        cell->thumbnailView()->setBorderInsets(values.tileBorderInsets);
        return cell;
    });
    grid->setItemSize(values.itemSize);
    grid->setMinimumLineSpacing(values.lineSpacing);
    grid->setMinimumInteritemSpacing(values.interitemSpacing);
    grid->setSectionInset(values.sectionInset);
    grid->setAlwaysBounceVertical(true);
    setupNavigationItems();

    m_titleView = new KRViewWithLabel();
    platform::ui::Label *label = m_titleView->textLabel();
    label->setBackgroundColor(Qt::transparent);
    label->setLineBreakMode(platform::ui::LineBreakMode::TruncateMiddle);
    if (platform::ui::NavigationController *navigation = navigationController()) {
        // The title view replaces the bar's own title, so it takes over the bar's font and
        // colours. A colour the bar does not define is left at the label's default.
        const platform::ui::TitleTextAttributes attributes = navigation->navigationBar()->titleTextAttributes();
        label->setFont(attributes.font);
        if (attributes.textColor.isValid())
            label->setTextColor(attributes.textColor);
        if (attributes.shadowColor.isValid())
            label->setShadowColor(attributes.shadowColor);
    }
    m_titleView->setTextInsets(platform::ui::EdgeInsets(0, 0, 0, GBSystemVersion::version() >= 70000 ? 2.0 : 4.0));
    navigationItem()->setTitleView(m_titleView);
}

void KRAssetsGroupViewController::viewWillAppear(bool animated)
{
    KRCollectionViewController::viewWillAppear(animated);
    // The delegate is added before the read starts, so that this controller hears of an
    // enumeration that begins or ends during the call. The update that follows shows what the
    // album already holds.
    m_assetsGroup->addDelegate(this);
    m_assetsGroup->enumerateAutomatically();
    updateWithAssetsGroup(m_assetsGroup.get());
    // Appearing twice without disappearing in between must not register the two observers twice,
    // or each notification would be handled twice.
    if (!m_observing) {
        m_observing = true;
        platform::NotificationCenter::defaultCenter().addObserver(this, KRAssetsLibrary::DidChangeNotification,
            [this](const platform::Notification &) { assetsLibraryDidChange(); });
        platform::NotificationCenter::defaultCenter().addObserver(this,
            platform::PhotoLibrary::ThumbnailsReadyNotification,
            [this](const platform::Notification &) { thumbnailsDidBecomeReady(); });
    }
    setupSuggestionIfNeeded();
    updateTitle();
    ViewControllerUIAdditions::setupBackButtonItem(this);
    // The update above reloaded the grid, so the ticked photos are selected again at their present
    // rows. A photo keeps its place in the selection even if its row moved; one not in the current
    // list is skipped.
    const QList<KRAssetPtr> assets = currentAssets();
    for (const KRAssetPtr &asset : std::as_const(m_mutableSelectedAssets)) {
        const qsizetype index = assets.indexOf(asset);
        if (index >= 0)
            collectionView()->selectItemAtIndexPath(platform::ui::IndexPath { 0, int(index) }, false);
    }
    trackAlbumScreen();
}

void KRAssetsGroupViewController::viewDidDisappear(bool animated)
{
    KRCollectionViewController::viewDidDisappear(animated);
    platform::NotificationCenter::defaultCenter().removeObserver(this, KRAssetsLibrary::DidChangeNotification);
    platform::NotificationCenter::defaultCenter().removeObserver(this, platform::PhotoLibrary::ThumbnailsReadyNotification);
    m_observing = false;
    m_assetsGroup->removeDelegate(this);
}

// Gives an empty list until the album's first enumeration completes, so callers need only check a
// row against the size.
QList<KRAssetPtr> KRAssetsGroupViewController::currentAssets() const
{
    return m_assetsGroup->assets().value_or(QList<KRAssetPtr>());
}

void KRAssetsGroupViewController::trackAlbumScreen()
{
    KRGATracker::trackScreen(QStringLiteral("/photos/album?photos=%1").arg(m_assetsGroup->numberOfAssets()));
}

int KRAssetsGroupViewController::numberOfItemsInSection(platform::ui::CollectionView *, int)
{
    return int(currentAssets().size());
}

platform::ui::CollectionViewCell *KRAssetsGroupViewController::cellForItemAtIndexPath(
    platform::ui::CollectionView *grid, const platform::ui::IndexPath &indexPath)
{
    // The cast relies on viewDidLoad having registered a factory for this identifier that makes
    // nothing but KRAssetViewCell.
    auto *cell = static_cast<KRAssetViewCell *>(grid->dequeueReusableCell(KRAssetViewCell::ReuseIdentifier, indexPath));
    const QList<KRAssetPtr> assets = currentAssets();
    // The album may have fewer photos than when the grid last counted them. The grid still needs a
    // cell, so it gets one without a photo.
    if (indexPath.row < 0 || indexPath.row >= assets.size())
        return cell;
    const KRAssetPtr asset = assets.at(indexPath.row);
    cell->setEditing(m_multipleSelectionMode);
    cell->updateWithAsset(asset);
    // Both the grid and the tile are told: the grid must know the row is selected for a later tap
    // to deselect it, and a reused tile may carry another photo's state.
    if (m_mutableSelectedAssets.contains(asset)) {
        grid->selectItemAtIndexPath(indexPath, false);
        cell->setSelected(true);
    }
    return cell;
}

void KRAssetsGroupViewController::didSelectItemAtIndexPath(
    platform::ui::CollectionView *grid, const platform::ui::IndexPath &indexPath)
{
    const QList<KRAssetPtr> assets = currentAssets();
    if (!m_assetsGroup->assets() || indexPath.row < 0 || indexPath.row >= assets.size()) {
        grid->deselectItemAtIndexPath(indexPath, false);
        return;
    }
    const KRAssetPtr asset = assets.at(indexPath.row);
    // In single selection the tap acts as a button: the row is released at once, so that the same
    // photo can be tapped again, and the delegate gets a list of one.
    if (!m_multipleSelectionMode) {
        grid->deselectItemAtIndexPath(indexPath, false);
        if (m_delegate)
            m_delegate->assetsGroupViewControllerDidSelectAssets(this, { asset });
        return;
    }
    // Each photo is held once, so the count on the print button equals the number of ticked
    // photos. Appending keeps the order in which they were ticked.
    if (!m_mutableSelectedAssets.contains(asset))
        m_mutableSelectedAssets.append(asset);
    updatePrintButton();
    updateTitle();
}

void KRAssetsGroupViewController::didDeselectItemAtIndexPath(
    platform::ui::CollectionView *, const platform::ui::IndexPath &indexPath)
{
    const QList<KRAssetPtr> assets = currentAssets();
    // Deselection matters only in multiple selection; in single selection the list stays empty.
    if (!m_multipleSelectionMode || indexPath.row < 0 || indexPath.row >= assets.size())
        return;
    m_mutableSelectedAssets.removeAll(assets.at(indexPath.row));
    updatePrintButton();
    updateTitle();
}

// Switching the mode either way starts with an empty selection. The mode is stored first, because
// setupNavigationItems and the deselection callback both read it.
void KRAssetsGroupViewController::setMultipleSelectionMode(bool multiple)
{
    if (m_multipleSelectionMode == multiple)
        return;
    m_multipleSelectionMode = multiple;
    platform::ui::CollectionView *grid = collectionView();
    grid->setAllowsMultipleSelection(multiple);
    m_mutableSelectedAssets.clear();
    updatePrintButton();
    setupNavigationItems();
    ViewControllerUIAdditions::setupBackButtonItem(this);
    updateTitle();
    // The list is already empty, so the grid's selected tiles in view must be released to match
    // it.
    for (platform::ui::CollectionViewCell *visible : grid->visibleCells()) {
        if (visible->isSelected()) {
            if (const auto path = grid->indexPathForCell(visible))
                grid->deselectItemAtIndexPath(*path, false);
        }
    }
    // Only the tiles in view are animated; the others take their editing state in
    // cellForItemAtIndexPath when they are next set up.
    platform::ui::Animation::animate(0.3, [grid, multiple] {
        for (platform::ui::CollectionViewCell *visible : grid->visibleCells()) {
            if (auto *tile = qobject_cast<KRAssetViewCell *>(visible))
                tile->setEditing(multiple);
        }
    });
}

// The right-hand item is the print button only in multiple selection; otherwise it is the button
// that starts it.
std::shared_ptr<platform::ui::BarButtonItem> KRAssetsGroupViewController::printButtonItem()
{
    return navigationItem()->rightBarButtonItem();
}

void KRAssetsGroupViewController::selectPhotos()
{
    setMultipleSelectionMode(true);
}

void KRAssetsGroupViewController::cancel()
{
    ViewControllerUIAdditions::setupBackButtonItem(this);
    setMultipleSelectionMode(false);
}

void KRAssetsGroupViewController::printPhotos()
{
    ViewControllerUIAdditions::setupBackButtonItem(this);
    sendSelection();
}

// The mode and the ticks are left as they are after sending; only setMultipleSelectionMode clears
// them.
void KRAssetsGroupViewController::sendSelection()
{
    if (m_delegate)
        m_delegate->assetsGroupViewControllerDidSelectAssets(this, m_mutableSelectedAssets);
}

void KRAssetsGroupViewController::reloadData()
{
    collectionView()->reloadData();
    setupSuggestionIfNeeded();
}

std::shared_ptr<platform::ui::BarButtonItem> KRAssetsGroupViewController::multiSelectButtonItem()
{
    // The bar shares ownership of the item, which may outlive this controller; the guarded pointer
    // then turns a tap into nothing.
    QPointer<KRAssetsGroupViewController> guard(this);
    return std::make_shared<platform::ui::BarButtonItem>(KRUIBuilder::image(QStringLiteral("multi-select")),
        platform::ui::BarButtonItem::Style::Plain, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->selectPhotos();
        });
}

void KRAssetsGroupViewController::setupNavigationItems()
{
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    // The builder may hand back a different item from the one it was given, so callers must go on
    // with the returned one. Without a builder the plain item is used.
    const auto styled = [&builder](std::shared_ptr<platform::ui::BarButtonItem> item, int position) {
        return builder ? builder->setupNavigationBarButtonItem(item, position) : item;
    };
    QPointer<KRAssetsGroupViewController> guard(this);
    platform::ui::NavigationItem *item = navigationItem();
    // In single selection only the right-hand item is replaced; the left one is not touched here.
    if (!m_multipleSelectionMode) {
        item->setRightBarButtonItem(styled(multiSelectButtonItem(), MPUIBuilder::PositionRight));
        return;
    }
    auto print = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cPrint")),
        platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->printPhotos();
        });
    print = styled(print, MPUIBuilder::PositionRight);
    // Nothing is ticked yet when the button is made. It is disabled after styling, so that the
    // state reaches the item that is shown.
    setItemEnabled(print.get(), false);
    item->setRightBarButtonItem(print);
    auto cancel = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cCancel")),
        platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->cancel();
        });
    item->setLeftBarButtonItem(styled(cancel, MPUIBuilder::PositionLeft));
}

void KRAssetsGroupViewController::updatePrintButton()
{
    const auto button = printButtonItem();
    if (!button)
        return;
    const qsizetype count = m_mutableSelectedAssets.size();
    setItemEnabled(button.get(), count > 0);
    // The title is set only in multiple selection, where the right-hand item is the print button.
    // With 0 or 1 photo it is the plain title; with 2 it is the numbered one, filled with 2.
    if (m_multipleSelectionMode) {
        setItemTitle(button.get(),
            count < 2 ? platform::localizedString(QStringLiteral("cPrint"))
                      : platform::localizedString(QStringLiteral("cPrintNumber")).arg(quint64(count)));
    }
}

void KRAssetsGroupViewController::setItemTitle(platform::ui::BarButtonItem *item, const QString &title)
{
    // The cast gives null for a null item as well as for a plain one, hence the second test.
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        styled->setTitle(title);
    else if (item)
        item->setTitle(title);
}

void KRAssetsGroupViewController::setItemEnabled(platform::ui::BarButtonItem *item, bool enabled)
{
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        styled->setEnabled(enabled);
    else if (item)
        item->setEnabled(enabled);
}

void KRAssetsGroupViewController::updateTitle()
{
    const QString name = m_assetsGroup->name();
    // The last name read is kept, so the title stays readable when the store's album no longer
    // gives one.
    if (!name.isNull())
        m_savedGroupName = name;
    // The title view exists only from viewDidLoad on; the name is remembered even before that.
    if (!m_titleView)
        return;
    m_titleView->textLabel()->setText(
        QStringLiteral("%1 (%2)").arg(m_savedGroupName).arg(m_assetsGroup->numberOfAssets()));
    // The view must be measured again because the new text may be longer or shorter.
    m_titleView->sizeToFit();
}

void KRAssetsGroupViewController::assetsGroupDidUpdate(KRAssetsGroup *group)
{
    // Tiles are read once the album has sorted what it read, at the end of its enumeration.
    if (group->isEnumerating()) {
        m_updatePending = true;
        return;
    }
    updateWithAssetsGroup(group);
    trackAlbumScreen();
}

void KRAssetsGroupViewController::assetsGroupDidFinishEnumeration(KRAssetsGroup *group)
{
    // The flag is read and cleared in one step: several updates during one read lead to a single
    // reload, and a read without updates leads to none.
    if (!std::exchange(m_updatePending, false))
        return;
    updateWithAssetsGroup(group);
    trackAlbumScreen();
}

void KRAssetsGroupViewController::updateWithAssetsGroup(KRAssetsGroup *)
{
    // Photos that became invalid leave the selection before the grid reloads, because
    // cellForItemAtIndexPath selects tiles from this list. The others keep their order, and the
    // print button follows the new count.
    if (m_multipleSelectionMode && !m_mutableSelectedAssets.isEmpty()) {
        QList<KRAssetPtr> kept;
        for (const KRAssetPtr &asset : std::as_const(m_mutableSelectedAssets)) {
            if (asset->isValid())
                kept.append(asset);
        }
        m_mutableSelectedAssets = kept;
        updatePrintButton();
    }
    updateTitle();
    if (isViewLoaded())
        reloadData();
}

void KRAssetsGroupViewController::assetsLibraryDidChange()
{
    ViewControllerUIAdditions::setupBackButtonItem(this);
}

// Tiles outside the view need nothing here: they ask for their image when they are set up.
void KRAssetsGroupViewController::thumbnailsDidBecomeReady()
{
    if (!isViewLoaded())
        return;
    platform::ui::CollectionView *grid = collectionView();
    const QList<KRAssetPtr> assets = currentAssets();
    for (platform::ui::CollectionViewCell *visible : grid->visibleCells()) {
        // A tile takes its photo's image when it is set up: only those still without one wait.
        auto *tile = qobject_cast<KRAssetViewCell *>(visible);
        if (!tile || !tile->thumbnailView()->image().isNull())
            continue;
        const auto path = grid->indexPathForCell(visible);
        // The row is checked against the current list, which may be shorter than the one the grid
        // was drawn from.
        if (tile && path && path->row >= 0 && path->row < assets.size())
            tile->updateWithAsset(assets.at(path->row));
    }
}

void KRAssetsGroupViewController::setupSuggestionIfNeeded()
{
    if (!isViewLoaded())
        return;
    // The test is for albums in the library, not photos in this album: an empty album beside
    // others shows no message. A library that is gone counts as empty.
    const bool empty = !m_assetsLibrary || m_assetsLibrary->groups().isEmpty();
    // The controller exists exactly while the message is shown, so repeated calls neither stack a
    // second message nor dismiss one twice.
    if (empty && !m_suggestionViewController) {
        m_suggestionViewController = std::make_shared<KRSuggestionViewController>();
        m_suggestionViewController->setContentAlignment(KRSuggestionAlignmentCenter);
        m_suggestionViewController->setHeader(platform::localizedString(QStringLiteral("cNoPhotosFound")));
        m_suggestionViewController->setText(
            platform::localizedString(QStringLiteral("cImagesNotFoundDescriptionDevice")));
        const QColor background = suggestionBackgroundColor();
        if (background.isValid())
            m_suggestionViewController->view()->setBackgroundColor(background);
        m_suggestionViewController->showInView(view());
    } else if (!empty && m_suggestionViewController) {
        m_suggestionViewController->dismiss();
        m_suggestionViewController.reset();
    }
}
