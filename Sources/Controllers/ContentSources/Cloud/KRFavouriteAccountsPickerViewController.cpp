/*
 * Lists the favourite accounts in a table and turns taps and edits into calls to the accounts
 * manager, the account's storage or the delegate. The list is a snapshot refreshed by
 * rebuildAccounts(), and refreshing it also moves this object's delegate registrations from the
 * old storages to the new ones. Deleting runs in two halves: deleteAccount() invalidates the
 * account, and cloudAccountsManagerDidInvalidateAccount() refreshes the snapshot and animates the
 * rows. Opening a browser goes through showDocumentStorageForAccount(), which makes it and leaves
 * presenting to the delegate.
 */
#include "KRFavouriteAccountsPickerViewController.h"

#include "KRAddAcountTableViewCell.h"
#include "KRCloudAccountTableViewCell.h"
#include "KRDocumentStorageController.h"
#include "KRiPadFavouriteAccountsPickerViewController.h"
#include "KRiPhoneFavouriteAccountsPickerViewController.h"
#include "MPCloudStorage.h"

#include "Sources/ui/KRUIBuilder.h"

#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace {

// Gives null for a null account and for a provider that is no MPCloudStorage, so callers must test
// the result before using it.
MPCloudStorage *favouriteAccountStorage(const std::shared_ptr<MPAccount> &account)
{
    return account ? dynamic_cast<MPCloudStorage *>(account->accountProvider()) : nullptr;
}

// Compares the accounts by value, not by pointer, so another object for the same account is still
// found. The first match wins and -1 means none; the list must hold no null entries, as each one
// is dereferenced.
qsizetype favouriteAccountIndex(const QList<std::shared_ptr<MPAccount>> &accounts, const MPAccount &account)
{
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        if (*accounts.at(i) == account)
            return i;
    }
    return -1;
}

} // namespace

// A negative style picks the variant's default: -1 becomes 0 on a tablet and 1 on a phone. Styles
// from 0 up pass through unchanged.
std::shared_ptr<KRFavouriteAccountsPickerViewController>
KRFavouriteAccountsPickerViewController::favouriteAccountsPickerViewControllerWithManager(
    const std::shared_ptr<KRCloudAccountsManager> &manager, int style)
{
    if (MPUIBuilder::isTablet())
        return std::make_shared<KRiPadFavouriteAccountsPickerViewController>(manager, style < 0 ? 0 : style);
    return std::make_shared<KRiPhoneFavouriteAccountsPickerViewController>(manager, style < 0 ? 1 : style);
}

KRFavouriteAccountsPickerViewController::KRFavouriteAccountsPickerViewController(
    std::shared_ptr<KRCloudAccountsManager> manager, int style)
    : KRTableViewController(style)
    , m_cloudAccountsManager(std::move(manager))
{
    // Registers the bare this pointer, which is why the destructor has to take it back.
    if (m_cloudAccountsManager)
        m_cloudAccountsManager->addDelegate(this);
}

KRFavouriteAccountsPickerViewController::~KRFavouriteAccountsPickerViewController()
{
    *m_alive = false;
    if (m_cloudAccountsManager)
        m_cloudAccountsManager->removeDelegate(this);
    // Swapping in an empty list removes this object from the storages of the current accounts, so
    // none of them calls it after it is gone.
    setupNewAccounts({});
    // The add-account picker is shared and may outlive this object, so its pointer back must be
    // cleared.
    if (m_selectAccountController)
        m_selectAccountController->setDelegate(nullptr);
}

platform::ui::NavigationItem *KRFavouriteAccountsPickerViewController::ownerNavigationItem()
{
    // When another controller owns this one, the owner's navigation item carries the edit button;
    // otherwise its own does.
    return owner() ? owner()->navigationItem() : navigationItem();
}

platform::ui::ViewController *KRFavouriteAccountsPickerViewController::rootViewController()
{
    return owner() ? owner() : this;
}

void KRFavouriteAccountsPickerViewController::viewDidLoad()
{
    KRTableViewController::viewDidLoad();
    setTitle(platform::localizedString(QStringLiteral("cCloud")));
    if (platform::ui::TableView *table = tableView()) {
        // Lets taps arrive in edit mode too; willSelectRowAtIndexPath() then turns them down for
        // account rows.
        table->setAllowsSelectionDuringEditing(true);
        table->setSwipeToDeleteEnabled(true);
    }
}

