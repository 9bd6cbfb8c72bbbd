#include "MPOAuth1Center.h"
#include "MPOAuth2Center.h"
#include "MPOAuthServiceProvider.h"
#include "OAuthTestSupport.h"

#include "GBCloudPrintObject.h"

#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/KRKeychainItemWrapper.h"
#include "foundation/KRResetAppDataHandler.h"
#include "foundation/MPNetworkTasksManager.h"
#include "platform/Scheduler.h"
#include "platform/URLConnection.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QtCore/QSemaphore>

namespace {

using testsupport::CloudServiceStandIn;

// Flattens the delegate interface into an ordered log, so that one comparison checks which
// callbacks came, how often and in what order. The center argument is dropped, so calls from two
// centers sharing a recorder would not be told apart.
class OAuthCenterRecorder : public MPOAuthCenterDelegate
{
public:
    QStringList calls;
    // Grows together with a "failed" entry in calls, so its last element belongs to the latest
    // "failed". It is not emptied when a test clears calls.
    QList<platform::ErrorPtr> errors;

    void OAuthCenterWillInitiateAuthorization(MPOAuthCenter *) override { calls << QStringLiteral("willInitiate"); }
    void OAuthCenterRequiredVerificationCode(MPOAuthCenter *) override { calls << QStringLiteral("requiredCode"); }
    void OAuthCenterWillContinueAuthorization(MPOAuthCenter *) override { calls << QStringLiteral("willContinue"); }
    void OAuthCenterDidFinishAuthorization(MPOAuthCenter *) override { calls << QStringLiteral("didFinish"); }
    void OAuthCenterDidFinishInvalidation(MPOAuthCenter *) override { calls << QStringLiteral("didInvalidate"); }
    void OAuthCenterDidFailWithError(MPOAuthCenter *, const platform::ErrorPtr &error) override
    {
        calls << QStringLiteral("failed");
        errors << error;
    }
};

// Gives a test a signed-out start and a center whose callbacks are recorded. Sign-in state
// outlives a center object in the keychain and the defaults, which is why it is wiped both before
// and after a test, and why replacing the center can play the part of an application restart.
class MPOAuthCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        oauthtest::prepare();
        signOutEverything();
        m_requestsBefore = standIn().server().requestCount();
    }
    void TearDown() override
    {
        // The recorder is taken off first, so nothing that follows from the cancel is logged. A
        // test that built no center, such as LanguageCodes, leaves the pointer null.
        if (center) {
            center->removeDelegate(&recorder);
            center->cancel();
        }
        signOutEverything();
    }

    static void signOutEverything()
    {
        // A center of its own does the sign-out, so this works without the fixture's center and
        // clears whatever an earlier test left stored. The recorder is not attached to it, so its
        // callbacks do not show up in calls.
        MPOAuth1Center fresh;
        fresh.invalidate();
        // Some tests write false here, which makes a center count as authorized without a token.
        // Left in place, it would turn the isAuthorized() checks of later tests true.
        platform::UserDefaults::standard().removeObjectForKey(MPOAuth1Center::AuthorizationSwitchDefaultsKey);
    }

    CloudServiceStandIn &standIn() { return oauthtest::standIn(); }
    // The server outlives a single test and keeps its log, so the list is cut at the count taken
    // in SetUp. With 7 requests logged before the test, mid(7) starts at the test's first one.
    QList<testsupport::HttpRequest> newRequests() { return standIn().server().requests().mid(m_requestsBefore); }

    // Called a second time, it stands for a restart: the new center has to find its state in the
    // stores. The recorder leaves the old center before that one is destroyed by the assignment,
    // and recorder.calls is kept, so counts go on from where they were.
    void makeCenter()
    {
        if (center)
            center->removeDelegate(&recorder);
        center = MPOAuthCenter::createSharedCenter();
        center->addDelegate(&recorder);
    }
    // The count is the total length of the log, not the number of further calls. It is a lower
    // bound, so an exact sequence still has to be compared afterwards.
    bool waitForCalls(int count)
    {
        return testsupport::waitUntil([&] { return recorder.calls.size() >= count; });
    }
    // Address in, mailed code back, signed in.
    void signIn(const QString &address)
    {
        // Counts from the present length, so signIn() also works in the middle of a test. The
        // first exchange adds three entries: willInitiate, didInvalidate and requiredCode. A
        // failed one adds just two, so the wait runs out instead of passing. A failed ASSERT
        // leaves this helper, not the test that called it.
        const qsizetype start = recorder.calls.size();
        center->initiateAuthorizationWithEmail(address);
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() >= start + 3; }));
        ASSERT_EQ(recorder.calls.last(), QStringLiteral("requiredCode")) << standIn().lastRefusal().toStdString();
        // The second exchange adds two entries, willContinue and then didFinish or failed. Both
        // outcomes have the same length, so the last name has to be checked as well.
        const qsizetype next = recorder.calls.size();
        center->continueAuthorizationWithVerificationCode(standIn().lastCodeFor(address));
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.calls.size() >= next + 2; }));
        ASSERT_EQ(recorder.calls.last(), QStringLiteral("didFinish")) << standIn().lastRefusal().toStdString();
    }

    // Members are destroyed in reverse order: the center goes first, while the recorder it may
    // call and the scheduler set up here still exist. Keep the center declared after both.
    platform::ScopedManualScheduler clock;
    OAuthCenterRecorder recorder;
    std::unique_ptr<MPOAuth1Center> center;
    int m_requestsBefore = 0;
};

