/*
 * Checks that the shared sign-in center answers from whatever backend is registered, and that it
 * passes reports on to its observers. The first test goes from no backend to a registered one, in
 * that order; the second sends notifications by hand and compares what two observers logged.
 */
#include "WelcomeTestSupport.h"

using namespace welcometest;

namespace {

class RecordingOAuthObserver : public MPOAuthCenterDelegate
{
public:
    void OAuthCenterWillInitiateAuthorization(MPOAuthCenter *) override { log << QStringLiteral("will"); }
    void OAuthCenterDidFinishAuthorization(MPOAuthCenter *) override { log << QStringLiteral("finished"); }
    void OAuthCenterDidFail(MPOAuthCenter *, const platform::ErrorPtr &error) override
    {
        log << QStringLiteral("failed %1").arg(error->code());
    }
    QStringList log;
};

} // namespace

class MPOAuthCenterTest : public WelcomeTest
{
};

TEST_F(MPOAuthCenterTest, NobodySignedInAndNoSignInFlowUntilTheCloudSubsystemRegisters)
{
    MPOAuthCenter &center = MPOAuthCenter::defaultCenter();
    EXPECT_FALSE(center.isAuthorized());
    EXPECT_TRUE(center.preferredActivationTitle().isEmpty());
    // With no backend there is nothing to sign out, and the call must simply return.
    center.invalidate();
    EXPECT_FALSE(KRActivationManagerViewController::isActivationAvailable());
    EXPECT_EQ(KRActivationManagerViewController::activationViewController(), nullptr);

    registerSignIn(2);
    oauth.authorized = true;
    EXPECT_TRUE(center.isAuthorized());
    EXPECT_EQ(center.preferredActivationTitle(), QStringLiteral("Sign In"));
    center.invalidate();
    EXPECT_FALSE(center.isAuthorized());
    ASSERT_TRUE(KRActivationManagerViewController::activationViewController());
    EXPECT_EQ(KRActivationManagerViewController::activationViewController()->activationCompletePreferredDelay(), 2);
}

TEST_F(MPOAuthCenterTest, ObserversHearWhatTheBackendReportsUntilTheyLeave)
{
    MPOAuthCenter &center = MPOAuthCenter::defaultCenter();
    RecordingOAuthObserver first, second;
    center.addDelegate(&first);
    center.addDelegate(&second);
    // Added a second time: each report must still reach first once, and the single
    // removeDelegate() at the end must be enough to silence it.
    center.addDelegate(&first);
    center.notifyWillInitiateAuthorization();
    // second leaves after "will", so its log ends there, while first goes on to hear the failure
    // and the finish.
    center.removeDelegate(&second);
    center.notifyDidFail(
        platform::makeError(QString::fromLatin1(MPOAuthCenter::ErrorDomain), MPOAuthCenter::RefreshFailed));
    center.notifyDidFinishAuthorization();
    center.removeDelegate(&first);
    center.notifyDidFinishAuthorization();
    EXPECT_EQ(first.log,
        (QStringList { QStringLiteral("will"), QStringLiteral("failed -1003"), QStringLiteral("finished") }));
    EXPECT_EQ(second.log, QStringList { QStringLiteral("will") });
}
