/*
 * Shows the library's albums as table rows, with a row count that is held apart from the album
 * list itself. The start of an enumeration fixes the count at the size of the old list, and the
 * change record then moves it to the new size in the same batch that deletes and inserts the rows.
 * Without a record the count is read again and the whole table reloaded. While on screen, both
 * ways go on to swap the table and the empty-library notice if needed and to drop a selection that
 * is gone.
 */
#include "KRAssetsLibraryViewController.h"

#include "KRPhotoLibraryTableViewCell.h"
#include "KRPhotosUIBuilder.h"

#include "Sources/ui/KRSuggestionViewController.h"
#include "Sources/ui/KRTableView.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Every position becomes a row of section 0, so positions 1 and 3 give the paths (0, 1) and (0,
// 3).
std::vector<platform::ui::IndexPath> libraryRowsAt(const platform::IndexSet &indexes)
{
    std::vector<platform::ui::IndexPath> paths;
    for (qsizetype index : indexes)
        paths.emplace_back(platform::ui::IndexPath { 0, int(index) });
    return paths;
}

} // namespace

KRAssetsLibraryViewController::KRAssetsLibraryViewController(std::shared_ptr<KRAssetsLibrary> assetsLibrary)
    : m_assetsLibrary(std::move(assetsLibrary))
{
    setTitle(platform::localizedString(QStringLiteral("cPhotos")));
    m_assetsLibrary->addDelegate(this);
    platform::NotificationCenter::defaultCenter().addObserver(this, platform::PhotoLibrary::ThumbnailsReadyNotification,
        [this](const platform::Notification &) { thumbnailsDidBecomeReady(); });
}

KRAssetsLibraryViewController::~KRAssetsLibraryViewController()
{
    // The observer's lambda captures this controller, and the library is shared and can outlive
    // it, so both registrations have to end here.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    m_assetsLibrary->removeDelegate(this);
}

bool KRAssetsLibraryViewController::viewIsVisible()
{
    return viewAppearanceState().value(KRViewWillAppear);
}

double KRAssetsLibraryViewController::controllerWidthInColumn()
{
    // Follows the empty-library notice: the column asks for FillWidth while the notice is up and
    // for 262 otherwise.
    return m_suggestionViewController ? FillWidth : 262.0;
}

void KRAssetsLibraryViewController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    m_tableView = new KRTableView(view()->bounds(), platform::ui::TableView::Style::Plain);
    m_tableView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    view()->addSubview(m_tableView);
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupTableView(m_tableView);
    if (MPUIBuilder::isTablet() && GBSystemVersion::version() >= 70000)
        m_tableView->setContentInset(platform::ui::EdgeInsets(0, 20, 0, 0));
    if (m_assetsLibrary->authorizationStatus() == 0)
        KRGATracker::trackScreen(QStringLiteral("/photos/request-access"));
}

void KRAssetsLibraryViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    KRGATracker::trackScreen(QStringLiteral("/photos"));
    // Each appearance asks for the albums again and leaves the library following the store;
    // nothing in this controller switches that off.
    m_assetsLibrary->enumerateAutomatically();
}

void KRAssetsLibraryViewController::layoutViews()
{
    KRViewController::layoutViews();
    if (m_tableView)
        m_tableView->setFrame(view()->bounds());
}

void KRAssetsLibraryViewController::assetsLibraryDidStartEnumeration(KRAssetsLibrary *library)
{
    // Holds back reloadData() until the library reports an update or an error, so the rows stay on
    // the old list, against which removals and updates are measured.
    m_waitingForAssetsLibraryUpdate = true;
    m_numberOfLibraryGroups = int(library->groups().size());
}

void KRAssetsLibraryViewController::assetsLibraryDidUpdate(KRAssetsLibrary *, const KRAssetsLibraryUpdate &update)
{
    m_waitingForAssetsLibraryUpdate = false;
    reloadDataWithUpdate(&update);
}

void KRAssetsLibraryViewController::assetsLibraryDidFailWithError(KRAssetsLibrary *, const platform::ErrorPtr &)
{
    // Has to be cleared before reloadData(), which returns at once while it is set.
    m_waitingForAssetsLibraryUpdate = false;
    reloadData();
}

