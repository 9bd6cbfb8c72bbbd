/*
 * Runs the e-mail accounts holder, and the list or add screen it shows, through phone and tablet
 * layouts against accounts of a test mail server. A test usually puts accounts into the shared
 * accounts manager and calls open(), which builds the holder on that manager; the holder's clients
 * manager then has a client for each account, and the list draws its rows from those clients. Work
 * goes on asynchronously, so tests alternate between acting and pumping with settle() or
 * serveUntil() before they read rows, recorded screen paths or the view controller stack. Accounts
 * and the remembered choice outlive the screens, so tests that loop over layouts close the screens
 * and clear whatever would change the next pass.
 */
#include "EmailClientRecorder.h"
#include "EmailClientsScreensFixture.h"

#include "KRAddEmailAccountViewController.h"
#include "KREmailAccountViewController.h"
#include "KREmailAccountsHolderController.h"
#include "KREmailBoxesViewController.h"
#include "KREmailClientTableViewCell.h"
#include "KREmailClientsViewController.h"
#include "KREmailMessagesScreenFactory.h"
#include "KREmailMessagesViewController.h"
#include "KRiPadEmailClientsViewController.h"
#include "KRiPhoneEmailClientsViewController.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRNavigationItem.h"
#include "platform/Dispatch.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/web/WebView.h"

#include <gtest/gtest.h>

using platform::ui::IndexPath;
using platform::ui::TableViewCell;

namespace {

// The holder over a clients manager of its own: on a phone the root of a navigation, on a tablet
// the root column of the column container.
class EmailAccountsHolderTest : public EmailClientsScreensTest
{
protected:
    // Both pointers have to go: stack() prefers the columns whenever they are set, so columns left
    // from a tablet pass would answer for the navigation of a later phone pass.
    void releaseScreens() override
    {
        holder.reset();
        columns.reset();
    }

    // Columns are built just for a tablet that browses; a tablet that merely manages accounts is
    // shown through show(), as a phone is. A failed ASSERT here leaves only this helper, not the
    // calling test, so tests that need the list assert it again themselves.
    void open(bool tablet, bool browsing)
    {
        if (tablet)
            useTablet();
        // The holder works on the shared manager, so an account added before or after this call
        // reaches its clients manager.
        holder = KREmailAccountsHolderController::create(&sharedAccounts());
        ASSERT_TRUE(holder);
        holder->setAllowBrowsing(browsing);
        if (tablet && browsing) {
            columns = std::make_shared<KRColumnViewController>(std::make_shared<KRColumnHolderViewController>(holder));
            window->setRootViewController(columns);
            window->layoutIfNeeded();
            settle();
        } else {
            show(holder);
        }
    }
    KREmailClientsViewController *list() const { return holder->emailClientsViewController(); }
    platform::ui::TableView *table() const { return list()->tableView(); }
    // Clients stand in the order in which their accounts were added. at() requires a valid index,
    // so the account must already be there.
    KREmailClientPtr client(int index) const { return holder->emailClientsManager()->emailClients().at(index); }
    // Asks the list itself for the cell, the way the table would, which also brings the row up to
    // date. The cast gives null for a cell of another class.
    KREmailClientTableViewCell *accountCell(int row) const
    {
        return qobject_cast<KREmailClientTableViewCell *>(
            list()->cellForRowAtIndexPath(table(), IndexPath::forRow(row, 0)));
    }
    // willSelectRowAtIndexPath answers with an optional path; an empty one means that the list
    // refuses the selection and a tap does nothing.
    bool selectable(int row) const
    {
        return list()->willSelectRowAtIndexPath(table(), IndexPath::forRow(row, 0)).has_value();
    }
    // The phone and tablet lists each offer their own edit button, so the list is tried as the
    // tablet class first and otherwise taken to be the phone class.
    platform::ui::BarButtonItem *editButton() const
    {
        if (auto *pad = qobject_cast<KRiPadEmailClientsViewController *>(list()))
            return pad->editButtonItem();
        return qobject_cast<KRiPhoneEmailClientsViewController *>(list())->editButtonItem();
    }
    // Deletes a row through the edit mode's delete control and its confirmation.
    void deleteRow(int row)
    {
        // The list may already be editing from an earlier step; edit() is called just to enter the
        // mode.
        if (!table()->isEditing())
            list()->edit();
        settle();
        TableViewCell *cell = table()->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        table()->editingControlTapped(cell);
        table()->deleteConfirmed(cell);
        settle();
        // The condition holds from the start, so nothing in particular is awaited; it gives work
        // queued by the deletion a chance to run.
        serveUntil([] { return true; });
        settle();
    }
    // The columns or the navigation's controllers, whichever open() built. The two start from
    // different depths, so most tests compare with a size taken beforehand instead of a fixed
    // number.
    std::vector<std::shared_ptr<platform::ui::ViewController>> stack() const
    {
        return columns ? columns->viewControllers() : navigation->viewControllers();
    }
    int stackSize() const { return int(stack().size()); }

