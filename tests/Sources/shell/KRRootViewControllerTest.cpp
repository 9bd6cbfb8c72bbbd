/*
 * Runs the root view controller through the life of the application: first and later launches on
 * phone and tablet, expired sign-ins, repeated appearances and turning screens. The root keeps one
 * child at a time, the welcome flow, then on a phone the consent screen, then home, and the tests
 * follow that child from step to step. Sign-in errors reach it either as a notification posted
 * from a worker thread or straight from the sign-in centre, and the two ways prompt for different
 * codes. Work handed to the main thread runs only when a test flushes the main queue or settles
 * the interface, so those calls come before the checks.
 */
#include "ShellUIFixture.h"
#include "ui/DesktopSession.h"

#include "Sources/shell/GBCloudPrintServiceManagerNotifications.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRRootViewController.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/shell/KRiPadWelcomeScreenController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/shell/KRiPhoneWelcomeScreenController.h"
#include "Sources/ui/KRApplicationNotificationController.h"
#include "Sources/ui/KRNavigationController.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/web/WebView.h"

#include "MainQueue.h"
#include "ui/InputSynthesis.h"

#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <thread>

using platform::ui::ViewController;
using Idiom = platform::Device::UserInterfaceIdiom;

namespace {

// Counts the resets of the application data.
struct RootResetCounter : KRResetAppDataConsumer
{
    // The handler is given this object's address, so the destructor must take it back before the
    // object goes.
    RootResetCounter() { KRResetAppDataHandler::registerResetConsumer(this); }
    ~RootResetCounter() override { KRResetAppDataHandler::unregisterResetConsumer(this); }
    void resetData() override { ++resets; }
    int resets = 0;
};

// A sign-in that also records on which threads its state was read.
class RootWatchedOAuthBackend : public shelltest::FakeOAuthBackend
{
public:
    // Counts the read first and then answers as the fake does, so watching does not change the
    // outcome.
    bool isAuthorized() const override
    {
        ++reads;
        if (!platform::isMainThread())
            ++readsOffMainThread;
        return FakeOAuthBackend::isAuthorized();
    }
    // Mutable because isAuthorized() is const, and atomic because a read may come from a thread
    // other than the test's.
    mutable std::atomic<int> reads { 0 };
    mutable std::atomic<int> readsOffMainThread { 0 };
};

class KRRootViewControllerTest : public ShellUITest
{
protected:
    // Makes a new root on every call and shows it. To end a launch, a test resets the window as
    // well as letting go of the returned pointer.
    std::shared_ptr<KRRootViewController> launch()
    {
        auto root = std::make_shared<KRRootViewController>();
        show(root);
        return root;
    }
    // A phone wraps the flow in a navigation controller and a tablet shows it directly, so both
    // shapes are accepted. The result is null if the child is neither, or if the navigation
    // controller is empty.
    static KRWelcomeScreenController *welcomeOf(ViewController *child)
    {
        if (auto *navigation = dynamic_cast<platform::ui::NavigationController *>(child))
            child = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front().get();
        return dynamic_cast<KRWelcomeScreenController *>(child);
    }
    static bool skipFlagOnDisk()
    {
        // A second reader over the same file sees only what has been written out, so a flag that
        // is merely held in memory by standard() does not pass.
        platform::UserDefaults reader(platform::UserDefaults::standard().filePath());
        return reader.boolForKey(QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
    }
    // The cloud print client's error, posted from a thread of its own.
    static void postOAuthErrorFromWorker(const QString &domain, qint64 code)
    {
        QVariantMap info;
        if (!domain.isEmpty())
            info[GBCloudPrintServiceManagerOAuthErrorKey]
                = QVariant::fromValue(std::make_shared<platform::Error>(domain, code));
        std::thread client([info] {
            platform::NotificationCenter::defaultCenter().postNotificationName(
                kGBCloudPrintServiceManagerDidGetOAuthErrorNotification, nullptr, info);
        });
        // The worker is joined before the queue is flushed, so whatever its notification queued
        // for the main thread is already there and runs now.
        client.join();
        testsupport::flushMainQueue();
    }
    // A tap in the middle of the welcome flow's skip button, once the flow has faded in.
    void tapSkip(platform::ui::Button *skip)
    {
        settle();
        ASSERT_NE(skip, nullptr);
        // Converting to a null view gives window coordinates, which is what the synthesized tap
        // needs.
        testsupport::tap(*window, skip->convertRectToView(skip->bounds(), nullptr).center());
    }
    // Counts by message, so other alerts do not matter. Answered prompts stay in the list, which
    // makes this a total since the last clear and not the number now on screen.
    int promptsShown() const
    {
        int shown = 0;
        for (const auto &alert : interface.alerts)
            shown += alert.message == platform::localizedString(QStringLiteral("cPreviousActivationHasExpired"));
        return shown;
    }

    RootResetCounter resets;
    shelltest::ScopedAppServices services;
    shelltest::ScopedActivationFlows activations;
};

} // namespace

// Follows the phone's whole first run: welcome inside a navigation controller, then consent, then
// home, with exactly one child after each step. The application data is reset once, at the launch,
// and not again on the way.
TEST_F(KRRootViewControllerTest, PhoneFirstLaunchGoesFromWelcomeThroughConsentToHome)
{
    auto root = launch();
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    ViewController *child = root->childViewControllers().front().get();
    ASSERT_NE(dynamic_cast<KRNavigationController *>(child), nullptr);
    KRWelcomeScreenController *welcome = welcomeOf(child);
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->shouldShowSignInButton());
    EXPECT_EQ(welcome->delegate(), root.get());
    EXPECT_EQ(child->view()->superview(), root->view());
    EXPECT_EQ(child->view()->frame(), root->view()->bounds());
    EXPECT_EQ(resets.resets, 1);
    EXPECT_TRUE(GBPrintersManager::defaultManager().isStarted());