void KRFavouriteAccountsPickerViewController::viewWillAppear(bool animated)
{
    KRTableViewController::viewWillAppear(animated);
    platform::ui::TableView *table = tableView();
    // The button has to be set up on each appearance because viewWillDisappear() takes it off
    // again.
    setupBarButtonItemsIsEditing(table && table->isEditing());
    selectLastConfiguredAccount();
    KRGATracker::trackScreen(
        QStringLiteral("/cloud?accounts=%1").arg(KRCloudAccountsManager::favouriteAccounts().size()));
}

void KRFavouriteAccountsPickerViewController::viewWillDisappear(bool animated)
{
    KRTableViewController::viewWillDisappear(animated);
    // The item may belong to the owner, so the button is removed rather than left there for
    // whatever is shown next.
    ownerNavigationItem()->setRightBarButtonItem(nullptr);
}

void KRFavouriteAccountsPickerViewController::rebuildAccounts()
{
    setupNewAccounts(KRCloudAccountsManager::favouriteAccounts());
}

void KRFavouriteAccountsPickerViewController::setupNewAccounts(const QList<std::shared_ptr<MPAccount>> &accounts)
{
    // Unregister from all old storages before registering with the new ones. In the other order,
    // an account present in both lists would end up without its delegate.
    for (const std::shared_ptr<MPAccount> &account : std::as_const(m_accounts)) {
        if (MPCloudStorage *storage = favouriteAccountStorage(account))
            storage->removeDelegate(this);
    }
    m_accounts = accounts;
    for (const std::shared_ptr<MPAccount> &account : std::as_const(m_accounts)) {
        if (MPCloudStorage *storage = favouriteAccountStorage(account))
            storage->addDelegate(this);
    }
}

int KRFavouriteAccountsPickerViewController::numberOfRows() const
{
    // Three accounts give 4 rows while a provider can still be configured, and 3 rows otherwise.
    // The accounts come from the snapshot, but the extra row is asked for afresh each time.
    return int(m_accounts.size()) + (KRAccountProviderPickerViewController::hasAccountsToConfigure() ? 1 : 0);
}

bool KRFavouriteAccountsPickerViewController::isAddAccountRow(int row) const
{
    // Account rows take the indexes 0 to size - 1, so with three accounts row 3 is the add-account
    // row, provided there is one.
    return row >= m_accounts.size() && KRAccountProviderPickerViewController::hasAccountsToConfigure();
}

int KRFavouriteAccountsPickerViewController::numberOfRowsInSection(platform::ui::TableView *, int section)
{
    return section == 0 ? numberOfRows() : 0;
}

platform::ui::TableViewCell *KRFavouriteAccountsPickerViewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    platform::ui::TableViewCell *cell = nullptr;
    if (isAddAccountRow(indexPath.row)) {
        cell = tableView->dequeueReusableCellWithIdentifier(
            KRTableViewCell::reuseIdentifierForClass<KRAddAcountTableViewCell>());
        if (!cell)
            cell = KRAddAcountTableViewCell::tableViewCell();
    } else {
        auto *accountCell = dynamic_cast<KRCloudAccountTableViewCell *>(tableView->dequeueReusableCellWithIdentifier(
            KRTableViewCell::reuseIdentifierForClass<KRCloudAccountTableViewCell>()));
        // A missing cell and a reused cell of another class both arrive here as null, and both
        // lead to a new cell.
        if (!accountCell)
            accountCell = KRCloudAccountTableViewCell::tableViewCell();
        if (indexPath.row >= 0 && indexPath.row < m_accounts.size())
            accountCell->updateWithAccount(*m_accounts.at(indexPath.row));
        accountCell->setAccessoryType(m_allowBrowsing ? platform::ui::TableViewCell::AccessoryType::DisclosureIndicator
                                                      : platform::ui::TableViewCell::AccessoryType::None);
        cell = accountCell;
    }
    // Runs after the content is set, so the builder styles a filled cell.
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        builder->setupCell(cell, tableView, indexPath);
    return cell;
}

std::optional<qreal> KRFavouriteAccountsPickerViewController::heightForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        return builder->heightForRowAtIndexPath(indexPath, tableView);
    return std::nullopt;
}