    std::shared_ptr<KREmailAccountsHolderController> holder;
    // Stays null except on a tablet with browsing, and stack() relies on that.
    std::shared_ptr<KRColumnViewController> columns;
};

} // namespace

// The fourth combination, a tablet with browsing, has its add screen asserted in
// AnAddedAccountListsItsMailboxesOnce.
TEST_F(EmailAccountsHolderTest, WithoutAccountsTheAddScreenShowsOnEveryDevice)
{
    struct Case
    {
        bool tablet;
        bool browsing;
    };
    for (const Case c : { Case { false, true }, Case { false, false }, Case { true, false } }) {
        SCOPED_TRACE(testing::Message() << "tablet " << c.tablet << " browsing " << c.browsing);
        open(c.tablet, c.browsing);
        EXPECT_TRUE(holder->addEmailAccountViewController());
        // The holder shows either the list or the add screen, so without accounts there is no
        // list, and helpers such as table() must not be called.
        EXPECT_FALSE(list());
        EXPECT_EQ(holder->addEmailAccountViewController()->owner(), holder.get());
        EXPECT_EQ(holder->title(), QStringLiteral("Add Account"));
        closeScreens();
    }
}

TEST_F(EmailAccountsHolderTest, TheAccountRowShowsTheClientsLiveState)
{
    ASSERT_TRUE(testsupport::testMailServer());
    sharedAccounts().addEmailAccount(mailAccount("kit", "secret-kit", "Kit's mail"));
    open(false, true);
    ASSERT_TRUE(list());
    EXPECT_EQ(screens().constLast(), QStringLiteral("/email?accounts=1"));
    // The list fetches the mailboxes when it appears: the row shows a spinner while the client works.
    struct BusyRowWatcher : KREmailClientDelegate
    {
        // Set after construction and called without a check, so it must be assigned before the
        // watcher is added as a delegate.
        std::function<void(KREmailClient *)> changed;
        void emailClientIdleStateDidChange(KREmailClient *c) override { changed(c); }
    } watcher;
    QList<bool> spinnerWhenBusy;
    // Samples the row at each idle-state change, but records it just while the client is busy. One
    // false in the list means that the client was working without a spinner in its row.
    watcher.changed = [&](KREmailClient *c) {
        if (!c->isIdle())
            spinnerWhenBusy << bool(qobject_cast<KRActivityIndicatorView *>(accountCell(0)->thumbnailView()));
    };
    client(0)->addDelegate(&watcher);
    // Idleness alone is not enough, since a client that has not started yet is idle too; the
    // mailboxes prove that the fetch has run.
    ASSERT_TRUE(serveUntil([this] { return client(0)->isIdle() && !client(0)->emailBoxes().isEmpty(); }));
    // The watcher lives on this test's stack, so the client must forget it before the test ends.
    client(0)->removeDelegate(&watcher);
    settle();
    // Needed beside the next check: an empty list contains no false either, and would pass without
    // a single sample.
    ASSERT_FALSE(spinnerWhenBusy.isEmpty());
    EXPECT_FALSE(spinnerWhenBusy.contains(false));
    KREmailClientTableViewCell *cell = accountCell(0);
    EXPECT_FALSE(qobject_cast<KRActivityIndicatorView *>(cell->thumbnailView()));
    EXPECT_EQ(cell->nameLabel()->text(), QStringLiteral("Kit's mail"));
    // The information views may hold more than labels, so just the label texts are collected; the
    // single "3" is the message count.
    QStringList information;
    for (platform::ui::View *view : cell->informationViews())
        if (auto *label = qobject_cast<platform::ui::Label *>(view))
            information << label->text();
    EXPECT_EQ(information, QStringList { "3" });
    // On screen too: the row is deletable, but the table is not editing.
    window->layoutIfNeeded();
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("3")));
    EXPECT_EQ(cell->accessoryType(), TableViewCell::AccessoryType::DisclosureIndicator);
    // The add-account row closes the list and cannot be deleted.
    ASSERT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(list()->cellForRowAtIndexPath(table(), IndexPath::forRow(1, 0))->textLabel()->text(),
        QStringLiteral("Add Account…"));
    EXPECT_EQ(list()->editingStyleForRowAtIndexPath(table(), IndexPath::forRow(1, 0)), TableViewCell::EditingStyle::None);
    EXPECT_EQ(list()->editingStyleForRowAtIndexPath(table(), IndexPath::forRow(0, 0)), TableViewCell::EditingStyle::Delete);
    // Row 1 lies just past the last account, and the section answers null for it instead of
    // reading beyond its clients.
    EXPECT_EQ(list()->emailClientsSection()->emailClientForRow(1), nullptr);
}

