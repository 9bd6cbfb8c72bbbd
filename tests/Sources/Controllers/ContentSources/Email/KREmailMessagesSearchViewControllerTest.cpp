/*
 * Drives the message search screen through a scripted provider that the test can block, and once
 * against the shared test mail server. The fixture builds a client and a mailbox with three known
 * messages, shows a messages list and opens the search from it, so the search screen is reached
 * through the list. Tests then type text, choose a criterion or call delegate methods by hand, and
 * compare the messages shown and the operations the script recorded. scriptedClient has to run
 * before openSearch, because the list is built from the client and mailbox it makes.
 */
#include "EmailClientsScreensFixture.h"

#include "KREmailClient.h"
#include "KREmailMessageBase.h"
#include "KREmailMessagesSearchViewController.h"
#include "KREmailMessagesViewController.h"
#include "ScriptedEmailClientProvider.h"

#include "Sources/ui/KRSearchBar.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include <gtest/gtest.h>

using testsupport::EmailProviderScript;
using testsupport::ScriptedEmailClientProvider;
using Criteria = KRSearchEmailMessagesTableViewSection;

namespace {

KREmailMessageBasePtr searchTestMessage(const QString &headers)
{
    // Only headers are given, so whatever a test matches has to stand in a header field.
    return std::make_shared<KREmailMessageBase>(KRMIMEHeaders::MIMEHeadersFromString(headers));
}

QStringList searchSubjects(const QList<KREmailMessageBasePtr> &messages)
{
    QStringList out;
    for (const KREmailMessageBasePtr &message : messages)
        out << message->subject();
    return out;
}

class EmailSearchScreenTest : public EmailClientsScreensTest
{
protected:
    void releaseScreens() override
    {
        search.reset();
        list.reset();
    }
    void TearDown() override
    {
        // A test that stops halfway can leave the provider blocked. It is released first, so that
        // the operation can end before the screens and the client are torn down; script is null if
        // a test ended before making one.
        if (script && script->isBlocked())
            script->release();
        EmailClientsScreensTest::TearDown();
        client.reset();
        // The provider is installed for the whole process, so it is taken out once the client is
        // gone and the regular one is put back for the tests that follow.
        ScriptedEmailClientProvider::install(nullptr);
        KRIPWorksEmailClientProvider::install();
    }
    void scriptedClient(bool serverSearch)
    {
        script = std::make_shared<EmailProviderScript>();
        // Set before the client exists, so the first answer the client gets already carries the
        // right value.
        script->setServerSearchSupported(serverSearch);
        ScriptedEmailClientProvider::install(script);
        client = KREmailClient::create(mailAccount("scripted", "secret", "Scripted"));
        // The engine's answer is known once it has run something.
        client->verifyAccount();
        ASSERT_TRUE(serveUntil([this] { return client->isIdle(); }));
        box = KREmailBoxBase::create(QStringLiteral("INBOX"));
        // Each message has "ann" in a different field: the first in From, the second in To, the
        // third in Subject. One typed word can therefore tell all criteria apart. The dates fall
        // by a minute each, so newest first is also the order of this list.
        const QList<KREmailMessageBasePtr> messages {
            searchTestMessage("From: Ann Lee <ann@example.com>\r\nTo: reader@example.org\r\nSubject: Quarterly REPORT\r\n"
                              "Date: Mon, 7 Dec 2026 10:03:00 +0000\r\n"),
            searchTestMessage("From: Paul <paul@example.org>\r\nTo: ann.board@example.org\r\nSubject: Lunch\r\n"
                              "Date: Mon, 7 Dec 2026 10:02:00 +0000\r\n"),
            searchTestMessage("From: news@library.example\r\nSubject: Annual meeting\r\n"
                              "Date: Mon, 7 Dec 2026 10:01:00 +0000\r\n"),
        };
        // The count and the range filed from position 0 agree, which leaves no message of this
        // mailbox unloaded.
        box->setNumberOfMessages(3);
        box->setEmailMessages(messages, 0, 3);
    }
    // The search screen over its messages list, opened by the search row.
    void openSearch()
    {
        list = std::make_shared<KREmailMessagesViewController>(client, box);
        show(list);
        list->showSearchViewController();
        settle();
        search.reset();
        ASSERT_TRUE(list->searchViewControllerVisible());
    }
    KREmailMessagesSearchViewController *searchScreen() { return list->searchViewController(); }
    // Types into the search bar's field as the keyboard would.
    void type(const QString &text)
    {
        // Going through the text field exercises the search bar's own route to the filter instead
        // of calling the filter directly.
        typeInto(searchScreen()->searchBar()->textField(), text);
        settle();
    }