void KRFavouriteAccountsPickerViewController::selectLastConfiguredAccount()
{
    rebuildAccounts();
    if (platform::ui::TableView *table = isViewLoaded() ? tableView() : nullptr)
        table->reloadData();
    if (m_autoselectAccountOnFirstLaunch)
        m_autoselectAccountOnFirstLaunch = false;
    if (!m_allowBrowsing || !m_cloudAccountsManager)
        return;
    const std::shared_ptr<MPAccount> last = m_cloudAccountsManager->lastConfiguredAccount();
    // The last configured account may have left the favourites since, so it is opened only if the
    // fresh list still contains it.
    if (last && favouriteAccountIndex(m_accounts, *last) >= 0)
        showDocumentStorageForAccount(last, false);
}

std::optional<platform::ui::IndexPath> KRFavouriteAccountsPickerViewController::willSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    // Account rows cannot be selected while editing. The add-account row passes here, but
    // didSelectRowAtIndexPath() then only deselects it in edit mode.
    if (isAddAccountRow(indexPath.row) || !tableView->isEditing())
        return indexPath;
    return std::nullopt;
}

void KRFavouriteAccountsPickerViewController::didSelectRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (isAddAccountRow(indexPath.row)) {
        if (tableView->isEditing())
            return;
        KRGATracker::trackScreen(QStringLiteral("/settings/cloud/add"));
        // An earlier picker may still be held elsewhere; detaching it first means only the newest
        // one reports back here.
        if (m_selectAccountController)
            m_selectAccountController->setDelegate(nullptr);
        m_selectAccountController = std::make_shared<KRAccountProviderPickerViewController>(m_cloudAccountsManager);
        m_selectAccountController->setDelegate(this);
        showAddAccountViewController(m_selectAccountController);
        return;
    }
    if (m_allowBrowsing && indexPath.row >= 0 && indexPath.row < m_accounts.size())
        showDocumentStorageForAccount(m_accounts.at(indexPath.row), true);
}

// The second parameter is unnamed because this implementation ignores whether to animate;
// overrides may use it.
void KRFavouriteAccountsPickerViewController::showDocumentStorageForAccount(
    const std::shared_ptr<MPAccount> &account, bool)
{
    MPCloudStorage *storage = favouriteAccountStorage(account);
    if (!m_delegate || !storage)
        return;
    // The account's browser is still shown: a second one would only stack on it.
    if (const auto shown = m_shownBrowser.lock();
        shown && shown->parentViewController() && m_selectedAccount && *m_selectedAccount == *account)
        return;
    auto browser = KRDocumentStorageController::controllerForCloudStorageRoot(storage);
    if (browser) {
        browser->setTitle(account->displayName());
        browser->setCloudProviderName(account->name());
    }
    // The selection changes before the delegate is called, so a delegate reading selectedAccount()
    // sees the account being opened. The previous one is kept for putting it back.
    const auto previous = m_selectedAccount;
    m_selectedAccount = account;
    // A delegate that does not present leaves the selection as it was.
    if (!m_delegate->favouriteAccountsPickerViewControllerWantToPresentStorageController(this, browser))
        m_selectedAccount = previous;
    else
        m_shownBrowser = browser;
}

std::optional<platform::ui::TableViewCell::EditingStyle>
KRFavouriteAccountsPickerViewController::editingStyleForRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &indexPath)
{
    return isAddAccountRow(indexPath.row) ? platform::ui::TableViewCell::EditingStyle::None
                                          : platform::ui::TableViewCell::EditingStyle::Delete;
}

void KRFavouriteAccountsPickerViewController::commitEditingStyle(platform::ui::TableView *,
    platform::ui::TableViewCell::EditingStyle style, const platform::ui::IndexPath &indexPath)
{
    if (style != platform::ui::TableViewCell::EditingStyle::Delete || isAddAccountRow(indexPath.row)
        || indexPath.row < 0 || indexPath.row >= m_accounts.size())
        return;
    // The shared pointer is copied out now because row numbers may mean other accounts by the time
    // the deferred call runs.
    const std::shared_ptr<MPAccount> account = m_accounts.at(indexPath.row);
    // After the table has finished its own editing animation.
    const std::weak_ptr<bool> alive = m_alive;
    // The weak pointer expires together with the controller's m_alive, so the call is dropped if
    // the controller has been destroyed in the meantime.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this, alive, account] {
        if (!alive.expired())
            deleteAccount(account);
    });
}

