/*
 * Shows the children of one cloud folder as table rows and opens the folder or file a user taps.
 * While on screen it listens to its root item: a finished load rebuilds the cached row list, and a
 * smaller change is applied to the table row by row. Ticks for printing live on the row objects,
 * so they are saved before a rebuild and restored after it. Opening goes through a zero-delay task
 * that a later tap replaces, and a presentation object shared with child browsers does the actual
 * showing.
 */
#include "KRDocumentStorageController.h"

#include <QtCore/QSet>

#include "KRStorageContentPreviewDocumentInfo.h"
#include "KRStorageTableViewCell.h"
#include "MPCloudStorage.h"
#include "MPCloudStorageFolder.h"

#include "Sources/ui/KRAlertController.h"
#include "Sources/ui/KRPopoverTableUIBuilder.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <QtCore/QUrl>

namespace {

bool isCloudStorageFileItem(const MPCloudStorageItemPtr &item)
{
    return item && dynamic_cast<MPCloudStorageFile *>(item.get());
}

} // namespace

std::shared_ptr<KRDocumentStorageController> KRDocumentStorageController::controllerForCloudStorageRoot(
    MPCloudStorage *storage)
{
    if (!storage)
        return nullptr;
    return controllerForCloudStorageItem(storage->rootItem());
}

std::shared_ptr<KRDocumentStorageController> KRDocumentStorageController::controllerForCloudStorageItem(
    const MPCloudStorageItemPtr &item)
{
    if (!item)
        return nullptr;
    // Factories are asked in the order they were registered and the first that returns a
    // controller wins; an item that none of them takes gets the plain controller.
    for (const ControllerFactory &factory : controllerFactories()) {
        if (auto controller = factory(item))
            return controller;
    }
    return std::make_shared<KRDocumentStorageController>(item);
}

QList<KRDocumentStorageController::ControllerFactory> &KRDocumentStorageController::controllerFactories()
{
    // A local static is created on first use, so factories can be registered from other static
    // initialisers whatever order those run in.
    static QList<ControllerFactory> factories;
    return factories;
}

void KRDocumentStorageController::registerControllerFactory(ControllerFactory factory)
{
    // Empty factories are dropped here because controllerForCloudStorageItem calls each stored one
    // without a test.
    if (factory)
        controllerFactories().append(std::move(factory));
}

KRDocumentInfoPtr KRDocumentStorageController::contentPreviewDocumentInfoForFile(const MPCloudStorageFilePtr &file)
{
    return std::make_shared<KRStorageContentPreviewDocumentInfo>(file);
}

KRDocumentStorageController::KRDocumentStorageController(const MPCloudStorageItemPtr &rootItem)
    : m_rootItem(rootItem)
{
    setUIBuilder();
}

// The pending task, the alert and the preview are detached so that none of them calls back into a
// destroyed controller. The storage is cleaned up by the controller of its root, the item without
// a parent: here when not on a tablet, and on a tablet in willMoveToParentViewController.
KRDocumentStorageController::~KRDocumentStorageController()
{
    if (m_pendingPresentation)
        platform::Scheduler::current().cancel(m_pendingPresentation);
    if (m_retryAlert)
        m_retryAlert->setDelegate(nullptr);
    if (m_previewController && m_previewController->delegate() == this)
        m_previewController->setDelegate(nullptr);
    if (m_rootItem) {
        m_rootItem->removeDelegate(this);
        if (!MPUIBuilder::isTablet() && !m_rootItem->parent() && !m_cleanedUp)
            m_rootItem->cleanUp();
    }
}

void KRDocumentStorageController::setUIBuilder()
{
    std::shared_ptr<MPUIBuilder> builder;
    if (MPUIBuilder::isTablet())
        builder = std::make_shared<KRPopoverTableUIBuilder>();
    else
        builder = std::make_shared<KRUIBuilder>();
    MPUIManager::sharedManager().setUIBuilder(builder, &KRDocumentStorageController::staticMetaObject);
}

void KRDocumentStorageController::viewDidLoad()
{
    KRPullToRefreshTableViewController::viewDidLoad();
    setPullToRefreshFunctionalityEnabled(true);
    if (platform::ui::TableView *table = tableView()) {
        table->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
        if (!MPUIBuilder::isTablet())
            table->setBackgroundColor(Qt::white);
    }
}

