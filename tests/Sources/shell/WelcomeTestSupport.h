#pragma once

#include "tests/Sources/ui/UIFixture.h"

#include "Sources/shell/KRActivationManagerViewController.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/KRSignInCenterBinding.h"
#include "Sources/ui/ApplicationAdditions.h"
#include "Sources/ui/KRUIBuilder.h"

#include "RecordingAnalytics.h"

#include "platform/UserDefaults.h"

#include <QtCore/QStringList>

namespace welcometest {

// Who is signed in, as the cloud subsystem would answer.
class FakeOAuthBackend : public KRSignInCenterBackend
{
public:
    bool isAuthorized() const override { return authorized; }
    void invalidate() override { authorized = false; }
    QString preferredActivationTitle() const override { return QStringLiteral("Sign In"); }
    bool authorized = false;
};

// A sign-in screen that presents itself over the top screen and closes signed in or not.
class FakeActivationController : public KRActivationManagerViewController
{
public:
    explicit FakeActivationController(FakeOAuthBackend &backend, double delay)
        : m_backend(backend)
        , m_delay(delay)
    { }

    void activate() override
    {
        ++activations;
        if (platform::ui::ViewController *top = ApplicationAdditions::topViewController())
            top->presentViewController(shared_from_this(), false);
    }
    double activationCompletePreferredDelay() const override { return m_delay; }

    // The user ends the sign-in: the flow hears of it before the screen goes.
    void finish(bool signedIn)
    {
        m_backend.authorized = signedIn;
        notifyDelegatesWillClose();
        if (!m_keepsOpen)
            dismissViewControllerAnimated(false);
    }
    // With a delay the screen stays until what lies behind it closes.
    void setKeepsOpen(bool keeps) { m_keepsOpen = keeps; }

    int activations = 0;

private:
    FakeOAuthBackend &m_backend;
    double m_delay;
    bool m_keepsOpen = false;
};

class RecordingWelcomeDelegate : public KRWelcomeScreenControllerDelegate
{
public:
    explicit RecordingWelcomeDelegate(bool handlesDismissal)
        : m_handles(handlesDismissal)
    { }
    bool dismissWelcomeScreens(KRWelcomeScreenController *) override
    {
        if (m_handles)
            log << QStringLiteral("dismiss");
        return m_handles;
    }
    void willDismissWelcomeScreens(KRWelcomeScreenController *) override { log << QStringLiteral("willDismiss"); }
    QStringList log;

private:
    bool m_handles;
};

// A key window with the default builder, analytics recorded, nobody signed in and no sign-in
// flow until a test registers one; the welcome flag is cleared before and after.
class WelcomeTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("SkipWelcomeScreens"));
        MPUIManager::sharedManager().setDefaultUIBuilder(KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(0));
    }
    void TearDown() override
    {
        KRActivationManagerViewController::setActivationViewControllerFactory(nullptr);
        KRSignInCenterBinding::defaultCenter().setBackend(nullptr);
        platform::UserDefaults::standard().removeObjectForKey(QStringLiteral("SkipWelcomeScreens"));
        KRUITest::TearDown();
    }

    // Registers a sign-in flow with the delay; the last one made is `activation`.
    void registerSignIn(double delay)
    {
        KRSignInCenterBinding::defaultCenter().setBackend(&oauth);
        KRActivationManagerViewController::setActivationViewControllerFactory([this, delay] {
            auto controller = std::make_shared<FakeActivationController>(oauth, delay);
            activation = controller;
            return controller;
        });
    }

    testsupport::ScopedRecordingAnalytics analytics;
    FakeOAuthBackend oauth;
    std::shared_ptr<FakeActivationController> activation;
};

} // namespace welcometest
