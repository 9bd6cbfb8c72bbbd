/*
 * Exercises the messages list screen against a mailbox in memory whose provider hands out numbered
 * messages and records the ranges asked for; one test uses the shared mail server instead. A
 * request goes from the screen through the client to the provider on a worker, and its end comes
 * back to the main thread, where a counting delegate notes it. The helpers compare recorded ranges
 * with counted ends to know that a page has really arrived. listedClient must run before openList,
 * and again whenever the state object is replaced.
 */
#include "EmailClientsScreensFixture.h"

#include "KREmailBoxesViewController.h"
#include "KREmailClient.h"
#include "KREmailClientProviderBase.h"
#include "KREmailMessageBase.h"
#include "KREmailMessageViewController.h"
#include "KREmailMessagesRefreshTableViewSection.h"
#include "KREmailMessagesViewController.h"
#include "KRErrorEmailClientError.h"

#include "Sources/printers/KRRefreshCell.h"
#include "Sources/ui/KRCompactSplitViewController.h"
#include "Sources/ui/KRLinkLabel.h"

#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// A mailbox in memory: position 0 is the newest message. Records every range asked for; a fetch
// of messages fails while failFetches is set.
struct ListedMailboxState
{
    // The provider takes this around its reads and writes of the fields below, since the test
    // reads them from another thread.
    std::mutex mutex;
    // Sixty makes the paging come out even: 10 at first, then 25 and 25.
    quint64 total = 60;
    QList<KREmailMessagesRange> ranges;
    bool failFetches = false;

    QList<KREmailMessagesRange> recorded()
    {
        // Hands out a copy made under the lock, so the caller can go through it while the worker
        // adds further ranges.
        std::lock_guard lock(mutex);
        return ranges;
    }
};

KREmailMessageBasePtr listedMessage(quint64 number)
{
    // The date is the number in minutes after the start of 2026, so a higher number is a newer
    // message: message 60 is dated 01:00 on 1 January.
    const QDateTime date = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(qint64(number) * 60);
    // The first arg fills all three places of %1 and the second fills %2. The C locale keeps day
    // and month names English, as mail dates need, whatever the machine's language.
    return std::make_shared<KREmailMessageBase>(KRMIMEHeaders::MIMEHeadersFromString(
        QStringLiteral(
            "From: Sender %1 <s%1@example.org>\r\nTo: reader@example.org\r\nSubject: Message %1\r\nDate: %2\r\n")
            .arg(number)
            .arg(QLocale::c().toString(date, QStringLiteral("ddd, d MMM yyyy HH:mm:ss +0000")))));
}

// Answers from the shared state without waiting for anything. A page request tells that it begins
// and then ends in exactly one telling, either messages or a failure, which is what lets the
// fixture match ends to recorded ranges.
class ListedMailboxProvider : public KREmailClientProviderBase
{
public:
    ListedMailboxProvider(const KREmailAccountBasePtr &account, std::shared_ptr<ListedMailboxState> state)
        : KREmailClientProviderBase(account)
        , m_state(std::move(state))
    { }
    bool isServerSearchSupported() const override { return false; }
    void verifyAccount() override { notifyDelegateDidVerify(); }
    // The fetches return without waiting, so there is nothing to break off.
    void interrupt() override { }
    void fetchEmailBoxes() override { notifyDelegateDidFetchEmailBoxes({}); }
    void fetchNumberOfMessagesInEmailBox(const KREmailBoxBasePtr &box) override
    {
        notifyDelegateWillFetchNumberOfMessagesInEmailBox(box);
        std::lock_guard lock(m_state->mutex);
        box->setNumberOfMessages(m_state->total);
        notifyDelegateDidFetchNumberOfMessagesInEmailBox(box);
    }
    void fetchMessagesFromRange(const KREmailMessagesRange &range, const KREmailBoxBasePtr &box) override
    {
        notifyDelegateWillFetchMessagesFromRange(range, box);
        quint64 total = 0;
        {
            std::lock_guard lock(m_state->mutex);
            // Recorded before the failure check, so a failed fetch counts as asked for too, just
            // as its failure counts as an end.
            m_state->ranges << range;
            if (m_state->failFetches) {
                notifyDelegateDidFailWithError(
                    EmailClientError::emailClientErrorWithCode(EmailClientError::HostUnreachableError));
                return;
            }
            total = m_state->total;
        }
        // The mailbox belongs to the main thread: the client files the messages there.
        QList<KREmailMessageBasePtr> messages;
        // Cuts a range that reaches past the mailbox. With 60 messages, the range 0 to 35 gives
        // messages 60 down to 26, and a length of 70 ends at 60. A range starting at or beyond the
        // end gives an empty page, not a failure.
        const quint64 end = std::min(total, range.location + range.length);
        for (quint64 position = range.location; position < end; ++position)
            messages << listedMessage(total - position);
        notifyDelegateDidFetchMessages(messages, range, box);
    }
    void searchForMessagesWithCriteria(quint32, const QString &, const KREmailBoxBasePtr &) override { }
    void fetchEmailMessageBody(const KREmailMessageBasePtr &) override { }
    void fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message) override
    {
        notifyDelegateDidFetchEmailMessageAdditionalInfo(message);
    }
    void fetchEmailMessage(const KREmailMessageBasePtr &, const KREmailMessageBodyPartBasePtr &) override { }
    void markEmailMessageAsSeen(const KREmailMessageBasePtr &) override { }