void KRDocumentStorageController::viewWillAppear(bool animated)
{
    KRPullToRefreshTableViewController::viewWillAppear(animated);
    // Changes that came while the view was off screen were not delivered, since viewWillDisappear
    // removes the delegate, so the rows are built anew from the folder's current children.
    discardDocumentStorageTableViewItems();
    reloadTable();
    setupNavigationItemButtons();
}

void KRDocumentStorageController::viewDidAppear(bool animated)
{
    KRPullToRefreshTableViewController::viewDidAppear(animated);
    // didSelectRowAtIndexPath ignores a row equal to this one, so without the reset the user could
    // not open the same row again after coming back.
    m_selectedTableViewItem.reset();
    if (!m_rootItem)
        return;
    m_rootItem->addDelegate(this);
    startLoadingRootItemAnimated(animated, false);
}

// Ends what viewDidAppear began. The indicator is hidden here because, with the delegate removed,
// the callbacks that would hide it no longer arrive.
void KRDocumentStorageController::viewWillDisappear(bool animated)
{
    KRPullToRefreshTableViewController::viewWillDisappear(animated);
    if (!m_rootItem)
        return;
    m_rootItem->cancelPreparingForPresentation();
    m_rootItem->removeDelegate(this);
    hideLoadingControllerAnimated(animated);
}

void KRDocumentStorageController::willMoveToParentViewController(platform::ui::ViewController *parent)
{
    KRPullToRefreshTableViewController::willMoveToParentViewController(parent);
    // A null parent means the controller is being taken out of its container. The flag is set so
    // that moving out again does not clean the storage twice.
    if (!parent && MPUIBuilder::isTablet() && m_rootItem && !m_rootItem->parent() && !m_cleanedUp) {
        m_cleanedUp = true;
        m_rootItem->cleanUp();
    }
}

void KRDocumentStorageController::startLoadingRootItemAnimated(bool animated, bool force)
{
    if (!m_rootItem)
        return;
    // A forced call reloads an item that is already prepared, but a load in progress is not
    // started twice. For example, a pull during a running load skips this call and only keeps the
    // indicator on.
    if ((force || !m_rootItem->isPreparedForPresentation()) && !m_rootItem->isPreparingForPresentation())
        m_rootItem->prepareForPresentation();
    if (m_rootItem->isPreparingForPresentation())
        showLoadingControllerAnimated(animated);
    else
        hideLoadingControllerAnimated(animated);
}

void KRDocumentStorageController::pullToRefreshAction()
{
    // The ticks are taken now, and restoreSelection puts them back once the load has finished.
    saveSelection();
    startLoadingRootItemAnimated(true, true);
}

void KRDocumentStorageController::showLoadingControllerAnimated(bool animated)
{
    if (isViewLoaded() && !isLoading())
        startPullToRefreshAnimated(animated);
}

void KRDocumentStorageController::hideLoadingControllerAnimated(bool animated)
{
    if (isViewLoaded() && isLoading())
        stopPullToRefreshAnimated(animated);
}

const QList<KRDocumentStorageTableViewItemPtr> &KRDocumentStorageController::documentStorageTableViewItems()
{
    // An unset value means the rows must be built, while a set but empty list is a valid result
    // for an empty folder and is not built again. Row objects carry the ticks, so discarding this
    // list loses them unless saveSelection ran first.
    if (!m_documentStorageTableViewItems) {
        QList<KRDocumentStorageTableViewItemPtr> items;
        if (MPCloudStorageFolder *folder = m_rootItem ? m_rootItem->container() : nullptr) {
            for (const MPCloudStorageItemPtr &child : folder->visibleChildren()) {
                if (KRDocumentStorageTableViewItemPtr item = makeTableViewItem(child))
                    items.append(item);
            }
        }
        m_documentStorageTableViewItems = items;
    }
    return *m_documentStorageTableViewItems;
}

KRDocumentStorageTableViewItemPtr KRDocumentStorageController::tableViewItemForRow(int row)
{
    const auto &items = documentStorageTableViewItems();
    if (row < 0 || row >= items.size())
        return nullptr;
    return items.at(row);
}