    // The flow ends: it is finished for good before the consent screen shows.
    analytics->clear();
    tapSkip(dynamic_cast<KRiPhoneWelcomeScreenController *>(welcome)->skipButton());
    // Checked while consent is still unanswered: a process that ends at this point must not show
    // the welcome flow again.
    EXPECT_TRUE(skipFlagOnDisk());
    EXPECT_EQ(screensReported(), QStringList { "screen /welcome/diagnostics" });
    EXPECT_EQ(root->welcomeScreenController(), nullptr);
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    auto *consent = services.lastConsentScreen();
    ASSERT_NE(consent, nullptr);
    EXPECT_EQ(root->childViewControllers().front().get(), consent);
    EXPECT_EQ(consent->appearanceState(), ViewController::AppearanceState::Appeared);

    consent->answer();
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    ViewController *home = root->childViewControllers().front().get();
    auto *phoneHome = KRiPhoneHomeScreenController::fromNavigationController(home);
    ASSERT_NE(phoneHome, nullptr);
    EXPECT_EQ(phoneHome->appearanceState(), ViewController::AppearanceState::Appeared);
    EXPECT_NE(root->applicationNotificationController(), nullptr);
    // On a phone notifications are shown through the home screen's navigation controller. The
    // tablet test expects null here.
    EXPECT_EQ(root->applicationNotificationController()->viewController().get(), home);
    EXPECT_EQ(resets.resets, 1);
}

TEST_F(KRRootViewControllerTest, TheNextLaunchOverTheSameSettingsGoesStraightHome)
{
    {
        auto root = launch();
        welcomeOf(root->childViewControllers().front().get())->notifyDelegateToDismissWelcomeScreens();
        // The process ends while the consent screen shows.
        window.reset();
    }
    // Brings the settings and their file into step before the second launch reads them.
    platform::UserDefaults::standard().synchronize();
    auto root = launch();
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    EXPECT_NE(
        KRiPhoneHomeScreenController::fromNavigationController(root->childViewControllers().front().get()), nullptr);
    EXPECT_EQ(resets.resets, 1); // only the first launch reset the data
    // The one consent screen is from the first launch. Although it was never answered, it is not
    // shown again.
    EXPECT_EQ(services.consentScreens.size(), 1);
}

TEST_F(KRRootViewControllerTest, WithoutAConsentScreenThePhoneGoesFromWelcomeStraightHome)
{
    // With no factory there is nothing to make a consent screen, so the step is passed over
    // instead of leaving the root without a child.
    KRAppServicesBinding::setDiagnosticViewControllerFactory(nullptr);
    auto root = launch();
    welcomeOf(root->childViewControllers().front().get())->notifyDelegateToDismissWelcomeScreens();
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    EXPECT_NE(
        KRiPhoneHomeScreenController::fromNavigationController(root->childViewControllers().front().get()), nullptr);
}

