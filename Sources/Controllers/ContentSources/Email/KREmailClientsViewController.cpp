/*
 * Runs the screen that lists e-mail accounts and leads from a row to its mailboxes, its settings
 * or the add-account form. While the list is on screen it is the delegate of its table section,
 * and a change reported there ends in a table reload on a later turn of the loop. A tap is
 * resolved through the section to a client and then handed to hooks that the tablet and phone
 * variants fill in. The opened account is remembered, so that a later appearance can open it again
 * without a tap.
 */
#include "KREmailClientsViewController.h"

#include "KRAddEmailAccountViewController.h"
#include "KREmailBoxItem.h"
#include "KREmailClientsStateSaver.h"
#include "KREmailMessagesScreenFactory.h"
#include "KRiPadEmailClientsViewController.h"
#include "KRiPhoneEmailClientsViewController.h"

#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"
#include "foundation/GBSystemVersion.h"
#include "foundation/KRGATracker.h"
#include "foundation/MPBackgroundTaskManager.h"
#include "platform/Bundle.h"
#include "platform/Scheduler.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

// Refusing a missing manager here matters because later steps, viewWillAppear among them, use the
// manager unchecked.
std::shared_ptr<KREmailClientsViewController> KREmailClientsViewController::emailClientsViewController(
    int style, std::shared_ptr<KREmailClientsManager> emailClientsManager)
{
    if (!emailClientsManager)
        return nullptr;
    if (MPUIBuilder::isTablet())
        return std::make_shared<KRiPadEmailClientsViewController>(style, std::move(emailClientsManager));
    return std::make_shared<KRiPhoneEmailClientsViewController>(style, std::move(emailClientsManager));
}

KREmailClientsViewController::KREmailClientsViewController(
    int style, std::shared_ptr<KREmailClientsManager> emailClientsManager)
    : KRSectionsTableViewController(style)
    , m_emailClientsManager(std::move(emailClientsManager))
{
    // The task manager is handed a plain pointer, so the destructor has to take it back.
    MPBackgroundTaskManager::sharedManager()->addBackgroundTask(this);
}

// The section is shared and may outlive the list, so its pointer back is cleared here too:
// viewDidDisappear need not have run.
KREmailClientsViewController::~KREmailClientsViewController()
{
    MPBackgroundTaskManager::sharedManager()->removeBackgroundTask(this);
    if (m_section)
        m_section->setDelegate(nullptr);
}

KREmailAccountsManager *KREmailClientsViewController::emailAccountsManager() const
{
    return m_emailClientsManager ? &m_emailClientsManager->emailAccountsManager() : nullptr;
}

QList<std::shared_ptr<KRTableViewSection>> KREmailClientsViewController::sections() const
{
    return { emailClientsSection() };
}

// The section is made on first request and then kept, with its own copy of m_allowBrowsing from
// that moment. Call setAllowBrowsing before anything asks for the sections: a later change would
// alter the list's behaviour but not the section's.
std::shared_ptr<KREmailClientsTableViewSection> KREmailClientsViewController::emailClientsSection() const
{
    if (!m_section)
        m_section = std::make_shared<KREmailClientsTableViewSection>(m_emailClientsManager, m_allowBrowsing);
    return m_section;
}

platform::ui::ViewController *KREmailClientsViewController::rootViewController()
{
    if (m_owner)
        return m_owner;
    return this;
}

void KREmailClientsViewController::viewDidLoad()
{
    KRSectionsTableViewController::viewDidLoad();
    setTitle(platform::localizedString(QStringLiteral("cEmail")));
    // Taps must arrive during editing too, as didSelectRowAtIndexPath then opens the account's
    // settings.
    tableView()->setAllowsSelectionDuringEditing(true);
    tableView()->setSwipeToDeleteEnabled(true);
}

void KREmailClientsViewController::viewWillAppear(bool animated)
{
    // A repeated call without a disappearance in between reports and fetches nothing again.
    const bool repeated = viewAppearanceState().value(KRViewWillAppear);
    KRSectionsTableViewController::viewWillAppear(animated);
    if (!repeated) {
        if (m_allowBrowsing)
            KRGATracker::trackScreen(
                QStringLiteral("/email?accounts=%1").arg(m_emailClientsManager->emailClients().size()));
        else
            KRGATracker::trackScreen(QStringLiteral("/settings/email"));
        for (const auto &section : sections())
            section->setDelegate(this);
        // Fetching comes after the delegates are set, so a result that arrives at once can still
        // reach the list.
        backgroundTaskDidBecomeActive();
    }
    // Needed on repeated calls as well, and it catches up with changes made while the section had
    // no delegate.
    update();
}