// Redrawing is checked from both sides: a notification without news must leave the row's views
// alone, and a changed count must replace the text.
TEST_F(EmailAccountsHolderTest, TheAccountRowIsMadeAnewOnlyWhenWhatItShowsChanges)
{
    ASSERT_TRUE(testsupport::testMailServer());
    sharedAccounts().addEmailAccount(mailAccount("kit", "secret-kit", "Kit's mail"));
    open(false, true);
    ASSERT_TRUE(list());
    ASSERT_TRUE(serveUntil([this] { return client(0)->isIdle() && !client(0)->emailBoxes().isEmpty(); }));
    settle();
    KREmailClientTableViewCell *cell = accountCell(0);
    // Reads the views afresh at each call, so the same lambda shows the count before and after a
    // change.
    const auto countShown = [cell] {
        QStringList texts;
        for (platform::ui::View *view : cell->informationViews())
            if (auto *label = qobject_cast<platform::ui::Label *>(view))
                texts << label->text();
        return texts;
    };
    ASSERT_EQ(countShown(), QStringList { "3" });
    // The client tells after each of its operations: with nothing new the row keeps its views.
    const QPointer<platform::ui::View> thumbnail = cell->thumbnailView();
    const QList<platform::ui::View *> information = cell->informationViews();
    ASSERT_TRUE(thumbnail);
    // Sends the notification by hand while the client has done nothing, then asks for the cell
    // again; neither may rebuild the row.
    list()->emailClientsSection()->emailClientIdleStateDidChange(client(0).get());
    list()->cellForRowAtIndexPath(table(), IndexPath::forRow(0, 0));
    settle();
    EXPECT_EQ(cell->thumbnailView(), thumbnail.data());
    EXPECT_EQ(cell->informationViews(), information);
    // A changed count is shown.
    KREmailBoxBasePtr inbox;
    // NotFound marks a mailbox whose count is not known; the count shown in the row has to come
    // from one that has a number.
    for (const KREmailBoxBasePtr &box : client(0)->emailBoxes())
        if (box->numberOfMessages() != KREmailBox::NotFound)
            inbox = box;
    ASSERT_TRUE(inbox);
    // Changes the local object and not the server: 3 + 4 gives the 7 expected below, which the
    // server's own 3 later replaces.
    inbox->setNumberOfMessages(inbox->numberOfMessages() + 4);
    list()->emailClientsSection()->emailClientIdleStateDidChange(client(0).get());
    settle();
    EXPECT_EQ(countShown(), QStringList { "7" });
    // And the server's count again once the client has asked it, the thumbnail back after the work.
    client(0)->fetchNumberOfMessagesInEmailBox(inbox);
    // The client can be idle while the row still shows 7, so the wait asks for both the idle
    // client and the server's count.
    EXPECT_TRUE(serveUntil([&] { return client(0)->isIdle() && countShown() == QStringList { "3" }; }))
        << qPrintable(countShown().join(QLatin1Char(' ')));
    settle();
    EXPECT_TRUE(cell->thumbnailView());
    EXPECT_FALSE(qobject_cast<KRActivityIndicatorView *>(cell->thumbnailView()));
}

