/*
 * Runs an accounts list whose chosen row stays marked while the account's mailboxes are open.
 * selectEmailClient() stores the account, pushes its screen and reloads the table;
 * cellForRowAtIndexPath() then marks the row whose account equals the stored one. The selection
 * must therefore change before the reload, as it also does in deselectEmailClientAnimated(). The
 * Edit or Done button goes into the navigation bar if there is one, else into the custom item.
 */
#include "KRiPadEmailClientsViewController.h"

#include "KRAddEmailAccountViewController.h"
#include "KREmailAccountViewController.h"

#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "platform/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

using platform::ui::BarButtonItem;
using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

KRNavigationItem *KRiPadEmailClientsViewController::customNavigationItem()
{
    platform::ui::ViewController *root = rootViewController();
    if (root == this)
        return KREmailClientsViewController::customNavigationItem();
    return ViewControllerUIAdditions::customNavigationItem(root);
}

void KRiPadEmailClientsViewController::setupBarButtonItemsIsEditing(bool editing)
{
    // The button may outlive this controller, so its action holds a QPointer, which turns null
    // when the controller is destroyed.
    QPointer<KRiPadEmailClientsViewController> guard(this);
    const BarButtonItem::Action action = [guard](BarButtonItem *) {
        if (guard)
            guard->edit();
    };
    const bool inNavigation = navigationController() != nullptr;
    std::shared_ptr<BarButtonItem> item;
    int buttonStyle = KRUIBuilder::ButtonStyleBlue;
    if (editing) {
        item = std::make_shared<BarButtonItem>(
            platform::localizedString(QStringLiteral("cDone")), BarButtonItem::Style::Bordered, action);
    } else if (inNavigation) {
        item = std::make_shared<BarButtonItem>(
            platform::localizedString(QStringLiteral("cEdit")), BarButtonItem::Style::Bordered, action);
    } else {
        item = std::make_shared<BarButtonItem>(
            KRUIBuilder::image(QStringLiteral("edit-icon")), BarButtonItem::Style::Bordered, action);
        buttonStyle = KRUIBuilder::ButtonStyleNone;
    }
    // KRUIBuilder is asked for a styled button, another builder for a plain one. Either call
    // returns the button to install, so enabling and storing it must come afterwards.
    if (auto *styled = qobject_cast<KRUIBuilder *>(UIBuilderOrPlain(this).get()))
        item = styled->setupNavigationBarButtonItem(item, buttonStyle, 2);
    else
        item = UIBuilderOrPlain(this)->setupNavigationBarButtonItem(item, 2);
    // Only Edit depends on the list: with 0 accounts it is disabled, while Done keeps the state
    // the builder gave it, so editing can still be ended.
    if (!editing)
        item->setEnabled(!emailClientsManager()->emailClients().isEmpty());
    m_editButtonItem = item;
    if (inNavigation) {
        rootViewController()->navigationItem()->setRightBarButtonItem(item);
    } else if (KRNavigationItem *custom = customNavigationItem()) {
        custom->setRightBarButtonItem(item);
    }
}

// Before the view is loaded there are no rows to refresh; rows built later read the current
// selection anyway.
void KRiPadEmailClientsViewController::reloadTable()
{
    if (isViewLoaded())
        tableView()->reloadData();
}

void KRiPadEmailClientsViewController::deselectEmailClientAnimated(bool animated)
{
    KREmailClientsViewController::deselectEmailClientAnimated(animated);
    reloadTable();
}

// Does nothing for a null or unlisted account, nor for the one already selected, so a second tap
// does not push the same mailboxes again.
void KRiPadEmailClientsViewController::selectEmailClient(const KREmailClientPtr &client, bool autoselectLastBox)
{
    if (!client || !emailClientsManager()->emailClients().contains(client) || client == selectedEmailClient())
        return;
    setSelectedEmailClient(client);
    pushViewControllerForEmailClient(client, autoselectLastBox);
    reloadTable();
}

void KRiPadEmailClientsViewController::showAddAccountViewController(
    const std::shared_ptr<KRAddEmailAccountViewController> &controller)
{
    // When browsing is allowed the screen gets a navigation controller of its own in a sheet;
    // otherwise it joins the root's. Without a top controller or a navigation controller nothing
    // is shown.
    if (allowBrowsing()) {
        auto navigation = std::make_shared<KRNavigationController>(controller);
        navigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
        if (platform::ui::ViewController *top = ApplicationAdditions::topViewController())
            top->presentViewController(navigation, true);
        return;
    }
    platform::ui::ViewController *root = rootViewController();
    if (platform::ui::NavigationController *navigation = root->navigationController())
        navigation->pushViewController(controller, true);
}

void KRiPadEmailClientsViewController::editEmailClient(const KREmailClientPtr &client)
{
    if (!client || !emailClientsManager()->emailClients().contains(client))
        return;
    auto settings = KREmailAccountViewController::controllerWithEmailAccount(client->emailAccount(), emailAccountsManager());
    if (!settings)
        return;
    settings->setShouldCloseOnFinish(true);
    auto navigation = std::make_shared<KRNavigationController>(settings);
    navigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    // Taken before presenting, because the style check below needs the presenter and not the new
    // sheet.
    platform::ui::ViewController *top = ApplicationAdditions::topViewController();
    if (!top)
        return;
    top->presentViewController(navigation, true);
    // A form sheet over a form sheet shows as a page sheet, so that both stay visible.
    if (ViewControllerUIAdditions::shouldChangeModalPresentationStyleAfterPresentingController(top, navigation.get())) {
        using Style = platform::ui::ViewController::ModalPresentationStyle;
        navigation->setModalPresentationStyle(
            navigation->modalPresentationStyle() == Style::FormSheet ? Style::PageSheet : Style::FormSheet);
    }
}

void KRiPadEmailClientsViewController::didSelectRowAtIndexPath(TableView *table, const IndexPath &indexPath)
{
    KREmailClientsViewController::didSelectRowAtIndexPath(table, indexPath);
    auto *cell = qobject_cast<KRTableViewCell *>(table->cellForRowAtIndexPath(indexPath));
    // While editing, a row that carries the forced mark has it cleared and set again, so it ends
    // up marked. Other rows lose the table's own selection: the lasting highlight comes from the
    // forced mark.
    if (table->isEditing() && cell && cell->isForceSelected()) {
        cell->setForceSelected(false, false);
        cell->setForceSelected(true, true);
    } else {
        table->deselectRowAtIndexPath(indexPath, true);
    }
}

TableViewCell *KRiPadEmailClientsViewController::cellForRowAtIndexPath(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = KREmailClientsViewController::cellForRowAtIndexPath(table, indexPath);
    if (auto *marked = qobject_cast<KRTableViewCell *>(cell)) {
        const KREmailClientPtr client = emailClientsSection()->emailClientForRow(indexPath.row);
        // Cells are reused, so the mark is set or cleared on each pass. Without the null test, a
        // row that has no account would be marked whenever the selected account is null too.
        marked->setForceSelected(client && client == selectedEmailClient());
    }
    return cell;
}
