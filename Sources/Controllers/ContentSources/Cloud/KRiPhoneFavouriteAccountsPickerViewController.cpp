/*
 * Keeps the phone list's Edit button in step with its accounts and shows the add screen on the
 * navigation stack. The base class supplies the list and calls the overrides; once the picker
 * reports a configured account, the stack goes back to the list and the account is passed on to
 * the base class.
 */
#include "KRiPhoneFavouriteAccountsPickerViewController.h"

#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

KRiPhoneFavouriteAccountsPickerViewController::KRiPhoneFavouriteAccountsPickerViewController(
    std::shared_ptr<KRCloudAccountsManager> manager, int style)
    : KRFavouriteAccountsPickerViewController(std::move(manager), style)
{ }

void KRiPhoneFavouriteAccountsPickerViewController::setupBarButtonItemsIsEditing(bool editing)
{
    platform::ui::NavigationItem *item = ownerNavigationItem();
    // With no accounts there is nothing to edit, so the button goes away even while editing.
    if (KRCloudAccountsManager::favouriteAccounts().isEmpty()) {
        item->setRightBarButtonItem(nullptr);
        return;
    }
    const QString title = platform::localizedString(editing ? QStringLiteral("cDone") : QStringLiteral("cEdit"));
    // A button already in place only gets a new title, which keeps its action and the builder's
    // styling.
    if (const auto button = item->rightBarButtonItem()) {
        button->setTitle(title);
        return;
    }
    // The navigation item holds the button and its action, which may outlive this controller, so
    // the action checks a guarded pointer.
    QPointer<KRiPhoneFavouriteAccountsPickerViewController> guard(this);
    std::shared_ptr<platform::ui::BarButtonItem> button = std::make_shared<platform::ui::BarButtonItem>(
        title, platform::ui::BarButtonItem::Style::Done, [guard](platform::ui::BarButtonItem *) {
            if (guard)
                guard->edit();
        });
    if (const auto builder = ViewControllerUIAdditions::UIBuilder(this))
        button = builder->setupNavigationBarButtonItem(button, MPUIBuilder::PositionRight);
    item->setRightBarButtonItem(button);
}

void KRiPhoneFavouriteAccountsPickerViewController::showAddAccountViewController(
    const std::shared_ptr<KRAccountProviderPickerViewController> &picker)
{
    // The builder is set for the picker's class before the push, so it is in place when the screen
    // appears.
    MPUIManager::sharedManager().setUIBuilder(
        std::make_shared<KRGroupedTableViewUIBuilder>(), &KRAccountProviderPickerViewController::staticMetaObject);
    if (platform::ui::NavigationController *navigation = rootViewController()->navigationController())
        navigation->pushViewController(picker, true);
}

void KRiPhoneFavouriteAccountsPickerViewController::accountProviderPickerViewControllerDidConfigureAccount(
    KRAccountProviderPickerViewController *, const std::shared_ptr<MPAccount> &account)
{
    // The picker leaves the stack first, without animation, so that whatever the account leads to
    // starts from the list.
    if (platform::ui::NavigationController *navigation = rootViewController()->navigationController())
        navigation->popToViewController(rootViewController(), false);
    passConfiguredAccount(account);
}