TEST_F(EmailAccountsHolderTest, AFailedClientCannotBeBrowsedButCanBeEdited)
{
    ASSERT_TRUE(testsupport::testMailServer());
    // The wrong password makes the login fail, which leaves the client idle with lastError() set.
    sharedAccounts().addEmailAccount(mailAccount("kit", "wrong", "Broken"));
    open(false, true);
    ASSERT_TRUE(serveUntil([this] { return client(0)->isIdle() && client(0)->lastError(); }));
    settle();
    interface.alerts.clear();
    const int before = stackSize();
    struct Case
    {
        bool editing;
        int row;
        bool selectable;
    };
    // Editing turns the answers round. Outside it the failed account (row 0) is refused and the
    // add row (row 1) accepted; while editing the account is accepted and the add row refused.
    for (const Case c : { Case { false, 0, false }, Case { false, 1, true }, Case { true, 0, true }, Case { true, 1, false } }) {
        SCOPED_TRACE(testing::Message() << "editing " << c.editing << " row " << c.row);
        table()->setEditing(c.editing);
        EXPECT_EQ(selectable(c.row), c.selectable);
    }
    table()->setEditing(false);
    tapRow(table(), 0);
    // The refused selection must also hold for a real tap: nothing is pushed.
    EXPECT_EQ(stackSize(), before);
    // While editing the tap opens the account's settings to correct them.
    list()->edit();
    settle();
    tapRow(table(), 0);
    ASSERT_EQ(stackSize(), before + 1);
    // The class matters as much as the size: a browsing screen would raise the stack by one as
    // well.
    auto settings = std::dynamic_pointer_cast<KREmailAccountViewController>(stack().back());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->emailAccount()->accountDescription(), QStringLiteral("Broken"));
}

// With browsing off the list reports the settings paths, starts no fetch, shows no disclosure
// arrow and ignores taps on accounts. No mail server is needed.
TEST_F(EmailAccountsHolderTest, BrowsingOffOnlyManagesAccounts)
{
    sharedAccounts().addEmailAccount(mailAccount("kit", "secret-kit", "Kit's mail"));
    open(false, false);
    ASSERT_TRUE(list());
    EXPECT_EQ(screens().constLast(), QStringLiteral("/settings/email"));
    // Right after appearing the client is still idle, which is how the test sees that no mailbox
    // fetch was started.
    EXPECT_TRUE(client(0)->isIdle());
    EXPECT_EQ(accountCell(0)->accessoryType(), TableViewCell::AccessoryType::None);
    EXPECT_FALSE(selectable(0));
    const int before = stackSize();
    tapRow(table(), 0);
    EXPECT_EQ(stackSize(), before);
    list()->edit();
    EXPECT_EQ(screens().constLast(), QStringLiteral("/settings/email/edit"));
}

// Messages open in a web-rendered preview, so e-mail opened for browsing starts the web engine as
// it appears; managing the accounts (the settings' way in) does not.
TEST_F(EmailAccountsHolderTest, BrowsingStartsTheWebEngineAheadManagingDoesNot)
{
    // This switch is global to the process, so it is turned back at the end to keep later tests
    // from starting the engine.
    platform::WebView::setStartsEngineAhead(true);
    open(false, false);
    // A start might be waiting on the background queue; draining it first makes the negative check
    // below mean something.
    platform::Dispatch::waitForGlobalQueue();
    settle();
    // The managing case has to come first, because nothing here stops the engine again once the
    // browsing case has started it.
    EXPECT_FALSE(platform::WebView::isEngineStarted());
    releaseScreens();
    open(false, true);
    EXPECT_TRUE(testsupport::waitUntil([] { return platform::WebView::isEngineStarted(); }, 300000));
    platform::WebView::setStartsEngineAhead(false);
}