private:
    std::shared_ptr<ListedMailboxState> m_state;
};

// Counts the page fetches whose end has reached the main thread.
struct ListedMailboxDeliveries : KREmailClientDelegate
{
    int ended = 0;
    void emailClientDidFetchMessages(KREmailClient *, const QList<KREmailMessageBasePtr> &,
        const KREmailMessagesRange &, const KREmailBoxBasePtr &) override
    {
        ++ended;
    }
    // A failure ends a page fetch as well. Were it not counted, the ends would stay behind the
    // recorded ranges and serveIdle would wait in vain.
    void emailClientDidFailWithError(KREmailClient *, const KRErrorPtr &) override { ++ended; }
};

class EmailMessagesScreenTest : public EmailClientsScreensTest
{
protected:
    void releaseScreens() override
    {
        screen.reset();
        boxes.reset();
        split.reset();
    }
    void TearDown() override
    {
        // The counter is a member of the fixture registered by plain pointer, so it is taken off
        // before the client is torn down. The client is null where a test has already let it go.
        if (client)
            client->removeDelegate(&deliveries);
        EmailClientsScreensTest::TearDown();
        client.reset();
        // The factory serves the whole process, so it is emptied and the regular provider put back
        // for later tests.
        KREmailClientProvider::setProviderFactory({});
        KRIPWorksEmailClientProvider::install();
    }