void KRAssetsLibraryViewController::reloadData()
{
    // A call made without access or during an enumeration is dropped, not queued; the update or
    // error that ends the enumeration refreshes the rows instead.
    if (m_assetsLibrary->authorizationStatus() == 2 && !m_waitingForAssetsLibraryUpdate)
        reloadDataWithUpdate(nullptr);
}

void KRAssetsLibraryViewController::reloadDataWithUpdate(const KRAssetsLibraryUpdate *update)
{
    if (isViewLoaded() && viewIsVisible() && m_tableView) {
        if (update) {
            // Updated and removed positions belong to the old list, added ones to the new. With 5
            // albums, removing row 1 and adding rows 3 and 5 gives 5 - 1 + 2 = 6, and
            // numberOfRowsInSection() has to answer 6 by the time endUpdates() closes the batch.
            m_tableView->beginUpdates();
            if (update->hasUpdatedGroups())
                m_tableView->reloadRowsAtIndexPaths(
                    libraryRowsAt(update->updatedGroupsIndexes()), platform::ui::TableView::RowAnimation::None);
            if (update->hasRemovedGroups()) {
                m_tableView->deleteRowsAtIndexPaths(
                    libraryRowsAt(update->removedGroupsIndexes()), platform::ui::TableView::RowAnimation::Right);
                m_numberOfLibraryGroups -= int(update->removedGroupsIndexes().count());
            }
            if (update->hasAddedGroups()) {
                m_tableView->insertRowsAtIndexPaths(
                    libraryRowsAt(update->addedGroupsIndexes()), platform::ui::TableView::RowAnimation::Left);
                m_numberOfLibraryGroups += int(update->addedGroupsIndexes().count());
            }
            m_tableView->endUpdates();
        } else {
            // Set before the reload, because the table then asks numberOfRowsInSection() for it.
            m_numberOfLibraryGroups = int(m_assetsLibrary->groups().size());
            m_tableView->reloadData();
        }
        setupSuggestionIfNeeded();
        if (m_selectedGroup) {
            const QList<KRAssetsGroupPtr> groups = m_assetsLibrary->groups();
            // An album that has left the library is forgotten here, or selectedGroup() would go on
            // returning it.
            const bool listed = std::any_of(groups.cbegin(), groups.cend(),
                [this](const KRAssetsGroupPtr &group) { return group->isEqual(m_selectedGroup.get()); });
            if (!listed)
                m_selectedGroup.reset();
        }
    }
    // The title carries the photo count, so it is renewed even when the view is off screen and the
    // rows are left alone.
    updateTitle();
}

// The suggestion pointer doubles as the state: the notice is built once when the list becomes
// empty and removed once when albums appear, and repeated calls in between do nothing. The caller
// must have checked m_tableView, which is used here without a test.
void KRAssetsLibraryViewController::setupSuggestionIfNeeded()
{
    if (!viewIsVisible())
        return;
    const bool hasGroups = !m_assetsLibrary->groups().isEmpty();
    if (hasGroups && m_suggestionViewController) {
        m_suggestionViewController->dismiss();
        m_suggestionViewController.reset();
        m_tableView->setHidden(false);
        // Comes after the reset, so a delegate that asks for controllerWidthInColumn() already
        // gets the width for the new state.
        if (m_delegate)
            m_delegate->assetsLibraryViewControllerDidChangeAvailability(this);
    } else if (!hasGroups && !m_suggestionViewController) {
        m_suggestionViewController = std::make_shared<KRSuggestionViewController>();
        m_suggestionViewController->setContentAlignment(KRSuggestionAlignmentCenter);
        m_suggestionViewController->setHeader(platform::localizedString(QStringLiteral("cNoPhotosFound")));
        m_suggestionViewController->setText(
            platform::localizedString(QStringLiteral("cImagesNotFoundDescriptionDevice")));
        if (MPUIBuilder::isTablet()) {
            // The builder found may be of another type, or there may be none; the notice then
            // keeps its own background.
            if (const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this)))
                m_suggestionViewController->view()->setBackgroundColor(builder->blurredWhiteTextColor());
        }
        m_suggestionViewController->showInView(view());
        m_tableView->setHidden(true);
        if (m_delegate)
            m_delegate->assetsLibraryViewControllerDidChangeAvailability(this);
    }
}