TEST_F(EmailAccountsHolderTest, DeletingTheLastAccount)
{
    struct Case
    {
        bool tablet;
        bool browsing;
        bool addScreen;
    };
    // A browsing tablet is the one case that keeps its list, since the list is its root column; in
    // the other three the add screen takes the list's place.
    const Case cases[] = { { false, true, true }, { false, false, true }, { true, true, false }, { true, false, true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "tablet " << c.tablet << " browsing " << c.browsing);
        // Deleting works on a client whose login failed, so no correct password is needed.
        sharedAccounts().addEmailAccount(mailAccount("kit", "wrong", "Gone soon"));
        open(c.tablet, c.browsing);
        ASSERT_TRUE(list());
        serveUntil([this] { return client(0)->isIdle(); });
        settle();
        deleteRow(0);
        EXPECT_TRUE(sharedAccounts().emailAccounts().isEmpty());
        EXPECT_EQ(bool(holder->addEmailAccountViewController()), c.addScreen);
        if (!c.addScreen) {
            ASSERT_TRUE(list());
            // The one row left is the add-account row. With no account to edit, the list must also
            // have left editing and disabled its button.
            EXPECT_EQ(table()->numberOfRowsInSection(0), 1);
            EXPECT_FALSE(editButton()->isEnabled());
            EXPECT_FALSE(table()->isEditing());
        }
        closeScreens();
        // Keeps a case whose deletion failed from handing its account on to the next.
        KREmailAccountsManager::resetData();
    }
}

TEST_F(EmailAccountsHolderTest, EditButtonNeedsAnAccount)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet);
        if (tablet)
            useTablet();
        // The list by itself, over a clients manager of the test's own.
        std::shared_ptr<KREmailClientsManager> clients = KREmailClientsManager::create(manager.get());
        auto standalone = KREmailClientsViewController::emailClientsViewController(1, clients);
        standalone->setAllowBrowsing(false);
        show(standalone);
        // Does what editButton() does, but for a list that has no holder behind it.
        auto editItem = [&]() -> platform::ui::BarButtonItem * {
            if (auto *pad = qobject_cast<KRiPadEmailClientsViewController *>(standalone.get()))
                return pad->editButtonItem();
            return qobject_cast<KRiPhoneEmailClientsViewController *>(standalone.get())->editButtonItem();
        };
        ASSERT_TRUE(editItem());
        EXPECT_EQ(editItem()->title(), QStringLiteral("Edit"));
        EXPECT_FALSE(editItem()->isEnabled());
        // Adding the first account enables it.
        manager->addEmailAccount(mailAccount("kit", "secret-kit", "First"));
        settle();
        EXPECT_TRUE(editItem()->isEnabled());
        // Runs the button's action directly with the button as its sender, as a tap would.
        editItem()->action()(editItem());
        EXPECT_TRUE(standalone->tableView()->isEditing());
        EXPECT_EQ(editItem()->title(), QStringLiteral("Done"));
        closeScreens();
        standalone.reset();
        // The next pass again expects a disabled button at first, so the account must be gone by
        // then.
        manager->removeEmailAccount(manager->emailAccounts().constFirst());
    }
}

TEST_F(EmailAccountsHolderTest, TapOnTheChosenAccountPushesOnPhonesOnly)
{
    ASSERT_TRUE(testsupport::testMailServer());
    sharedAccounts().addEmailAccount(mailAccount("imap", "secret-imap", "Folders"));
    // A tablet opens an only account by itself; with this second one the choice is left to the
    // tap.
    sharedAccounts().addEmailAccount(mailAccount("kit", "wrong", "Other"));
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet);
        open(tablet, true);
        ASSERT_TRUE(serveUntil([this] { return !client(0)->emailBoxes().isEmpty(); }));
        settle();
        const int before = stackSize();
        tapRow(table(), 0);
        serveUntil([] { return true; });
        ASSERT_EQ(stackSize(), before + 1);
        EXPECT_EQ(list()->selectedEmailClient(), client(0));
        // Counts reloads after the first tap, so that the tablet's second tap can be shown to
        // leave the table alone.
        int reloads = 0;
        QObject::connect(table(), &platform::ui::TableView::dataReloaded, [&reloads] { ++reloads; });
        if (tablet) {
            // The chosen account keeps its mark; a second tap changes nothing.
            auto *cell = qobject_cast<KRTableViewCell *>(table()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->isForceSelected());
            tapRow(table(), 0);
            EXPECT_EQ(stackSize(), before + 1);
            EXPECT_EQ(reloads, 0);
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<KRCompactSplitViewController>(stack().back()));
            // Back on the phone's list, the account chosen before must open again when tapped,
            // even though it is the same one.
            navigation->popViewControllerAnimated(false);
            settle();
            tapRow(table(), 0);
            EXPECT_EQ(stackSize(), before + 1);
        }
        closeScreens();
        // Otherwise the next pass would open the remembered account on its own, and the tap would
        // no longer add a screen.
        KREmailClientsStateSaver::saveEmailAccount(nullptr);
    }
}