    void listedClient(const QString &protocol = KREmailAccountBase::IMAPProtocol)
    {
        // The factory stays installed after this method returns, and a weak pointer keeps it from
        // holding the mailbox alive. It is bound to the state of this moment: a test that replaces
        // the state has to call this method again, or new clients would get no provider or the old
        // mailbox.
        std::weak_ptr<ListedMailboxState> weak = state;
        KREmailClientProvider::setProviderFactory(
            [weak](const KREmailAccountBasePtr &account) -> KREmailClientProviderPtr {
                const auto shared = weak.lock();
                // The provider shares ownership, so a worker still running keeps its mailbox even
                // after the fixture has moved on to another.
                return shared ? std::make_shared<ListedMailboxProvider>(account, shared) : nullptr;
            });
        KREmailAccountBasePtr account = mailAccount("listed", "secret", "Listed");
        account->setProtocol(protocol);
        // In loops the client of the previous pass can still be here. Taking the counter off it
        // and zeroing the count keeps its late ends out of the new client's figures.
        if (client)
            client->removeDelegate(&deliveries);
        client = KREmailClient::create(account);
        deliveries.ended = 0;
        client->addDelegate(&deliveries);
        box = KREmailBoxBase::create(QStringLiteral("INBOX"));
        // The count is known from the start because the load row depends on it: with an unknown
        // count it offers no page.
        box->setNumberOfMessages(state->total);
    }
    void openList()
    {
        screen = std::make_shared<KREmailMessagesViewController>(client, box);
        show(screen);
        // The list asks for its first page by itself once shown, so the wait is for the first
        // range after none.
        ASSERT_TRUE(serveFetches(0));
    }
    // A fresh listed mailbox's list opened on a phone or a tablet.
    void openListedMailbox(bool tablet)
    {
        // The device is set before the list is built. Nothing here sets it back, so loops over
        // both run the phone first.
        if (tablet)
            useTablet();
        // A new state starts with no recorded ranges and without the failure flag.
        state = std::make_shared<ListedMailboxState>();
        listedClient();
        openList();
    }
    // Until a fetch beyond the first `before` has been asked for and has ended, then until idle:
    // idleness alone can come before the worker has taken the request.
    bool serveFetches(qsizetype before)
    {
        // With one page loaded, before is 1, so a second recorded range and a second end are both
        // needed.
        return serveUntil([&] { return state->recorded().size() > before && deliveries.ended > before; })
            && serveIdle();
    }
    // Asks for the next page and serves until it has been fetched.
    bool loadNextPage()
    {
        // Taken before asking: read afterwards, it could already include a quick fetch, and the
        // wait would look for one more that does not come.
        const qsizetype before = state->recorded().size();
        screen->refreshTableViewSectionDidRefresh(screen->loadSection().get());
        return serveFetches(before);
    }
    // Until the screen's operations have ended.
    bool serveIdle()
    {
        const bool idle = serveUntil([this] {
            // The client can be idle while a result is still on its way to the main thread.
            // Comparing ends with recorded ranges catches that, and the empty operation IDs show
            // that the screen itself has taken notice.
            return client->isIdle() && screen->loadOperationID().isEmpty() && screen->refreshOperationID().isEmpty()
                && deliveries.ended == state->recorded().size();
        });
        settle();
        return idle;
    }
    QStringList subjects()
    {
        QStringList out;
        for (const KREmailMessageBasePtr &message : screen->emailMessages())
            out << message->subject();
        return out;
    }
    // Loads the first pages until the given number of messages is loaded.
    void loadUpTo(qsizetype count)
    {
        // Whole pages are loaded, so asking for 35 goes from 10 to 35 in one step. The second
        // condition ends the loop when nothing is left to offer, even if the wanted number was not
        // reached.
        while (screen->emailMessages().size() < count && screen->loadSection()->numberOfMessagesToShow() > 0)
            ASSERT_TRUE(loadNextPage());
    }

    std::shared_ptr<ListedMailboxState> state = std::make_shared<ListedMailboxState>();
    ListedMailboxDeliveries deliveries;
    KREmailClientPtr client;
    KREmailBoxBasePtr box;
    std::shared_ptr<KREmailMessagesViewController> screen;
    std::shared_ptr<KREmailBoxesViewController> boxes;
    std::shared_ptr<KRCompactSplitViewController> split;
};

} // namespace

TEST_F(EmailMessagesScreenTest, NextPageFollowsTheCountAndTheLoadedMessages)
{
    struct Case
    {
        quint64 total;
        quint64 loaded;
        quint64 toShow;
        quint64 toLoad;
    };
    // A page is at most 25 messages. With 35 of 60 loaded the remaining 25 are offered, with 50
    // loaded just 10. A fully loaded mailbox, an unknown count and a count below the loaded
    // messages offer none.
    const QList<Case> cases { { 60, 10, 25, 35 }, { 60, 35, 25, 60 }, { 60, 50, 10, 60 }, { 60, 60, 0, 70 },
        { KREmailBox::NotFound, 10, 0, 20 }, { 3, 5, 0, 15 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " " << c.loaded);
        KREmailBoxBasePtr listed = KREmailBoxBase::create(QStringLiteral("INBOX"));
        QList<KREmailMessageBasePtr> messages;
        for (quint64 i = 0; i < c.loaded; ++i)
            messages << listedMessage(1000 - i);
        // A count never fetched stays unknown; a smaller count lets the messages beyond it go.
        if (c.total != KREmailBox::NotFound)
            listed->setNumberOfMessages(1000);
        // Filed while the count is still 1000, which is above the number of messages in every
        // case; the case's own count follows.
        listed->setEmailMessages(messages, 0, c.loaded);
        if (c.total != KREmailBox::NotFound)
            listed->setNumberOfMessages(c.total);
        KREmailMessagesRefreshTableViewSection section(listed);
        // Read back from the mailbox instead of the case, because the last case files five
        // messages and then lowers the count to 3.
        const quint64 loaded = quint64(listed->sortedMessages().size());
        EXPECT_EQ(section.numberOfMessagesToShow(), c.toShow);
        // The range starts at the newest message, so it covers the loaded ones plus the page: 10 +
        // 25 = 35. Without a page to offer it still reaches ten further, so 60 loaded gives 70.
        EXPECT_EQ(section.numberOfMessagesToLoad(), loaded + (c.toShow > 0 ? c.toShow : 10));
        EXPECT_EQ(section.numberOfRows(), c.toShow > 0 ? 1u : 0u);
        section.setRefreshing(true);
        EXPECT_EQ(section.numberOfRows(), 1u) << "a running load keeps its row";
        section.setRefreshing(false);
        // The text is worked out by this call and has to be read after it.
        section.setupInactiveStateString();
        EXPECT_EQ(section.stringForInactiveState(),
            c.toShow > 0 ? platform::localizedString(QStringLiteral("cLoadMoreMessagesEllipsis")).arg(c.toShow)
                         : platform::localizedString(QStringLiteral("cRefresh")));
    }
}

