/*
 * Drives the mailboxes list as a user would: fetch the mailboxes, see them listed, choose one and
 * see its messages beside the list. A finished fetch makes the screen reload its two table
 * sections, the mailboxes and the row that offers to load them, and then choose a mailbox by
 * itself. Tests use either a scripted provider, for exact listings, or the test mail server, for
 * real fetches. Fetches are waited for with serveUntil and screen updates with settle before the
 * table is read. A mailbox chosen by the user is remembered per account, which several tests check
 * through the state saver.
 */
#include "EmailClientsScreensFixture.h"

#include "KREmailBoxTableViewCell.h"
#include "KREmailBoxesViewController.h"
#include "KREmailClient.h"
#include "KREmailMessagesScreenFactory.h"
#include "KREmailMessagesViewController.h"
#include "ScriptedEmailClientProvider.h"

#include "Sources/printers/KRRefreshCell.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRLinkLabel.h"

#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

using platform::ui::IndexPath;

namespace {

// Keeps the client and the screens as members, so that a test can close the screens and open new
// ones within one run.
class EmailBoxesScreenTest : public EmailClientsScreensTest
{
protected:
    void releaseScreens() override
    {
        screen.reset();
        split.reset();
    }
    void TearDown() override
    {
        // The client goes after the base class has finished its own teardown, and before the
        // provider is exchanged.
        EmailClientsScreensTest::TearDown();
        client.reset();
        // Set only by scriptedClient. The installed provider outlives the test, so the usual one
        // is put back for the tests that follow.
        if (script) {
            testsupport::ScriptedEmailClientProvider::install(nullptr);
            KRIPWorksEmailClientProvider::install();
        }
    }

    // A client of a scripted engine that lists the given top-level mailboxes.
    void scriptedClient(const QList<KREmailBoxBasePtr> &boxes)
    {
        // The script is filled and installed before the client is created, so that the client
        // works with it from the start.
        script = std::make_shared<testsupport::EmailProviderScript>();
        script->setEmailBoxes(boxes);
        testsupport::ScriptedEmailClientProvider::install(script);
        client = KREmailClient::create(mailAccount("scripted", "secret", "Scripted"));
    }
    void serverClient(const QString &user, const QString &password)
    {
        // ASSERT_TRUE needs a function returning void, so the client is left in the member instead
        // of being returned.
        ASSERT_TRUE(testsupport::testMailServer());
        client = KREmailClient::create(mailAccount(user, password, user + " mail"));
    }
    // The screen as the master of a compact split in a navigation, as the accounts list opens it.
    void open(bool selectLast = false)
    {
        screen = std::make_shared<KREmailBoxesViewController>(client);
        // Decides whether the remembered mailbox may be chosen, so it is set before the screen is
        // shown.
        screen->setShouldSelectLastBox(selectLast);
        split = std::make_shared<KRCompactSplitViewController>(screen);
        split->reloadData();
        show(split);
    }
    bool fetchBoxes()
    {
        client->fetchEmailBoxes();
        // Idle alone would also hold after a failed fetch, so this waits for mailboxes as well. A
        // fetch that is meant to fail needs a wait of its own.
        return serveUntil([this] { return client->isIdle() && !client->emailBoxes().isEmpty(); });
    }
    QStringList rows() const
    {
        QStringList out;
        for (const KREmailBoxBasePtr &box : screen->emailBoxesSection()->emailBoxes())
            out << box->humanReadableName();
        return out;
    }
    // A cell made for the test, which owns it.
    std::unique_ptr<platform::ui::TableViewCell> boxCell(int row) const
    {
        // Section 0 holds the mailboxes; the load row is in section 1.
        return std::unique_ptr<platform::ui::TableViewCell>(
            screen->cellForRowAtIndexPath(screen->tableView(), IndexPath::forRow(row, 0)));
    }