TEST_F(EmailAccountsHolderTest, ATabletAccountWithOneMailboxOpensItsMessages)
{
    ASSERT_TRUE(testsupport::testMailServer());
    sharedAccounts().addEmailAccount(mailAccount("kit", "secret-kit", "Single"));
    open(true, true);
    // The only account is opened at once; its one mailbox arrives and replaces the mailboxes column.
    ASSERT_TRUE(serveUntil([this] {
        // Looks at the last column, so the wait ends when the messages have become the deepest
        // screen.
        return std::dynamic_pointer_cast<KREmailMessagesViewController>(stack().back()) != nullptr;
    }));
    settle();
    auto messages = std::dynamic_pointer_cast<KREmailMessagesViewController>(stack().back());
    EXPECT_EQ(messages->emailBox()->emailBoxID(), QStringLiteral("INBOX"));
    EXPECT_EQ(messages->emailClient(), client(0));
    // The depth alone would not show a mailboxes column left in between, so every column is
    // checked.
    for (const auto &column : stack())
        EXPECT_FALSE(std::dynamic_pointer_cast<KREmailBoxesViewController>(column));
    // Opened again with the mailbox known, the messages come straight away.
    list()->deselectEmailClientAnimated(false);
    settle();
    // Just the list's own column is left, so what follows is opened anew.
    EXPECT_EQ(stackSize(), 1);
    list()->selectEmailClient(client(0), false);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<KREmailMessagesViewController>(stack().back()));
}

// viewWillAppear may come twice without a disappearance between. The recorded path and the
// client's idleness show that the second call does nothing.
TEST_F(EmailAccountsHolderTest, ARepeatedAppearanceReportsAndFetchesNothing)
{
    sharedAccounts().addEmailAccount(mailAccount("kit", "secret-kit", "Twice"));
    open(false, true);
    ASSERT_TRUE(list());
    EXPECT_EQ(screens().filter(QStringLiteral("/email?accounts=")).size(), 1);
    // Cut the running fetch short: a new one would show as a busy client again.
    client(0)->abort();
    ASSERT_TRUE(serveUntil([this] { return client(0)->isIdle(); }));
    list()->viewWillAppear(false);
    // Checked without pumping in between, so a fetch started by the call could not have finished
    // unnoticed.
    EXPECT_TRUE(client(0)->isIdle());
    EXPECT_EQ(screens().filter(QStringLiteral("/email?accounts=")).size(), 1);
    // After a disappearance the next appearance counts again.
    list()->viewWillDisappear(false);
    // The whole disappearance is played through before the next appearance, which then reports a
    // second time.
    list()->viewDidDisappear(false);
    list()->viewWillAppear(false);
    EXPECT_EQ(screens().filter(QStringLiteral("/email?accounts=")).size(), 2);
}

