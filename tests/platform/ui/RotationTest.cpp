/*
 * Checks how a change of device orientation reaches the view controllers on screen.
 * setDeviceOrientation sends them will, turns the window and status bar, sends animate, and
 * returns with the turn still running; did follows once settle() lets it finish. Recorders write
 * each call to one list with the window size, status-bar orientation and view width of that
 * moment, so a string shows on which side of the turn the call came. Orientation 1 is the upright
 * start, 3 and 4 are landscape. Application keeps its orientation between tests, so the fixture
 * sets it back to 1.
 */
#include "UITestFixture.h"

#include "platform/Device.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

// Records its rotation calls, with what the window and status bar show at that moment.
class RotationRecorder : public ViewController
{
public:
    // Bit n of the mask allows orientation n: 0x1e is 2 + 4 + 8 + 16, so 1 to 4.
    RotationRecorder(const QString &name, QStringList *log, unsigned orientations = 0x1e)
        : m_name(name)
        , m_log(log)
        , m_orientations(orientations)
    { }

    unsigned supportedInterfaceOrientations() const override { return m_orientations; }
    bool shouldAutomaticallyForwardRotationMethods() const override { return m_forward; }
    void setForwards(bool forward) { m_forward = forward; }

    void willRotateToInterfaceOrientation(int to, double duration) override
    {
        m_log->append(QStringLiteral("%1:will %2 %3 %4").arg(m_name).arg(to).arg(duration).arg(scene()));
    }
    void willAnimateRotationToInterfaceOrientation(int to, double duration) override
    {
        m_log->append(QStringLiteral("%1:animate %2 %3 %4").arg(m_name).arg(to).arg(duration).arg(scene()));
    }
    void didRotateFromInterfaceOrientation(int from) override
    {
        m_log->append(QStringLiteral("%1:did %2 %3").arg(m_name).arg(from).arg(scene()));
    }

private:
    // The key window's size, the status-bar orientation and this view's width.
    QString scene()
    {
        const QSizeF size = Window::keyWindow()->bounds().size();
        return QStringLiteral("%1x%2/%3/%4")
            .arg(size.width())
            .arg(size.height())
            .arg(Application::shared().statusBarOrientation())
            .arg(view()->bounds().width());
    }

    QString m_name;
    // Points to a list local to the test, so no call may come after the test body ends. Tests that
    // start a turn settle it before they return.
    QStringList *m_log;
    unsigned m_orientations;
    bool m_forward = true;
};

class RotationTest : public UITest
{
protected:
    void TearDown() override
    {
        UITest::TearDown();
        // The device orientation can change while the status bar stays (the refusal test ends with
        // 0 and 1), so both are reset.
        Application::shared().setDeviceOrientation(1);
        Application::shared().setStatusBarOrientation(1);
    }

    // A root filling the window, with a child whose view fills the root's view.
    std::shared_ptr<RotationRecorder> installRoot(QStringList *log, unsigned orientations = 0x1e)
    {
        auto root = std::make_shared<RotationRecorder>(QStringLiteral("Root"), log, orientations);
        auto child = std::make_shared<RotationRecorder>(QStringLiteral("Child"), log);
        root->addChildViewController(child);
        child->view()->setFrame(root->view()->bounds());
        // Flexible width and height let the child follow the root, so its logged width goes from
        // 375 to 667.
        child->view()->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        root->view()->addSubview(child->view());
        window->setRootViewController(root);
        return root;
    }
};

} // namespace

TEST_F(RotationTest, DeviceTurnReachesEveryControllerOnScreenAroundTheWindowsTurn)
{
    QStringList log;
    auto root = installRoot(&log);
    // Presented, and shown inside another view without a parent.
    auto presented = std::make_shared<RotationRecorder>(QStringLiteral("Presented"), &log);
    root->presentViewController(presented, false);
    auto loose = std::make_shared<RotationRecorder>(QStringLiteral("Loose"), &log);
    // No autoresizing mask is set here, so the width stays 100 through the turns.
    loose->view()->setFrame(QRectF(0, 0, 100, 100));
    presented->view()->addSubview(loose->view());
    // Not on screen: hears nothing.
    auto offscreen = std::make_shared<RotationRecorder>(QStringLiteral("Offscreen"), &log);
    // Loads the view, so its silence cannot come from the view not existing yet.
    offscreen->view();

    int deviceNotes = 0, statusNotes = 0;
    const char observer = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        &observer, DeviceOrientationDidChangeNotification, [&](const platform::Notification &) { ++deviceNotes; });
    center.addObserver(
        &observer, StatusBarOrientationDidChangeNotification, [&](const platform::Notification &) { ++statusNotes; });

    Application::shared().setDeviceOrientation(3);
    // The will entries show 375x667 and status bar 1, the animate entries 667x375 and 3: the
    // window turns between the two rounds, and the first round reaches all four controllers before
    // the second starts.
    EXPECT_EQ(log,
        QStringList({ "Root:will 3 0.4 375x667/1/375", "Child:will 3 0.4 375x667/1/375",
            "Presented:will 3 0.4 375x667/1/375", "Loose:will 3 0.4 375x667/1/100", "Root:animate 3 0.4 667x375/3/667",
            "Child:animate 3 0.4 667x375/3/667", "Presented:animate 3 0.4 667x375/3/667",
            "Loose:animate 3 0.4 667x375/3/100" }));
    EXPECT_TRUE(window->isRotating());
    EXPECT_EQ(Application::shared().deviceOrientation(), 3);
    // A phone has no status bar over its screens; a tablet's spans the turned window.
    EXPECT_TRUE(Application::shared().statusBarFrame().isEmpty());
    const auto idiom = platform::Device::current().userInterfaceIdiom();
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    EXPECT_EQ(Application::shared().statusBarFrame(), QRectF(0, 0, 667, 20));
    platform::Device::current().setUserInterfaceIdiom(idiom);
    EXPECT_EQ(deviceNotes, 1);
    EXPECT_EQ(statusNotes, 1);

    log.clear();
    settle();
    EXPECT_FALSE(window->isRotating());
    // The number after did is the orientation left behind, 1, while the scene already shows 3.
    EXPECT_EQ(log,
        QStringList({ "Root:did 1 667x375/3/667", "Child:did 1 667x375/3/667", "Presented:did 1 667x375/3/667",
            "Loose:did 1 667x375/3/100" }));

    // A half turn keeps the landscape shape and takes twice as long.
    log.clear();
    Application::shared().setDeviceOrientation(4);
    settle();
    // Going from 3 to 4 takes 0.8 instead of 0.4, and the size is 667x375 before and after.
    EXPECT_EQ(log.first(), "Root:will 4 0.8 667x375/3/667");
    EXPECT_EQ(log.last(), "Loose:did 3 667x375/4/100");
    // The lambdas refer to locals of this test, and TearDown sets the orientation again, so they
    // must go before the test returns.
    center.removeObserver(&observer);
}