TEST_F(EmailMessagesScreenTest, FirstPageSizeByProtocolAndDevice)
{
    struct Case
    {
        QString protocol;
        bool tablet;
        quint64 count;
    };
    // Only POP3 on a phone starts with five; the other three combinations start with ten.
    const QList<Case> cases { { KREmailAccountBase::IMAPProtocol, false, 10 },
        { KREmailAccountBase::IMAPProtocol, true, 10 }, { KREmailAccountBase::POP3Protocol, false, 5 },
        { KREmailAccountBase::POP3Protocol, true, 10 } };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.protocol + (c.tablet ? " tablet" : " phone")).toStdString());
        // Set explicitly in both directions, since the cases alternate between phone and tablet.
        platform::Device::current().setUserInterfaceIdiom(
            c.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        state = std::make_shared<ListedMailboxState>();
        listedClient(c.protocol);
        KREmailMessagesViewController list(client, box);
        EXPECT_EQ(list.initialFetchCount(), c.count);
        client.reset();
    }
}

// While the first page loads a phone shows the loading row both in the list and in the bar under
// it: each place has a cell of its own, the list's at its full height.
TEST_F(EmailMessagesScreenTest, TheLoadingRowShowsWholeInTheListAndInTheBar)
{
    listedClient();
    // openList is not used here because it waits for the first page, and this test needs the
    // screen while that page is still loading.
    screen = std::make_shared<KREmailMessagesViewController>(client, box);
    show(screen);
    ASSERT_TRUE(screen->loadSection()->isRefreshing());
    screen->actionBar();
    settle();
    // The sections are the search row, the messages and the load row, so the loading row is row 0
    // of section 2.
    const platform::ui::IndexPath loading = platform::ui::IndexPath::forRow(0, 2);
    platform::ui::TableViewCell *inList = screen->tableView()->cellForRowAtIndexPath(loading);
    ASSERT_TRUE(inList);
    auto *inBar = qobject_cast<KRRefreshCell *>(screen->actionBar()->viewWithTag(KREmailMessagesViewController::ActionBarRowTag));
    ASSERT_TRUE(inBar);
    EXPECT_NE(inBar, inList);
    EXPECT_TRUE(inBar->isRefreshing());
    // A cell without a superview counts as 0 high, so the check also fails if the bar has taken
    // the list's cell away.
    EXPECT_EQ(inList->superview() ? inList->frame().height() : 0, KREmailMessagesRefreshTableViewSection::RowHeight);
    EXPECT_EQ(inBar->frame().height(), KREmailMessagesViewController::ActionBarHeight);
    // Serves the first page to its end, so that the test does not finish in the middle of a fetch.
    ASSERT_TRUE(serveFetches(0));
}