TEST_F(EmailAccountsHolderTest, AnAddedAccountListsItsMailboxesOnce)
{
    // The list that appears for the new account and the holder both ask for its mailboxes: the
    // server sees one listing, and the messages list opens on the mailbox it gave. A plain session
    // through a relay, so that the commands can be read.
    const auto server = testsupport::DovecotServer::start(
        { { QStringLiteral("once"), QStringLiteral("secret-once"),
            { testsupport::testMailMessage(1), testsupport::testMailMessage(2) }, {} } },
        testsupport::DovecotOptions { false, {}, {} });
    ASSERT_TRUE(server);
    // The client connects to the relay's port instead of the server's, and the relay passes the
    // commands on while keeping a copy.
    testsupport::RecordingMailRelay relay(server->imapPort);
    // An IMAP command line is a tag followed by the command: "a3 LIST ..." has LIST as its second
    // word and counts as one. trimmed() drops the carriage return, and value(1) gives an empty
    // word for a line without a second one.
    const auto listings = [&relay] {
        int n = 0;
        for (const QByteArray &line : relay.sentByClient().split('\n'))
            n += line.trimmed().split(' ').value(1).toUpper() == "LIST";
        return n;
    };
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet);
        open(tablet, true);
        ASSERT_TRUE(holder->addEmailAccountViewController());
        // The relay keeps its record over both passes, so a pass counts just the listings that
        // came after this point.
        const int before = listings();
        KREmailAccountBasePtr account = mailAccount("once", "secret-once", "Once");
        // With SSL the relay would see encrypted bytes, and no LIST could be found in them.
        account->setUsingSSL(false);
        account->setPort(relay.port());
        // Added while the screens are already up, so the holder learns of the account through the
        // manager's notification.
        sharedAccounts().addEmailAccount(account);
        ASSERT_EQ(holder->emailClientsManager()->emailClients().size(), 1);
        EmailClientRecorder recorder;
        client(0)->addDelegate(&recorder);
        // The phone goes on into the inbox's messages.
        const bool opened = serveUntil([&] {
            // Waiting for idleness as well lets a second listing, had one been queued, reach the
            // relay before the count is taken.
            return recorder.events.contains(tablet ? "didFetchBoxes" : "didFetchMessages") && client(0)->isIdle();
        });
        client(0)->removeDelegate(&recorder);
        EXPECT_TRUE(opened) << recorder.events.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(listings() - before, 1) << relay.sentByClient().toStdString();
        EXPECT_EQ(recorder.events.count(QStringLiteral("didFetchBoxes")), 1);
        if (!tablet) {
            // The messages went into the client's own mailbox.
            const KREmailBoxBasePtr inbox = client(0)->emailBoxes().value(0);
            ASSERT_TRUE(inbox);
            // The two messages the server was started with.
            EXPECT_EQ(inbox->sortedMessages().size(), 2);
        }
        closeScreens();
        KREmailAccountsManager::resetData();
        KREmailClientsStateSaver::saveEmailAccount(nullptr);
    }
}

TEST_F(EmailAccountsHolderTest, AnAddedAccountOpensOnTheNextPassWithItsListingAlreadyAsked)
{
    // The account's screens come one pass after the notification, which keeps the list's arrival
    // and theirs apart; the mailbox listing is queued within the notification itself. The phone
    // adds its first account, the tablet a second one beside the account it opened.
    ASSERT_TRUE(testsupport::testMailServer());
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet);
        if (tablet)
            sharedAccounts().addEmailAccount(mailAccount("imap", "secret-imap", "First"));
        open(tablet, true);
        // For the tablet, 2 means the list's column and the first account's; the phone's condition
        // is true at once.
        serveUntil([&] { return !tablet || stackSize() == 2; });
        settle();
        // The tablet's stack is 2 deep here, yet 1 is expected right after the addition: the first
        // account's column closes within the notification, and the new account's column makes it 2
        // again.
        const int before = tablet ? 1 : stackSize();
        sharedAccounts().addEmailAccount(mailAccount("kit", "secret-kit", "Next pass"));
        const KREmailClientPtr added = holder->emailClientsManager()->emailClients().value(tablet ? 1 : 0);
        ASSERT_TRUE(added);
        ASSERT_TRUE(list());
        EXPECT_NE(list()->selectedEmailClient(), added);
        // Nothing has been pumped since the account was added, so this sees the state within the
        // same pass.
        EXPECT_EQ(stackSize(), before);
        // A second request finds the listing queued and adds none.
        EXPECT_TRUE(added->fetchEmailBoxes().isNull());
        serveUntil([] { return true; });
        settle();
        EXPECT_EQ(list()->selectedEmailClient(), added);
        ASSERT_EQ(stackSize(), before + 1);
        if (tablet)
            EXPECT_TRUE(std::dynamic_pointer_cast<KREmailBoxesViewController>(stack().back()));
        else
            EXPECT_TRUE(std::dynamic_pointer_cast<KRCompactSplitViewController>(stack().back()));
        // Lets the new client finish its work before its screens are closed.
        serveUntil([&] { return added->isIdle(); });
        closeScreens();
        KREmailAccountsManager::resetData();
        KREmailClientsStateSaver::saveEmailAccount(nullptr);
    }
}

