#include "platform/Application.h"
#include "platform/Scheduler.h"
#include "platform/SocialGraphClient.h"

#include "platform/UserDefaults.h"

#include "SocialGraphStandIn.h"
#include "TestSupport.h"

#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

#include <optional>

namespace {

class SocialGraphClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QVariantMap values = standIn.defaults();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            platform::UserDefaults::standard().setObject(it.value(), it.key());
        // A token left in storage would make the next session start as CreatedTokenLoaded instead
        // of signed out.
        platform::SocialGraphSession({}).closeAndClearTokenInformation();
    }
    void TearDown() override
    {
        platform::SocialGraphSession({}).closeAndClearTokenInformation();
        for (const QString &key : standIn.defaults().keys())
            platform::UserDefaults::standard().removeObjectForKey(key);
    }
    // A session that opened the sign-in page; the page it opened.
    QUrl startSignIn(platform::SocialGraphSession &session)
    {
        QUrl page;
        // The first callback writes to a local by reference, so it has to be called before this
        // call returns; the second may come later, as it touches only the fixture.
        session.openWithLoginBehaviour(platform::SocialGraphSession::LoginBehaviourBrowser,
            [&page](const QUrl &url) {
                page = url;
                return true;
            },
            [this](platform::SocialGraphSession *, platform::SocialGraphSession::State state, const platform::ErrorPtr &error) {
                // Both lists grow together, so equal indexes belong to the same callback; the
                // error is null after a success.
                states.append(state);
                errors.append(error);
            });
        return page;
    }

    testsupport::SocialGraphStandIn standIn;
    QList<platform::SocialGraphSession::State> states;
    QList<platform::ErrorPtr> errors;
};

} // namespace

TEST_F(SocialGraphClientTest, TheReturnIsTakenOnlyForTheStartedSignInWithItsState)
{
    platform::SocialGraphSession idle({ "user_photos" });
    // This session never opened a sign-in page, so there is no state to match and even a
    // well-formed return is refused.
    EXPECT_FALSE(idle.handleOpenURL(QUrl("fb777000111://authorize#access_token=t&state=s"), {}));

    platform::SocialGraphSession session({ "user_photos" });
    const QUrl page = startSignIn(session);
    EXPECT_EQ(session.state(), platform::SocialGraphSession::Opening);
    const QUrlQuery asked(page);
    EXPECT_EQ(asked.queryItemValue("response_type"), "token");
    EXPECT_GE(asked.queryItemValue("state").size(), 16);
    const QUrl back = standIn.browserReturnFor(page);
    struct Case
    {
        const char *what;
        QString fragment;
    };
    // The forged returns differ from the genuine one in the fragment only. The empty state is
    // tried apart from the missing one, since either could pass a careless comparison. A refusal
    // must leave the session Opening, or the genuine return below would no longer be accepted.
    for (const Case &refused : { Case { "another state", "access_token=t&state=other" }, Case { "no state", "access_token=t" },
             Case { "an empty state", "access_token=t&state=" } }) {
        SCOPED_TRACE(refused.what);
        QUrl forged = back;
        forged.setFragment(refused.fragment);
        EXPECT_FALSE(session.handleOpenURL(forged, {}));
        EXPECT_EQ(session.state(), platform::SocialGraphSession::Opening);
    }
    EXPECT_TRUE(session.handleOpenURL(back, {}));
    EXPECT_TRUE(session.isOpen());
    // Exactly one entry shows that the three refused returns did not reach the state callback.
    EXPECT_EQ(states, QList<platform::SocialGraphSession::State>({ platform::SocialGraphSession::Open }));

    // A new session finds the token in the keychain.
    platform::SocialGraphSession restored({ "user_photos" });
    EXPECT_EQ(restored.state(), platform::SocialGraphSession::CreatedTokenLoaded);
    EXPECT_EQ(restored.accessToken(), session.accessToken());
}

TEST_F(SocialGraphClientTest, ADeniedOrAbandonedSignInFails)
{
    platform::SocialGraphSession denied({});
    // True means the return was taken as the answer to this sign-in, not that the sign-in
    // succeeded.
    EXPECT_TRUE(denied.handleOpenURL(standIn.browserReturnFor(startSignIn(denied), true), {}));
    EXPECT_EQ(denied.state(), platform::SocialGraphSession::ClosedLoginFailed);
    ASSERT_TRUE(errors.last());
    EXPECT_EQ(errors.last()->code(), platform::SocialGraph::LoginFailed);

    // Leaving for the browser and coming back ends nothing; no answer within the time-out fails.
    platform::ScopedManualScheduler clock;
    // Created and opened after the manual clock is installed, so its time-out counts on that
    // clock.
    platform::SocialGraphSession abandoned({});
    const QUrl page = startSignIn(abandoned);
    abandoned.applicationDidEnterBackground();
    abandoned.handleDidBecomeActive();
    // Stops 1 ms short of the limit, so the next step lands exactly on it and pins the boundary
    // from both sides.
    clock.advance(platform::Application::BrowserSignInTimeout - std::chrono::milliseconds(1));
    EXPECT_EQ(abandoned.state(), platform::SocialGraphSession::Opening);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(abandoned.state(), platform::SocialGraphSession::ClosedLoginFailed);
    EXPECT_EQ(errors.last()->code(), platform::SocialGraph::LoginFailed);
    // The state in this return is the right one, but the failed session no longer waits for it.
    EXPECT_FALSE(abandoned.handleOpenURL(standIn.browserReturnFor(page), {}));

    // A return within the time-out signs in, and the time-out then changes nothing.
    platform::SocialGraphSession patient({});
    const QUrl patientPage = startSignIn(patient);
    clock.advance(platform::Application::BrowserSignInTimeout - std::chrono::milliseconds(1));
    EXPECT_TRUE(patient.handleOpenURL(standIn.browserReturnFor(patientPage), {}));
    // Goes well past the moment the time-out would have fired, 1 ms after the return was taken.
    clock.advance(platform::Application::BrowserSignInTimeout);
    EXPECT_TRUE(patient.isOpen());
}