TEST_F(EmailMessagesScreenTest, PagesOfTwentyFiveUntilTheMailboxIsLoaded)
{
    listedClient();
    openList();
    ASSERT_EQ(state->recorded().size(), 1);
    EXPECT_EQ(state->recorded().constFirst(), (KREmailMessagesRange { 0, 10 }));
    EXPECT_EQ(subjects().size(), 10);
    // Position 0 is the newest message, which in a mailbox of 60 has the number 60.
    EXPECT_EQ(subjects().constFirst(), QStringLiteral("Message 60"));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 10);
    // Phones carry the load row in the bar under the list.
    ASSERT_TRUE(screen->actionBar());
    EXPECT_FALSE(screen->actionBar()->isHidden());
    EXPECT_TRUE(shownTexts().contains(platform::localizedString(QStringLiteral("cLoadMoreMessagesEllipsis")).arg(25)));

    // Each step asks again from position 0 up to the new total, not just for the missing 25: first
    // for 35, then for 60.
    const QList<std::pair<qsizetype, quint64>> steps { { 35, 35 }, { 60, 60 } };
    for (const auto &[rows, asked] : steps) {
        ASSERT_TRUE(loadNextPage());
        EXPECT_EQ(state->recorded().constLast(), (KREmailMessagesRange { 0, asked }));
        EXPECT_EQ(subjects().size(), rows);
    }
    // With nothing left to offer the load row goes, and the bar that carried it is hidden as well.
    EXPECT_EQ(screen->loadSection()->numberOfRows(), 0u);
    EXPECT_TRUE(screen->actionBar()->isHidden());
    EXPECT_EQ(subjects().constLast(), QStringLiteral("Message 1"));
}

// A finger on the load row's link pages, wherever the row is: the bar under the list on a
// phone, the table's last section on a tablet.
TEST_F(EmailMessagesScreenTest, ATapOnTheLoadRowLoadsTheNextPage)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        openListedMailbox(tablet);
        ASSERT_EQ(subjects().size(), 10);
        // The row is found anew in each round, because a reload or a scroll can give it another
        // cell.
        for (const qsizetype rows : { 35, 60 }) {
            SCOPED_TRACE(rows);
            if (tablet) {
                // Scrolled down to the table's last row, as a finger would.
                platform::ui::TableView *table = screen->tableView();
                // A row that is out of view has no cell in the window to tap, so the table is
                // scrolled to its end in every round, after the list has grown.
                table->scrollToRowAtIndexPath(platform::ui::IndexPath::forRow(0, table->numberOfSections() - 1),
                    platform::ui::TableView::ScrollPosition::Bottom, false);
                settle();
            }
            // The bar carries a cell of its own.
            KRRefreshCell *row = tablet ? screen->loadSection()->refreshCell()
                                        : qobject_cast<KRRefreshCell *>(screen->actionBar()->viewWithTag(
                                              KREmailMessagesViewController::ActionBarRowTag));
            ASSERT_TRUE(row);
            KRLinkLabel *link = row->linkLabel();
            ASSERT_TRUE(link->window()) << "the load row is on show";
            ASSERT_FALSE(link->isHidden());
            // Noted before the tap, so the fetch it starts is sure to count as a new one.
            const qsizetype before = state->recorded().size();
            // The tap is given in the window's coordinates, so the link's centre is converted from
            // its own.
            testsupport::tap(*window, link->convertPointToView(link->bounds().center(), window.get()));
            ASSERT_TRUE(serveFetches(before));
            EXPECT_EQ(subjects().size(), rows);
            EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), rows);
        }
        EXPECT_EQ(screen->loadSection()->numberOfRows(), 0u);
        closeScreens();
    }
}

// The client tells after each of its operations; the list reloads when its rows or its load row
// changed, not for every telling.
TEST_F(EmailMessagesScreenTest, AnIdleChangeReloadsTheListOnlyWhenItsRowsChanged)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        openListedMailbox(tablet);
        // loadUpTo asserts inside a helper, which ends only the helper. The wrapper makes such a
        // failure end the test too.
        ASSERT_NO_FATAL_FAILURE(loadUpTo(60));
        ASSERT_EQ(screen->loadSection()->numberOfRows(), 0u);
        int reloads = 0;
        // Counts real reloads of the table through its signal, since unchanged rows alone would
        // not show a needless one.
        const auto counting
            = QObject::connect(screen->tableView(), &platform::ui::TableView::dataReloaded, [&reloads] { ++reloads; });
        // The connected lambda refers to reloads, a local of this pass. The guard is declared
        // after it and so runs first, cutting the connection before the counter goes away.
        const auto stopCounting = qScopeGuard([&counting] { QObject::disconnect(counting); });
        screen->emailClientIdleStateDidChange(client.get());
        settle();
        EXPECT_EQ(reloads, 0);
        // Ten more messages on the server: the load row comes back with them.
        box->setNumberOfMessages(70);
        screen->emailClientIdleStateDidChange(client.get());
        settle();
        // The new count and the telling together have to cost one reload, not one each.
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(screen->loadSection()->numberOfRows(), 1u);
        EXPECT_EQ(screen->loadSection()->stringForInactiveState(),
            platform::localizedString(QStringLiteral("cLoadMoreMessagesEllipsis")).arg(10));
        // The load row is the table's third section on a tablet but sits in the bar on a phone, so
        // each is looked for in its own place.
        if (tablet) {
            EXPECT_EQ(screen->tableView()->numberOfRowsInSection(2), 1);
        } else {
            EXPECT_FALSE(screen->actionBar()->isHidden());
            EXPECT_TRUE(shownTexts().contains(screen->loadSection()->stringForInactiveState()));
        }
        // Told again with nothing new, it stays as it is.
        screen->emailClientIdleStateDidChange(client.get());
        settle();
        EXPECT_EQ(reloads, 1);
        closeScreens();
    }
}

