/*
 * Checks the order in which view controllers are told that they appear, disappear and change
 * parent. Recorders append a line per callback to a string list, and a navigation delegate or a
 * completion can write to the same list, so one comparison covers the order across objects. The
 * animated push and presentation are compared twice: right after the call for the will-calls, and
 * after settle() for the did-calls. Clearing the list between steps makes a comparison start from
 * the step it is about.
 */
#include "UITestFixture.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

// Records its appearance calls, with its name, into a shared log.
class ViewControllerRecorder : public ViewController
{
public:
    ViewControllerRecorder(const QString &name, QStringList *log)
        : m_name(name)
        , m_log(log)
    {
        // NavigationLog identifies a controller by its title, so the title repeats the name used
        // in the log.
        setTitle(name);
    }

    void viewDidLoad() override { m_log->append(m_name + QStringLiteral(":load")); }
    void viewWillAppear(bool) override { m_log->append(m_name + QStringLiteral(":willAppear")); }
    void viewDidAppear(bool) override { m_log->append(m_name + QStringLiteral(":didAppear")); }
    void viewWillDisappear(bool) override { m_log->append(m_name + QStringLiteral(":willDisappear")); }
    void viewDidDisappear(bool) override { m_log->append(m_name + QStringLiteral(":didDisappear")); }
    void didMoveToParentViewController(ViewController *parent) override
    {
        // A null parent means that the controller has left its container.
        m_log->append(m_name + (parent ? QStringLiteral(":didMoveToParent") : QStringLiteral(":didLeaveParent")));
    }

private:
    QString m_name;
    QStringList *m_log;
};

class NavigationLog : public NavigationControllerDelegate
{
public:
    explicit NavigationLog(QStringList *log)
        : m_log(log)
    { }
    void navigationControllerWillShowViewController(NavigationController *, ViewController *vc, bool) override
    {
        m_log->append(QStringLiteral("willShow:") + vc->title());
    }
    void navigationControllerDidShowViewController(NavigationController *, ViewController *vc, bool) override
    {
        m_log->append(QStringLiteral("didShow:") + vc->title());
    }

private:
    QStringList *m_log;
};

class ViewControllerTest : public UITest
{
};

} // namespace

TEST_F(ViewControllerTest, PushAndPopCallAppearanceInOrderOnceTheAnimationEnds)
{
    QStringList log;
    NavigationLog navigationLog(&log);
    auto a = std::make_shared<ViewControllerRecorder>(QStringLiteral("A"), &log);
    auto nav = std::make_shared<NavigationController>(a);
    nav->setDelegate(&navigationLog);
    log.clear();
    window->setRootViewController(nav);
    // The delegate is already set, yet showing the root controller with the window brings no
    // willShow or didShow.
    EXPECT_EQ(log, QStringList({ "A:load", "A:willAppear", "A:didAppear" }));

    log.clear();
    auto b = std::make_shared<ViewControllerRecorder>(QStringLiteral("B"), &log);
    nav->pushViewController(b, true);
    // Half of the push happens inside the call: the delegate hears first, the old top is told it
    // will go, and B's view is loaded just before it will appear.
    EXPECT_EQ(log, QStringList({ "willShow:B", "A:willDisappear", "B:load", "B:willAppear" }));
    EXPECT_TRUE(nav->isTransitioning());
    log.clear();
    settle();
    // The other half waits for the clock: A is out before B is in, B's parent call follows, and
    // the delegate hears last.
    EXPECT_EQ(log, QStringList({ "A:didDisappear", "B:didAppear", "B:didMoveToParent", "didShow:B" }));
    EXPECT_EQ(nav->topViewController(), b.get());
    EXPECT_EQ(b->navigationController(), nav.get());
    // The old top leaves the window; the new one fills the area under the bar.
    EXPECT_EQ(a->view()->window(), nullptr);
    EXPECT_EQ(b->view()->frame(), QRectF(0, NavigationBar::defaultHeight(), 375, 667 - NavigationBar::defaultHeight()));
    ASSERT_NE(nav->navigationBar()->backButtonView(), nullptr);

    log.clear();
    ASSERT_EQ(b->appearanceState(), ViewController::AppearanceState::Appeared);
    auto popped = nav->popViewControllerAnimated(true);
    EXPECT_EQ(popped, b);
    settle();
    // Nothing is cleared between the pop and settle(), so this list covers both halves. As in the
    // push, B's parent call comes after the appearance calls and before didShow.
    EXPECT_EQ(log,
        QStringList({ "willShow:A", "B:willDisappear", "A:willAppear", "B:didDisappear", "A:didAppear",
            "B:didLeaveParent", "didShow:A" }));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(nav->navigationBar()->backButtonView(), nullptr);
}