void KRFavouriteAccountsPickerViewController::deleteAccount(const std::shared_ptr<MPAccount> &account)
{
    // Holds a share in this controller until the method returns, in case the calls below make its
    // other owners let go of it. The pointer is null if no shared pointer owns the controller.
    const auto keep = weak_from_this().lock();
    if (MPAccountProvider *provider = account->accountProvider())
        provider->invalidateConfiguration();
    if (m_cloudAccountsManager)
        m_cloudAccountsManager->setInvalidatedAccount(account);
    platform::ui::TableView *table = isViewLoaded() ? tableView() : nullptr;
    // Everything below only ends edit mode, so there is nothing left to do without a table that is
    // editing.
    if (!table || !table->isEditing())
        return;
    // The version range includes 70000 and excludes 80000: 70100 matches and 80000 does not. It
    // counts only when a swipe, not the button, started the editing.
    const bool swipeOnOldSystem
        = m_didEnterEditModeBySwipe && GBSystemVersion::version() >= 70000 && GBSystemVersion::version() < 80000;
    // With no account left there is nothing to edit, so edit mode ends by itself. Otherwise it
    // stays on for further deletions, except in the swipe case above.
    if (KRCloudAccountsManager::favouriteAccounts().isEmpty() || swipeOnOldSystem) {
        table->setEditing(false, true);
        setupBarButtonItemsIsEditing(false);
    }
}

void KRFavouriteAccountsPickerViewController::willBeginEditingRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &)
{
    // Remembered for deleteAccount(), which may end edit mode after a swipe but leaves it on after
    // the button.
    m_didEnterEditModeBySwipe = true;
    setupBarButtonItemsIsEditing(true);
}

void KRFavouriteAccountsPickerViewController::didEndEditingRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &)
{
    m_didEnterEditModeBySwipe = false;
    setupBarButtonItemsIsEditing(false);
}

void KRFavouriteAccountsPickerViewController::edit()
{
    platform::ui::TableView *table = tableView();
    if (!table)
        return;
    // The new state is the opposite of the table's: from normal display editing becomes true and
    // the button reads cDone, and the next tap brings back cEdit.
    const bool editing = !table->isEditing();
    table->setEditing(editing, true);
    m_didEnterEditModeBySwipe = false;
    setupBarButtonItemsIsEditing(editing);
}

void KRFavouriteAccountsPickerViewController::setupBarButtonItemsIsEditing(bool editing)
{
    setupEditButton(editing, ownerNavigationItem());
}

void KRFavouriteAccountsPickerViewController::setupEditButton(bool editing, platform::ui::NavigationItem *item)
{
    const QString title = platform::localizedString(editing ? QStringLiteral("cDone") : QStringLiteral("cEdit"));
    auto button = item->rightBarButtonItem();
    // Any right button already on the item is reused and only retitled; its handler stays as it
    // was. A new one is made only when the place is empty.
    if (button) {
        button->setTitle(title);
    } else {
        // The navigation item holds the button and may outlive this controller, so the handler
        // checks a QPointer instead of capturing a bare this.
        QPointer<KRFavouriteAccountsPickerViewController> guard(this);
        button = std::make_shared<platform::ui::BarButtonItem>(
            title, platform::ui::BarButtonItem::Style::Bordered, [guard](platform::ui::BarButtonItem *) {
                if (guard)
                    guard->edit();
            });
        if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
            button = builder->setupNavigationBarButtonItem(button, MPUIBuilder::PositionRight);
        item->setRightBarButtonItem(button);
    }
    // Set on both paths, since the number of accounts may have changed while the button stayed in
    // place.
    button->setEnabled(!KRCloudAccountsManager::favouriteAccounts().isEmpty());
}

void KRFavouriteAccountsPickerViewController::accountProviderPickerViewControllerDidConfigureAccount(
    KRAccountProviderPickerViewController *, const std::shared_ptr<MPAccount> &account)
{
    // Only tells the delegate; the rows are refreshed separately in
    // cloudAccountsManagerDidConfigureAccount().
    passConfiguredAccount(account);
}

void KRFavouriteAccountsPickerViewController::passConfiguredAccount(const std::shared_ptr<MPAccount> &account)
{
    if (m_delegate)
        m_delegate->favouriteAccountsPickerViewControllerDidConfigureAccount(this, account);
}