TEST_F(EmailMessagesScreenTest, PullToRefreshFetchesTheNewArrivalsOnTopOfTheLoaded)
{
    struct Case
    {
        const char *name;
        quint64 known;
        quint64 total;
        quint64 fetched;
    };
    // The range is the loaded 35 plus what has arrived since the known count: 60 - 57 = 3 gives
    // 38, and no arrivals give 35. Without a known count there is no difference to take, and all
    // 60 are asked for.
    const QList<Case> cases { { "three new", 57, 60, 38 }, { "none new", 60, 60, 35 },
        { "count never known", KREmailBox::NotFound, 60, 60 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        state = std::make_shared<ListedMailboxState>();
        listedClient();
        openList();
        loadUpTo(35);
        ASSERT_EQ(subjects().size(), 35);
        // Set after the pages are loaded, to play a mailbox that held fewer messages when it was
        // last counted.
        screen->setMessagesCount(c.known);
        const qsizetype before = state->recorded().size();
        screen->pullToRefreshAction();
        // The ID is there as soon as the pull is made, before anything is served, and has to be
        // empty again when the refresh has ended.
        EXPECT_FALSE(screen->refreshOperationID().isEmpty());
        ASSERT_TRUE(serveFetches(before));
        // Count requests are not recorded, so the last range belongs to the refresh's page.
        EXPECT_EQ(state->recorded().constLast(), (KREmailMessagesRange { 0, c.fetched }));
        EXPECT_EQ(screen->messagesCount(), c.total);
        EXPECT_TRUE(screen->refreshOperationID().isEmpty());
        EXPECT_FALSE(screen->isLoading());
        closeScreens();
        client.reset();
    }
}

TEST_F(EmailMessagesScreenTest, AFailureShowsTheErrorsAlertAndKeepsTheList)
{
    listedClient();
    openList();
    loadUpTo(35);
    const QStringList before = subjects();
    ASSERT_EQ(before.size(), 35);
    // Switched on only after 35 messages are loaded, so just the next page fails and there is a
    // list to keep.
    state->failFetches = true;
    screen->refreshTableViewSectionDidRefresh(screen->loadSection().get());
    // The failure's alert, then the idle screen: idle alone may come before the fetch has run.
    ASSERT_TRUE(serveUntil([this] { return !interface.alerts.empty(); }));
    ASSERT_TRUE(serveIdle());
    EXPECT_EQ(subjects(), before);
    // A failure has to clear the IDs and the row's refreshing state just as a success does, or the
    // screen would go on looking busy.
    EXPECT_TRUE(screen->loadOperationID().isEmpty());
    EXPECT_TRUE(screen->refreshOperationID().isEmpty());
    EXPECT_FALSE(screen->loadSection()->isRefreshing());
    EXPECT_TRUE(screens().contains(KREmailMessagesViewController::FailureAnalyticsScreen));
}

TEST_F(EmailMessagesScreenTest, ChoosingAMessageMarksItSeenAndOpensIt)
{
    listedClient();
    openList();
    const KREmailMessageBasePtr first = screen->emailMessages().constFirst();
    // Made unseen first, so that the change can only come from the tap.
    first->setSeen(false);
    // Row 0 of section 1 is the newest message; section 0 holds the search row.
    tapRow(screen->tableView(), 0, 1);
    // The provider's own marking does nothing, so the flag has to be set on this side, without
    // waiting for the server.
    EXPECT_TRUE(first->isSeen());
    ASSERT_TRUE(navigation);
    auto opened = std::dynamic_pointer_cast<KREmailMessageViewController>(navigation->viewControllers().back());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->emailMessage(), first);
    EXPECT_EQ(opened->title(), QStringLiteral("Message 60"));
}