    std::shared_ptr<testsupport::EmailProviderScript> script;
    KREmailClientPtr client;
    std::shared_ptr<KREmailBoxesViewController> screen;
    std::shared_ptr<KRCompactSplitViewController> split;
};

KREmailBoxBasePtr scriptedBox(const QString &name, bool selectable = true)
{
    // With "." as separator, "INBOX.Work" becomes a child of "INBOX" once arranged and reads
    // "Work" in the list.
    KREmailBoxBasePtr box = KREmailBoxBase::create(name, QStringLiteral("."));
    box->setCanBeSelected(selectable);
    return box;
}

} // namespace

TEST_F(EmailBoxesScreenTest, ListsTheTreeFlatAndChoosesTheInbox)
{
    struct Case
    {
        QStringList listing;
        QStringList rows;
        QString chosen;
    };
    // The inbox wins although "Archive" stands before it, and "Inbox" is found despite its letter
    // case. Without an inbox the first mailbox is taken.
    const QList<Case> cases {
        { { "Archive", "INBOX", "INBOX.Work", "Sent" }, { "Archive", "INBOX", "Work", "Sent" }, "INBOX" },
        { { "Archive", "Inbox", "Sent" }, { "Archive", "Inbox", "Sent" }, "Inbox" },
        { { "Drafts", "Sent" }, { "Drafts", "Sent" }, "Drafts" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listing.join(',').toStdString());
        QList<KREmailBoxBasePtr> listed;
        for (const QString &name : c.listing)
            listed << scriptedBox(name);
        // The client gets a tree, with "Work" inside "INBOX", so the flat rows expected below are
        // the screen's doing.
        scriptedClient(KREmailBoxBase::arrangeEmailBoxes(listed));
        open();
        ASSERT_TRUE(fetchBoxes());
        settle();
        EXPECT_EQ(rows(), c.rows);
        ASSERT_TRUE(screen->emailBox());
        EXPECT_EQ(screen->emailBox()->humanReadableName(), c.chosen);
        // The automatic choice shows the messages and is not remembered.
        auto *messages = qobject_cast<KREmailMessagesViewController *>(split->detailViewController());
        ASSERT_TRUE(messages);
        EXPECT_EQ(messages->emailBox(), screen->emailBox());
        EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(client->emailAccount()).isEmpty());
        // Looked up by name, because the chosen mailbox is not at the same row in every case.
        const int chosenRow = int(rows().indexOf(c.chosen));
        const auto chosenCell = boxCell(chosenRow);
        EXPECT_TRUE(qobject_cast<KRTableViewCell *>(chosenCell.get())->isForceSelected());
        // Every case opens its own screen on its own client, so this one is closed first.
        closeScreens();
    }
}

TEST_F(EmailBoxesScreenTest, TheRememberedMailboxOrTheInbox)
{
    struct Case
    {
        QString remembered;
        QString chosen;
    };
    // "INBOX.Gone" is not among the server's mailboxes, so the choice falls back to the inbox.
    for (const Case &c : { Case { "INBOX.Work", "INBOX.Work" }, Case { "INBOX.Gone", "INBOX" } }) {
        SCOPED_TRACE(c.remembered.toStdString());
        serverClient("imap", "secret-imap");
        // Saved before the screen opens and fetches, as the choice is made once the mailboxes
        // arrive.
        KREmailClientsStateSaver::saveEmailBoxID(c.remembered, client->emailAccount());
        open(true);
        ASSERT_TRUE(fetchBoxes());
        settle();
        ASSERT_TRUE(screen->emailBox());
        EXPECT_EQ(screen->emailBox()->emailBoxID(), c.chosen);
        closeScreens();
        client.reset();
    }
}

