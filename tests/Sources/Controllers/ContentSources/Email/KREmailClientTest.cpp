/*
 * Drives an email client from the test thread while its worker talks to a scripted engine that
 * succeeds, fails, throws or blocks on demand. A request returns an operation ID, or a null one
 * when nothing is queued; the outcome comes back to the creating thread, where the recorder turns
 * it into short strings such as "didVerify" or "fail:-1". Tests often block one call, wait until
 * the worker is inside it, change the queue or the client, and then release. The script's log
 * tells what reached the engine and the recorder what reached the delegate; the two can differ, as
 * work may run without being reported.
 */
#include "EmailClientRecorder.h"

#include "KRErrorEmailClientError.h"
#include "ScriptedEmailClientProvider.h"
#include "TestSupport.h"

#include "platform/Scheduler.h"

#include <gtest/gtest.h>

using testsupport::EmailProviderScript;
using testsupport::ScriptedEmailClientProvider;
using Outcome = EmailProviderScript::Outcome;

namespace {

KREmailAccountBasePtr clientTestAccount()
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAddress(QStringLiteral("jane@example.org"));
    account->setPassword(QStringLiteral("secret"));
    account->setHostname(QStringLiteral("imap.example.org"));
    account->setProtocol(QStringLiteral("IMAP"));
    account->setUsingSSL(true);
    account->setAccountDescription(QStringLiteral("Work"));
    return account;
}

KREmailMessageBasePtr clientTestMessage()
{
    return std::make_shared<KREmailMessageBase>(std::make_shared<KRMIMEHeaders>());
}

class EmailClientTest : public ::testing::Test
{
protected:
    // The script is installed before a request is made, since the client makes its engine when it
    // first needs one. The client is created here so that the test thread is the one its callbacks
    // come to.
    void SetUp() override
    {
        script = std::make_shared<EmailProviderScript>();
        ScriptedEmailClientProvider::install(script);
        client = KREmailClient::create(clientTestAccount());
        client->addDelegate(&recorder);
    }

    void TearDown() override
    {
        // A call still blocked would keep its worker and engine alive, and the wait for zero
        // providers below would run out.
        if (script->isBlocked())
            script->release();
        client->removeDelegate(&recorder);
        // The tests read recorder.events without a lock, which holds only as long as no callback
        // comes on another thread.
        EXPECT_EQ(recorder.offThreadCalls, 0);
        client.reset();
        // Every worker has ended once its engine is gone.
        EXPECT_TRUE(testsupport::waitUntil([this] { return script->providersAlive() == 0; }));
        ScriptedEmailClientProvider::install(nullptr);
    }

    bool waitForEvent(const QString &event)
    {
        return testsupport::waitUntil([&] { return recorder.events.contains(event); });
    }

    // Until the worker has nothing left and the client is idle again.
    bool waitUntilSettled()
    {
        // The client's state and the delegate's "idle" event are waited for separately, as the
        // event may still be on its way when the state has changed. An empty event list does not
        // count as settled: after a clear() a new "idle" has to arrive.
        return testsupport::waitUntil([this] {
            return client->isIdle() && client->currentOperationID().isEmpty();
        }) && testsupport::waitUntil([this] { return !recorder.events.isEmpty() && recorder.events.last() == "idle"; });
    }

    std::shared_ptr<EmailProviderScript> script;
    EmailClientRecorder recorder;
    KREmailClientPtr client;
};

} // namespace

TEST_F(EmailClientTest, FreshClientIsIdleValidAndNeedsVerification)
{
    EXPECT_TRUE(client->isIdle());
    EXPECT_TRUE(client->isValid());
    EXPECT_TRUE(client->isVerificationRequired());
    // Creating the client makes no engine; that waits for the first request.
    EXPECT_EQ(script->providersMade(), 0);
    EXPECT_FALSE(KREmailClient::create(nullptr));
}