TEST_F(ViewControllerTest, BackButtonTapPops)
{
    QStringList log;
    auto a = std::make_shared<ViewControllerRecorder>(QStringLiteral("A"), &log);
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    // Pushed without animation, so the back button can be fetched straight after the call.
    nav->pushViewController(std::make_shared<ViewControllerRecorder>(QStringLiteral("B"), &log), false);
    View *back = nav->navigationBar()->backButtonView();
    ASSERT_NE(back, nullptr);
    // The tap is aimed at the button's centre, so the button has to be laid out before the point
    // is computed.
    window->layoutIfNeeded();
    // A null target converts to window coordinates, which tap() works in.
    testsupport::tap(*window, back->convertPointToView(back->bounds().center(), nullptr));
    settle();
    EXPECT_EQ(nav->topViewController(), a.get());
}

TEST_F(ViewControllerTest, PopToControllerNotOnTheStackDoesNothing)
{
    QStringList log;
    auto a = std::make_shared<ViewControllerRecorder>(QStringLiteral("A"), &log);
    auto nav = std::make_shared<NavigationController>(a);
    window->setRootViewController(nav);
    ViewControllerRecorder stranger(QStringLiteral("X"), &log);
    // X was not pushed, so there is nothing to pop down to and the returned list of popped
    // controllers is empty.
    EXPECT_TRUE(nav->popToViewController(&stranger, false).empty());
    EXPECT_TRUE(nav->popToRootViewControllerAnimated(false).empty());
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ViewControllerTest, PresentAndDismissCallAppearanceAndCompletionsInOrder)
{
    QStringList log;
    auto root = std::make_shared<ViewControllerRecorder>(QStringLiteral("Root"), &log);
    window->setRootViewController(root);
    log.clear();
    // Created before the presentation so that it records it; one presentation and one dismissal
    // are expected of it below.
    testsupport::RecordingInterface recorder;

    auto modal = std::make_shared<ViewControllerRecorder>(QStringLiteral("Modal"), &log);
    root->presentViewController(modal, true, [&] { log.append(QStringLiteral("presented")); });
    // Here the arriving controller is told first, the opposite of a push, where the old top hears
    // before the new one.
    EXPECT_EQ(log, QStringList({ "Modal:load", "Modal:willAppear", "Root:willDisappear" }));
    EXPECT_TRUE(modal->isBeingPresented());
    settle();
    // mid(3) skips the three entries compared above and leaves those added by settle().
    EXPECT_EQ(log.mid(3), QStringList({ "Modal:didAppear", "Root:didDisappear", "presented" }));
    EXPECT_EQ(root->presentedViewController(), modal.get());
    EXPECT_EQ(modal->presentingViewController(), root.get());
    EXPECT_EQ(modal->view()->frame(), window->bounds());
    ASSERT_EQ(recorder.presentations.size(), 1u);

    log.clear();
    // Asked of the presented controller, the presenter dismisses it.
    modal->dismissViewControllerAnimated(true, [&] { log.append(QStringLiteral("dismissed")); });
    settle();
    // The leaving controller comes first in both halves, and the completion runs after the last
    // appearance call.
    EXPECT_EQ(log,
        QStringList({ "Modal:willDisappear", "Root:willAppear", "Modal:didDisappear", "Root:didAppear", "dismissed" }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(modal->view()->window(), nullptr);
    EXPECT_EQ(recorder.dismissals.size(), 1u);
}

TEST_F(ViewControllerTest, PresentedNavigationOutlivesTheWindowThatShowedIt)
{
    QStringList log;
    window->setRootViewController(std::make_shared<ViewControllerRecorder>(QStringLiteral("Root"), &log));
    auto navigation = std::make_shared<NavigationController>(
        std::make_shared<ViewControllerRecorder>(QStringLiteral("Top"), &log));
    window->rootViewController()->presentViewController(navigation, false);
    settle();
    ASSERT_TRUE(navigation->navigationBar());
    // The window takes the presented views down with it; whoever still holds the controller lets go later.
    window.reset();
    // Lets go of the controller after its window. TearDown() resets the window pointer again,
    // which does nothing on a null unique_ptr.
    navigation.reset();
}

TEST_F(ViewControllerTest, ImmediateAnimationsFinishInsideTheCall)
{
    ScopedAnimationMode immediate(Animation::Mode::Immediate);
    QStringList log;
    auto root = std::make_shared<ViewControllerRecorder>(QStringLiteral("Root"), &log);
    window->setRootViewController(root);
    bool done = false;
    root->presentViewController(std::make_shared<ViewControllerRecorder>(QStringLiteral("Modal"), &log), true, [&] { done = true; });
    // The call asked for animation, yet the completion has run by the time it returns, with the
    // clock untouched.
    EXPECT_TRUE(done);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(ViewControllerTest, SecondPresentationWhilePresentingIsRefused)
{
    QStringList log;
    auto root = std::make_shared<ViewControllerRecorder>(QStringLiteral("Root"), &log);
    window->setRootViewController(root);
    auto first = std::make_shared<ViewControllerRecorder>(QStringLiteral("First"), &log);
    root->presentViewController(first, false);
    bool ran = false;
    root->presentViewController(std::make_shared<ViewControllerRecorder>(QStringLiteral("Second"), &log), false, [&] { ran = true; });
    // A refused presentation does not run its completion, and the first one stays in place.
    EXPECT_FALSE(ran);
    EXPECT_EQ(root->presentedViewController(), first.get());
}

TEST_F(ViewControllerTest, ContainerForwardsAppearanceByHandWhenItSaysSo)
{
    // A container that forwards itself only to its first child.
    class Manual : public ViewControllerRecorder
    {
    public:
        using ViewControllerRecorder::ViewControllerRecorder;
        // Returning false leaves the child's begin and end calls to the container's own code, here
        // played by the test.
        bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    };
    QStringList log;
    auto automatic = std::make_shared<ViewControllerRecorder>(QStringLiteral("Auto"), &log);
    auto child = std::make_shared<ViewControllerRecorder>(QStringLiteral("Child"), &log);
    // Adding a child takes three steps in order: register it, add its view, then tell it that the
    // move is done. The window comes last, so parent and child appear together.
    automatic->addChildViewController(child);
    automatic->view()->addSubview(child->view());
    child->didMoveToParentViewController(automatic.get());
    window->setRootViewController(automatic);
    EXPECT_TRUE(log.contains("Child:didAppear"));
    // Parent before child holds for the will-calls and the did-calls alike.
    EXPECT_LT(log.indexOf("Auto:willAppear"), log.indexOf("Child:willAppear"));
    EXPECT_LT(log.indexOf("Auto:didAppear"), log.indexOf("Child:didAppear"));

    log.clear();
    auto manual = std::make_shared<Manual>(QStringLiteral("Manual"), &log);
    auto inner = std::make_shared<ViewControllerRecorder>(QStringLiteral("Inner"), &log);
    manual->addChildViewController(inner);
    manual->view()->addSubview(inner->view());
    window->setRootViewController(manual);
    EXPECT_FALSE(log.contains("Inner:willAppear"));
    // true means appearing: begin logs willAppear and end logs didAppear.
    inner->beginAppearanceTransition(true, false);
    inner->endAppearanceTransition();
    EXPECT_TRUE(log.contains("Inner:didAppear"));
    // A second begin in the same direction is not repeated.
    inner->beginAppearanceTransition(true, false);
    // The list still holds the entry of the first begin, so a count of 1 shows that the second
    // added none.
    EXPECT_EQ(log.count("Inner:willAppear"), 1);
}