KRDocumentStorageTableViewItemPtr KRDocumentStorageController::makeTableViewItem(const MPCloudStorageItemPtr &item)
{
    if (!item)
        return nullptr;
    return std::make_shared<KRDocumentStorageTableViewItem>(item);
}

KRStorageTableViewCell *KRDocumentStorageController::makeCell()
{
    return new KRStorageTableViewCell(platform::ui::TableViewCell::Style::Subtitle, CellIdentifier);
}

void KRDocumentStorageController::updateCell(KRStorageTableViewCell *cell, const KRDocumentStorageTableViewItem &item)
{
    cell->setChecked(item.isSelected());
    cell->setEditing(m_multipleSelectionMode);
    cell->updateWithTableViewItem(item);
}

void KRDocumentStorageController::reloadTable()
{
    if (platform::ui::TableView *table = isViewLoaded() ? tableView() : nullptr)
        table->reloadData();
}

int KRDocumentStorageController::numberOfRowsInSection(platform::ui::TableView *, int section)
{
    return section == 0 ? int(documentStorageTableViewItems().size()) : 0;
}

platform::ui::TableViewCell *KRDocumentStorageController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (indexPath.section != 0)
        return nullptr;
    // The cast gives null both when there is no cell to reuse and when the cell has another type;
    // either way a new one is made.
    auto *cell = dynamic_cast<KRStorageTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(CellIdentifier));
    if (!cell)
        cell = makeCell();
    // Set for the other rows too, because a reused cell keeps the offset from the row it showed
    // before.
    if (GBSystemVersion::version() >= 70000)
        cell->setImageTopOffset(indexPath.row == 0 ? 1.0 : 0.0);
    const KRDocumentStorageTableViewItemPtr item = tableViewItemForRow(indexPath.row);
    if (item)
        updateCell(cell, *item);
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupCell(cell, tableView, indexPath);
    // The tap handler deselects the row at once, so on a tablet this keeps the opened item
    // highlighted; the false case clears a reused cell.
    if (MPUIBuilder::isTablet())
        cell->setForceSelected(item && item->isEqual(m_selectedTableViewItem.get()));
    return cell;
}

std::optional<qreal> KRDocumentStorageController::heightForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        return builder->heightForRowAtIndexPath(indexPath, tableView);
    return std::nullopt;
}

std::optional<bool> KRDocumentStorageController::canEditRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &)
{
    return m_rootItem && m_rootItem->isEditable();
}

std::optional<platform::ui::TableViewCell::EditingStyle> KRDocumentStorageController::editingStyleForRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &)
{
    return m_rootItem && m_rootItem->isEditable() ? platform::ui::TableViewCell::EditingStyle::Delete
                                                  : platform::ui::TableViewCell::EditingStyle::None;
}

void KRDocumentStorageController::commitEditingStyle(platform::ui::TableView *tableView,
    platform::ui::TableViewCell::EditingStyle style, const platform::ui::IndexPath &indexPath)
{
    if (style != platform::ui::TableViewCell::EditingStyle::Delete)
        return;
    tableView->setEditing(false);
    // The row goes away when the storage reports the change.
    if (const KRDocumentStorageTableViewItemPtr item = tableViewItemForRow(indexPath.row))
        item->storageItem()->removeItem();
}

void KRDocumentStorageController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const KRDocumentStorageTableViewItemPtr item = tableViewItemForRow(indexPath.row);
    if (!item)
        return;
    if (m_multipleSelectionMode) {
        item->setSelected(!item->isSelected());
        tableView->reloadRowsAtIndexPaths({ indexPath }, platform::ui::TableView::RowAnimation::Fade);
        setupNavigationItemButtons();
        return;
    }
    // A second tap on the row already opened does nothing until viewDidAppear or the closing of
    // the preview clears the remembered item.
    if (item->isEqual(m_selectedTableViewItem.get()))
        return;
    m_selectedTableViewItem = item;
    const MPCloudStorageItemPtr &storageItem = item->storageItem();
    const bool tablet = MPUIBuilder::isTablet();
    platform::ui::NavigationController *navigation = navigationController();
    // Off the tablet, a folder is opened only while this controller is the top one, so a tap after
    // another screen was pushed does not stack a second browser.
    const bool onTop = !navigation || navigation->topViewController() == this;
    if (storageItem->container()) {
        if (onTop || tablet) {
            auto browser = controllerForCloudStorageItem(storageItem);
            browser->setTitle(storageItem->humanReadableName());
            // The child gets the same presentation object, without which presentViewController
            // would show nothing for its own rows.
            browser->setCloudProviderName(m_cloudProviderName);
            browser->setPresentation(m_presentation);
            presentLater(browser, false);
        }
    } else if (storageItem->document() && isCloudStorageFileItem(storageItem)) {
        if (auto preview = contentViewControllerForTableViewItems({ item }))
            presentLater(preview, true);
    }
    if (tablet)
        reloadTable();
}

