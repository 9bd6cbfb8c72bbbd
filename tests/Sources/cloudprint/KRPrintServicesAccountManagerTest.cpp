/*
 * Checks how the account manager keeps the address signed in at the sign-in center in step with
 * the user held by the print locations SDK. A fake SDK logs the calls made to it and keeps add
 * requests pending until a test confirms or fails them. The manager compares both sides on
 * construction, so tests that need a starting state seed the store or sign in before creating it.
 * Results are read from the call log, the manager's two users and the delegate's event list.
 */
#include "KRPrintServicesAccountManager.h"

#include "CloudPrintClientTestSupport.h"
#include "FakePrintLocationsSDK.h"
#include "LoopThread.h"
#include "RecordingAnalytics.h"

#include "platform/UserDefaults.h"

namespace {

using testsupport::FakePrintLocationsSDK;
using testsupport::FakeSDKUser;

// Reads the manager inside the callback, so an event shows the state already in place when
// delegates are told. The tests declare it after the manager, so it is destroyed first and has to
// be removed as a delegate before the test returns.
struct AccountChanges : KRPrintServicesAccountManagerDelegate
{
    QStringList events;
    // Only and-ed with later results, so one MSR callback off the main thread leaves it false for
    // good; with no such callback it stays true.
    bool onMainThread = true;
    void printServicesAccountManagerDidChangeMSRUser(KRPrintServicesAccountManagerBinding *manager) override
    {
        onMainThread = onMainThread && platform::isMainThread();
        events << QStringLiteral("MSR %1").arg(manager->hasMSRUser() ? "yes" : "no");
    }
    void printServicesAccountManagerDidChangeCloudUser(KRPrintServicesAccountManagerBinding *manager) override
    {
        // When signed out the address is empty and the event is "cloud " with its trailing space,
        // which is why joined lists read "cloud  | ..." with two spaces.
        events << QStringLiteral("cloud %1").arg(manager->cloudUser());
    }
};

class KRPrintServicesAccountManagerTest : public cloudprinttest::CloudPrintServiceFixture
{
protected:
    void SetUp() override
    {
        CloudPrintServiceFixture::SetUp();
        KRGATracker::setBackend(analytics);
    }
    void TearDown() override
    {
        // The backend is set through a static call, so it is taken back here rather than left in
        // place after the fixture.
        KRGATracker::setBackend(nullptr);
        CloudPrintServiceFixture::TearDown();
    }

    static KRPrintLocationsSDKUserPtr cloudSDKUser(const QString &email)
    {
        return std::make_shared<FakeSDKUser>(email, KRPrintLocationsSDKUser::CloudAccount, true);
    }
    // The last add request went with the signed-in account's header (its nonce is new each time).
    QString lastHeaderToken()
    {
        QMutexLocker lock(&sdk.mutex);
        // With no header recorded the index is -1 and value() yields an empty string instead of
        // asserting.
        return tokenOf(sdk.headers.value(sdk.headers.size() - 1).toUtf8());
    }
    static QString tokenOf(const QByteArray &header)
    {
        return testsupport::CloudServiceStandIn::parseAuthorization(header).parameters.value(
            QStringLiteral("oauth_token"));
    }

    FakePrintLocationsSDK sdk;
    std::shared_ptr<testsupport::RecordingAnalytics> analytics = std::make_shared<testsupport::RecordingAnalytics>();
};

} // namespace

TEST_F(KRPrintServicesAccountManagerTest, CreationFollowsTheStoredUserAndTheSignIn)
{
    const QString token = signIn("ann@example.com");
    ASSERT_FALSE(token.isEmpty());
    const struct
    {
        const char *what;
        QString stored;
        bool kept;
    } cases[] = {
        { "same address", "ann@example.com", true },
        { "other letter case", "Ann@Example.com", false },
        { "another address", "bob@example.com", false },
    };
    for (const auto &c : cases) {
        sdk.users.clear();
        const auto stored = cloudSDKUser(c.stored);
        // Stored ahead of the cloud user, so the manager has to pass over it, and first() below
        // must still find it.
        sdk.store(std::make_shared<FakeSDKUser>(
            "ent@corp.example", KRPrintLocationsSDKUser::EnterpriseAccount, true, "corp"));
        sdk.store(stored);
        sdk.takeCalls();
        KRPrintServicesAccountManager manager(center());
        const QStringList calls = sdk.takeCalls();
        EXPECT_EQ(manager.cloudUser(), "ann@example.com") << c.what;
        if (c.kept) {
            EXPECT_EQ(manager.MSRUser(), stored) << c.what;
            EXPECT_EQ(calls.join(" | ").toStdString(), "app key 2e7a16c4 | app version 1.0") << c.what;
        } else {
            EXPECT_EQ(manager.MSRUser(), nullptr) << c.what;
            // Taken out of the store, then forgotten as the user in use (the store has it no more).
            EXPECT_EQ(calls.join(" | ").toStdString(),
                QStringList({ "app key 2e7a16c4", "app version 1.0", "remove " + c.stored, "remove " + c.stored,
                                "add ann@example.com nqkorvan://activation/" })
                    .join(" | ")
                    .toStdString())
                << c.what;
            EXPECT_EQ(lastHeaderToken(), token) << c.what;
        }
        // The enterprise user is never touched.
        EXPECT_EQ(sdk.storedUsers().first()->emailAddress(), "ent@corp.example") << c.what;
        // The add request of this round is never answered; it is dropped so that the next round
        // starts with none.
        sdk.pending.clear();
    }
}