TEST_F(EmailClientTest, VerificationRunsOnTheWorkerAndReportsOnTheCreatingThread)
{
    const QString ID = client->verifyAccount();
    EXPECT_FALSE(ID.isEmpty());
    ASSERT_TRUE(waitForEvent("didVerify"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(recorder.results(), QStringList({ "willVerify", "didVerify" }));
    EXPECT_FALSE(client->isVerificationRequired());
    EXPECT_FALSE(client->lastError());
    // A finished operation is forgotten, so its ID no longer matches.
    EXPECT_FALSE(client->containsOperationWithID(ID));
}

TEST_F(EmailClientTest, HigherPriorityRunsFirstAndAnOperationAddedDuringARunGoesNext)
{
    script->setBehaviour("verifyAccount", Outcome::Block);
    const KREmailMessageBasePtr message = clientTestMessage();
    client->verifyAccount();
    ASSERT_TRUE(script->waitUntilBlocked());
    // Added while the verification runs: the additional information first, at priority -1.
    const QString infoID = client->fetchEmailMessageAdditionalInfo(message);
    // Body fetches rank above priority -1, so both overtake the information request that was
    // queued before them.
    const QString firstBodyID = client->fetchEmailMessageBody(message);
    const QString secondBodyID = client->fetchEmailMessageBody(message);
    EXPECT_TRUE(client->containsOperationWithID(infoID));
    EXPECT_FALSE(client->currentOperationID().isEmpty());
    script->release();
    ASSERT_TRUE(waitForEvent("didFetchAdditionalInfo"));
    ASSERT_TRUE(waitUntilSettled());
    // The log holds method names, so it cannot show which body fetch ran first. The differing IDs
    // checked below show that two requests for the same message are not merged.
    EXPECT_EQ(script->operations(),
        QStringList(
            { "verifyAccount", "fetchEmailMessageBody", "fetchEmailMessageBody", "fetchEmailMessageAdditionalInfo" }));
    EXPECT_TRUE(message->didFetchAdditionalInfo());
    // Already fetched: nothing is queued.
    EXPECT_TRUE(client->fetchEmailMessageAdditionalInfo(message).isNull());
    EXPECT_NE(firstBodyID, secondBodyID);
}

// One failure ends the batch: the verification has already succeeded, the listing fails, and the
// message count behind it is dropped without an event of its own. The number after "fail:" is the
// error code, here -1 for UnknownError.
TEST_F(EmailClientTest, FailureOfTheSecondOfThreeIsReportedOnceAndTheThirdNeverRuns)
{
    script->setBehaviour("verifyAccount", Outcome::Block);
    script->setBehaviour("fetchEmailBoxes", Outcome::Fail, EmailClientError::UnknownError);
    client->verifyAccount();
    ASSERT_TRUE(script->waitUntilBlocked());
    client->fetchEmailBoxes();
    const QString thirdID = client->fetchNumberOfMessagesInEmailBox(KREmailBoxBase::create(QStringLiteral("INBOX")));
    script->release();
    ASSERT_TRUE(waitForEvent("fail:-1"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(recorder.results(), QStringList({ "willVerify", "didVerify", "willFetchBoxes", "fail:-1" }));
    EXPECT_EQ(script->operations(), QStringList({ "verifyAccount", "fetchEmailBoxes" }));
    EXPECT_FALSE(client->containsOperationWithID(thirdID));
    // The error carries the operation's name and the account, so a receiver can tell what failed
    // and on which host without asking the client.
    ASSERT_TRUE(client->lastError());
    EXPECT_EQ(
        EmailClientError::emailClientOperationName(*client->lastError()), KREmailClientOperation::FetchEmailBoxesName);
    const KREmailAccountPtr attached = EmailClientError::emailAccount(*client->lastError());
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->hostname(), QStringLiteral("imap.example.org"));
}

// The exception must not leave the worker's thread, where it would end the process. It becomes an
// error with code -1 and the operation's name, and a later request is served as before.
TEST_F(EmailClientTest, AnExceptionInTheEngineIsTheOperationsFailureAndTheWorkerGoesOn)
{
    script->setBehaviour("fetchEmailBoxes", Outcome::Throw);
    client->fetchEmailBoxes();
    ASSERT_TRUE(waitForEvent("fail:-1"));
    ASSERT_TRUE(waitUntilSettled());
    ASSERT_EQ(recorder.failures.size(), 1);
    EXPECT_EQ(EmailClientError::emailClientOperationName(*recorder.failures.first()),
        KREmailClientOperation::FetchEmailBoxesName);
    // The worker still serves.
    client->verifyAccount();
    ASSERT_TRUE(waitForEvent("didVerify"));
}

// Code -998 belongs to HostUnreachableError. The attempt proved nothing about the account, so
// verification is still required afterwards.
TEST_F(EmailClientTest, AnOperationThatFailsAtOnceCarriesItsName)
{
    script->setBehaviour("verifyAccount", Outcome::Fail, EmailClientError::HostUnreachableError);
    client->verifyAccount();
    ASSERT_TRUE(waitForEvent("fail:-998"));
    ASSERT_EQ(recorder.failures.size(), 1);
    EXPECT_EQ(EmailClientError::emailClientOperationName(*recorder.failures.first()),
        KREmailClientOperation::VerifyAccountName);
    EXPECT_EQ(recorder.failures.first()->localizedDescription(), QStringLiteral("Email host is unreachable"));
    EXPECT_TRUE(client->isVerificationRequired());
}

TEST_F(EmailClientTest, AbortingAPendingOperationRemovesItWithoutACallback)
{
    script->setBehaviour("verifyAccount", Outcome::Block);
    client->verifyAccount();
    ASSERT_TRUE(script->waitUntilBlocked());
    const QString pending = client->fetchEmailBoxes();
    // The operation has not begun, so there is nothing to interrupt: it is gone before this call
    // returns, and the delegate hears nothing about it.
    client->abortOperationWithID(pending);
    EXPECT_FALSE(client->containsOperationWithID(pending));
    script->release();
    ASSERT_TRUE(waitForEvent("didVerify"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(recorder.results(), QStringList({ "willVerify", "didVerify" }));
    EXPECT_EQ(script->operations(), QStringList({ "verifyAccount" }));
}

TEST_F(EmailClientTest, AMailboxListingQueuedOrRunningAnswersLaterRequests)
{
    script->setBehaviour("verifyAccount", Outcome::Block);
    client->verifyAccount();
    ASSERT_TRUE(script->waitUntilBlocked());
    // Queued: a second request adds nothing.
    EXPECT_FALSE(client->fetchEmailBoxes().isNull());
    EXPECT_TRUE(client->fetchEmailBoxes().isNull());
    // The queued listing has not started yet, so it still picks up the behaviour set here.
    script->setBehaviour("fetchEmailBoxes", Outcome::Fail, EmailClientError::UnknownError);
    script->release();
    ASSERT_TRUE(waitForEvent("fail:-1"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(script->operations(), QStringList({ "verifyAccount", "fetchEmailBoxes" }));
    // Once it has failed the mailboxes can be asked for again; while that one runs, nothing more.
    script->setBehaviour("fetchEmailBoxes", Outcome::Block);
    EXPECT_FALSE(client->fetchEmailBoxes().isNull());
    ASSERT_TRUE(script->waitUntilBlocked());
    EXPECT_TRUE(client->fetchEmailBoxes().isNull());
    script->release();
    ASSERT_TRUE(waitUntilSettled());
    // Four listing requests led to two runs: the second and the fourth found one already queued or
    // running and returned a null ID.
    EXPECT_EQ(script->operations(), QStringList({ "verifyAccount", "fetchEmailBoxes", "fetchEmailBoxes" }));
}

TEST_F(EmailClientTest, AbortInterruptsTheRunningCallWhichDoesNotCountAsVerified)
{
    script->setBehaviour("verifyAccount", Outcome::Block);
    const QString running = client->verifyAccount();
    ASSERT_TRUE(script->waitUntilBlocked());
    client->abortOperationWithID(running);
    ASSERT_TRUE(waitForEvent("interrupt:none"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(recorder.results(), QStringList({ "willVerify", "interrupt:none" }));
    // The worker is stuck inside verifyAccount, so the interrupt has to come from another thread.
    // An interruption asked for by the caller has no error, hence "none" in the event and no
    // lastError().
    EXPECT_TRUE(script->calls().contains("interrupt"));
    EXPECT_TRUE(client->isVerificationRequired());
    EXPECT_FALSE(client->lastError());
}

TEST_F(EmailClientTest, AbortInterruptsTheRunningCallAndDropsTheQueue)
{
    script->setBehaviour("verifyAccount", Outcome::Block);
    client->verifyAccount();
    ASSERT_TRUE(script->waitUntilBlocked());
    const QString pending = client->fetchEmailBoxes();
    client->abort();
    EXPECT_FALSE(client->containsOperationWithID(pending));
    // abort() clears what the client shows at once, while the interrupted call may still be
    // returning on the worker. Its interruption is therefore reported later and has to be waited
    // for.
    EXPECT_TRUE(client->currentOperationID().isEmpty());
    ASSERT_TRUE(waitForEvent("interrupt:none"));
    ASSERT_TRUE(waitUntilSettled());
    // On failure the engine's and the delegate's logs are printed together, since the order across
    // the two threads is what explains it.
    EXPECT_EQ(script->operations(), QStringList({ "verifyAccount" }))
        << script->calls().join(",").toStdString() << " / " << recorder.events.join(",").toStdString();
}

TEST_F(EmailClientTest, GoingToTheBackgroundWhileBusyReportsInterruptionAndWhileIdleNothing)
{
    // With the manual clock, delayed work runs when the test advances it. Advancing by 0 ms is
    // enough for work that is due now, yet still shows that the report is not made inside the call
    // itself.
    platform::ScopedManualScheduler clock;
    client->backgroundTaskDidEnterBackground();
    clock.advance(std::chrono::milliseconds(0));
    // The predicate is never true, so this wait runs to its limit and gives an unwanted event time
    // to show up.
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(recorder.events.isEmpty());

    script->setBehaviour("fetchEmailBoxes", Outcome::Block);
    client->fetchEmailBoxes();
    ASSERT_TRUE(waitForEvent("willFetchBoxes"));
    ASSERT_TRUE(script->waitUntilBlocked());
    client->backgroundTaskDidEnterBackground();
    EXPECT_FALSE(recorder.events.contains("interrupt:-997")); // not before the delay has passed
    clock.advance(std::chrono::milliseconds(0));
    // Two interruptions follow: the client's own, with code -997 and delivered inside advance(),
    // and that of the blocked call, which has no error and comes through the worker.
    EXPECT_TRUE(recorder.events.contains("interrupt:-997"));
    ASSERT_TRUE(waitForEvent("interrupt:none"));
    EXPECT_FALSE(recorder.events.contains("didFetchBoxes"));
    // Disconnecting is the worker's job and happens apart from the reports, so it gets a wait of
    // its own.
    EXPECT_TRUE(testsupport::waitUntil([this] { return script->calls().contains("disconnect"); }));
}

TEST_F(EmailClientTest, GoingToTheBackgroundWhileIdleReportsOnlyWhenCallsWait)
{
    platform::ScopedManualScheduler clock;
    // Fetching additional information leaves the client idle: the body waits behind it.
    script->setBehaviour("fetchEmailMessageAdditionalInfo", Outcome::Block);
    const KREmailMessageBasePtr message = clientTestMessage();
    client->fetchEmailMessageAdditionalInfo(message);
    ASSERT_TRUE(script->waitUntilBlocked());
    const QString waiting = client->fetchEmailMessageBody(message);
    ASSERT_TRUE(client->isIdle());
    client->backgroundTaskDidEnterBackground();
    EXPECT_FALSE(client->containsOperationWithID(waiting));
    EXPECT_FALSE(recorder.events.contains("interrupt:none")); // not before the delay has passed
    clock.advance(std::chrono::milliseconds(0));
    // The client counts as idle, but a waiting body fetch was dropped, so one interruption is
    // reported. It has no error, unlike the -997 of a busy client.
    EXPECT_EQ(recorder.results(), QStringList({ "interrupt:none" }));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_FALSE(recorder.events.contains("didFetchBody"));

    // Idle with nothing waiting: nothing to report, though the worker exists.
    ASSERT_TRUE(testsupport::waitUntil([this] { return script->calls().contains("disconnect"); }));
    ASSERT_TRUE(waitUntilSettled());
    // From here on the list holds just the second trip to the background. results() leaves out
    // "idle", which is why it can be empty after waitUntilSettled() has seen that event.
    recorder.events.clear();
    client->backgroundTaskDidEnterBackground();
    clock.advance(std::chrono::milliseconds(0));
    // One disconnect came from the first trip; the second shows that the worker has handled this
    // one too, so a report would have had its chance.
    ASSERT_TRUE(testsupport::waitUntil([this] { return script->calls().count("disconnect") == 2; }));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_TRUE(recorder.results().isEmpty()) << recorder.events.join(",").toStdString();
    EXPECT_TRUE(client->isVerificationRequired());
}

TEST_F(EmailClientTest, ResultsAfterAResetAreDropped)
{
    script->setBehaviour("fetchEmailBoxes", Outcome::Block);
    client->fetchEmailBoxes();
    ASSERT_TRUE(script->waitUntilBlocked());
    ASSERT_TRUE(waitForEvent("willFetchBoxes"));
    KREmailAccountBasePtr changed = client->emailAccount();
    changed->setPassword(QStringLiteral("new secret"));
    client->setEmailAccount(changed);
    EXPECT_TRUE(client->isIdle());
    // The old worker ends with its engine; what it reported meanwhile never arrives.
    ASSERT_TRUE(testsupport::waitUntil([this] { return script->providersAlive() == 0; }));
    testsupport::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(recorder.events.contains("interrupt:none"));
    EXPECT_FALSE(recorder.events.contains("didFetchBoxes"));
    const QStringList calls = script->calls();
    ASSERT_FALSE(calls.isEmpty());
    // The fetch comes first in the engine's log. Interrupt and disconnect are only checked for
    // presence, not for their order.
    EXPECT_EQ(calls.first(), QStringLiteral("fetchEmailBoxes"));
    EXPECT_TRUE(calls.contains("interrupt"));
    EXPECT_TRUE(calls.contains("disconnect"));
    EXPECT_EQ(script->operations(), QStringList({ "fetchEmailBoxes" }));
}

// What decides is whether the connection settings changed. The description is not one of them: the
// running engine is handed the new account, and verification and mailboxes stay. The password is
// one: both are thrown away, and the next request makes a second engine.
TEST_F(EmailClientTest, PasswordChangeRestartsTheWorkerAndDescriptionChangeDoesNot)
{
    script->setEmailBoxes({ KREmailBoxBase::create(QStringLiteral("INBOX")) });
    client->verifyAccount();
    client->fetchEmailBoxes();
    ASSERT_TRUE(waitForEvent("didFetchBoxes"));
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(script->providersMade(), 1);
    EXPECT_FALSE(client->isVerificationRequired());
    // Mailboxes are held: no new fetch.
    EXPECT_TRUE(client->fetchEmailBoxes().isNull());

    KREmailAccountBasePtr described = client->emailAccount();
    described->setAccountDescription(QStringLiteral("Office"));
    client->setEmailAccount(described);
    EXPECT_TRUE(recorder.events.contains("updateAccount"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return script->calls().contains("setEmailAccount"); }));
    EXPECT_EQ(script->providersMade(), 1);
    EXPECT_FALSE(client->isVerificationRequired());
    EXPECT_EQ(client->emailBoxes().size(), 1);
    EXPECT_EQ(client->emailAccount()->accountDescription(), QStringLiteral("Office"));

    KREmailAccountBasePtr repassworded = client->emailAccount();
    repassworded->setPassword(QStringLiteral("new secret"));
    client->setEmailAccount(repassworded);
    EXPECT_TRUE(client->isVerificationRequired());
    EXPECT_TRUE(client->emailBoxes().isEmpty());
    EXPECT_FALSE(client->fetchEmailBoxes().isNull());
    // Checked without a wait: by the time a request returns, its engine has been made with the
    // account then in force.
    EXPECT_EQ(script->providersMade(), 2);
    EXPECT_EQ(script->lastAccount()->password(), QStringLiteral("new secret"));
    ASSERT_TRUE(testsupport::waitUntil([this] { return recorder.events.count("didFetchBoxes") == 2; }));
}

// Once the client is invalid, a request is refused within the call: it returns a null ID, and the
// failure is recorded before that, so no wait is needed. The failure has no error, so the
// recorder's failed flag is checked as well.
TEST_F(EmailClientTest, AfterInvalidateRequestsFailBeforeTheyReturn)
{
    client->invalidate();
    EXPECT_EQ(recorder.events, QStringList({ "invalid" }));
    EXPECT_FALSE(client->isValid());
    recorder.events.clear();
    const QString ID = client->verifyAccount();
    EXPECT_TRUE(ID.isNull());
    EXPECT_TRUE(recorder.failed);
    EXPECT_EQ(recorder.results(), QStringList({ "fail:none" }));
    EXPECT_TRUE(client->isIdle());
    EXPECT_FALSE(client->lastError());
    // A refused request proves nothing about the account.
    EXPECT_TRUE(client->isVerificationRequired());
    // Invalidating twice adds no further result, and no engine was made at any point of this test.
    client->invalidate();
    EXPECT_EQ(recorder.results(), QStringList({ "fail:none" }));
    EXPECT_EQ(script->providersMade(), 0);
}

// A mailbox without a count is left out of the sum, and the total is empty, not zero, until one
// count is known. Archive stays unknown here, so the 12 of INBOX is the whole sum.
TEST_F(EmailClientTest, NumberOfMessagesSumsTheFetchedCounts)
{
    const KREmailBoxBasePtr inbox = KREmailBoxBase::create(QStringLiteral("INBOX"), QStringLiteral("/"));
    const KREmailBoxBasePtr archive = KREmailBoxBase::create(QStringLiteral("Archive"), QStringLiteral("/"));
    script->setEmailBoxes({ inbox, archive });
    EXPECT_FALSE(client->numberOfMessages());
    client->fetchEmailBoxes();
    ASSERT_TRUE(waitForEvent("didFetchBoxes"));
    EXPECT_FALSE(client->numberOfMessages());
    // The client holds the very mailbox object given to the script, so setting the count here
    // changes its total.
    inbox->setNumberOfMessages(12);
    EXPECT_EQ(client->numberOfMessages(), std::optional<quint64>(12));
}

// No engine exists yet when the script is taken away, so the first request has nothing to build
// one from. The failure is recorded before the request returns and, unlike after invalidate(), has
// an error with the operation's name.
TEST_F(EmailClientTest, WithoutAnInstalledEngineARequestFailsWithItsName)
{
    ScriptedEmailClientProvider::install(nullptr);
    EXPECT_TRUE(client->verifyAccount().isNull());
    ASSERT_EQ(recorder.failures.size(), 1);
    ASSERT_TRUE(recorder.failures.first());
    EXPECT_EQ(EmailClientError::emailClientOperationName(*recorder.failures.first()),
        KREmailClientOperation::VerifyAccountName);
}