// Checks the first exchange at the level of bytes and header parameters, because the service sees
// nothing else of the client.
TEST_F(MPOAuthCenterTest, RequestTokenExchangeAsTheServiceReceivesIt)
{
    makeCenter();
    center->initiateAuthorizationWithEmail(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(waitForCalls(3));
    // The same address is sent a second time just to have two headers to compare, which shows that
    // the nonce is made anew for a request. Three callbacks come from each exchange, hence the
    // waits for 3 and 6.
    center->initiateAuthorizationWithEmail(QStringLiteral("ann@example.com"));
    ASSERT_TRUE(waitForCalls(6));
    const QList<testsupport::HttpRequest> requests = newRequests();
    ASSERT_EQ(requests.size(), 2);
    const testsupport::HttpRequest &request = requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path(), CloudServiceStandIn::RequestTokenPath);
    EXPECT_EQ(request.header("Content-Type"), "text/xml");
    EXPECT_EQ(request.header("User-Agent"), "Toolwright");
    const QByteArray expectedBody = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ns1:Tokens xmlns:ns1=\""
        + GBCloudPrint::NamespaceURI.toUtf8()
        + "\"><ns1:Temp><ns1:EmailVerificationConfig><ns1:EmailAddress>ann@example.com</ns1:EmailAddress>"
          "<ns1:LinkTemplate>nqkorvana://Orvio?vc=#VerificationCode#</ns1:LinkTemplate>"
          "<ns1:VerificationCodeLocation>InLink</ns1:VerificationCodeLocation><ns1:Language>en</ns1:Language>"
          "</ns1:EmailVerificationConfig></ns1:Temp></ns1:Tokens>";
    // A comparison of whole bodies also pins the element order, the namespace prefix and the
    // absence of white space between elements.
    EXPECT_EQ(request.body, expectedBody);

    const auto first = CloudServiceStandIn::parseAuthorization(request.header("Authorization"));
    const auto second = CloudServiceStandIn::parseAuthorization(requests.last().header("Authorization"));
    ASSERT_TRUE(first.valid);
    EXPECT_EQ(first.realm, standIn().baseURL().toString());
    // The names are sorted because the order of header parameters is not what is checked here. The
    // exact list also shows that no oauth_token is sent before the service has issued one.
    QStringList names = first.names;
    names.sort();
    EXPECT_EQ(names,
        QStringList({ "oauth_callback", "oauth_consumer_key", "oauth_nonce", "oauth_signature",
            "oauth_signature_method", "oauth_timestamp", "oauth_version" }));
    EXPECT_EQ(first.parameters.value("oauth_consumer_key"), oauthtest::ConsumerKey);
    EXPECT_EQ(first.parameters.value("oauth_callback"), "oob");
    // The manual clock stands still between sending and checking, so the timestamp can be compared
    // exactly instead of within a tolerance.
    EXPECT_EQ(first.parameters.value("oauth_timestamp"), QString::number(clock.now().toSecsSinceEpoch()));
    EXPECT_EQ(first.parameters.value("oauth_nonce").size(), 36);
    EXPECT_NE(first.parameters.value("oauth_nonce"), second.parameters.value("oauth_nonce"));
    // On the wire the joining "&" of PLAINTEXT stands escaped.
    EXPECT_TRUE(
        request.header("Authorization").contains("oauth_signature=\"" + oauthtest::ConsumerSecret.toUtf8() + "%26\""));
    // didInvalidate arrives although nobody was signed in: the old state is dropped once the new
    // request token is there, whether or not there was anything to drop.
    EXPECT_EQ(recorder.calls.mid(0, 3), QStringList({ "willInitiate", "didInvalidate", "requiredCode" }));
}

// The service has its own codes for the two Chinese scripts, and both spellings of each lead to
// the same code. An empty localization gives "en", while an unlisted form such as "pt-BR" passes
// through unchanged.
TEST_F(MPOAuthCenterTest, LanguageCodes)
{
    const QList<std::pair<QString, QString>> cases = {
        { QString(), "en" },
        { "English", "en" },
        { "zh-Hans", "zhcn" },
        { "zh-cn", "zhcn" },
        { "zh-Hant", "zhtw" },
        { "zh-tw", "zhtw" },
        { "fr", "fr" },
        { "pt-BR", "pt-BR" },
    };
    for (const auto &[localization, code] : cases)
        EXPECT_EQ(MPOAuth1Center::languageCodeForLocalization(localization), code) << localization.toStdString();
    EXPECT_EQ(MPOAuth1Center::preferredLanguageCode(), QStringLiteral("en"));
    // Without a language the element is left out.
    EXPECT_FALSE(MPOAuth1Center::requestTokenBody(QStringLiteral("a@b.c"), QString()).contains("Language"));
}