// The order differs from the phone: home becomes the child at once and consent is a form sheet
// presented by the root. Answering only closes the sheet, so home must be the same object
// afterwards.
TEST_F(KRRootViewControllerTest, TabletShowsTheFlowItselfThenHomeWithTheConsentSheetOverIt)
{
    setDevice(Idiom::Pad, QSizeF(1024, 768));
    auto root = launch();
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    auto *welcome = dynamic_cast<KRWelcomeScreenController *>(root->childViewControllers().front().get());
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(resets.resets, 1);

    tapSkip(dynamic_cast<KRiPadWelcomeScreenController *>(welcome)->skipButton());
    EXPECT_TRUE(skipFlagOnDisk());
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    auto *home = dynamic_cast<KRiPadHomeScreenController *>(root->childViewControllers().front().get());
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(root->applicationNotificationController()->viewController(), nullptr);
    auto *consent = services.lastConsentScreen();
    ASSERT_NE(consent, nullptr);
    EXPECT_EQ(root->presentedViewController(), consent);
    EXPECT_EQ(consent->modalPresentationStyle(), ViewController::ModalPresentationStyle::FormSheet);
    settle();

    consent->answer();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(root->childViewControllers().front().get(), home);
}

// A prompt needs all of these: somebody signed in, an error in the centre's domain, and the code
// for an invalid or expired token. Each row with 0 prompts breaks one of them.
TEST_F(KRRootViewControllerTest, ExpiredSignInPromptsOnceAndOnlyWhileSignedIn)
{
    const QString domain = QStringLiteral("kMPOAuthCenterErrorDomain");
    const struct
    {
        const char *what;
        bool signedIn;
        QString domain;
        qint64 code;
        int prompts;
    } cases[] = {
        { "invalid token", true, domain, KRSignInCenterBinding::TokenInvalid, 1 },
        { "expired token", true, domain, KRSignInCenterBinding::TokenExpired, 1 },
        { "expired token, nobody signed in", false, domain, KRSignInCenterBinding::TokenExpired, 0 },
        { "failed refresh from the client", true, domain, KRSignInCenterBinding::RefreshFailed, 0 },
        { "another domain", true, "NSURLErrorDomain", KRSignInCenterBinding::TokenExpired, 0 },
        { "no error", true, QString(), 0, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop and before the root, so each case has its own sign-in state and
        // counters.
        RootWatchedOAuthBackend signIn;
        signIn.authorized = c.signedIn;
        interface.alerts.clear();
        auto root = launch();
        postOAuthErrorFromWorker(c.domain, c.code);
        // A second error while the prompt is up asks nothing more.
        postOAuthErrorFromWorker(c.domain, c.code);
        EXPECT_EQ(promptsShown(), c.prompts);
        // The error arrives on a worker thread, but the sign-in state may be read only on the main
        // one.
        EXPECT_EQ(signIn.readsOffMainThread.load(), 0);
        if (c.prompts) {
            EXPECT_EQ(interface.alerts.front().buttons,
                (QStringList { platform::localizedString("cCancel"), platform::localizedString("cActivate") }));
            EXPECT_TRUE(interface.alerts.front().title.isEmpty());
            EXPECT_TRUE(screensReported().contains("screen /activation/token-expired"));
            // The prompt is answered before the window goes, so that it does not stay up into the
            // next case.
            interface.tapAlertButton(0);
            settle();
        }
        window.reset();
    }
}

TEST_F(KRRootViewControllerTest, TheCentresFailedRefreshPromptsToo)
{
    shelltest::FakeOAuthBackend signIn;
    signIn.authorized = true;
    auto root = launch();
    const QString domain = QStringLiteral("kMPOAuthCenterErrorDomain");
    // From the centre an expired token alone does not prompt, only the failed refresh does. That
    // is the reverse of the errors posted by the client.
    KRSignInCenterBinding::defaultCenter().notifyDidFail(
        std::make_shared<platform::Error>(domain, KRSignInCenterBinding::TokenExpired));
    EXPECT_EQ(promptsShown(), 0);
    KRSignInCenterBinding::defaultCenter().notifyDidFail(
        std::make_shared<platform::Error>(domain, KRSignInCenterBinding::RefreshFailed));
    EXPECT_EQ(promptsShown(), 1);
}

// A sign-out the keychain refused is told to the user, by an alert whose answer signs nobody out
// (the expiry prompt's answers do); other failures of the centre show nothing here.
TEST_F(KRRootViewControllerTest, AnIncompleteSignOutIsToldToTheUser)
{
    shelltest::FakeOAuthBackend signIn;
    signIn.authorized = true;
    auto root = launch();
    const QString domain = QStringLiteral("kMPOAuthCenterErrorDomain");
    // Counts the sign-out alert by its message, in the same way as promptsShown() counts the
    // expiry prompt.
    const auto told = [this] {
        int shown = 0;
        for (const auto &alert : interface.alerts)
            shown += alert.message == platform::localizedString(QStringLiteral("cSignOutIncomplete"));
        return shown;
    };
    interface.alerts.clear();
    // The right code in a foreign domain, then another code in the right domain: neither may be
    // told, so both domain and code are needed.
    KRSignInCenterBinding::defaultCenter().notifyDidFail(std::make_shared<platform::Error>(
        QStringLiteral("NSOSStatusErrorDomain"), KRSignInCenterBinding::SignOutIncomplete));
    KRSignInCenterBinding::defaultCenter().notifyDidFail(
        std::make_shared<platform::Error>(domain, KRSignInCenterBinding::TokenInvalid));
    EXPECT_EQ(told(), 0);
    KRSignInCenterBinding::defaultCenter().notifyDidFail(
        std::make_shared<platform::Error>(domain, KRSignInCenterBinding::SignOutIncomplete));
    ASSERT_EQ(told(), 1);
    EXPECT_EQ(interface.alerts.back().buttons, QStringList { platform::localizedString("cOK") });
    EXPECT_EQ(promptsShown(), 0);
    // Compared with the count before the tap, so earlier sign-outs would not disturb the check.
    const int signOutsBefore = signIn.invalidations;
    interface.tapAlertButton(0);
    settle();
    EXPECT_EQ(signIn.invalidations, signOutsBefore);
}

// Each way of closing the prompt must sign out exactly once, and only button 1 may start a new
// sign-in. The second half checks that the prompt stays quiet until a sign-in begins.
TEST_F(KRRootViewControllerTest, EveryAnswerSignsOutAndOnlyActivateStartsASignIn)
{
    const struct
    {
        const char *answer;
        std::function<void()> give;
        int signIns;
    } cases[] = {
        { "cancel", [this] { interface.tapAlertButton(0); }, 0 },
        { "activate", [this] { interface.tapAlertButton(1); }, 1 },
        // Going to the background (the window minimized) closes the prompt with its cancel button.
        { "background",
            [this] {
                DesktopSession desktop(&application);
                // Restored afterwards because the case goes on to use the window. A failed ASSERT
                // leaves only this lambda, and the checks after the answer still run.
                ASSERT_TRUE(desktop.minimize());
                ASSERT_TRUE(desktop.restore());
            },
            0 },
    };
    const QString domain = QStringLiteral("kMPOAuthCenterErrorDomain");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        shelltest::FakeOAuthBackend signIn;
        signIn.authorized = true;
        // A counter of its own for each case, so started() begins at zero and can be compared with
        // the row directly.
        shelltest::ScopedActivationFlows flows;
        interface.alerts.clear();
        auto root = launch();
        postOAuthErrorFromWorker(domain, KRSignInCenterBinding::TokenExpired);
        ASSERT_EQ(promptsShown(), 1);
        c.give();
        settle();
        testsupport::flushMainQueue();
        EXPECT_EQ(interface.visibleAlert(), nullptr);
        EXPECT_EQ(signIn.invalidations.load(), 1);
        EXPECT_EQ(flows.started(), c.signIns);

        // Until a new sign-in begins, a further expiry asks nothing.
        signIn.authorized = true;
        postOAuthErrorFromWorker(domain, KRSignInCenterBinding::TokenExpired);
        EXPECT_EQ(promptsShown(), 1);
        // The start of an authorization allows prompting again, so the same error now brings the
        // total to 2.
        KRSignInCenterBinding::defaultCenter().notifyWillInitiateAuthorization();
        postOAuthErrorFromWorker(domain, KRSignInCenterBinding::TokenExpired);
        EXPECT_EQ(promptsShown(), 2);
        interface.tapAlertButton(0);
        settle();
        window.reset();
    }
}

