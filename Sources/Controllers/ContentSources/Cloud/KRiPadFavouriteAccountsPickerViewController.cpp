/*
 * Adapts the favourite accounts list to the tablet, where it can sit inside another root screen
 * and keeps the open account's row highlighted. The highlight is worked out in
 * cellForRowAtIndexPath(), so code that changes the selection or leaves editing reloads the table
 * to move it. New accounts are set up in a modal sheet, and the account is passed on once that
 * sheet has closed. The edit button goes to the navigation bar or to a custom navigation item,
 * whichever the surroundings offer.
 */
#include "KRiPadFavouriteAccountsPickerViewController.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRNavigationItem.h"
#include "Sources/ui/KRTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"

#include "platform/Bundle.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

KRiPadFavouriteAccountsPickerViewController::KRiPadFavouriteAccountsPickerViewController(
    std::shared_ptr<KRCloudAccountsManager> manager, int style)
    : KRFavouriteAccountsPickerViewController(std::move(manager), style)
{ }

KRNavigationItem *KRiPadFavouriteAccountsPickerViewController::customNavigationItem()
{
    // Inside another screen, the bar that is visible belongs to the root, so its item is the one
    // to fill.
    platform::ui::ViewController *root = rootViewController();
    if (root == this)
        return KRFavouriteAccountsPickerViewController::customNavigationItem();
    return ViewControllerUIAdditions::customNavigationItem(root);
}

void KRiPadFavouriteAccountsPickerViewController::setupBarButtonItemsIsEditing(bool editing)
{
    const bool inNavigation = rootViewController()->navigationController() != nullptr;
    KRNavigationItem *custom = inNavigation ? nullptr : customNavigationItem();
    // With neither a navigation controller nor a custom item, the button is dropped.
    const auto place = [this, inNavigation, custom](const std::shared_ptr<platform::ui::BarButtonItem> &button) {
        if (inNavigation)
            ownerNavigationItem()->setRightBarButtonItem(button);
        else if (custom)
            custom->setRightBarButtonItem(button);
    };
    const bool hasAccounts = !KRCloudAccountsManager::favouriteAccounts().isEmpty();
    // With no accounts, a navigation bar loses its button, while a custom item keeps a disabled
    // edit icon.
    if (!hasAccounts && inNavigation) {
        place(nullptr);
        return;
    }
    // The button may outlive this controller, so its action holds a guarded pointer instead of
    // this.
    QPointer<KRiPadFavouriteAccountsPickerViewController> guard(this);
    const auto action = [guard](platform::ui::BarButtonItem *) {
        if (guard)
            guard->edit();
    };
    std::shared_ptr<platform::ui::BarButtonItem> button;
    int builderStyle = 0;
    // Text is used for "cDone" while editing and for "cEdit" in a navigation bar. The icon covers
    // the rest: not editing outside a navigation bar, or no accounts. builderStyle tells the
    // builder which of the two it gets, 1 for text and 0 for the icon.
    if (hasAccounts && (editing || inNavigation)) {
        button = std::make_shared<platform::ui::BarButtonItem>(
            platform::localizedString(editing ? QStringLiteral("cDone") : QStringLiteral("cEdit")),
            platform::ui::BarButtonItem::Style::Bordered, action);
        builderStyle = 1;
    } else {
        button = std::make_shared<platform::ui::BarButtonItem>(
            KRUIBuilder::image(QStringLiteral("edit-icon")), platform::ui::BarButtonItem::Style::Bordered, action);
        button->setEnabled(hasAccounts);
    }
    // The builder may return a different button, so the result is what gets placed; without a
    // KRUIBuilder the plain button is used.
    if (const auto builder = std::dynamic_pointer_cast<KRUIBuilder>(ViewControllerUIAdditions::UIBuilder(this)))
        button = builder->setupNavigationBarButtonItem(button, builderStyle, MPUIBuilder::PositionRight);
    place(button);
}

void KRiPadFavouriteAccountsPickerViewController::showAddAccountViewController(
    const std::shared_ptr<KRAccountProviderPickerViewController> &picker)
{
    auto navigation = std::make_shared<KRNavigationController>(picker);
    using Style = platform::ui::ViewController::ModalPresentationStyle;
    navigation->setModalPresentationStyle(Style::FormSheet);
    // Presenting from the topmost controller puts the sheet above whatever is already shown.
    platform::ui::ViewController *top = ApplicationAdditions::topViewController();
    if (!top)
        top = rootViewController();
    top->presentViewController(navigation, true);
    // Decided only after presenting. The style was set to FormSheet above, so the switch normally
    // gives PageSheet.
    if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(top, navigation.get()))
        navigation->setModalPresentationStyle(
            navigation->modalPresentationStyle() == Style::FormSheet ? Style::PageSheet : Style::FormSheet);
}