// Follows a sign-in through both exchanges, then looks at what is stored and at what a second
// center makes of it.
TEST_F(MPOAuthCenterTest, SignsInWithTheMailedCodeAndSurvivesARestart)
{
    makeCenter();
    int authorizedChanges = 0;
    // Connected before the sign-in, so the counter also sees changes during the first exchange.
    // One change is expected over the whole flow: the request token alone must not count as being
    // authorized.
    QObject::connect(center.get(), &MPOAuthCenter::authorizedChanged, [&] { ++authorizedChanges; });
    signIn(QStringLiteral("bob@example.com"));
    EXPECT_EQ(
        recorder.calls, QStringList({ "willInitiate", "didInvalidate", "requiredCode", "willContinue", "didFinish" }));
    EXPECT_EQ(authorizedChanges, 1);
    EXPECT_TRUE(center->isAuthorized());
    EXPECT_FALSE(center->isVerificationNeeded());
    EXPECT_EQ(center->emailAddress(), QStringLiteral("bob@example.com"));
    // The code is not kept once it has served.
    EXPECT_TRUE(platform::UserDefaults::standard().objectForKey(MPOAuth1Center::VerificationCodeDefaultsKey).isNull());

    // The access exchange carried the request token and the verifier, signed with both secrets.
    const testsupport::HttpRequest access = newRequests().last();
    const auto authorization = CloudServiceStandIn::parseAuthorization(access.header("Authorization"));
    // The list holds the names as they were sent and the map one entry per name, so equal sizes
    // show that no parameter was sent twice.
    EXPECT_EQ(authorization.names.size(), authorization.parameters.size());
    EXPECT_EQ(authorization.parameters.value("oauth_verifier"), standIn().lastCodeFor("bob@example.com"));
    EXPECT_TRUE(authorization.parameters.value("oauth_token").startsWith("rt"));

    // The tokens live sealed in the keychain only.
    const QByteArray stored = KRCredentialsStoreManager::sharedCredentialsStoreManager().objectForKeyedSubscript(
        MPOAuth1Center::AccessTokenAccount);
    // Has to come before the search for the token below, which would pass on an empty value
    // without showing anything.
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(standIn().issuedAccessTokens().last().toUtf8()));
    EXPECT_FALSE(platform::UserDefaults::standard().dictionaryRepresentation().contains("accessToken"));

    // From here on a new center answers, so the token and the address must have come from the
    // stores and not from the memory of the one that signed in.
    makeCenter();
    EXPECT_TRUE(center->isAuthorized());
    EXPECT_EQ(center->emailAddress(), QStringLiteral("bob@example.com"));
    const QString header = center->authorizationHeader();
    const auto parsed = CloudServiceStandIn::parseAuthorization(header.toUtf8());
    // The token goes back byte for byte, its "/", "+" and "=" unescaped.
    const QString issued = standIn().issuedAccessTokens().last();
    // A check of the test itself: with a token that lacks these characters, the comparisons below
    // could not tell an escaped value from an unescaped one.
    ASSERT_TRUE(issued.contains('/') && issued.contains('+') && issued.contains('='));
    EXPECT_EQ(parsed.parameters.value("oauth_token"), issued);
    EXPECT_TRUE(header.contains(QStringLiteral(",oauth_token=\"") + issued + QLatin1Char('"')));
    // The verifier belongs to the access exchange alone and must not turn up in headers for
    // ordinary requests.
    EXPECT_FALSE(parsed.parameters.contains("oauth_verifier"));
}

// Keychain writes run on a queue of their own. A sign-in may return before they are done, whereas
// a sign-out has to wait for them.
TEST_F(MPOAuthCenterTest, SignInNeverWaitsForTheKeychainYetWritesItInOrderAndASignOutIsWrittenOnReturn)
{
    makeCenter();
    const int writesBefore = oauthtest::keychain().writeCount();
    // The keychain's write thread is held: a token written on the interface thread would wait
    // here (until the guard lets it through) and the sign-in would find the keychain written.
    QSemaphore gate;
    // Takes the queue's place in line, so writes queued later wait behind it. The limit of 20000
    // ms lets the queue go on even if the test does not reach the release.
    platform::queueKeychainWrite([&gate] { gate.tryAcquire(1, 20000); });
    signIn(QStringLiteral("hal@example.com"));
    // An unchanged count while the sign-in has already finished shows that the tokens were queued
    // and not written on the way.
    EXPECT_EQ(oauthtest::keychain().writeCount(), writesBefore);
    const KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    // The store must already answer with the new token although the keychain has not received it;
    // otherwise a reader would see the user signed out until the queue catches up.
    const QByteArray held = store.objectForKeyedSubscript(MPOAuth1Center::AccessTokenAccount);
    ASSERT_FALSE(held.isEmpty());
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth1Center::RequestTokenAccount).isEmpty());

    // Once let through, the keychain itself holds what the sign-in left last: the access token,
    // the request token emptied after it was set.
    gate.release();
    platform::waitForKeychainWrites();
    // Reads through a fresh keychain item and so goes around the credentials store, whose answer
    // may run ahead of the keychain.
    const auto read = [](const QString &account) {
        return KRKeychainItemWrapper::createWithAccount(account)->objectForKey(platform::kSecValueData).toByteArray();
    };
    // The order of writes matters here. The request token is set in the first exchange and emptied
    // in the second, so if the two writes were swapped, a used request token would remain in the
    // keychain.
    EXPECT_EQ(read(MPOAuth1Center::AccessTokenAccount), held);
    EXPECT_TRUE(read(MPOAuth1Center::RequestTokenAccount).isEmpty());

    // A sign-out the user asks for is in the keychain when it returns: a crash right after it
    // must not find the user signed in at the next start.
    center->invalidate();
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth1Center::AccessTokenAccount).isEmpty());
    EXPECT_TRUE(read(MPOAuth1Center::AccessTokenAccount).isEmpty());
    EXPECT_TRUE(read(MPOAuth1Center::RequestTokenAccount).isEmpty());
}

// Between the two exchanges a user may quit the application to read the mail. The request token
// and the pending state must therefore be found again by a new center, and the code may arrive
// through the link instead of being typed.
TEST_F(MPOAuthCenterTest, AwaitingCodeSurvivesARestartAndALinkCompletesIt)
{
    makeCenter();
    center->initiateAuthorizationWithEmail(QStringLiteral("cy@example.com"));
    ASSERT_TRUE(waitForCalls(3));
    makeCenter();
    EXPECT_TRUE(center->isVerificationNeeded());
    EXPECT_FALSE(center->isAuthorized());
    const QString link = standIn().mailedCodes().last().link;
    center->continueAuthorizationWithVerificationCode(MPOAuthCenter::verificationCodeFromURL(QUrl(link)));
    // Three calls were logged by the first center and two come from the second, since the log
    // carries over.
    ASSERT_TRUE(waitForCalls(5));
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didFinish"));
    EXPECT_TRUE(center->isAuthorized());
}

TEST_F(MPOAuthCenterTest, NewSignInOverAnOldOneInvalidatesBeforeAskingTheCode)
{
    makeCenter();
    signIn(QStringLiteral("old@example.com"));
    // Drops the five entries of the first sign-in, so that the wait below counts from zero and the
    // whole list can be compared.
    recorder.calls.clear();
    center->initiateAuthorizationWithEmail(QStringLiteral("new@example.com"));
    // Until the new request token arrives the old account stays.
    EXPECT_TRUE(center->isAuthorized());
    ASSERT_TRUE(waitForCalls(3));
    EXPECT_EQ(recorder.calls, QStringList({ "willInitiate", "didInvalidate", "requiredCode" }));
    EXPECT_FALSE(center->isAuthorized());
    EXPECT_TRUE(center->isVerificationNeeded());
    EXPECT_EQ(center->emailAddress(), QStringLiteral("new@example.com"));
}