// The observer passes its check on to the main queue, and the root can be destroyed before that
// check runs. The check must then do nothing and must not touch the root.
TEST_F(KRRootViewControllerTest, AnErrorArrivingAfterTheRootIsGoneIsDropped)
{
    RootWatchedOAuthBackend signIn;
    signIn.authorized = true;
    auto root = launch();
    const QVariantMap info { { GBCloudPrintServiceManagerOAuthErrorKey,
        QVariant::fromValue(std::make_shared<platform::Error>(
            QStringLiteral("kMPOAuthCenterErrorDomain"), KRSignInCenterBinding::TokenExpired)) } };
    // Posted by hand and not with postOAuthErrorFromWorker(), because that helper flushes the
    // queue at once and would leave no moment to destroy the root.
    std::thread client([info] {
        platform::NotificationCenter::defaultCenter().postNotificationName(
            kGBCloudPrintServiceManagerDidGetOAuthErrorNotification, nullptr, info);
    });
    client.join();
    // The check waits for the main thread; the root goes first.
    window.reset();
    // Both the window and this pointer have to let go before the root is really destroyed.
    root.reset();
    testsupport::flushMainQueue();
    EXPECT_EQ(promptsShown(), 0);
    // The sign-in state is not even read, so the check stopped before its first question.
    EXPECT_EQ(signIn.reads.load(), 0);
}