// Without a sign-in there is no address to ask for, so the stored user goes and no add request
// follows.
TEST_F(KRPrintServicesAccountManagerTest, CreationSignedOutRemovesTheStoredCloudUser)
{
    sdk.store(cloudSDKUser("ann@example.com"));
    KRPrintServicesAccountManager manager(center());
    EXPECT_EQ(manager.MSRUser(), nullptr);
    EXPECT_TRUE(manager.cloudUser().isEmpty());
    EXPECT_TRUE(sdk.storedUsers().isEmpty());
    EXPECT_TRUE(sdk.pending.isEmpty());
}

TEST_F(KRPrintServicesAccountManagerTest, SignInAsksForAUserAndSignOutRemovesIt)
{
    KRPrintServicesAccountManager manager(center());
    AccountChanges changes;
    manager.addDelegate(&changes);
    sdk.takeCalls();

    const QString token = signIn("ann@example.com");
    ASSERT_FALSE(token.isEmpty());
    // A new sign-in signs out first.
    EXPECT_EQ(changes.events.join(" | ").toStdString(), "cloud  | cloud ann@example.com");
    EXPECT_EQ(sdk.takeCalls().join(" | ").toStdString(), "add ann@example.com nqkorvan://activation/");
    EXPECT_EQ(lastHeaderToken(), token);
    // Asking is not enough: the user stays null until the SDK confirms the request.
    EXPECT_EQ(manager.MSRUser(), nullptr);
    // Called in three states, before the confirmation, after it and after sign-out, which gives
    // the three "var 5" lines compared at the end.
    manager.setupGANCustomVariables();

    const auto user = sdk.confirmNext();
    EXPECT_EQ(manager.MSRUser(), user);
    EXPECT_EQ(changes.events.last(), "MSR yes");
    manager.setupGANCustomVariables();

    center().invalidate();
    EXPECT_TRUE(manager.cloudUser().isEmpty());
    EXPECT_EQ(manager.MSRUser(), nullptr);
    EXPECT_TRUE(sdk.storedUsers().isEmpty());
    EXPECT_EQ(changes.events.mid(3).join(" | ").toStdString(), "cloud  | MSR no");
    manager.setupGANCustomVariables();
    EXPECT_EQ(analytics->lines().filter("var 5="),
        QStringList({ "var 5=No-Activated", "var 5=Cloud-Activated", "var 5=No-Activated" }));
    manager.removeDelegate(&changes);
}

TEST_F(KRPrintServicesAccountManagerTest, AFailedRequestLeavesNoUser)
{
    ASSERT_FALSE(signIn("ann@example.com").isEmpty());
    KRPrintServicesAccountManager manager(center());
    // Signed in with an empty store, the manager asked for a user on creation; that is the request
    // failed here.
    ASSERT_TRUE(sdk.failNext());
    EXPECT_EQ(manager.cloudUser(), "ann@example.com");
    EXPECT_EQ(manager.MSRUser(), nullptr);

    // The same address again still tells the delegates and asks again.
    AccountChanges changes;
    manager.addDelegate(&changes);
    sdk.takeCalls();
    manager.setCloudUser("ann@example.com");
    EXPECT_EQ(changes.events, QStringList({ "cloud ann@example.com" }));
    EXPECT_EQ(sdk.takeCalls().join(" | ").toStdString(), "add ann@example.com nqkorvan://activation/");
    manager.removeDelegate(&changes);
}

TEST_F(KRPrintServicesAccountManagerTest, AnEqualUserIsNotRemovedButStillTold)
{
    ASSERT_FALSE(signIn("ann@example.com").isEmpty());
    const auto stored = cloudSDKUser("ann@example.com");
    sdk.store(stored);
    KRPrintServicesAccountManager manager(center());
    AccountChanges changes;
    manager.addDelegate(&changes);
    sdk.takeCalls();
    // A different object whose address differs only in case: the stored user is not removed, yet
    // the delegates hear of the change.
    manager.setMSRUser(cloudSDKUser("ANN@example.com"));
    EXPECT_TRUE(sdk.takeCalls().isEmpty());
    EXPECT_EQ(changes.events, QStringList({ "MSR yes" }));
    manager.removeDelegate(&changes);
}

TEST_F(KRPrintServicesAccountManagerTest, TheSDKAnswerComesBackToTheManagersThread)
{
    KRPrintServicesAccountManager manager(center());
    AccountChanges changes;
    manager.addDelegate(&changes);
    ASSERT_FALSE(signIn("ann@example.com").isEmpty());
    {
        testsupport::LoopThread callbackQueue;
        // Confirms on another thread and returns when that is done; the manager may take the user
        // up later, hence the wait below.
        callbackQueue.loop()->performAndWait([&] { sdk.confirmNext(); });
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return manager.MSRUser() != nullptr; }));
    EXPECT_TRUE(changes.onMainThread);
    manager.removeDelegate(&changes);
}

TEST_F(KRPrintServicesAccountManagerTest, TheSDKKeyIsASetting)
{
    platform::UserDefaults::standard().setObject(
        QStringLiteral("0badcafe"), KRPrintServicesAccountManager::SDKAppKeyDefaultsKey);
    {
        KRPrintServicesAccountManager manager(center());
        EXPECT_EQ(sdk.takeCalls().value(0), "app key 0badcafe");
    }
    // The key is read when a manager is created, so the next one falls back to the built-in key.
    platform::UserDefaults::standard().removeObjectForKey(KRPrintServicesAccountManager::SDKAppKeyDefaultsKey);
    KRPrintServicesAccountManager manager(center());
    EXPECT_EQ(sdk.takeCalls().value(0), "app key 2e7a16c4");
}