// Opens an account without a tap. The saved one comes first; on a tablet a sole account is taken
// when no saved one is found, while with two accounts and none saved the list just stays. An
// account whose client holds an error is not opened, and nothing happens if a client is already
// selected.
void KREmailClientsViewController::viewDidAppear(bool animated)
{
    KRSectionsTableViewController::viewDidAppear(animated);
    if (!m_allowBrowsing || m_selectedEmailClient)
        return;
    KREmailClientPtr client = savedEmailClient();
    if (!client && MPUIBuilder::isTablet() && m_emailClientsManager->emailClients().size() == 1)
        client = m_emailClientsManager->emailClients().constFirst();
    if (client && !client->lastError())
        selectEmailClient(client, true);
}

// Without a delegate the section can't ask a hidden list to reload; the next viewWillAppear joins
// it again.
void KREmailClientsViewController::viewDidDisappear(bool animated)
{
    for (const auto &section : sections())
        section->setDelegate(nullptr);
    KRSectionsTableViewController::viewDidDisappear(animated);
}

void KREmailClientsViewController::didMoveToParentViewController(platform::ui::ViewController *parent)
{
    KRSectionsTableViewController::didMoveToParentViewController(parent);
    // On phones leaving the list forgets the account, so the next opening starts at the list.
    if (!parent && !MPUIBuilder::isTablet() && m_allowBrowsing)
        KREmailClientsStateSaver::saveEmailAccount(nullptr);
}

// The bar buttons change at once, but the rows wait for the loop, so a section reporting a change
// in the middle of a notification is not asked for cells before that has finished.
void KREmailClientsViewController::update()
{
    updateEditingState();
    QPointer<KREmailClientsViewController> guard(this);
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_deferredContext, [guard] {
        if (guard && guard->isViewLoaded())
            guard->tableView()->reloadData();
    });
}

// With no accounts left there is nothing to edit, so the table is taken out of editing, as after
// the last account is deleted. Otherwise the buttons follow the table's own state; a view not yet
// loaded counts as not editing.
void KREmailClientsViewController::updateEditingState()
{
    if (m_emailClientsManager->emailClients().isEmpty()) {
        if (isViewLoaded())
            tableView()->setEditing(false);
        setupBarButtonItemsIsEditing(false);
        return;
    }
    setupBarButtonItemsIsEditing(isViewLoaded() && tableView()->isEditing());
}

void KREmailClientsViewController::edit()
{
    const bool editing = !tableView()->isEditing();
    tableView()->setEditing(editing, true);
    // Editing started by the button is no swipe: with the flag cleared, commitEditingStyle leaves
    // the table in editing, so several accounts can be deleted in turn.
    m_didEnterEditModeBySwipe = false;
    setupBarButtonItemsIsEditing(editing);
    if (editing && !m_allowBrowsing)
        KRGATracker::trackScreen(QStringLiteral("/settings/email/edit"));
}

// Also called directly by viewWillAppear. Repeated calls ask just for what is still missing: of
// three clients, one failed, one with four mailboxes and one with none, the last alone is fetched.
void KREmailClientsViewController::backgroundTaskDidBecomeActive()
{
    if (!m_allowBrowsing)
        return;
    for (const KREmailClientPtr &client : m_emailClientsManager->emailClients())
        if (!client->lastError() && client->emailBoxes().isEmpty())
            client->fetchEmailBoxes();
}

// Searches the section's clients, so a match has a row in the list. Null when nothing was saved or
// the saved account is gone.
KREmailClientPtr KREmailClientsViewController::savedEmailClient()
{
    const KREmailAccountBasePtr saved = KREmailClientsStateSaver::savedEmailAccount();
    if (!saved)
        return nullptr;
    for (const KREmailClientPtr &client : emailClientsSection()->emailClients()) {
        const KREmailAccountBasePtr account = client->emailAccount();
        // Matched without the password, as the saved mailbox choices are.
        if (account && KREmailBoxItem::isSameEmailAccount(*account, *saved))
            return client;
    }
    return nullptr;
}

void KREmailClientsViewController::saveEmailClient(const KREmailClientPtr &client)
{
    if (!client)
        return;
    KREmailClientsStateSaver::selectEmailAccount(client->emailAccount());
}

void KREmailClientsViewController::selectEmailClient(const KREmailClientPtr &client)
{
    if (!tableView()->isEditing())
        saveEmailClient(client);
    // The last mailbox is selected automatically after a tap on a phone but not on a tablet;
    // viewDidAppear asks for it on both.
    selectEmailClient(client, !MPUIBuilder::isTablet());
}

void KREmailClientsViewController::deselectEmailClientAnimated(bool animated)
{
    m_selectedEmailClient.reset();
    platform::ui::ViewController *root = rootViewController();
    ViewControllerNavigationAdditions::popToViewController(root, root, animated);
}