// Keeps at most one controller waiting. The earlier one and its task are cancelled, then the new
// one is shown from a zero-delay task, after the tap handler has returned. The lambda keeps the
// controller alive and checks through the guard that this browser still exists.
void KRDocumentStorageController::presentLater(
    const std::shared_ptr<platform::ui::ViewController> &controller, bool preview)
{
    cancelPresentationForViewController(m_viewControllerToPresent);
    m_viewControllerToPresent = controller;
    QPointer<KRDocumentStorageController> guard(this);
    m_pendingPresentation
        = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [guard, controller, preview] {
              if (!guard)
                  return;
              guard->m_pendingPresentation = 0;
              if (preview)
                  guard->presentContentViewController(controller);
              else
                  guard->presentViewController(controller);
          });
}

void KRDocumentStorageController::presentViewController(const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (m_presentation && controller)
        m_presentation->presentController(controller, this);
    m_viewControllerToPresent.reset();
}

void KRDocumentStorageController::presentContentViewController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    if (m_presentation && controller)
        m_presentation->presentPreviewController(controller, this);
    m_viewControllerToPresent.reset();
}

void KRDocumentStorageController::cancelPresentationForViewController(
    const std::shared_ptr<platform::ui::ViewController> &controller)
{
    // Only the controller still waiting can be withdrawn; one that was replaced or already shown
    // no longer matches and is ignored.
    if (!controller || controller != m_viewControllerToPresent)
        return;
    if (m_pendingPresentation)
        platform::Scheduler::current().cancel(std::exchange(m_pendingPresentation, 0));
    m_viewControllerToPresent.reset();
}

std::shared_ptr<platform::ui::ViewController> KRDocumentStorageController::contentViewControllerForTableViewItems(
    const QList<KRDocumentStorageTableViewItemPtr> &items)
{
    QList<KRDocumentInfoPtr> documents;
    // Rows that are not documents or not cloud files are skipped, and if no document is left the
    // caller gets null.
    for (const KRDocumentStorageTableViewItemPtr &item : items) {
        if (!item || !item->isDocument())
            continue;
        auto file = std::dynamic_pointer_cast<MPCloudStorageFile>(item->storageItem());
        if (!file)
            continue;
        if (KRDocumentInfoPtr document = contentPreviewDocumentInfoForFile(file))
            documents.append(document);
    }
    if (documents.isEmpty())
        return nullptr;
    auto preview = KRContentPreviewController::contentPreviewWithDocumentInfos(documents);
    if (!preview)
        return nullptr;
    preview->setSource(m_cloudProviderName);
    if (MPUIBuilder::isTablet()) {
        // contentPreviewControllerShouldClose does not look at which preview called, so the older
        // one is detached; otherwise its closing would drop the new one.
        if (m_previewController)
            m_previewController->setDelegate(nullptr);
        m_previewController = preview;
        preview->setDelegate(this);
    }
    return preview;
}

void KRDocumentStorageController::contentPreviewControllerShouldClose(KRContentPreviewController *)
{
    m_selectedTableViewItem.reset();
    reloadTable();
    ViewControllerNavigationAdditions::popToViewController(this, this, true);
    if (m_previewController)
        m_previewController->setDelegate(nullptr);
    m_previewController.reset();
}

void KRDocumentStorageController::selectDocuments()
{
    m_multipleSelectionMode = true;
    // Each selection starts empty: ticks left on the row objects by a cancelled one are cleared
    // here, not in cancelMultipleSelection.
    for (const KRDocumentStorageTableViewItemPtr &item : documentStorageTableViewItems())
        item->setSelected(false);
    setupNavigationItemButtons();
    reloadTable();
}