// The existing account is given up when a usable request token arrives, not when the exchange
// starts. Both ways of not getting one are tried: an error status, and a success status with an
// unusable body.
TEST_F(MPOAuthCenterTest, FailedExchangesChangeNothing)
{
    makeCenter();
    signIn(QStringLiteral("dee@example.com"));
    const QString header = center->authorizationHeader();
    recorder.calls.clear();
    standIn().failNext(CloudServiceStandIn::RequestTokenPath, { 500, "Server error", 0 });
    center->initiateAuthorizationWithEmail(QStringLiteral("other@example.com"));
    ASSERT_TRUE(waitForCalls(2));
    // The missing didInvalidate is the point: a failure before the token arrives must not touch
    // the account that is signed in.
    EXPECT_EQ(recorder.calls, QStringList({ "willInitiate", "failed" }));
    EXPECT_EQ(recorder.errors.last()->code(), MPOAuthCenter::ErrorFailed);
    EXPECT_EQ(recorder.errors.last()->domain(), MPOAuthCenter::ErrorDomain);
    EXPECT_TRUE(recorder.errors.last()->userInfo().contains(platform::Error::UnderlyingErrorKey));
    EXPECT_TRUE(recorder.errors.last()->userInfo().contains(MPOAuthCenter::HTTPResponseErrorKey));
    EXPECT_TRUE(center->isAuthorized());
    EXPECT_EQ(center->emailAddress(), QStringLiteral("dee@example.com"));
    // A body without a valid token is -999.
    standIn().failNext(CloudServiceStandIn::RequestTokenPath, { 200, "oauth_token=only", 0 });
    center->initiateAuthorizationWithEmail(QStringLiteral("other@example.com"));
    // Each failed attempt adds willInitiate and failed, so the second one brings the log from 2 to
    // 4 entries.
    ASSERT_TRUE(waitForCalls(4));
    EXPECT_EQ(recorder.errors.last()->code(), MPOAuthCenter::ErrorInvalidRequestToken);
    EXPECT_EQ(recorder.errors.last()->localizedDescription(), QStringLiteral("Invalid request token"));
    EXPECT_TRUE(center->isAuthorized());
}

// A mistyped code must not force the user to ask for another mail. The refusal leaves the request
// token in place, so the right code completes the same exchange.
TEST_F(MPOAuthCenterTest, WrongCodeKeepsTheRequestTokenForAnotherTry)
{
    makeCenter();
    center->initiateAuthorizationWithEmail(QStringLiteral("eve@example.com"));
    ASSERT_TRUE(waitForCalls(3));
    center->continueAuthorizationWithVerificationCode(QStringLiteral("000"));
    ASSERT_TRUE(waitForCalls(5));
    EXPECT_EQ(recorder.errors.last()->code(), MPOAuthCenter::ErrorInvalidVerifier);
    EXPECT_TRUE(center->isVerificationNeeded());
    EXPECT_TRUE(center->isVerificationRequestSent());
    center->continueAuthorizationWithVerificationCode(standIn().lastCodeFor("eve@example.com"));
    ASSERT_TRUE(waitForCalls(7));
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didFinish"));
}

// The refusal is made locally, yet it is delivered through the scheduler like an answer that comes
// later. Callers therefore do not get the failure from inside their own call.
TEST_F(MPOAuthCenterTest, NonASCIICodeSendsNothingAndFailsLater)
{
    makeCenter();
    center->continueAuthorizationWithVerificationCode(QStringLiteral("12\u00e93"));
    EXPECT_EQ(recorder.calls, QStringList({ "willContinue" }));
    // The two steps pin the delay to 100 ms: nothing after 99, the failure with one more.
    clock.advance(std::chrono::milliseconds(99));
    EXPECT_EQ(recorder.calls.size(), 1);
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_EQ(recorder.calls, QStringList({ "willContinue", "failed" }));
    EXPECT_EQ(recorder.errors.last()->code(), MPOAuthCenter::ErrorInvalidVerifier);
    // No request was made, so there is no underlying error, request or response to attach.
    EXPECT_TRUE(recorder.errors.last()->userInfo().isEmpty());
    EXPECT_TRUE(newRequests().isEmpty());
}

TEST_F(MPOAuthCenterTest, ACodeThatCannotStandInAQuotedHeaderValueIsRefusedUnsent)
{
    makeCenter();
    center->initiateAuthorizationWithEmail(QStringLiteral("fay@example.com"));
    ASSERT_TRUE(waitForCalls(3));
    // The verifier is placed between double quotes in the header. The first sample would close
    // that value and add a second oauth_token parameter, and the line break would start a header
    // line of its own. The backslash, the tab and the DEL character cover the other characters
    // refused here.
    const QString codes[] = { QStringLiteral("1\",oauth_token=\"x"), QStringLiteral("12\\34"),
        QStringLiteral("1\r\nX-Evil: 1"), QStringLiteral("12\t34"), QString(QChar(0x7f)) };
    int calls = 3;
    // One request has gone out by now, for the request token. The count must stay the same through
    // the loop, which shows that the codes were stopped before sending.
    const qsizetype sent = newRequests().size();
    for (const QString &code : codes) {
        SCOPED_TRACE(code.toStdString());
        center->continueAuthorizationWithVerificationCode(code);
        // Refusals are delivered after 100 ms of scheduler time, which does not pass by itself
        // under the manual clock.
        clock.advance(std::chrono::milliseconds(100));
        // Each refused code adds willContinue and failed: the total starts at 3 and stands at 13
        // after the five codes. The request token survives them, so the last code can still
        // succeed.
        calls += 2;
        ASSERT_TRUE(waitForCalls(calls));
        EXPECT_EQ(recorder.calls.mid(calls - 2), QStringList({ "willContinue", "failed" }));
        EXPECT_EQ(recorder.errors.last()->code(), MPOAuthCenter::ErrorInvalidVerifier);
        EXPECT_FALSE(recorder.errors.last()->localizedDescription().isEmpty());
        EXPECT_EQ(newRequests().size(), sent);
    }
    // A plain code still goes out, as it is.
    center->continueAuthorizationWithVerificationCode(standIn().lastCodeFor(QStringLiteral("fay@example.com")));
    ASSERT_TRUE(waitForCalls(calls + 2));
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didFinish"));
}

