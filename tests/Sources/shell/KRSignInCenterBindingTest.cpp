/*
 * Drives the shared sign-in centre and the static activation entry points from the backend's side.
 * The tests register a sign-in flow or a link handler, change the fake backend's state or call the
 * notify methods, then read the outcome through getters or an observer's log. The centre and the
 * handler slot outlive a test, so observers and handlers added here are taken away again before
 * the locals they refer to go out of scope.
 */
#include "WelcomeTestSupport.h"

using namespace welcometest;

namespace {

class RecordingOAuthObserver : public KRSignInCenterBindingDelegate
{
public:
    void OAuthCenterWillInitiateAuthorization(KRSignInCenterBinding *) override { log << QStringLiteral("will"); }
    void OAuthCenterDidFinishAuthorization(KRSignInCenterBinding *) override { log << QStringLiteral("finished"); }
    void OAuthCenterDidFail(KRSignInCenterBinding *, const platform::ErrorPtr &error) override
    {
        // Only the code is logged, and error is dereferenced without a check, so it must not be
        // null.
        log << QStringLiteral("failed %1").arg(error->code());
    }
    QStringList log;
};

} // namespace

class KRSignInCenterBindingTest : public WelcomeTest
{
};

TEST_F(KRSignInCenterBindingTest, NobodySignedInAndNoSignInFlowUntilTheCloudSubsystemRegisters)
{
    KRSignInCenterBinding &center = KRSignInCenterBinding::defaultCenter();
    EXPECT_FALSE(center.isAuthorized());
    EXPECT_TRUE(center.preferredActivationTitle().isEmpty());
    center.invalidate();
    EXPECT_FALSE(KRActivationManagerViewController::isActivationAvailable());
    EXPECT_EQ(KRActivationManagerViewController::activationViewController(), nullptr);

    registerSignIn(2);
    oauth.authorized = true;
    EXPECT_TRUE(center.isAuthorized());
    EXPECT_EQ(center.preferredActivationTitle(), QStringLiteral("Sign In"));
    center.invalidate();
    // The answer was true just before, so invalidate() alone accounts for the change.
    EXPECT_FALSE(center.isAuthorized());
    ASSERT_TRUE(KRActivationManagerViewController::activationViewController());
    EXPECT_EQ(KRActivationManagerViewController::activationViewController()->activationCompletePreferredDelay(), 2);
}

TEST_F(KRSignInCenterBindingTest, VerificationLinksReachOnlyTheRegisteredFlow)
{
    const QUrl link(QStringLiteral("nqkorvana://Orvio?vc=1234"));
    EXPECT_FALSE(KRActivationManagerViewController::handleActivationWithURL(link));
    QList<QUrl> handed;
    bool answer = true;
    // Captures by reference: changing answer later alters the reply without registering again, and
    // the handler must be cleared before these locals die.
    KRActivationManagerViewController::setActivationURLHandler([&](const QUrl &url) {
        handed << url;
        return answer;
    });
    EXPECT_TRUE(KRActivationManagerViewController::handleActivationWithURL(link));
    answer = false;
    EXPECT_FALSE(KRActivationManagerViewController::handleActivationWithURL(link));
    EXPECT_EQ(handed, QList<QUrl>({ link, link }));
    KRActivationManagerViewController::setActivationURLHandler(nullptr);
    EXPECT_FALSE(KRActivationManagerViewController::handleActivationWithURL(link));
    EXPECT_EQ(handed.size(), 2);
}

TEST_F(KRSignInCenterBindingTest, ObserversHearWhatTheBackendReportsUntilTheyLeave)
{
    KRSignInCenterBinding &center = KRSignInCenterBinding::defaultCenter();
    RecordingOAuthObserver first, second;
    center.addDelegate(&first);
    center.addDelegate(&second);
    // A second add of the same observer must not double its entries: first still logs "will" once.
    center.addDelegate(&first);
    center.notifyWillInitiateAuthorization();
    center.removeDelegate(&second);
    center.notifyDidFail(
        platform::makeError(QStringLiteral("kMPOAuthCenterErrorDomain"), KRSignInCenterBinding::RefreshFailed));
    center.notifyDidFinishAuthorization();
    center.removeDelegate(&first);
    center.notifyDidFinishAuthorization();
    EXPECT_EQ(first.log,
        (QStringList { QStringLiteral("will"), QStringLiteral("failed -1003"), QStringLiteral("finished") }));
    EXPECT_EQ(second.log, QStringList { QStringLiteral("will") });
}