TEST_F(EmailAccountsHolderTest, AnAccountRemovedBeforeItsScreensComeOpensNothing)
{
    ASSERT_TRUE(testsupport::testMailServer());
    sharedAccounts().addEmailAccount(mailAccount("imap", "secret-imap", "Stays"));
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet);
        open(tablet, true);
        // The first account must be settled, or its own late mailboxes could change the stack
        // during the comparison below.
        serveUntil([this] { return client(0)->isIdle() && !client(0)->emailBoxes().isEmpty(); });
        settle();
        if (tablet) {
            // The tablet opened the remembered account's mailboxes: back to the list first.
            list()->deselectEmailClientAnimated(false);
            settle();
        }
        const int before = stackSize();
        const KREmailAccountBasePtr added = mailAccount("kit", "secret-kit", "Gone at once");
        sharedAccounts().addEmailAccount(added);
        // Follows the addition with no pumping between, so the screens queued for the new account
        // find it already removed.
        sharedAccounts().removeEmailAccount(added);
        serveUntil([] { return true; });
        settle();
        EXPECT_EQ(stackSize(), before);
        EXPECT_EQ(list()->selectedEmailClient(), nullptr);
        closeScreens();
    }
}

// Goes through real pointer events: a drag reveals the delete confirmation, a tap confirms it, and
// the list must drop the edit mode that the swipe had brought.
TEST_F(EmailAccountsHolderTest, ASwipeDeletesAnAccountAndLeavesEditing)
{
    sharedAccounts().addEmailAccount(mailAccount("kit", "wrong", "Swiped"));
    sharedAccounts().addEmailAccount(mailAccount("imap", "wrong", "Kept"));
    open(false, false);
    ASSERT_TRUE(list());
    settle();
    TableViewCell *cell = table()->cellForRowAtIndexPath(IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    const QPointF from = cell->convertPointToView(cell->bounds().center(), window.get());
    // Starts at the row's centre, converted to window coordinates, and moves 120 to the left.
    testsupport::drag(*window, from, from + QPointF(-120, 0));
    settle();
    ASSERT_TRUE(cell->showingDeleteConfirmation());
    EXPECT_TRUE(list()->didEnterEditModeBySwipe());
    EXPECT_EQ(qobject_cast<KRiPhoneEmailClientsViewController *>(list())->editButtonItem()->title(), "Done");
    // The confirmation has to be laid out before the tap, which aims at its place 10 in from the
    // row's right edge.
    cell->layoutIfNeeded();
    testsupport::tap(*window, cell->convertPointToView(QPointF(cell->bounds().width() - 10, cell->bounds().center().y()), window.get()));
    settle();
    // An ASSERT, because constFirst() on the next line needs a list that is not empty.
    ASSERT_EQ(sharedAccounts().emailAccounts().size(), 1);
    EXPECT_EQ(sharedAccounts().emailAccounts().constFirst()->accountDescription(), QStringLiteral("Kept"));
    EXPECT_FALSE(table()->isEditing());
    // The account that was kept and the add row.
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(qobject_cast<KRiPhoneEmailClientsViewController *>(list())->editButtonItem()->title(), "Edit");
}

TEST_F(EmailAccountsHolderTest, AListThatOutlivesItsHolderKeepsTheClientsManager)
{
    sharedAccounts().addEmailAccount(mailAccount("kit", "wrong", "Kept"));
    open(false, false);
    ASSERT_TRUE(list());
    // The holder made the manager and was its only other owner.
    std::shared_ptr<platform::ui::ViewController> kept = list()->shared_from_this();
    // The window, the navigation and the fixture's pointer all hold on to the holder's side; each
    // is let go, so the list lives on through "kept" alone. From here list() cannot be used, as it
    // goes through the holder.
    window->setRootViewController(nullptr);
    navigation.reset();
    holder.reset();
    settle();
    auto *outliving = qobject_cast<KREmailClientsViewController *>(kept.get());
    ASSERT_TRUE(outliving && outliving->emailClientsManager());
    EXPECT_EQ(outliving->emailClientsManager()->emailClients().size(), 1);
    // The section must still reach the clients as well, since the rows are drawn from it.
    EXPECT_EQ(outliving->emailClientsSection()->emailClients().size(), 1);
    // Lets the list go and pumps once more, so that its teardown happens inside the test.
    kept.reset();
    settle();
}