void KRDocumentStorageController::cancelMultipleSelection()
{
    m_multipleSelectionMode = false;
    m_selectedTableViewItems.reset();
    // Outside selection mode this call also reloads the table, which takes the cells out of
    // editing.
    setupNavigationItemButtons();
}

unsigned KRDocumentStorageController::numberOfSelectedDocuments()
{
    unsigned count = 0;
    for (const KRDocumentStorageTableViewItemPtr &item : documentStorageTableViewItems()) {
        // Ticked folders are not counted, and a file adds the number it answers: two ticked files
        // answering 1 each and one ticked folder give 2.
        if (item->isSelected() && !item->storageItem()->container())
            count += item->numberOfDocuments();
    }
    return count;
}

void KRDocumentStorageController::print()
{
    QList<KRDocumentStorageTableViewItemPtr> chosen;
    for (const KRDocumentStorageTableViewItemPtr &item : documentStorageTableViewItems()) {
        if (item->isSelected() && item->isDocument())
            chosen.append(item);
    }
    const auto preview = contentViewControllerForTableViewItems(chosen);
    if (preview && m_presentation)
        m_presentation->presentPreviewController(preview, this);
}

void KRDocumentStorageController::saveSelection()
{
    if (!m_multipleSelectionMode)
        return;
    QList<KRDocumentStorageTableViewItemPtr> selected;
    for (const KRDocumentStorageTableViewItemPtr &item : documentStorageTableViewItems()) {
        if (item->isSelected())
            selected.append(item);
    }
    // Stored even when empty, so that a set value means the ticks were already taken;
    // storageItemDidFinishPreparingForPresentation relies on that.
    m_selectedTableViewItems = selected;
}

void KRDocumentStorageController::restoreSelection()
{
    if (!m_multipleSelectionMode)
        return;
    const QList<KRDocumentStorageTableViewItemPtr> saved
        = m_selectedTableViewItems.value_or(QList<KRDocumentStorageTableViewItemPtr>());
    for (const KRDocumentStorageTableViewItemPtr &item : documentStorageTableViewItems()) {
        for (const KRDocumentStorageTableViewItemPtr &chosen : saved) {
            // Rows were built anew after the save, so they are matched with isEqual and not by
            // pointer. A saved row whose item has gone is dropped.
            if (item->isEqual(chosen.get())) {
                item->setSelected(true);
                break;
            }
        }
    }
    m_selectedTableViewItems.reset();
}

void KRDocumentStorageController::setupNavigationItemButtons()
{
    platform::ui::NavigationItem *item = navigationItem();
    const auto builder = ViewControllerUIAdditions::UIBuilder(this);
    // The button handlers can outlive this controller, so they hold a guarded pointer.
    QPointer<KRDocumentStorageController> guard(this);
    if (m_multipleSelectionMode) {
        std::shared_ptr<platform::ui::BarButtonItem> cancel
            = std::make_shared<platform::ui::BarButtonItem>(platform::localizedString(QStringLiteral("cCancel")),
                platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
                    if (guard)
                        guard->cancelMultipleSelection();
                });
        if (builder)
            cancel = builder->setupNavigationBarButtonItem(cancel, MPUIBuilder::PositionLeft);
        item->setLeftBarButtonItem(cancel);
        const unsigned count = numberOfSelectedDocuments();
        const QString title = count > 0 ? platform::localizedString(QStringLiteral("cPrintNumber")).arg(count)
                                        : platform::localizedString(QStringLiteral("cPrint"));
        std::shared_ptr<platform::ui::BarButtonItem> printButton = std::make_shared<platform::ui::BarButtonItem>(
            title, platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->print();
            });
        printButton->setEnabled(count > 0);
        if (builder)
            printButton = builder->setupNavigationBarButtonItem(printButton, MPUIBuilder::PositionRight);
        // Repeated because the builder may have returned a different button than the one set
        // above.
        printButton->setEnabled(count > 0);
        item->setRightBarButtonItem(printButton);
        return;
    }
    item->setLeftBarButtonItem(nullptr);
    ViewControllerUIAdditions::setupBackButtonItem(this);
    reloadTable();
    if (isMultipleSelectionSupported()) {
        std::shared_ptr<platform::ui::BarButtonItem> select
            = std::make_shared<platform::ui::BarButtonItem>(KRUIBuilder::image(QStringLiteral("multi-select")),
                platform::ui::BarButtonItem::Style::Plain, [guard](platform::ui::BarButtonItem *) {
                    if (guard)
                        guard->selectDocuments();
                });
        if (builder)
            select = builder->setupNavigationBarButtonItem(select, MPUIBuilder::PositionRight);
        item->setRightBarButtonItem(select);
    }
}

