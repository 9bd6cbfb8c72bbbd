/*
 * Runs an accounts list in which the mailboxes, the account settings and the add-account screen
 * are all pushed. The Edit or Done button is not changed in place: viewDidLoad() and
 * setupBarButtonItemsIsEditing() each have installEditButton() build a new one and put it into the
 * root controller's navigation item. The button is enabled only if there are accounts at the time
 * it is built.
 */
#include "KRiPhoneEmailClientsViewController.h"

#include "KRAddEmailAccountViewController.h"
#include "KREmailAccountViewController.h"

#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::ui::BarButtonItem;

platform::ui::NavigationItem *KRiPhoneEmailClientsViewController::activeNavigationItem()
{
    return rootViewController()->navigationItem();
}

// Reads the button back from the navigation item. The pointer does not own it, and the next
// installEditButton() puts another button in its place, so do not keep it.
BarButtonItem *KRiPhoneEmailClientsViewController::editButtonItem()
{
    return activeNavigationItem()->rightBarButtonItem().get();
}

void KRiPhoneEmailClientsViewController::viewDidLoad()
{
    KREmailClientsViewController::viewDidLoad();
    installEditButton(platform::localizedString(QStringLiteral("cEdit")), !emailClientsManager()->emailClients().isEmpty());
}

void KRiPhoneEmailClientsViewController::installEditButton(const QString &title, bool enabled)
{
    // The navigation item can belong to another controller and outlive this one; the QPointer then
    // makes the action do nothing.
    QPointer<KRiPhoneEmailClientsViewController> guard(this);
    auto item = std::make_shared<BarButtonItem>(title, BarButtonItem::Style::Done, [guard](BarButtonItem *) {
        if (guard)
            guard->edit();
    });
    // The builder makes the application's own button from it.
    auto installed = UIBuilderOrPlain(this)->setupNavigationBarButtonItem(item, 2);
    // Set on the button the builder returned, since that one is shown and it need not be the item
    // passed in.
    installed->setEnabled(enabled);
    activeNavigationItem()->setRightBarButtonItem(installed);
}

void KRiPhoneEmailClientsViewController::setupBarButtonItemsIsEditing(bool editing)
{
    const QString title = platform::localizedString(editing ? QStringLiteral("cDone") : QStringLiteral("cEdit"));
    installEditButton(title, !emailClientsManager()->emailClients().isEmpty());
}

void KRiPhoneEmailClientsViewController::selectEmailClient(const KREmailClientPtr &client, bool autoselectLastBox)
{
    // The account already selected is accepted, so choosing it again after going back to the list
    // opens its mailboxes again.
    if (!client || !emailClientsManager()->emailClients().contains(client))
        return;
    setSelectedEmailClient(client);
    pushViewControllerForEmailClient(client, autoselectLastBox);
}

void KRiPhoneEmailClientsViewController::editEmailClient(const KREmailClientPtr &client)
{
    if (!client || !emailClientsManager()->emailClients().contains(client))
        return;
    auto settings = KREmailAccountViewController::controllerWithEmailAccount(client->emailAccount(), emailAccountsManager());
    if (settings)
        ViewControllerNavigationAdditions::pushViewController(rootViewController(), settings, true);
}

void KRiPhoneEmailClientsViewController::showAddAccountViewController(
    const std::shared_ptr<KRAddEmailAccountViewController> &controller)
{
    // Inside an owner, the owner's navigation controller does the push; a list that stands alone
    // uses its own.
    platform::ui::ViewController *from = owner() ? owner() : this;
    if (platform::ui::NavigationController *navigation = from->navigationController())
        navigation->pushViewController(controller, true);
}