void KRiPadFavouriteAccountsPickerViewController::accountProviderPickerViewControllerDidConfigureAccount(
    KRAccountProviderPickerViewController *picker, const std::shared_ptr<MPAccount> &account)
{
    // The picker was shown inside a navigation controller, so the presenter may be known to that
    // controller and not to the picker itself.
    platform::ui::ViewController *presenting = picker ? picker->presentingViewController() : nullptr;
    if (!presenting && picker && picker->navigationController())
        presenting = picker->navigationController()->presentingViewController();
    // Nothing to dismiss means no completion would come, so the account is passed on at once.
    if (!presenting) {
        passConfiguredAccount(account);
        return;
    }
    QPointer<KRiPadFavouriteAccountsPickerViewController> guard(this);
    // Passing the account on may show new screens, so it waits until the sheet is gone. The shared
    // pointer keeps the account alive until then, and the guard covers this controller's
    // destruction.
    presenting->dismissViewControllerAnimated(true, [guard, account] {
        if (guard)
            guard->passConfiguredAccount(account);
    });
}

void KRiPadFavouriteAccountsPickerViewController::showDocumentStorageForAccount(
    const std::shared_ptr<MPAccount> &account, bool animated)
{
    // Choosing the open account again does nothing, but only for providers with the
    // ProviderTypeTabletFavourite bit; for others the base class shows the storage anew. Accounts
    // are compared by value, not by pointer.
    if (account && selectedAccount() && *selectedAccount() == *account && account->accountProvider()
        && (account->accountProvider()->providerType() & MPAccountProvider::ProviderTypeTabletFavourite))
        return;
    // A null account is shown without animation.
    KRFavouriteAccountsPickerViewController::showDocumentStorageForAccount(account, animated && account);
    if (isViewLoaded())
        tableView()->reloadData();
}

platform::ui::TableViewCell *KRiPadFavouriteAccountsPickerViewController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    platform::ui::TableViewCell *cell
        = KRFavouriteAccountsPickerViewController::cellForRowAtIndexPath(tableView, indexPath);
    if (auto *krCell = dynamic_cast<KRTableViewCell *>(cell); krCell && !isAddAccountRow(indexPath.row)) {
        const bool open = indexPath.row < accounts().size() && selectedAccount()
            && *accounts().at(indexPath.row) == *selectedAccount() && !tableView->isEditing();
        // Set to false as well as true, because a reused cell may still carry the highlight of
        // another row. While the table is editing, no account row is highlighted.
        krCell->setForceSelected(open);
    }
    return cell;
}

void KRiPadFavouriteAccountsPickerViewController::updateForceSelection()
{
    if (!isViewLoaded() || !selectedAccount())
        return;
    // Reloads only if the selected account is still in the list; otherwise there is no row to
    // highlight.
    for (const std::shared_ptr<MPAccount> &account : accounts()) {
        if (*account == *selectedAccount()) {
            tableView()->reloadData();
            return;
        }
    }
}

void KRiPadFavouriteAccountsPickerViewController::edit()
{
    // Keeps didEndEditingRowAtIndexPath() from reloading the table while the rows are still
    // moving. The completion updates the highlight once and then clears the flag.
    m_commitingEditing = true;
    QPointer<KRiPadFavouriteAccountsPickerViewController> guard(this);
    // Once the rows have moved in or out of editing, the open account is highlighted again.
    platform::ui::Animation::animate(
        platform::ui::Animation::DefaultDuration, [this] { KRFavouriteAccountsPickerViewController::edit(); },
        [guard](bool) {
            if (!guard)
                return;
            guard->updateForceSelection();
            guard->m_commitingEditing = false;
        });
}

void KRiPadFavouriteAccountsPickerViewController::didEndEditingRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &path)
{
    KRFavouriteAccountsPickerViewController::didEndEditingRowAtIndexPath(tableView, path);
    // A single row that ends its editing outside edit(), such as after a swipe, has no completion
    // to restore the highlight, so it is done here.
    if (!m_commitingEditing)
        updateForceSelection();
}

void KRiPadFavouriteAccountsPickerViewController::cloudAccountsManagerDidInvalidateAccount(
    KRCloudAccountsManager *manager, const std::shared_ptr<MPAccount> &account)
{
    KRFavouriteAccountsPickerViewController::cloudAccountsManagerDidInvalidateAccount(manager, account);
    // Rebuilt because the last favourite may have gone. The table is asked about editing only when
    // the view is loaded.
    setupBarButtonItemsIsEditing(isViewLoaded() && tableView()->isEditing());
    if (account && selectedAccount() && *account == *selectedAccount()) {
        // The invalidated account is the open one, so its screens above the root are closed.
        // Clearing the selection then lets showDocumentStorageForAccount() open the account again
        // instead of taking it for already open.
        ViewControllerNavigationAdditions::popToViewController(rootViewController(), rootViewController(), true);
        setSelectedAccount(nullptr);
    }
}