TEST_F(MPOAuthCenterTest, SignOutEmptiesAccountsAndDefaults)
{
    makeCenter();
    signIn(QStringLiteral("gus@example.com"));
    // Connected after the sign-in, so the counter covers the sign-out alone.
    int verificationChanges = 0;
    QObject::connect(center.get(), &MPOAuthCenter::verificationNeededChanged, [&] { ++verificationChanges; });
    center->invalidate();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didInvalidate"));
    EXPECT_EQ(verificationChanges, 0); // no request token was held
    EXPECT_FALSE(center->isAuthorized());
    // A null header, not an empty one, tells callers that there is nothing to sign a request with.
    EXPECT_TRUE(center->authorizationHeader().isNull());
    const KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth1Center::AccessTokenAccount).isEmpty());
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth1Center::RequestTokenAccount).isEmpty());
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    EXPECT_FALSE(defaults.objectForKey(MPOAuthCenter::EmailAddressDefaultsKey).isValid());
    EXPECT_FALSE(defaults.objectForKey(MPOAuth1Center::VerificationCodeDefaultsKey).isValid());
}

// A sign-out whose removal the keychain refuses does not pass for done: the user hears of it, and
// a later sign-out writes the removal again.
TEST_F(MPOAuthCenterTest, ASignOutTheKeychainRefusesIsReportedAndMadeAgain)
{
    makeCenter();
    signIn(QStringLiteral("ida@example.com"));
    const auto read = [](const QString &account) {
        return KRKeychainItemWrapper::createWithAccount(account)->objectForKey(platform::kSecValueData).toByteArray();
    };
    // Makes sure the token has really reached the keychain, so that finding it there after the
    // refused sign-out means something.
    ASSERT_FALSE(read(MPOAuth1Center::AccessTokenAccount).isEmpty());

    oauthtest::keychain().setFailsWrites(true);
    center->invalidate();
    // Switched back before the first ASSERT: an early return would otherwise leave the keychain
    // refusing writes during TearDown and in later tests.
    oauthtest::keychain().setFailsWrites(false);
    ASSERT_EQ(recorder.calls.last(), QStringLiteral("failed"));
    ASSERT_TRUE(recorder.errors.last());
    EXPECT_EQ(recorder.errors.last()->domain(), MPOAuthCenter::ErrorDomain);
    EXPECT_EQ(recorder.errors.last()->code(), MPOAuthCenter::ErrorSignOutIncomplete);
    // The keychain's own error travels inside the OAuth error, so the cause is not lost behind the
    // general code for an incomplete sign-out.
    const auto underlying
        = recorder.errors.last()->userInfo().value(platform::Error::UnderlyingErrorKey).value<platform::ErrorPtr>();
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->code(), platform::errSecIO);
    EXPECT_FALSE(read(MPOAuth1Center::AccessTokenAccount).isEmpty()); // what the next start would find

    // The second call must write the removal again even though the center has already been told to
    // sign out. Skipping it because nothing seems to be left would keep the token in the keychain
    // for the next start.
    center->invalidate();
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didInvalidate"));
    EXPECT_TRUE(read(MPOAuth1Center::AccessTokenAccount).isEmpty());
    EXPECT_TRUE(read(MPOAuth1Center::RequestTokenAccount).isEmpty());
}

TEST_F(MPOAuthCenterTest, SignOutStopsARunningExchange)
{
    makeCenter();
    standIn().server().setHoldResponses(true);
    center->initiateAuthorizationWithEmail(QStringLiteral("hal@example.com"));
    // A held answer proves that the request has reached the server, so the sign-out really meets
    // an exchange in progress and not one that has yet to start.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn().server().heldCount() == 1; }));
    center->invalidate();
    EXPECT_FALSE(center->isActive());
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    // A turn of the loop for anything that might still arrive.
    testsupport::waitUntil([] { return false; }, 200);
    // Neither requiredCode nor failed may follow. A late answer taken in here would leave a
    // request token behind after the user has signed out.
    EXPECT_EQ(recorder.calls, QStringList({ "willInitiate", "didInvalidate" }));
    EXPECT_FALSE(center->isVerificationNeeded());
}

// Unlike a sign-out, a cancel is silent and leaves the account alone. The sign-in for the second
// address was under way, but its request token had not arrived, so the first account still stands.
TEST_F(MPOAuthCenterTest, CancelGivesNoCallbackAndKeepsTokens)
{
    makeCenter();
    signIn(QStringLiteral("ivy@example.com"));
    recorder.calls.clear();
    standIn().server().setHoldResponses(true);
    center->initiateAuthorizationWithEmail(QStringLiteral("jim@example.com"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn().server().heldCount() == 1; }));
    EXPECT_TRUE(center->isActive());
    center->cancel();
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    testsupport::waitUntil([] { return false; }, 200);
    EXPECT_EQ(recorder.calls, QStringList({ "willInitiate" }));
    EXPECT_TRUE(center->isAuthorized());
    EXPECT_EQ(center->emailAddress(), QStringLiteral("ivy@example.com"));
}