TEST_F(SocialGraphClientTest, AnswersBecomeResultsOrErrorsOfTheClient)
{
    // Created before the other session signs in; created later, it would pick up the stored token
    // and the last case would not lack one.
    platform::SocialGraphSession signedOut({});
    platform::SocialGraphSession session({});
    ASSERT_TRUE(session.handleOpenURL(standIn.browserReturnFor(startSignIn(session)), {}));
    standIn.failNext("/me", { 500, R"({"error":{"message":"Down."}})" });
    standIn.failNext("/me", { 200, "[1]" });
    struct Case
    {
        const char *what;
        platform::SocialGraphSession *session;
        // Zero means that success is expected; a zero status below means that the error's status
        // is not checked.
        qint64 code;
        int status;
    };
    for (const Case &answer : { Case { "a server failure", &session, platform::SocialGraph::HTTPError, 500 },
             Case { "no object", &session, platform::SocialGraph::InvalidAnswer, 0 },
             Case { "a good answer", &session, 0, 0 },
             Case { "no token", &signedOut, platform::SocialGraph::HTTPError, 400 } }) {
        SCOPED_TRACE(answer.what);
        platform::SocialGraphRequestConnection connection;
        // Being empty until the callback runs, it tells "not answered yet" from an answer whose
        // error is null.
        std::optional<std::pair<QJsonValue, platform::ErrorPtr>> got;
        connection.addRequest(answer.session, "/me", [&got](platform::SocialGraphRequestConnection *, const QJsonValue &result,
                                                        const platform::ErrorPtr &error) { got.emplace(result, error); });
        connection.start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return got.has_value(); }));
        if (!answer.code) {
            EXPECT_FALSE(got->second);
            EXPECT_EQ(got->first.toObject().value("name").toString(), "Jane Doe");
            continue;
        }
        ASSERT_TRUE(got->second);
        EXPECT_EQ(got->second->domain(), platform::SocialGraph::ErrorDomain);
        EXPECT_EQ(got->second->code(), answer.code);
        if (answer.status) {
            EXPECT_EQ(got->second->userInfo().value(platform::SocialGraph::HTTPStatusCodeKey).toInt(), answer.status);
            EXPECT_TRUE(got->second->userInfo().contains(platform::SocialGraph::ParsedJSONResponseKey));
        }
    }
    // Four entries show that the request without a token also reached the server, so its 400 is
    // the server's answer.
    EXPECT_EQ(standIn.graphLog(), QStringList({ "/me", "/me", "/me", "/me" }));
}

TEST_F(SocialGraphClientTest, ACancelledConnectionReportsNothing)
{
    platform::SocialGraphSession session({});
    ASSERT_TRUE(session.handleOpenURL(standIn.browserReturnFor(startSignIn(session)), {}));
    standIn.server().setHoldResponses(true);
    platform::SocialGraphRequestConnection connection;
    int calls = 0;
    connection.addRequest(&session, "/me/albums", [&calls](auto *, const QJsonValue &, const platform::ErrorPtr &) { ++calls; });
    connection.start();
    // Cancelling only once the server holds the request makes sure that it is really under way.
    ASSERT_TRUE(testsupport::waitUntil([&] { return standIn.server().heldCount() == 1; }));
    connection.cancel();
    standIn.server().releaseAll();
    standIn.server().setHoldResponses(false);
    // A second request, answered in full, gives a late callback of the cancelled one time to show
    // up before the count is checked.
    platform::SocialGraphRequestConnection later;
    bool done = false;
    later.addRequest(&session, "/me", [&done](auto *, const QJsonValue &, const platform::ErrorPtr &) { done = true; });
    later.start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(calls, 0);
}

// The sign-in dialog knows the application by its identifier and returns only to the application's
// own scheme ("fb" and that identifier): another identifier or return address stays on the page.
TEST_F(SocialGraphClientTest, TheSignInPageRefusesAnotherApplicationOrReturnAddress)
{
    platform::SocialGraphSession session({ "user_photos" });
    const QUrl page = startSignIn(session);
    // The unchanged page must lead to a return first; otherwise the empty results below could have
    // another cause.
    ASSERT_FALSE(standIn.browserReturnFor(page).isEmpty());
    struct Case
    {
        const char *item;
        QString value;
    };
    for (const Case &refused : { Case { "client_id", QStringLiteral("999") },
             Case { "redirect_uri", QStringLiteral("fb999://authorize") },
             Case { "redirect_uri", QStringLiteral("https://elsewhere.example/authorize") },
             Case { "redirect_uri", QString() } }) {
        QUrlQuery query(page);
        // Removing the item first keeps the old value from staying beside the new one; with an
        // empty value the item is left out altogether.
        query.removeAllQueryItems(QString::fromLatin1(refused.item));
        if (!refused.value.isEmpty())
            query.addQueryItem(QString::fromLatin1(refused.item), QString::fromLatin1(QUrl::toPercentEncoding(refused.value)));
        QUrl forged = page;
        forged.setQuery(query);
        EXPECT_TRUE(standIn.browserReturnFor(forged).isEmpty()) << refused.item << " " << refused.value.toStdString();
    }
}