// A tablet skips the mailboxes screen when exactly one mailbox is known. With none known yet the
// screen is pushed, and emailBoxesViewControllerWillDisplayEmailBoxes swaps it out if a single
// mailbox turns up, which is why the list becomes its delegate.
void KREmailClientsViewController::pushViewControllerForEmailClient(
    const KREmailClientPtr &client, bool autoselectLastBox)
{
    if (!client)
        return;
    std::shared_ptr<platform::ui::ViewController> screen;
    const bool tablet = MPUIBuilder::isTablet();
    if (tablet && client->emailBoxes().size() == 1) {
        screen = KREmailMessagesScreenFactory::emailMessagesViewController(client, client->emailBoxes().constFirst());
    } else {
        auto boxes = std::make_shared<KREmailBoxesViewController>(client);
        boxes->setShouldSelectLastBox(autoselectLastBox);
        boxes->setDelegate(this);
        if (tablet) {
            screen = boxes;
        } else {
            auto split = std::make_shared<KRCompactSplitViewController>(boxes);
            split->reloadData();
            screen = split;
        }
    }
    ViewControllerNavigationAdditions::pushViewController(rootViewController(), screen, true);
}

void KREmailClientsViewController::emailBoxesViewControllerWillDisplayEmailBoxes(
    KREmailBoxesViewController *controller, const QList<KREmailBoxBasePtr> &boxes)
{
    if (!MPUIBuilder::isTablet() || boxes.size() != 1 || !controller)
        return;
    // One mailbox: its messages take the mailboxes screen's place.
    controller->setDelegate(nullptr);
    // The screen and its sections may be in the middle of their client's notification: they go
    // on the next turn of the loop, not while the client still calls them.
    std::shared_ptr<platform::ui::ViewController> replaced = controller->shared_from_this();
    // The empty callback exists for its capture, which holds the screen beyond the pop below. It
    // has no context object, so the hold does not depend on the list staying alive.
    platform::Scheduler::current().schedule(std::chrono::milliseconds(0), nullptr, [replaced] { });
    platform::ui::ViewController *root = rootViewController();
    // Popping first keeps the mailboxes screen from staying underneath the messages; without
    // animation the two steps look like one change.
    ViewControllerNavigationAdditions::popViewController(root, controller, false);
    ViewControllerNavigationAdditions::pushViewController(root,
        KREmailMessagesScreenFactory::emailMessagesViewController(m_selectedEmailClient, boxes.constFirst()), false);
}

// The row alone decides, as there is one section. With two accounts, rows 0 and 1 are clients and
// row 2 adds an account; that row is tested first because emailClientForRow gives null for it.
void KREmailClientsViewController::didSelectRowAtIndexPath(TableView *table, const IndexPath &indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    const auto section = emailClientsSection();
    if (indexPath.row == section->addAccountRow()) {
        auto add = KRAddEmailAccountViewController::create(emailAccountsManager());
        if (!add)
            return;
        add->setShouldCloseOnFinish(MPUIBuilder::isTablet() && !navigationController());
        showAddAccountViewController(add);
        return;
    }
    const KREmailClientPtr client = section->emailClientForRow(indexPath.row);
    if (!client)
        return;
    if (table->isEditing())
        editEmailClient(client);
    else
        selectEmailClient(client);
}

void KREmailClientsViewController::commitEditingStyle(
    TableView *, TableViewCell::EditingStyle style, const IndexPath &indexPath)
{
    if (style != TableViewCell::EditingStyle::Delete)
        return;
    const KREmailClientPtr client = emailClientsSection()->emailClientForRow(indexPath.row);
    if (!client)
        return;
    // Taken before the removal, since both calls below need the account. The row itself is not
    // touched here: it goes when the section reports the change and the table reloads.
    const KREmailAccountBasePtr account = client->emailAccount();
    KREmailClientsStateSaver::removeEmailAccount(account);
    if (KREmailAccountsManager *accounts = emailAccountsManager())
        accounts->removeEmailAccount(account);
    // A swipe concerns one row, so editing ends after its deletion. That waits for the next turn
    // of the loop, as the table is still in the middle of this call.
    if (GBSystemVersion::version() >= 70000 && m_didEnterEditModeBySwipe) {
        QPointer<KREmailClientsViewController> guard(this);
        platform::Scheduler::current().schedule(std::chrono::milliseconds(0), &m_deferredContext, [guard] {
            if (!guard || !guard->isViewLoaded())
                return;
            guard->tableView()->setEditing(false);
            guard->setupBarButtonItemsIsEditing(false);
        });
    }
}

void KREmailClientsViewController::willBeginEditingRowAtIndexPath(TableView *, const IndexPath &)
{
    // Read by commitEditingStyle to tell a swipe from editing started by the button.
    m_didEnterEditModeBySwipe = true;
    setupBarButtonItemsIsEditing(true);
}

void KREmailClientsViewController::didEndEditingRowAtIndexPath(TableView *, const IndexPath &)
{
    // Cleared so that a swipe closed without deleting has no effect on a later deletion made in
    // button editing.
    m_didEnterEditModeBySwipe = false;
    setupBarButtonItemsIsEditing(false);
}

std::optional<QString> KREmailClientsViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(
    TableView *, const IndexPath &)
{
    return platform::localizedString(QStringLiteral("cDelete"));
}

void KREmailClientsViewController::tableViewSectionNeedsReload(KRTableViewSection *)
{
    update();
}
