#pragma once

#include "CloudPrintClientTestSupport.h"
#include "KRCompleteVerificationBaseViewController.h"
#include "KREmailActivationBaseViewController.h"
#include "KROAuth1ActivationManagerViewController.h"
#include "RecordingAnalytics.h"
#include "ui/RecordingInterface.h"

#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRTextField.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewController.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesAccountManagerBinding.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace activationtest {

inline QString text(const char *key)
{
    return platform::localizedString(QString::fromLatin1(key));
}

inline bool isEnabled(platform::ui::BarButtonItem *item)
{
    if (auto *styled = qobject_cast<KRBarButtonItem *>(item))
        return styled->isEnabled();
    // The cast gives null for a plain button and for a null item alike, so both end here; a null
    // item counts as disabled.
    return item && item->isEnabled();
}

struct ClosingListener : KRActivationManagerViewControllerDelegate
{
    int closings = 0;
    // Stays at -1 until a closing is told, then holds the delay the flow preferred at the latest
    // one.
    double delay = -1;
    void activationManagerWillClose(KRActivationManagerViewController *flow) override
    {
        ++closings;
        delay = flow->activationCompletePreferredDelay();
    }
};

// Stands for the shared account manager: records its listeners and tells them of a new cloud user.
class RecordingAccountManager : public KRPrintServicesAccountManagerBinding
{
public:
    // Duplicates are kept: a delegate added twice is told twice, while a single removal takes out
    // both entries.
    void addDelegate(KRPrintServicesAccountManagerDelegate *delegate) override { delegates.push_back(delegate); }
    void removeDelegate(KRPrintServicesAccountManagerDelegate *delegate) override { std::erase(delegates, delegate); }
    QString cloudUser() const override { return {}; }
    bool hasMSRUser() const override { return false; }
    void tellCloudUserChanged()
    {
        // Walks a copy, so a delegate may add or remove itself while being told. One removed
        // during the round is still called, so it must stay alive until the round ends.
        for (auto *delegate : std::vector(delegates))
            delegate->printServicesAccountManagerDidChangeCloudUser(this);
    }
    std::vector<KRPrintServicesAccountManagerDelegate *> delegates;
};

// A key window with a plain root screen on the offscreen platform, the stand-in service behind the
// shared sign-in center, clocked animations and recorded analytics and alerts; nobody signed in.
class ActivationFlowFixture : public cloudprinttest::CloudPrintServiceFixture
{
protected:
    void SetUp() override
    {
        CloudPrintServiceFixture::SetUp();
        // The shared account manager stays out of these tests: it would follow their sign-ins
        // for the rest of the process.
        savedAccountManager = KRPrintServicesAccountManagerBinding::defaultManager();
        KRPrintServicesAccountManagerBinding::setDefaultManager(accountManager);
        platform::UserDefaults::standard().registerDefaults(
            { { QStringLiteral("CloudPrintPrinterMailDomain"), QStringLiteral("print.orvio.example") },
                { QStringLiteral("CloudPrintWebCenterURL"), QStringLiteral("https://connect.orvio.example/") } });
        // Idiom, screen and builder go in before the window and the root controller are made, so
        // these are created under the device the test chose.
        platform::Device::current().setUserInterfaceIdiom(idiom());
        platform::Device::current().setMainScreen(
            idiom() == platform::Device::UserInterfaceIdiom::Pad ? QSizeF(768, 1024) : QSizeF(375, 667), 2);
        MPUIManager::sharedManager().setDefaultUIBuilder(
            KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(idiom() == platform::Device::UserInterfaceIdiom::Pad ? 1 : 0));
        window = std::make_unique<platform::ui::Window>();
        root = std::make_shared<KRViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Lets the timers started by showing the window run out before the test body begins.
        settle();
    }
    void TearDown() override
    {
        // The window goes while the device settings and the UI manager it was built under are
        // still in place. The animations left over are then finished before those are reset.
        window.reset();
        platform::ui::Animation::finishAll();
        platform::Device::current().setMainScreen(QSizeF(), 0);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        MPUIManager::sharedManager().reset();
        KRPrintServicesAccountManagerBinding::setDefaultManager(savedAccountManager);
        CloudPrintServiceFixture::TearDown();
    }
    // Override it to run a test as a tablet: SetUp then uses a 768 x 1024 screen and passes 1 to
    // the builder, instead of 375 x 667 and 0. SetUp makes the call, not the constructor, so the
    // override is reached.
    virtual platform::Device::UserInterfaceIdiom idiom() const { return platform::Device::UserInterfaceIdiom::Phone; }

    // Moves the manual clock by one second; work due later than that stays pending.
    void settle() { clock.advance(std::chrono::milliseconds(1000)); }
    bool screenReported(const QString &path) const
    {
        return analytics.lines().contains(QStringLiteral("screen ") + path);
    }
    // Counts over the whole log as it stands, so a test about one step compares the numbers before
    // and after it.
    int requestTokenRequests()
    {
        int count = 0;
        for (const auto &request : standIn().server().requests())
            count += request.path() == testsupport::CloudServiceStandIn::RequestTokenPath ? 1 : 0;
        return count;
    }
    int accessTokenRequests()
    {
        int count = 0;
        for (const auto &request : standIn().server().requests())
            count += request.path() == testsupport::CloudServiceStandIn::AccessTokenPath ? 1 : 0;
        return count;
    }
    // The overlay box over the window now, if any: its title.
    QString overlayTitle(KROAuth1ActivationManagerViewController *flow) const
    {
        KRActivityViewController *overlay = flow->activityViewController();
        // The overlay controller is there even when nothing shows; only a view with a superview
        // counts as being over the window. An empty result can also mean a shown overlay without a
        // title.
        if (!overlay->view()->superview())
            return {};
        return overlay->titleLabel()->text();
    }
    // False means that the wait ran out with no alert on screen.
    bool waitForAlert()
    {
        return testsupport::waitUntil([&] { return interface.visibleAlert() != nullptr; });
    }
    // The center waits for a code mailed to the address.
    void waitForCode(const QString &address)
    {
        // Cleared before the request, because a flag left from an earlier sign-in would end the
        // wait at once. The assertion leaves only this helper when it fails, so the test body goes
        // on unless it checks for a fatal failure.
        m_codeRequired = false;
        center().initiateAuthorizationWithEmail(address);
        ASSERT_TRUE(testsupport::waitUntil([&] { return m_codeRequired; }));
    }

    // Members are destroyed in reverse order, so the recorders and the animation mode, declared
    // first, outlive the window and the root screen.
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    platform::ui::ScopedAnimationMode animations { platform::ui::Animation::Mode::Clocked };
    std::unique_ptr<platform::ui::Window> window;
    // Shared with the window, so the root screen survives the window's release in TearDown and
    // goes with the fixture.
    std::shared_ptr<KRViewController> root;
    std::shared_ptr<RecordingAccountManager> accountManager = std::make_shared<RecordingAccountManager>();
    std::shared_ptr<KRPrintServicesAccountManagerBinding> savedAccountManager;
};

} // namespace activationtest
