// The root screen's "sign in again" prompt, fed by the real sign-in center and the real cloud
// print client: the errors cross from the cloud subsystem into the shell as they do in the
// application.
#include "CloudPrintClientTestSupport.h"
#include "GBCloudPrintPrintJobs.h"
#include "GBCloudPrintServiceManager.h"

#include "Sources/shell/KRRootViewController.h"
#include "tests/Sources/shell/ShellUIFixture.h"

namespace {

class RootScreenCloudSignInTest : public ShellUITest,
                                  public MPOAuthCenterDelegate,
                                  public GBCloudPrintServiceManagerDelegate
{
protected:
    void SetUp() override
    {
        ShellUITest::SetUp();
        oauthtest::prepare();
        standIn().setTokensExpired(false);
        center().addDelegate(this);
        center().invalidate();
        platform::UserDefaults::standard().setBool(
            true, QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
    }
    void TearDown() override
    {
        center().cancel();
        center().invalidate();
        center().removeDelegate(this);
        standIn().setTokensExpired(false);
        ShellUITest::TearDown();
    }

    static MPOAuth1Center &center() { return MPOAuthCenter::defaultCenter(); }
    static testsupport::CloudServiceStandIn &standIn() { return oauthtest::standIn(); }

    void signIn(const QString &address)
    {
        center().initiateAuthorizationWithEmail(address);
        ASSERT_TRUE(testsupport::waitUntil([&] { return codeRequired; }));
        center().continueAuthorizationWithVerificationCode(standIn().lastCodeFor(address));
        ASSERT_TRUE(testsupport::waitUntil([&] { return center().isAuthorized(); }));
    }
    int promptsShown() const
    {
        int shown = 0;
        for (const auto &alert : interface.alerts)
            shown += alert.message == platform::localizedString(QStringLiteral("cPreviousActivationHasExpired"));
        return shown;
    }

    void OAuthCenterRequiredVerificationCode(MPOAuthCenter *) override { codeRequired = true; }
    void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *, const platform::ErrorPtr &, const QVariantMap &) override
    {
        ++failures;
    }

    bool codeRequired = false;
    int failures = 0;
};

} // namespace

TEST_F(RootScreenCloudSignInTest, ARejectedTokenOfTheCloudClientPromptsToSignInAgain)
{
    // The service answers 401 "Expired token" for a token it marked expired and "Invalid token"
    // for one it no longer knows; the client maps either through the center and posts it.
    for (const bool expired : { true, false }) {
        SCOPED_TRACE(expired ? "expired token" : "invalid token");
        interface.alerts.clear();
        failures = 0;
        codeRequired = false;
        signIn(QStringLiteral("root@example.com"));
        auto root = std::make_shared<KRRootViewController>();
        show(root);
        settle();
        if (expired)
            standIn().setTokensExpired(true);
        else
            standIn().forgetAccessTokens();

        GBCloudPrintServiceManager client;
        client.resolveObject(std::make_shared<GBCloudPrintPrintJobs>(), this);
        ASSERT_TRUE(testsupport::waitUntil([&] { return failures == 1; }));
        ASSERT_TRUE(testsupport::waitUntil([&] { return promptsShown() == 1; }));
        EXPECT_EQ(interface.alerts.front().buttons,
            (QStringList { platform::localizedString("cCancel"), platform::localizedString("cActivate") }));
        interface.tapAlertButton(0);
        settle();
        EXPECT_FALSE(center().isAuthorized());
        client.dismissSender(this);
        window.reset();
        standIn().setTokensExpired(false);
    }
}