TEST_F(EmailMessagesScreenTest, MailboxOpensItsNewestMessagesFromTheServer)
{
    ASSERT_TRUE(testsupport::testMailServer());
    client = KREmailClient::create(mailAccount("bulk", "secret-bulk", "Bulk"));
    boxes = std::make_shared<KREmailBoxesViewController>(client);
    split = std::make_shared<KRCompactSplitViewController>(boxes);
    split->reloadData();
    show(split);
    client->fetchEmailBoxes();
    ASSERT_TRUE(serveUntil([this] { return client->isIdle() && !client->emailBoxes().isEmpty(); }));
    settle();
    // No row was tapped: once the mailboxes are listed, the split is expected to show the messages
    // list by itself.
    auto *messages = qobject_cast<KREmailMessagesViewController *>(split->detailViewController());
    ASSERT_TRUE(messages);
    ASSERT_TRUE(serveUntil([messages] { return messages->emailMessages().size() == 10; }));
    ASSERT_TRUE(serveUntil([this] { return client->isIdle(); }));
    settle();
    // The newest ten by position, the next 25 below them (their order is their dates').
    const auto loaded = [messages] {
        QSet<QString> out;
        for (const KREmailMessageBasePtr &message : messages->emailMessages())
            out << message->subject();
        return out;
    };
    const auto expected = [](int from) {
        QSet<QString> out;
        // The bulk mailbox is expected to end at message 120. From 111 that makes ten messages,
        // from 86 it makes 35, the sizes after the first and the second page.
        for (int number = from; number <= 120; ++number)
            out << QStringLiteral("Message %1").arg(number);
        return out;
    };
    EXPECT_EQ(loaded(), expected(111));
    messages->refreshTableViewSectionDidRefresh(messages->loadSection().get());
    ASSERT_TRUE(serveUntil([messages] { return messages->emailMessages().size() == 35; }));
    EXPECT_EQ(loaded(), expected(86));
}

TEST_F(EmailMessagesScreenTest, TheSearchRowTakesNoFocusByItself)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        openListedMailbox(tablet);
        // The window becoming active hands the keyboard focus on by itself; the list stays.
        QApplication::setActiveWindow(window.get());
        window->activateWindow();
        settle();
        // The test sees that the row took no focus by the search screen staying closed.
        EXPECT_FALSE(screen->searchViewControllerVisible());
        closeScreens();
    }
}

// The search row waits above the list; a finger pulling the list down brings it out, and a tap
// on it opens the search screen, phone and tablet.
TEST_F(EmailMessagesScreenTest, PullingTheListDownShowsTheSearchRowThatOpensTheSearch)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        openListedMailbox(tablet);
        platform::ui::TableView *table = screen->tableView();
        const QRectF row = table->rectForRowAtIndexPath(platform::ui::IndexPath::forRow(0, 0));
        // The row counts as shown when its top is not above the visible area, with half a point of
        // tolerance. For a row at 0, an offset of 40 reads as hidden and 0.3 as shown.
        auto rowShown = [&] { return row.top() >= table->contentOffset().y() - 0.5; };
        EXPECT_FALSE(rowShown()) << "hidden at first";
        // The finger starts 100 below the visible top of the list, converted to the window's
        // coordinates, and ends 120 lower.
        const QPointF from = table->convertPointToView(
            QPointF(table->bounds().center().x(), table->contentOffset().y() + 100), window.get());
        testsupport::drag(*window, from, from + QPointF(0, 120), 12, &clock, std::chrono::milliseconds(16));
        settle();
        // The table can go on moving after the finger has left it, so the row is looked for
        // repeatedly.
        ASSERT_TRUE(serveUntil(
            [&] {
                settle();
                return rowShown();
            },
            5000))
            << table->contentOffset().y();
        // Converted only now, because the row's place in the window depends on how far the list is
        // scrolled.
        const QPointF field = table->convertPointToView(row.center(), window.get());
        testsupport::tap(*window, field);
        settle();
        EXPECT_TRUE(screen->searchViewControllerVisible());
        // Hidden without animation, so that the search is gone before the screens are closed for
        // the next pass.
        screen->hideSearchViewControllerAnimated(false);
        closeScreens();
    }
}