TEST_F(EmailBoxesScreenTest, TheUsersChoiceIsRememberedAndGoingBackForgetsIt)
{
    serverClient("imap", "secret-imap");
    open();
    ASSERT_TRUE(fetchBoxes());
    settle();
    // The automatic choice has put the messages in front, so the list is brought back before a row
    // can be tapped.
    split->setMasterViewControllerHidden(false, false);
    settle();
    const int work = int(rows().indexOf(QStringLiteral("Work")));
    ASSERT_GE(work, 0);
    tapRow(screen->tableView(), work);
    EXPECT_EQ(screen->emailBox()->emailBoxID(), QStringLiteral("INBOX.Work"));
    EXPECT_TRUE(split->isMasterViewControllerHidden());
    // What is saved is the full ID "INBOX.Work", not the name "Work" shown in the row.
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(client->emailAccount()), "INBOX.Work");
    // Choosing the mailbox already shown still slides the list away on phones.
    split->setMasterViewControllerHidden(false, false);
    settle();
    tapRow(screen->tableView(), work);
    EXPECT_TRUE(split->isMasterViewControllerHidden());
    // Called directly in place of a tap on the back button. Forgetting the mailbox here means that
    // the account no longer has one to reopen.
    screen->viewControllerWillGoBack(screen.get());
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(client->emailAccount()).isEmpty());
}

TEST_F(EmailBoxesScreenTest, ParentOnlyMailboxesDoNotReactAndShowNoNumber)
{
    useTablet();
    serverClient("imap", "secret-imap");
    // Shown without a split, so the rows are tested on their own with no messages screen beside
    // them.
    screen = std::make_shared<KREmailBoxesViewController>(client);
    show(screen);
    ASSERT_TRUE(fetchBoxes());
    settle();
    const int parent = int(rows().indexOf(QStringLiteral("Archive")));
    const int inbox = int(rows().indexOf(QStringLiteral("INBOX")));
    ASSERT_GE(parent, 0);
    ASSERT_GE(inbox, 0);
    struct Case
    {
        int row;
        bool selectable;
        QString detail;
    };
    // A mailbox that only holds others refuses the selection before it starts and shows neither a
    // count nor an arrow. The inbox allows it and shows its 30 messages.
    for (const Case &c : { Case { parent, false, "" }, Case { inbox, true, "30" } }) {
        SCOPED_TRACE(c.row);
        const auto made = boxCell(c.row);
        auto *cell = qobject_cast<KREmailBoxTableViewCell *>(made.get());
        ASSERT_TRUE(cell);
        EXPECT_EQ(screen->willSelectRowAtIndexPath(screen->tableView(), IndexPath::forRow(c.row, 0)).has_value(),
            c.selectable);
        EXPECT_EQ(cell->detailTextLabel()->text(), c.detail);
        EXPECT_EQ(cell->accessoryType() == platform::ui::TableViewCell::AccessoryType::DisclosureIndicator, c.selectable);
    }
    // The screen may already have chosen a mailbox by itself, so the tap is checked to change
    // nothing instead of to leave nothing chosen.
    const auto before = screen->emailBox();
    tapRow(screen->tableView(), parent);
    EXPECT_EQ(screen->emailBox(), before);
}

TEST_F(EmailBoxesScreenTest, TheLoadRowFetchesTheMailboxes)
{
    serverClient("kit", "secret-kit");
    open();
    // Both sections exist from the start; before the first fetch the mailboxes have no rows and
    // the load section has its single one.
    ASSERT_EQ(screen->tableView()->numberOfSections(), 2);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(1), 1);
    KRRefreshCell *cell = screen->refreshSection()->refreshCell();
    EXPECT_FALSE(cell->isRefreshing());
    EXPECT_EQ(cell->stringForInactiveState(), QStringLiteral("Tap to load the folders"));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Tap to load the folders")));
    // As a finger does, on the link of the mailboxes list brought out from under the messages.
    split->setMasterViewControllerHidden(false, false);
    settle();
    KRLinkLabel *link = cell->linkLabel();
    ASSERT_TRUE(link->window());
    // Near the link's start: the messages list still covers the right of the screen.
    testsupport::tap(*window, link->convertPointToView(QPointF(4, link->bounds().center().y()), window.get()));
    // The row turns to its loading state within the tap itself, before any answer from the server.
    EXPECT_TRUE(cell->isRefreshing());
    EXPECT_EQ(cell->stringForActiveState(), QStringLiteral("Loading…"));
    settle();
    window->layoutIfNeeded();
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Loading…")));
    ASSERT_TRUE(serveUntil([this] { return client->isIdle() && !client->emailBoxes().isEmpty(); }));
    settle();
    // Once there are mailboxes the load row has done its work and leaves the table.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 0);
    EXPECT_EQ(rows(), QStringList { "INBOX" });
    ASSERT_TRUE(screen->emailBox());
    EXPECT_EQ(screen->emailBox()->emailBoxID(), QStringLiteral("INBOX"));
}