void KRDocumentStorageController::storageItemDidFinishPreparingForPresentation(MPCloudStorageItem *)
{
    hideLoadingControllerAnimated(true);
    // A pull to refresh has already saved the ticks; other loads save them here. This has to
    // precede the discard, because the ticks live on the old rows, and restoring has to follow it,
    // because it works on the new ones.
    if (!m_selectedTableViewItems)
        saveSelection();
    discardDocumentStorageTableViewItems();
    restoreSelection();
    reloadTable();
    setupNavigationItemButtons();
    trackLoadedScreen();
}

void KRDocumentStorageController::trackLoadedScreen()
{
    if (!KRGATracker::isTrackingEnabled() || !m_rootItem)
        return;
    const QString name = QString::fromUtf8(QUrl::toPercentEncoding(m_rootItem->storageName()));
    // Only the root of a storage reports how many files and folders it shows; a deeper folder
    // sends the storage name alone.
    if (m_rootItem->URL().path() != QLatin1String("/")) {
        KRGATracker::trackScreen(QStringLiteral("/cloud/%1").arg(name));
        return;
    }
    qulonglong files = 0;
    qulonglong folders = 0;
    if (MPCloudStorageFolder *folder = m_rootItem->container()) {
        for (const MPCloudStorageItemPtr &child : folder->visibleChildren()) {
            if (isCloudStorageFileItem(child))
                ++files;
            else
                ++folders;
        }
    }
    KRGATracker::trackScreen(QStringLiteral("/cloud/%1?files=%2&folders=%3").arg(name).arg(files).arg(folders));
}

void KRDocumentStorageController::storageItemDidFailPreparingForPresentationWithError(
    MPCloudStorageItem *, const platform::ErrorPtr &error)
{
    hideLoadingControllerAnimated(true);
    discardDocumentStorageTableViewItems();
    reloadTable();
    setupNavigationItemButtons();
    // The platform error answers a generic text when it was given none: look at the given one.
    const bool described
        = error && !error->userInfo().value(platform::Error::LocalizedDescriptionKey).toString().isEmpty();
    QString message = described ? error->localizedDescription() : QString();
    // An error without a text of its own gets the network hint, and so does code -1009 even when
    // it has one.
    if (message.isEmpty() || (error && error->code() == -1009))
        message = platform::localizedString(QStringLiteral("cCheckNetworkSettings"));
    const QString title = platform::localizedString(QStringLiteral("cOops"));
    // An alert from an earlier failure may still be open; once detached, its buttons no longer
    // start a reload.
    if (m_retryAlert)
        m_retryAlert->setDelegate(nullptr);
    KRDismissableAlertView *alert = nullptr;
    if (error && error->userInfo().value(MPCloudStorage::UnretryableKey).toBool()) {
        alert = new KRDismissableAlertView(
            title, message, nullptr, platform::localizedString(QStringLiteral("cDismiss")));
    } else {
        KRGATracker::trackScreen(QStringLiteral("/cloud/error-cannot-load-contents"));
        alert = new KRDismissableAlertView(title, message, this, platform::localizedString(QStringLiteral("cCancel")),
            { platform::localizedString(QStringLiteral("cRetry")) });
        m_retryAlert = alert;
    }
    alert->show();
}

void KRDocumentStorageController::alertViewDidDismissWithButtonIndex(platform::ui::AlertView *alert, int buttonIndex)
{
    // Only the current retry alert counts. Any button but cancel forces a reload, even if the item
    // counts as prepared.
    if (alert != m_retryAlert)
        return;
    m_retryAlert = nullptr;
    if (buttonIndex != alert->cancelButtonIndex())
        startLoadingRootItemAnimated(true, true);
}