TEST_F(RotationTest, RefusedOrientationsAndPositionsWithoutAnUprightSideTurnNothing)
{
    QStringList log;
    // 1u << 1 is 2, which allows orientation 1 alone. The child keeps 0x1e, but the root's mask
    // decides.
    installRoot(&log, 1u << 1);
    struct Case
    {
        int device;
        const char *why;
    };
    for (const Case &c : { Case { 3, "the root allows portrait only" }, Case { 5, "face up" }, Case { 0, "unknown" },
             Case { 7, "no such orientation" } }) {
        SCOPED_TRACE(c.why);
        Application::shared().setDeviceOrientation(c.device);
        EXPECT_TRUE(log.isEmpty());
        EXPECT_EQ(Application::shared().statusBarOrientation(), 1);
        EXPECT_EQ(window->bounds().size(), QSizeF(375, 667));
        EXPECT_FALSE(window->isRotating());
    }
    // 7 is not stored. The 0 read back is also what the case before it set, so the order of the
    // cases matters here.
    EXPECT_EQ(Application::shared().deviceOrientation(), 0);
}

TEST_F(RotationTest, ManualContainerForwardsItselfAndATurnInFlightEndsBeforeTheNext)
{
    QStringList log;
    auto root = installRoot(&log);
    root->setForwards(false);
    Application::shared().setDeviceOrientation(3);
    EXPECT_FALSE(log.join(' ').contains("Child"));

    // Turned back before the first turn ended: it ends first, and only once.
    log.clear();
    Application::shared().setDeviceOrientation(1);
    // The second call first closes the open turn: did 1 still has the landscape scene, then come
    // will and animate for the way back.
    EXPECT_EQ(log,
        QStringList(
            { "Root:did 1 667x375/3/667", "Root:will 1 0.4 667x375/3/667", "Root:animate 1 0.4 375x667/1/375" }));
    settle();
    EXPECT_EQ(log.count("Root:did 1 667x375/3/667"), 1);
    EXPECT_EQ(log.last(), "Root:did 3 375x667/1/375");
    EXPECT_FALSE(log.join(' ').contains("Child"));
}

TEST_F(RotationTest, ScreensInsideAManualContainersViewHearOnlyWhatItForwards)
{
    QStringList log;
    auto root = installRoot(&log);
    root->setForwards(false);
    // Shown inside the root's view without being its child: the root tells it by hand.
    auto inner = std::make_shared<RotationRecorder>(QStringLiteral("Inner"), &log);
    root->view()->addSubview(inner->view());
    // Beside the root, in the window itself: the window tells it.
    auto beside = std::make_shared<RotationRecorder>(QStringLiteral("Beside"), &log);
    window->addSubview(beside->view());
    Application::shared().setDeviceOrientation(3);
    settle();
    EXPECT_EQ(log.filter("Inner:").size(), 0);
    // Three entries are one will, one animate and one did.
    EXPECT_EQ(log.filter("Beside:").size(), 3);

    root->setForwards(true);
    log.clear();
    Application::shared().setDeviceOrientation(1);
    settle();
    // With forwarding on again, the turn reaches Inner as well, though it is still not a child of
    // the root.
    EXPECT_EQ(log.filter("Inner:").size(), 3);
    EXPECT_EQ(log.filter("Child:").size(), 3);
}

TEST_F(RotationTest, WithoutAKeyWindowTheStatusBarFollowsTheDevice)
{
    // With no window to turn, the status bar changes within the call, and no settle() is needed.
    window.reset();
    Application::shared().setDeviceOrientation(4);
    EXPECT_EQ(Application::shared().statusBarOrientation(), 4);
}