TEST_F(MPOAuthCenterTest, OtherThreadsReadTheStateWhileItChanges)
{
    makeCenter();
    // Cloud clients of other threads build headers and read the address during a sign-in and
    // a sign-out on this one; every header they get is whole.
    std::atomic<bool> stop = false;
    // Failures are counted and checked after the join, so the reader thread itself makes no test
    // assertions.
    std::atomic<int> broken = 0;
    std::thread reader([&] {
        while (!stop) {
            const QString header = center->authorizationHeader();
            // A null header is a valid answer while nobody is signed in. What must not appear is a
            // header built half from the old state and half from the new.
            if (!header.isNull() && !CloudServiceStandIn::parseAuthorization(header.toUtf8()).valid)
                ++broken;
            (void)center->emailAddress();
            (void)center->isVerificationNeeded();
            std::this_thread::yield();
        }
    });
    signIn(QStringLiteral("ola@example.com"));
    const qsizetype before = recorder.calls.size();
    center->initiateAuthorizationWithEmail(QStringLiteral("pia@example.com"));
    // EXPECT and not ASSERT, because leaving the test before the join would destroy a running
    // std::thread, which ends the program. The ASSERTs inside signIn() return from that helper, so
    // the join is still reached.
    EXPECT_TRUE(waitForCalls(before + 3));
    center->invalidate();
    stop = true;
    reader.join();
    EXPECT_EQ(broken, 0);
    EXPECT_FALSE(center->isAuthorized());
}

// Two exchanges run at once and either answer may arrive last. Address and request token must be
// stored as a pair, or the code mailed to one address would be used with the token of the other.
TEST_F(MPOAuthCenterTest, OverlappingExchangesEachKeepTheirOwnAnswerAndAddress)
{
    makeCenter();
    standIn().server().setHoldResponses(true);
    center->initiateAuthorizationWithEmail(QStringLiteral("quin@example.com"));
    center->initiateAuthorizationWithEmail(QStringLiteral("rae@example.com"));
    // Both requests must have arrived before the release, otherwise the exchanges might run one
    // after the other and not overlap.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn().server().heldCount() == 2; }));
    standIn().server().setHoldResponses(false);
    standIn().server().releaseAll();
    // Two exchanges with three callbacks each. The order between them is left open, so just the
    // absence of a failure is checked.
    ASSERT_TRUE(waitForCalls(6));
    EXPECT_FALSE(recorder.calls.contains(QStringLiteral("failed")));
    // The account is the one whose request token is held, so its mailed code completes the sign-in.
    const QString address = center->emailAddress();
    ASSERT_TRUE(address == QLatin1String("quin@example.com") || address == QLatin1String("rae@example.com"))
        << address.toStdString();
    center->continueAuthorizationWithVerificationCode(standIn().lastCodeFor(address));
    ASSERT_TRUE(waitForCalls(8));
    EXPECT_EQ(recorder.calls.last(), QStringLiteral("didFinish")) << standIn().lastRefusal().toStdString();
}

TEST_F(MPOAuthCenterTest, OnlySecureOrLoopbackDestinations)
{
    // https is accepted for an ordinary host, plain http for the loopback names and addresses
    // alone. The ftp entry shows that a loopback host does not excuse another scheme, and an empty
    // address is refused.
    const QList<std::pair<const char *, bool>> cases = {
        { "https://account.example/oauth", true },
        { "http://127.0.0.1:8080/x", true },
        { "http://[::1]/x", true },
        { "http://localhost/x", true },
        { "http://account.example/x", false },
        { "ftp://127.0.0.1/x", false },
        { "", false },
    };
    for (const auto &[url, secure] : cases)
        EXPECT_EQ(MPOAuth1Center::isSecureDestination(QUrl(QString::fromLatin1(url))), secure) << url;
}

// Calls the mapping directly, without a center or the network. A null result means that the
// failure has no OAuth meaning of its own and the caller has to report it in general terms.
TEST_F(MPOAuthCenterTest, ErrorMapping)
{
    struct Case
    {
        int status;
        QByteArray body;
        qint64 code; // 0: no error
        const char *description;
    };
    // The status is looked at together with the body: 400 maps with an empty body, 401 needs a
    // known phrase, and 500 stays unmapped even with one. When both phrases occur, the expired
    // token wins. The byte 0xff is not valid UTF-8, and such a body gives no mapping although it
    // begins with a known phrase.
    const QList<Case> cases = {
        { 400, "", MPOAuthCenter::ErrorInvalidVerifier, "Invalid verifier" },
        { 401, "Expired token", MPOAuthCenter::ErrorTokenExpired, "Token expired" },
        { 401, "Invalid token", MPOAuthCenter::ErrorInvalidToken, "Token invalid" },
        { 401, "Invalid token; Expired token", MPOAuthCenter::ErrorTokenExpired, "Token expired" },
        { 401, "", 0, nullptr },
        { 401, "Invalid token\xff", 0, nullptr },
        { 401, "Something else", 0, nullptr },
        { 500, "Expired token", 0, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body.constData());
        // Only the code counts, whatever the domain.
        const auto failure = std::make_shared<platform::Error>(QStringLiteral("AnyDomain"), c.status);
        const platform::ErrorPtr mapped = MPOAuthCenter::OAuthErrorFromError(failure, c.body);
        if (!c.code) {
            EXPECT_EQ(mapped, nullptr);
            continue;
        }
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(mapped->domain(), MPOAuthCenter::ErrorDomain);
        EXPECT_EQ(mapped->code(), c.code);
        EXPECT_EQ(mapped->localizedDescription(), QString::fromLatin1(c.description));
    }
    EXPECT_EQ(MPOAuthCenter::OAuthErrorFromError(nullptr, "Invalid token"), nullptr);
}