// Compares the rows on show with the folder's visible children and turns the difference into table
// edits. Rows of unchanged children keep their objects, and with them their ticks. With rows A, B,
// C and children A, D, C, row 1 is deleted, leaving A, C, and D is inserted at 1, which gives A,
// D, C.
void KRDocumentStorageController::storageItemDidUpdate(MPCloudStorageItem *changed)
{
    MPCloudStorageFolder *folder = m_rootItem ? m_rootItem->container() : nullptr;
    if (!folder || !changed)
        return;
    const QList<MPCloudStorageItemPtr> visible = folder->visibleChildren();
    QList<KRDocumentStorageTableViewItemPtr> items = documentStorageTableViewItems();
    QList<MPCloudStorageItemPtr> oldItems;
    // Looked up by address: a folder of thousands compared row by row holds the interface.
    QSet<const MPCloudStorageItem *> oldSet;
    oldSet.reserve(items.size());
    for (const KRDocumentStorageTableViewItemPtr &item : std::as_const(items)) {
        // Kept apart from the row list, which is edited below, so that indexes into it stay the
        // old row numbers.
        oldItems.append(item->storageItem());
        oldSet.insert(oldItems.constLast().get());
    }
    QSet<const MPCloudStorageItem *> visibleSet;
    visibleSet.reserve(visible.size());
    for (const MPCloudStorageItemPtr &child : visible)
        visibleSet.insert(child.get());

    std::vector<platform::ui::IndexPath> deleted;
    // Runs from the end so that removing a row does not shift the ones still to be checked. The
    // recorded indexes are those before any change, as the table expects for deletions.
    for (qsizetype i = oldItems.size() - 1; i >= 0; --i) {
        if (!visibleSet.contains(oldItems.at(i).get())) {
            deleted.emplace_back(platform::ui::IndexPath { 0, int(i) });
            items.removeAt(i);
        }
    }
    std::vector<platform::ui::IndexPath> inserted;
    std::vector<platform::ui::IndexPath> reloaded;
    const QString changedID = changed->ID();
    // Going upwards, the rows before each position are already final, so an inserted row gets its
    // index in the new list.
    for (qsizetype position = 0; position < visible.size(); ++position) {
        const MPCloudStorageItemPtr &child = visible.at(position);
        if (!oldSet.contains(child.get())) {
            if (KRDocumentStorageTableViewItemPtr item = makeTableViewItem(child)) {
                items.insert(std::min(position, items.size()), item);
                inserted.emplace_back(platform::ui::IndexPath { 0, int(position) });
            }
            // A new row is drawn by its insertion and needs no reload, even if it is the changed
            // item.
            continue;
        }
        // A folder row is reloaded too when it holds the changed item, found by its ID; an empty
        // ID is not searched for.
        if (child.get() == changed) {
            reloaded.emplace_back(platform::ui::IndexPath { 0, int(position) });
        } else if (MPCloudStorageFolder *childFolder = child->container();
                   childFolder && !changedID.isEmpty() && childFolder->childWithID(changedID, true)) {
            reloaded.emplace_back(platform::ui::IndexPath { 0, int(position) });
        }
    }
    // Stored before the table is told, because during endUpdates it asks numberOfRowsInSection for
    // the new count, which must match the edits. Without a loaded view the list alone is brought
    // up to date.
    m_documentStorageTableViewItems = items;
    platform::ui::TableView *table = isViewLoaded() ? tableView() : nullptr;
    if (!table)
        return;
    table->beginUpdates();
    if (!deleted.empty())
        table->deleteRowsAtIndexPaths(deleted, platform::ui::TableView::RowAnimation::Middle);
    if (!inserted.empty())
        table->insertRowsAtIndexPaths(inserted, platform::ui::TableView::RowAnimation::Top);
    table->endUpdates();
    // A second batch is needed since these indexes use the new numbering, while a batch reads
    // reloads in the old one. If B goes from A, B, C and C has changed, C is row 1 now, which in
    // the first batch would have meant B.
    if (!reloaded.empty()) {
        table->beginUpdates();
        table->reloadRowsAtIndexPaths(reloaded, platform::ui::TableView::RowAnimation::None);
        table->endUpdates();
    }
}