void KRFavouriteAccountsPickerViewController::cloudAccountsManagerDidConfigureAccount(
    KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &)
{
    // The snapshot is refreshed even before the view is loaded, so the accounts and the storage
    // registrations stay current.
    rebuildAccounts();
    if (!isViewLoaded())
        return;
    platform::ui::TableView *table = tableView();
    table->reloadData();
    // The first account makes editing possible, so the button's enabled state must be worked out
    // again.
    setupBarButtonItemsIsEditing(table->isEditing());
}

void KRFavouriteAccountsPickerViewController::cloudAccountsManagerDidInvalidateAccount(
    KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &account)
{
    const int toConfigure = KRAccountProviderPickerViewController::numberOfAccountsToConfigure();
    // The removed row's index can only be found in the list from before the rebuild.
    const QList<std::shared_ptr<MPAccount>> oldAccounts = m_accounts;
    rebuildAccounts();
    if (!isViewLoaded() || !account)
        return;
    platform::ui::TableView *table = tableView();
    // Read before the updates begin, so it bounds the indexes of the rows that were on screen.
    const int oldRows = table->numberOfRowsInSection(0);
    const int removed = int(favouriteAccountIndex(oldAccounts, *account));
    using Animation = platform::ui::TableView::RowAnimation;
    table->beginUpdates();
    // A count of exactly 1 is taken to mean that the add-account row has just come back. Removing
    // row 1 of three accounts then deletes row 1, reloads old row 2 and inserts the add row at 2,
    // so 3 - 1 + 1 = 3 rows agree with numberOfRows().
    if (removed >= 0) {
        table->deleteRowsAtIndexPaths(
            { platform::ui::IndexPath { 0, removed } }, toConfigure == 1 ? Animation::None : Animation::Automatic);
        // Here the add-account row does not change. Removing row 1 of 4 reloads old row 2; when
        // the last row goes there is no row below it, and the bound skips the reload.
        if (toConfigure != 1 && removed + 1 < oldRows)
            table->reloadRowsAtIndexPaths({ platform::ui::IndexPath { 0, removed + 1 } }, Animation::Automatic);
        if (toConfigure == 1) {
            const int lastRow = numberOfRows() - 1;
            // Skips a row that is already being deleted in the same batch and an index the old
            // table did not have.
            if (lastRow >= 0 && lastRow != removed && lastRow < oldRows)
                table->reloadRowsAtIndexPaths({ platform::ui::IndexPath { 0, lastRow } }, Animation::Fade);
            table->insertRowsAtIndexPaths({ platform::ui::IndexPath { 0, lastRow } }, Animation::Fade);
        }
    } else if (toConfigure == 1) {
        table->insertRowsAtIndexPaths({ platform::ui::IndexPath { 0, int(oldAccounts.size()) } }, Animation::Fade);
    }
    table->endUpdates();
}

void KRFavouriteAccountsPickerViewController::cloudStorageDidUpdateAccountInfo(MPCloudStorage *storage)
{
    for (qsizetype i = 0; i < m_accounts.size() && i < numberOfRows(); ++i) {
        if (favouriteAccountStorage(m_accounts.at(i)) != storage)
            continue;
        // The storage answers with its current account object, which replaces the old one in
        // place. The row keeps its position, and the selected account is exchanged too so that
        // later comparisons use the new data.
        m_accounts[i] = storage->account();
        if (m_selectedAccount && favouriteAccountStorage(m_selectedAccount) == storage)
            m_selectedAccount = m_accounts.at(i);
        if (isViewLoaded())
            tableView()->reloadRowsAtIndexPaths(
                { platform::ui::IndexPath { 0, int(i) } }, platform::ui::TableView::RowAnimation::Automatic);
        return;
    }
}

void KRFavouriteAccountsPickerViewController::cloudStorageWantPresentViewController(
    MPCloudStorage *, platform::ui::ViewController *controller)
{
    if (isViewLoaded())
        tableView()->reloadData();
    // The bare pointer is turned into a shared one so the delegate can keep the controller. A
    // controller that no shared pointer owns yields null and is not presented.
    const std::shared_ptr<platform::ui::ViewController> shown
        = controller ? controller->weak_from_this().lock() : nullptr;
    if (!m_delegate || !shown)
        return;
    m_delegate->favouriteAccountsPickerViewControllerWantToPresentStorageController(this, shown);
}