// Takes similar answers through a real exchange. It shows that a failure without a mapping, such
// as 401 with an empty body or 503, reaches the delegate as ErrorFailed and not as silence.
TEST_F(MPOAuthCenterTest, ErrorsOfTheExchangesFromTheService)
{
    makeCenter();
    struct Case
    {
        int status;
        QByteArray body;
        qint64 code;
    };
    const QList<Case> cases = {
        { 400, "", MPOAuthCenter::ErrorInvalidVerifier },
        { 401, "Expired token and Invalid token", MPOAuthCenter::ErrorTokenExpired },
        { 401, "Invalid token", MPOAuthCenter::ErrorInvalidToken },
        { 401, "", MPOAuthCenter::ErrorFailed },
        { 503, "busy", MPOAuthCenter::ErrorFailed },
    };
    int expected = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        standIn().failNext(CloudServiceStandIn::RequestTokenPath, { c.status, c.body, 0 });
        // The mapped descriptions come along; a generic failure has none.
        center->initiateAuthorizationWithEmail(QStringLiteral("kim@example.com"));
        // willInitiate and failed are added for each case, so the total runs 2, 4, 6, 8 and 10.
        expected += 2;
        ASSERT_TRUE(waitForCalls(expected));
        EXPECT_EQ(recorder.errors.last()->code(), c.code);
        EXPECT_EQ(recorder.errors.last()->userInfo().contains(platform::Error::LocalizedDescriptionKey),
            c.code != MPOAuthCenter::ErrorFailed);
        EXPECT_TRUE(recorder.errors.last()->userInfo().contains(MPOAuthCenter::HTTPRequestErrorKey));
    }
    // None of the five failures may leave the center waiting for a code, since no request token
    // was received.
    EXPECT_FALSE(center->isVerificationNeeded());
}

TEST_F(MPOAuthCenterTest, AuthorizationSwitchedOffCountsAsAuthorizedWithoutToken)
{
    makeCenter();
    // Written after the center was built, so the center has to consult the default when asked and
    // not just at its creation.
    platform::UserDefaults::standard().setBool(false, MPOAuth1Center::AuthorizationSwitchDefaultsKey);
    EXPECT_TRUE(center->isAuthorized());
    const auto parsed = CloudServiceStandIn::parseAuthorization(center->authorizationHeader().toUtf8());
    EXPECT_TRUE(parsed.valid);
    // The header is still complete and valid with the consumer's part alone; without a stored
    // token the parameter is left out, not sent empty.
    EXPECT_FALSE(parsed.parameters.contains("oauth_token"));
}

// Older settings kept the tokens inside a dictionary in the defaults. The move takes them to the
// credentials store, leaves foreign entries of that dictionary alone and is recorded, so that it
// happens once.
TEST_F(MPOAuthCenterTest, MigratesTokensKeptInTheOAuthSettings)
{
    MPOAuth1Center::load();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    const QByteArray archive = MPOAuthToken(QStringLiteral("migrated"), QStringLiteral("s")).archivedData();
    // Removes this center's entry from the shared record and writes the rest back, so that the
    // migrations of others still count as done.
    const auto forgetMigration = [&] {
        QVariantMap record = defaults.dictionaryForKey(KRCredentialsStoreManager::MigratedCredentialsInfoKey);
        record.remove(MPOAuth1Center::MigratedKey);
        defaults.setObject(record, KRCredentialsStoreManager::MigratedCredentialsInfoKey);
    };

    forgetMigration();
    defaults.setObject(
        QVariantMap { { "accessToken", archive }, { "keep", "me" } }, MPOAuthServiceProvider::OAuthDefaultsKey);
    MPOAuth1Center::migrateCredentialsIfNeeded();
    // The archived bytes are moved as they are, so the comparison can be exact. The new center
    // below then shows that they can also be read back as a token.
    EXPECT_EQ(store.objectForKeyedSubscript(MPOAuth1Center::AccessTokenAccount), archive);
    EXPECT_EQ(defaults.dictionaryForKey(MPOAuthServiceProvider::OAuthDefaultsKey), (QVariantMap { { "keep", "me" } }));
    EXPECT_TRUE(KRCredentialsStoreManager::credentialsMigratedForKey(MPOAuth1Center::MigratedKey));
    makeCenter();
    ASSERT_NE(center->accessToken(), nullptr);
    EXPECT_EQ(center->accessToken()->token(), QStringLiteral("migrated"));
    // The leftover settings dictionary does not hide the consumer credentials.
    EXPECT_EQ(center->consumer()->key(), oauthtest::ConsumerKey);
    EXPECT_EQ(center->consumer()->secret(), oauthtest::ConsumerSecret);

    // Once recorded, nothing moves again.
    defaults.setObject(QVariantMap { { "requestToken", archive } }, MPOAuthServiceProvider::OAuthDefaultsKey);
    MPOAuth1Center::migrateCredentialsIfNeeded();
    // The token put into the settings stayed there: the record alone decides, not whether
    // something is left to move.
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth1Center::RequestTokenAccount).isEmpty());
    // Nothing to move: recorded, the settings untouched.
    forgetMigration();
    defaults.setObject(QVariantMap { { "keep", "me" } }, MPOAuthServiceProvider::OAuthDefaultsKey);
    MPOAuth1Center::migrateCredentialsIfNeeded();
    EXPECT_TRUE(KRCredentialsStoreManager::credentialsMigratedForKey(MPOAuth1Center::MigratedKey));
    // The test wrote this dictionary itself and takes it away again, so the tests after it do not
    // start with leftover settings.
    defaults.removeObjectForKey(MPOAuthServiceProvider::OAuthDefaultsKey);
}