// The client tells after each of its operations; the load row asks for a reload only while it is
// listed or when it goes.
TEST_F(EmailBoxesScreenTest, AnIdleChangeReloadsTheListWhileItsLoadRowIsThere)
{
    scriptedClient({ scriptedBox("INBOX") });
    open();
    settle();
    // Counts finished reloads of the table, not requests for one.
    int reloads = 0;
    const auto counting
        = QObject::connect(screen->tableView(), &platform::ui::TableView::dataReloaded, [&reloads] { ++reloads; });
    // The table belongs to the fixture and outlives this function, while the connected lambda
    // writes to a local counter. The guard cuts the connection before the counter goes.
    const auto stopCounting = qScopeGuard([&counting] { QObject::disconnect(counting); });
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(1), 1);
    // Called by hand, so the change is reported although the client has done nothing.
    screen->refreshSection()->emailClientIdleStateDidChange(client.get());
    settle();
    EXPECT_GT(reloads, 0);
    ASSERT_TRUE(fetchBoxes());
    settle();
    EXPECT_EQ(rows(), QStringList { "INBOX" });
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 0);
    // The reload that removed the load row is already counted here, so a further idle change must
    // leave the number as it is.
    const int listed = reloads;
    screen->refreshSection()->emailClientIdleStateDidChange(client.get());
    settle();
    EXPECT_EQ(reloads, listed);
}

TEST_F(EmailBoxesScreenTest, AScreenThatIsNotShownLeavesItsTableUntilItAppears)
{
    scriptedClient({ scriptedBox("INBOX"), scriptedBox("Sent") });
    open();
    ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    // The callbacks are called by hand: the screen takes itself for hidden while its table stays
    // available to read.
    screen->viewWillDisappear(false);
    screen->viewDidDisappear(false);
    ASSERT_TRUE(fetchBoxes());
    settle();
    // The sections asked for a reload; the screen away does nothing.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
    // The client already has both mailboxes, yet the table still shows its old state with the load
    // row, and nothing has been chosen.
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 1);
    EXPECT_FALSE(screen->emailBox());
    // Appearing again catches up on the missed reload, and the automatic choice follows from it.
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    settle();
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 0);
    ASSERT_TRUE(screen->emailBox());
    EXPECT_EQ(screen->emailBox()->emailBoxID(), QStringLiteral("INBOX"));
}

TEST_F(EmailBoxesScreenTest, AFailedFetchReportsAndShowsTheErrorsAlert)
{
    serverClient("kit", "wrong");
    open();
    // Started from the load row, as fetchBoxes would wait for mailboxes that a failed login never
    // brings.
    screen->refreshSection()->refresh();
    ASSERT_TRUE(serveUntil([this] { return client->isIdle() && client->lastError(); }));
    settle();
    EXPECT_TRUE(screens().contains(QStringLiteral("/email/error-time-out")));
    ASSERT_FALSE(interface.alerts.empty());
    // The row returns to its inactive state and stays listed, so the user can try again.
    EXPECT_FALSE(screen->refreshSection()->isRefreshing());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 1);
}