    std::shared_ptr<EmailProviderScript> script;
    KREmailClientPtr client;
    KREmailBoxBasePtr box;
    std::shared_ptr<KREmailMessagesViewController> list;
    std::shared_ptr<KREmailMessagesSearchViewController> search;
};

} // namespace

TEST(KRSearchEmailMessagesTableViewSection, MatchesByCriterionIgnoringCase)
{
    const auto message = searchTestMessage(
        "From: Ann Lee <ann@example.com>\r\nTo: reader@example.org\r\nSubject: Quarterly REPORT\r\n");
    const auto noReceiver = searchTestMessage("From: ann@example.com\r\nSubject: Hi\r\n");
    struct Case
    {
        KREmailMessageBasePtr message;
        quint32 criteria;
        const char *text;
        bool matches;
    };
    // From matches the name as well as the address, and All finds a word in the subject or the
    // receiver. Criterion 7 has to match nothing although "ann" is in the sender, so an unknown
    // value must not act like All. The message without a To field has to give no match for "a".
    const QList<Case> cases {
        { message, Criteria::From, "lee", true },
        { message, Criteria::From, "ANN@EXAMPLE", true },
        { message, Criteria::To, "lee", false },
        { message, Criteria::To, "reader", true },
        { message, Criteria::Subject, "report", true },
        { message, Criteria::From, "quarterly", false },
        { message, Criteria::All, "quarterly", true },
        { message, Criteria::All, "READER", true },
        { message, Criteria::All, "nowhere", false },
        { message, 7, "ann", false },
        { noReceiver, Criteria::To, "a", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(Criteria::emailMessageMatchCriteria(*c.message, c.criteria, QLatin1String(c.text)), c.matches)
            << c.criteria << " " << c.text;
}

TEST_F(EmailSearchScreenTest, TypingFiltersTheLoadedMessagesUnderTheCriterion)
{
    scriptedClient(true);
    openSearch();
    EXPECT_EQ(searchSubjects(searchScreen()->emailMessages()).size(), 3);
    EXPECT_NEAR(searchScreen()->transluentView()->alpha(), 1.0, 0.01);
    struct Case
    {
        qint64 segment;
        const char *text;
        QStringList found;
    };
    // The segment index doubles as the criterion. "ann" finds the sender's message under 0, the
    // receiver's under 1, the subject's under 2 and all three under 3; the empty text lifts the
    // filter.
    const QList<Case> cases {
        { 0, "ann", { "Quarterly REPORT" } },
        { 1, "ann", { "Lunch" } },
        { 2, "ann", { "Annual meeting" } },
        { 3, "ANN", { "Quarterly REPORT", "Lunch", "Annual meeting" } },
        { 3, "", { "Quarterly REPORT", "Lunch", "Annual meeting" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.segment << " " << c.text);
        // No finger touches the control here, so its index and the screen's criterion are both set
        // by hand and have to agree.
        searchScreen()->criteriaControl()->setSelectedSegmentIndex(c.segment);
        searchScreen()->changeSerchCriteria(c.segment);
        type(QLatin1String(c.text));
        settle();
        EXPECT_EQ(searchSubjects(searchScreen()->emailMessages()), c.found);
        // Checking the table too catches a filter that changes the messages but leaves the old
        // rows standing.
        EXPECT_EQ(searchScreen()->tableView()->numberOfRowsInSection(0), c.found.size());
    }
    // Choosing a result opens it through the list; the search stays.
    type(QStringLiteral("lunch"));
    // The criterion is still 3 from the last case and "lunch" leaves a single result, so row 0 is
    // that message.
    searchScreen()->didSelectRowAtIndexPath(searchScreen()->tableView(), platform::ui::IndexPath::forRow(0, 0));
    settle();
    EXPECT_TRUE(list->searchViewControllerVisible());
    // The two are the list and the opened message; the search screen is not an entry of its own.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(EmailSearchScreenTest, ServerRowOnlyForAccountsThatSearchOnTheServer)
{
    // Each pass makes its own script, so operations recorded in one cannot satisfy the check in
    // the other.
    for (const bool serverSearch : { false, true }) {
        SCOPED_TRACE(serverSearch);
        scriptedClient(serverSearch);
        openSearch();
        EXPECT_EQ(searchScreen()->sections().size(), serverSearch ? 2 : 1);
        type(QStringLiteral("ann"));
        // The wait below has two limits because it proves two things. With server search it ends
        // as soon as the operation is recorded, and 30000 is just the ceiling; without it, the
        // full 300 passes to show that nothing came.
        searchScreen()->searchBarSearchButtonClicked(searchScreen()->searchBar());
        // A search asked for reaches the engine; none is asked for without server search.
        EXPECT_EQ(serveUntil(
                      [this] { return script->operations().contains(QStringLiteral("searchForMessagesWithCriteria")); },
                      serverSearch ? 30000 : 300),
            serverSearch);
        closeScreens();
        client.reset();
    }
}

TEST_F(EmailSearchScreenTest, BusyClientShowsSearchingAndTheRowStartsNothing)
{
    scriptedClient(true);
    openSearch();
    type(QStringLiteral("ann"));
    // A blocked count fetch keeps the client busy for as long as the test needs. Waiting until it
    // is blocked makes sure the operation is really running before the row is looked at.
    script->setBehaviour("fetchNumberOfMessagesInEmailBox", EmailProviderScript::Outcome::Block);
    client->fetchNumberOfMessagesInEmailBox(box);
    ASSERT_TRUE(script->waitUntilBlocked());
    ASSERT_TRUE(serveUntil([this] { return searchScreen()->refreshSection()->isRefreshing(); }));
    EXPECT_EQ(searchScreen()->refreshSection()->stringForActiveState(), platform::localizedString(QStringLiteral("cSearching")));
    searchScreen()->refreshTableViewSectionDidRefresh(searchScreen()->refreshSection().get());
    script->release();
    // The record is read only after the client is idle again: a search wrongly queued behind the
    // blocked fetch would run only now.
    ASSERT_TRUE(serveUntil([this] { return client->isIdle(); }));
    EXPECT_FALSE(script->operations().contains(QStringLiteral("searchForMessagesWithCriteria")));
    EXPECT_FALSE(searchScreen()->refreshSection()->isRefreshing());
}

TEST_F(EmailSearchScreenTest, LateServerResultsForAnotherSearchAreIgnored)
{
    scriptedClient(true);
    openSearch();
    // The section's delegate methods are called directly, so each result arrives exactly when the
    // test wants it.
    const auto section = searchScreen()->emailMessagesSection();
    type(QStringLiteral("ann"));
    const QList<KREmailMessageBasePtr> found { searchTestMessage("Subject: From the server\r\n") };
    struct Case
    {
        const char *name;
        quint32 criteria;
        QString text;
        QStringList shown;
    };
    // The field holds "ann" and no criterion was chosen, so the current search is From with "ann".
    // Results for "an" or for To leave the locally filtered message in place. The accepted case
    // stands last because it replaces what is shown.
    const QList<Case> cases {
        { "another text", Criteria::From, QStringLiteral("an"), { "Quarterly REPORT" } },
        { "another criterion", Criteria::To, QStringLiteral("ann"), { "Quarterly REPORT" } },
        { "the current search", Criteria::From, QStringLiteral("ann"), { "From the server" } },
    };
    for (const Case &c : cases) {
        section->emailClientDidFindMessages(client.get(), found, c.criteria, c.text, box);
        EXPECT_EQ(searchSubjects(searchScreen()->emailMessages()), c.shown) << c.name;
    }
    // The start of a matching server search empties the list, so local matches are not mistaken
    // for the server's answer.
    section->emailClientWillSearchForMessagesWithCriteria(client.get(), Criteria::From, QStringLiteral("ann"), box);
    EXPECT_TRUE(searchScreen()->emailMessages().isEmpty());
    // Server results are shown again first, so that the fetch after them has something to replace.
    section->emailClientDidFindMessages(client.get(), found, Criteria::From, QStringLiteral("ann"), box);
    // A message fetch brings the local filter back.
    section->emailClientDidFetchMessages(client.get(), {}, KREmailMessagesRange { 0, 3 }, box);
    EXPECT_EQ(searchSubjects(searchScreen()->emailMessages()), QStringList({ "Quarterly REPORT" }));
}

TEST_F(EmailSearchScreenTest, ServerSearchFindsMessagesOnTheServer)
{
    ASSERT_TRUE(testsupport::testMailServer());
    client = KREmailClient::create(mailAccount("imap", "secret-imap", "IMAP"));
    client->fetchEmailBoxes();
    ASSERT_TRUE(serveUntil([this] { return client->isIdle() && !client->emailBoxes().isEmpty(); }));
    // The mailbox is taken from the client's own listing, not created here, so the search runs on
    // the object the client knows.
    for (const KREmailBoxBasePtr &listed : client->emailBoxes())
        if (listed->name() == QLatin1String("INBOX"))
            box = listed;
    ASSERT_TRUE(box);
    ASSERT_TRUE(client->isServerSearchSupported());
    openSearch();
    // Opening the list can start a page load, and the server row starts nothing while the client
    // is busy.
    ASSERT_TRUE(serveUntil([this] { return client->isIdle(); }));
    EXPECT_EQ(searchScreen()->sections().size(), 2);
    searchScreen()->criteriaControl()->setSelectedSegmentIndex(Criteria::Subject);
    searchScreen()->changeSerchCriteria(Criteria::Subject);
    type(QStringLiteral("quarterly"));
    searchScreen()->refreshTableViewSectionDidRefresh(searchScreen()->refreshSection().get());
    // Idle alone could be true before the search has started, hence the second condition.
    ASSERT_TRUE(serveUntil([this] { return client->isIdle() && !searchScreen()->emailMessages().isEmpty(); }));
    EXPECT_EQ(searchSubjects(searchScreen()->emailMessages()), QStringList({ "Quarterly report" }));
}

// Going back from the messages list (the back button's action) ends the client's work: the
// running page load is interrupted and what waited behind it is dropped, on phones and tablets.
TEST_F(EmailSearchScreenTest, GoingBackFromTheListAbortsTheClientsWork)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        // Nothing in the loop switches back from the tablet, so the phone pass has to come first.
        if (tablet)
            useTablet();
        scriptedClient(false);
        // Set before the list is shown, because the list starts its first page load by itself.
        script->setBehaviour(QStringLiteral("fetchMessagesFromRange"), EmailProviderScript::Outcome::Block);
        box = KREmailBoxBase::create(QStringLiteral("INBOX"));
        // A plain screen lies under the list, so that going back has somewhere to go.
        show(std::make_shared<platform::ui::ViewController>());
        list = std::make_shared<KREmailMessagesViewController>(client, box);
        navigation->pushViewController(list, false);
        settle();
        ASSERT_TRUE(script->waitUntilBlocked());
        // Asked for while the page load is blocked, so it can only wait in the queue.
        const QString queued = client->fetchNumberOfMessagesInEmailBox(box);
        ASSERT_TRUE(client->containsOperationWithID(queued));
        ViewControllerUIAdditions::back(list.get());
        settle();
        EXPECT_FALSE(client->containsOperationWithID(queued));
        // The test does not release the script in this loop, so the block has to end through the
        // interrupt.
        EXPECT_TRUE(serveUntil([this] { return client->isIdle() && !script->isBlocked(); }));
        EXPECT_TRUE(script->calls().contains(QStringLiteral("interrupt")));
        // Leaving the queue is not enough: the dropped request must not have reached the provider
        // either.
        EXPECT_FALSE(script->calls().contains(QStringLiteral("fetchNumberOfMessagesInEmailBox")));
        closeScreens();
        client.reset();
    }
}