TEST_F(KRRootViewControllerTest, APresentationAskedBeforeAppearanceRunsRightAfterIt)
{
    // With the flow skipped the root goes straight to home, so neither the flow nor a consent
    // screen gets in the way of the presentation.
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    auto root = std::make_shared<KRRootViewController>();
    auto first = std::make_shared<shelltest::NamedScreen>("First");
    auto second = std::make_shared<shelltest::NamedScreen>("Second");
    bool completed = false;
    root->presentViewController(first, false);
    // Only one presentation is kept waiting, so the later request takes the place of the first and
    // its completion must run once the root appears.
    root->presentViewController(second, false, [&completed] { completed = true; }); // replaces the first
    EXPECT_TRUE(root->hasAppearBlock());
    EXPECT_EQ(root->presentedViewController(), nullptr);

    show(root);
    EXPECT_FALSE(root->hasAppearBlock());
    EXPECT_EQ(root->presentedViewController(), second.get());
    EXPECT_TRUE(completed);
    // The first screen was replaced and not queued, so it is never brought up.
    EXPECT_EQ(first->appearanceState(), ViewController::AppearanceState::Disappeared);
}

// Appearing runs more than once in the life of a root. Installing the child or observing the error
// again each time would give two home screens or two checks for one error.
TEST_F(KRRootViewControllerTest, RepeatedAppearancesKeepOneChildAndOneObserver)
{
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    RootWatchedOAuthBackend signIn;
    auto root = launch();
    const ViewController *home = root->childViewControllers().front().get();
    for (int i = 0; i < 3; ++i) {
        // A full-screen screen over the root, closed again: the root appears anew each time.
        root->presentViewController(std::make_shared<shelltest::NamedScreen>("Cover"), false);
        root->dismissViewControllerAnimated(false);
        settle();
    }
    EXPECT_EQ(root->appearanceState(), ViewController::AppearanceState::Appeared);
    ASSERT_EQ(root->childViewControllers().size(), 1u);
    EXPECT_EQ(root->childViewControllers().front().get(), home);
    int inRoot = 0;
    // Adds one for each subview that is the child's view, so a view inserted twice would be
    // noticed.
    for (const auto *subview : root->view()->subviews())
        inRoot += subview == root->childViewControllers().front()->view();
    EXPECT_EQ(inRoot, 1);
    postOAuthErrorFromWorker(QStringLiteral("kMPOAuthCenterErrorDomain"), KRSignInCenterBinding::TokenExpired);
    // Each observer would read the state once for the posted error, so a count of 2 would mean
    // that a second one had been added.
    EXPECT_EQ(signIn.reads.load(), 1); // one observer, one check
}