// The cleanup runs while the shared center is being created, so each makeCenter() below is one
// trial. A non-empty access token is what triggers it; a refresh token alone does not.
TEST_F(MPOAuthCenterTest, EndsAnOAuth2SignInLeftBehind)
{
    MPOAuth2Center::load();
    KRCredentialsStoreManager &store = KRCredentialsStoreManager::sharedCredentialsStoreManager();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();

    // An empty OAuth 2 access token is left alone.
    store.setString(QString(), MPOAuth2Center::AccessTokenAccount);
    store.setString(QStringLiteral("refresh"), MPOAuth2Center::RefreshTokenAccount);
    defaults.setObject(QStringLiteral("lee@example.com"), MPOAuthCenter::EmailAddressDefaultsKey);
    makeCenter();
    EXPECT_EQ(center->emailAddress(), QStringLiteral("lee@example.com"));
    EXPECT_EQ(store.stringForKey(MPOAuth2Center::RefreshTokenAccount), QStringLiteral("refresh"));

    // A non-empty one is cleared with its refresh token and the address.
    store.setString(QStringLiteral("access"), MPOAuth2Center::AccessTokenAccount);
    // The address has to go too, as it belonged to the sign-in that has just been ended and would
    // otherwise be shown for an account nobody is signed in to.
    makeCenter();
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth2Center::AccessTokenAccount).isEmpty());
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth2Center::RefreshTokenAccount).isEmpty());
    EXPECT_TRUE(center->emailAddress().isNull());
    EXPECT_FALSE(defaults.objectForKey(MPOAuthCenter::EmailAddressDefaultsKey).isValid());

    // While an OAuth 1.0 sign-in holds the address, it stays.
    signIn(QStringLiteral("mae@example.com"));
    store.setString(QStringLiteral("access"), MPOAuth2Center::AccessTokenAccount);
    // The OAuth 2 tokens are cleared here as before, but the address now belongs to the OAuth 1.0
    // account, so it must survive along with the authorization.
    makeCenter();
    EXPECT_TRUE(store.objectForKeyedSubscript(MPOAuth2Center::AccessTokenAccount).isEmpty());
    EXPECT_TRUE(center->isAuthorized());
    EXPECT_EQ(center->emailAddress(), QStringLiteral("mae@example.com"));
}

// Checks the shared center and the hooks through which other parts ask for the account state
// without knowing the center's type.
TEST_F(MPOAuthCenterTest, StartUpFillsAnswerFromTheSharedCenter)
{
    MPOAuth1Center &shared = MPOAuthCenter::defaultCenter();
    EXPECT_EQ(&shared, &MPOAuthCenter::defaultCenter());
    EXPECT_EQ(shared.OAuthVersion(), 10000u);
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains(QStringLiteral("MPOAuthCenter")));
    EXPECT_EQ(shared.host(), QStringLiteral("127.0.0.1"));
    // The connectivity tracker follows the account host.
    const MPReachabilityPtr &reachability = MPNetworkTasksManager::sharedInternetTasksManager().reachability();
    ASSERT_NE(reachability, nullptr);
    EXPECT_EQ(reachability->hostName(), shared.host());
    // The services built before the center ask it through what the library filled in at start-up.
    EXPECT_EQ(KRApplicationSettingsUIBuilder::isCloudAccountAuthorized(), shared.isAuthorized());
    // Flipping the switch changes what the center answers without a sign-in. The builder and the
    // print context must follow at once, which shows that they ask anew instead of keeping an
    // earlier answer.
    platform::UserDefaults::standard().setBool(false, MPOAuth1Center::AuthorizationSwitchDefaultsKey);
    EXPECT_TRUE(KRApplicationSettingsUIBuilder::isCloudAccountAuthorized());
    KRPrintProcessorsContext context;
    context.setExternalRenderingEnabled(true);
    EXPECT_TRUE(context.isExternalRenderingAvailable());
    platform::UserDefaults::standard().removeObjectForKey(MPOAuth1Center::AuthorizationSwitchDefaultsKey);
    EXPECT_FALSE(context.isExternalRenderingAvailable());
    // The code is handed on still escaped: "12%2034" does not become "12 34", and the parameter
    // after the "&" is cut off. An address without vc gives null, so a missing code can be told
    // from an empty one.
    EXPECT_EQ(
        MPOAuthCenter::verificationCodeFromURL(QUrl("nqkorvana://Orvio?vc=12%2034&x=1")), QStringLiteral("12%2034"));
    EXPECT_TRUE(MPOAuthCenter::verificationCodeFromURL(QUrl("nqkorvana://Orvio?x=1")).isNull());
}

} // namespace

namespace {

// Both exchanges must refuse a plain http service before sending. The failure is still reported
// through the delegate, once for each attempt.
TEST_F(MPOAuthCenterTest, SendsNothingToAServiceInTheClear)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    // The registered address is kept, so that it can be put back for the other tests.
    const QVariant server = defaults.objectForKey(MPOAuthServiceProvider::CloudPrintServiceURLDefaultsKey);
    defaults.registerDefaults(
        { { MPOAuthServiceProvider::CloudPrintServiceURLDefaultsKey, "http://account.example/" } });
    // The provider is built while the http address is registered and keeps it after the old one is
    // restored, as the scheme check below confirms. Restoring before the first ASSERT means an
    // early return cannot leave the http address behind.
    const MPOAuthServiceProvider clear;
    defaults.registerDefaults({ { MPOAuthServiceProvider::CloudPrintServiceURLDefaultsKey, server } });
    ASSERT_EQ(clear.requestTokenURL().scheme(), QStringLiteral("http"));

    MPOAuth1Center plain(clear);
    plain.addDelegate(&recorder);
    plain.initiateAuthorizationWithEmail(QStringLiteral("nan@example.com"));
    plain.continueAuthorizationWithVerificationCode(QStringLiteral("123"));
    EXPECT_FALSE(plain.isActive());
    // Both refusals are queued on the scheduler without a delay. Advancing by zero runs what is
    // due, which is why the two will-callbacks stand before the two failures in the list.
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(recorder.calls, QStringList({ "willInitiate", "willContinue", "failed", "failed" }));
    // The failing address in the error tells the user which service was refused, although no
    // connection was made.
    for (const platform::ErrorPtr &error : recorder.errors) {
        EXPECT_EQ(error->code(), MPOAuthCenter::ErrorFailed);
        EXPECT_EQ(
            error->userInfo().value(platform::ErrorFailingURLKey).toUrl().host(), QStringLiteral("account.example"));
    }
    // This center is a local of the test and TearDown does not know it, so the recorder has to be
    // taken off here.
    plain.removeDelegate(&recorder);
}

} // namespace