void KRAssetsLibraryViewController::updateTitle()
{
    // Only the not-yet-asked state clears the title; a refused library still gets one with the
    // count it reports.
    if (m_assetsLibrary->authorizationStatus() == 0) {
        setTitle(QString());
        return;
    }
    setTitle(platform::localizedString(QStringLiteral("cPhotosNumber")).arg(qint64(m_assetsLibrary->numberOfAssets())));
}

platform::ui::TableViewCell *KRAssetsLibraryViewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    // A new cell is made on every call, so nothing from an earlier row, such as a forced
    // selection, has to be undone.
    auto *cell = new KRPhotoLibraryTableViewCell(platform::ui::TableViewCell::Style::Value1);
    const QList<KRAssetsGroupPtr> groups = m_assetsLibrary->groups();
    // The row count is kept apart from the list, so a row may briefly have no album; it then gets
    // a cell without text instead of a read past the end.
    if (indexPath.row >= 0 && indexPath.row < groups.size()) {
        const KRAssetsGroupPtr &group = groups.at(indexPath.row);
        cell->textLabel()->setText(group->name());
        cell->detailTextLabel()->setText(QStringLiteral("(%1)").arg(group->numberOfAssets()));
        cell->imageView()->setImage(group->thumbnail());
        if (MPUIBuilder::isTablet() && group->isEqual(m_selectedGroup.get()))
            cell->setForceSelected(true);
    }
    cell->setAccessoryType(platform::ui::TableViewCell::AccessoryType::DisclosureIndicator);
    if (MPUIBuilder::isTablet())
        cell->setImageTopOffset(indexPath.row == 0 ? 1.0 : 0.0);
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupCell(cell, tableView, indexPath);
    return cell;
}

void KRAssetsLibraryViewController::thumbnailsDidBecomeReady()
{
    if (!isViewLoaded() || !viewIsVisible() || !m_tableView)
        return;
    const QList<KRAssetsGroupPtr> groups = m_assetsLibrary->groups();
    // Only the rows on show are touched; the others fetch their poster when
    // cellForRowAtIndexPath() builds them.
    for (platform::ui::TableViewCell *row : m_tableView->visibleCells()) {
        const auto path = m_tableView->indexPathForCell(row);
        if (!path || path->row < 0 || path->row >= groups.size() || !row->imageView())
            continue;
        const QImage poster = groups.at(path->row)->thumbnail();
        // Copies of a QImage that share their contents have the same cacheKey(), so a poster
        // already shown costs no new layout.
        if (poster.cacheKey() == row->imageView()->image().image.cacheKey())
            continue;
        row->imageView()->setImage(poster);
        // The cell places its labels from the poster's frame, so a poster that arrives late calls
        // for another layout.
        row->setNeedsLayout();
    }
}

std::optional<qreal> KRAssetsLibraryViewController::heightForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        return builder->heightForRowAtIndexPath(indexPath, tableView);
    return std::nullopt;
}

void KRAssetsLibraryViewController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    const QList<KRAssetsGroupPtr> groups = m_assetsLibrary->groups();
    if (indexPath.row < 0 || indexPath.row >= groups.size())
        return;
    const KRAssetsGroupPtr group = groups.at(indexPath.row);
    if (m_delegate)
        m_delegate->assetsLibraryViewControllerDidSelectGroup(this, group);
    if (!MPUIBuilder::isTablet()) {
        tableView->deselectRowAtIndexPath(indexPath, true);
    } else {
        // Tablets keep the chosen row marked: cellForRowAtIndexPath() forces the selection for
        // this album, which takes a reload to show. Phones only let the highlight fade.
        m_selectedGroup = group;
        reloadData();
    }
}