TEST_F(KRRootViewControllerTest, WithoutAChildTheDeviceDecidesTheOrientations)
{
    const struct
    {
        Idiom idiom;
        bool autorotates;
        // A mask with one bit for each orientation number: upright is 1 << 1 = 2, and 30 = 2 + 4 +
        // 8 + 16 allows orientations 1 to 4.
        unsigned orientations;
    } cases[] = {
        { Idiom::Phone, false, 2 },
        { Idiom::Unspecified, false, 2 },
        { Idiom::Pad, true, 30 },
    };
    for (const auto &c : cases) {
        platform::Device::current().setUserInterfaceIdiom(c.idiom);
        // Never shown, so it has no child to ask and must answer from the device's idiom.
        KRRootViewController root;
        EXPECT_EQ(root.shouldAutorotate(), c.autorotates);
        EXPECT_EQ(root.supportedInterfaceOrientations(), c.orientations);
    }
    // With a child installed, the child answers: the phone home screen turns only upright.
    setDevice(Idiom::Phone, QSizeF(375, 667));
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    auto root = launch();
    EXPECT_FALSE(root->shouldAutorotate());
    EXPECT_EQ(root->supportedInterfaceOrientations(), 2u);
}

// The launched application turns with its screen: a tablet held sideways shows the home screen
// in landscape and turns back upright.
TEST_F(KRRootViewControllerTest, LaunchedApplicationTurnsWhenTheScreenTurns)
{
    setDevice(Idiom::Pad, QSizeF(768, 1024));
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    // The real start of the application is used here and not launch(), because following the
    // screen is part of what is tested.
    KRApplicationMain main(&application);
    main.launch();
    platform::ui::Window *shown = main.window();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->bounds().size(), QSizeF(768, 1024));
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    auto &ui = platform::ui::Application::shared();

    // The rows depend on their order, as each turn starts where the one before ended. The primary
    // orientation keeps 4 and the wide size only because the row above set them.
    const struct
    {
        Qt::ScreenOrientation screen;
        int device;
        QSizeF size;
    } turns[] = {
        { Qt::LandscapeOrientation, 3, QSizeF(1024, 768) },
        { Qt::InvertedLandscapeOrientation, 4, QSizeF(1024, 768) },
        { Qt::PrimaryOrientation, 4, QSizeF(1024, 768) }, // no upright side: nothing turns
        { Qt::InvertedPortraitOrientation, 2, QSizeF(768, 1024) },
        { Qt::PortraitOrientation, 1, QSizeF(768, 1024) },
    };
    for (const auto &turn : turns) {
        // The signal is emitted by hand, so the test needs no screen that can really turn.
        Q_EMIT screen->orientationChanged(turn.screen);
        settle();
        EXPECT_EQ(ui.deviceOrientation(), turn.device) << turn.screen;
        EXPECT_EQ(ui.statusBarOrientation(), turn.device) << turn.screen;
        EXPECT_EQ(shown->bounds().size(), turn.size) << turn.screen;
        EXPECT_FALSE(shown->isRotating());
    }
    // After the screen is let go its signal must have no effect: the orientation stays at 1, where
    // the last row left it, although landscape is announced.
    ui.followScreen(nullptr);
    Q_EMIT screen->orientationChanged(Qt::LandscapeOrientation);
    EXPECT_EQ(ui.deviceOrientation(), 1);
}

// The launched application maps the web engine's libraries in the background once its first
// frame is drawn, so the first page does not wait for them; before that they are not there.
TEST_F(KRRootViewControllerTest, TheWebEngineIsMappedAheadOnceTheFirstFrameIsDrawn)
{
    // Asks whether the library is mapped into this process, so it must not have been loaded before
    // the test starts, or the first check fails.
    const auto mapped = [] { return testsupport::isLibraryLoaded("libplatform_web_engine.so"); };
    setDevice(Idiom::Phone, QSizeF(375, 667));
    KRWelcomeScreenController::setSkipWelcomeScreen(true);
    KRApplicationMain main(&application);
    main.launch();
    // Checked right after launch() and before anything waits, as the mapping may begin once a
    // frame is drawn.
    EXPECT_FALSE(mapped());
    ASSERT_TRUE(testsupport::waitUntil(mapped));
    EXPECT_TRUE(testsupport::isLibraryLoaded("libQt6WebEngineCore.so.6"));
    // Mapped, not started: the home screen leads to no web-rendered screen by itself.
    platform::Dispatch::waitForGlobalQueue();
    ASSERT_TRUE(testsupport::flushMainQueue());
    EXPECT_FALSE(platform::WebView::isEngineStarted());
}
