/*
 * Checks the presentation of one controller over the whole window, first through the layout
 * manager itself and then through the base controllers that present a child full screen.
 * LoggingController turns its appearance calls into strings, so tests can compare their order and
 * their animated flag, while CountingDelegate counts finished dismissals. Animated steps are
 * examined right after the call and again after settle(), because the "did" calls arrive, and a
 * hide completes, at the end of the slide. The last test stands apart and observes the window key
 * of a KRView.
 */
#include "UIFixture.h"

#include "Sources/ui/KRFullScreenLayoutManager.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRViewController.h"

#include "platform/KeyValueObserving.h"
#include "platform/NotificationCenter.h"

#include <QtCore/QStringList>

#include <numbers>

namespace {

// Records the appearance calls it is sent.
class LoggingController : public KRViewController
{
public:
    void viewWillAppear(bool animated) override
    {
        KRViewController::viewWillAppear(animated);
        // arg() writes the bool as a number, so an animated call is logged as "willAppear 1" and
        // an unanimated one as "willAppear 0".
        log << QStringLiteral("willAppear %1").arg(animated);
    }
    void viewDidAppear(bool animated) override
    {
        KRViewController::viewDidAppear(animated);
        log << QStringLiteral("didAppear %1").arg(animated);
    }
    void viewWillDisappear(bool animated) override
    {
        KRViewController::viewWillDisappear(animated);
        log << QStringLiteral("willDisappear %1").arg(animated);
    }
    void viewDidDisappear(bool animated) override
    {
        KRViewController::viewDidDisappear(animated);
        log << QStringLiteral("didDisappear %1").arg(animated);
    }
    QStringList log;
};

class CountingDelegate : public KRFullScreenLayoutManagerDelegate
{
public:
    void fullScreenLayoutManagerDidDismissController(KRFullScreenLayoutManager *) override { ++dismissals; }
    int dismissals = 0;
};

class KRFullScreenLayoutManagerTest : public KRUITest
{
protected:
    // Counts matches instead of stopping at the first, so a view inserted twice would give 2 where
    // the test expects 1.
    int timesInWindow(platform::ui::View *view) const
    {
        int count = 0;
        for (platform::ui::View *sub : window->subviews())
            count += sub == view;
        return count;
    }
    const QRectF screen { 0, 0, 375, 667 };
};

} // namespace

TEST_F(KRFullScreenLayoutManagerTest, AnimatedShowAndHideSlideFromBelowWithAppearanceCallsAroundTheSlides)
{
    auto child = std::make_shared<LoggingController>();
    KRFullScreenLayoutManager manager(child);
    CountingDelegate delegate;
    manager.setDelegate(&delegate);

    manager.showControllerAnimated(true);
    // A repeated show during the slide must neither insert the view again nor log a second
    // willAppear.
    manager.showControllerAnimated(true);
    EXPECT_EQ(timesInWindow(child->view()), 1);
    EXPECT_TRUE(manager.isControllerShown());
    // The presentation frame is where the view appears while it animates. It starts one window
    // height down, at y = 667, just out of sight.
    EXPECT_EQ(child->view()->presentationFrame(), QRectF(0, 667, 375, 667));
    EXPECT_EQ(child->log, QStringList { "willAppear 1" });
    settle();
    EXPECT_EQ(child->view()->frame(), screen);
    EXPECT_EQ(child->log, (QStringList { "willAppear 1", "didAppear 1" }));

    child->log.clear();
    manager.hideControllerAnimated(true);
    EXPECT_EQ(child->log, QStringList { "willDisappear 1" });
    // Partway through the slide the controller still counts as shown and the delegate has heard
    // nothing; both change when the slide ends.
    advance(250);
    EXPECT_TRUE(manager.isControllerShown());
    EXPECT_EQ(delegate.dismissals, 0);
    settle();
    EXPECT_FALSE(manager.isControllerShown());
    EXPECT_EQ(child->log, (QStringList { "willDisappear 1", "didDisappear 1" }));
    EXPECT_EQ(delegate.dismissals, 1);

    // Hiding what is not shown tells nobody.
    child->log.clear();
    manager.hideControllerAnimated(false);
    EXPECT_TRUE(child->log.isEmpty());
    EXPECT_EQ(delegate.dismissals, 1);
}

TEST_F(KRFullScreenLayoutManagerTest, ShownViewFollowsTheStatusBarOrientationOnlyWhileShown)
{
    auto child = std::make_shared<LoggingController>();
    KRFullScreenLayoutManager manager(child);
    manager.showControllerAnimated(false);
    // Without animation both calls arrive before the method returns, so no settle() is needed.
    EXPECT_EQ(child->log, (QStringList { "willAppear 0", "didAppear 0" }));
    platform::ui::View *view = child->view();
    EXPECT_EQ(view->transform(), QTransform());

    // A notification without a change leaves the view alone.
    view->setFrame(QRectF(5, 5, 10, 10));
    // The small frame set above is a marker: a new layout would replace it with the full screen
    // frame.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        platform::ui::StatusBarOrientationDidChangeNotification);
    EXPECT_EQ(view->frame(), QRectF(5, 5, 10, 10));

    // This time the orientation really changes, so the view gets a quarter turn, pi / 2, and is
    // laid out to the screen again, which replaces the marker frame.
    platform::ui::Application::shared().setStatusBarOrientation(3);
    EXPECT_EQ(view->transform(), QTransform().rotateRadians(std::numbers::pi / 2));
    EXPECT_EQ(view->frame(), screen);

    // Once hidden, the view must keep the quarter turn from the last orientation it was shown in,
    // although the orientation changes again.
    manager.hideControllerAnimated(false);
    platform::ui::Application::shared().setStatusBarOrientation(2);
    EXPECT_EQ(view->transform(), QTransform().rotateRadians(std::numbers::pi / 2));
}

TEST_F(KRFullScreenLayoutManagerTest, ControllersPresentOneChildAndRouteDismissalsThroughIt)
{
    auto parent = std::make_shared<KRViewController>();
    auto child = std::make_shared<LoggingController>();
    parent->presentControllerInFullScreen(child, false);
    // A second child is refused while one is shown, so the parent must still report the first.
    parent->presentControllerInFullScreen(std::make_shared<KRViewController>(), false);
    EXPECT_EQ(parent->fullScreenController(), child.get());
    EXPECT_EQ(child->fullScreenParentController(), parent.get());
    EXPECT_EQ(ViewControllerUIAdditions::modalParentViewController(child.get()), parent.get());
    EXPECT_EQ(ViewControllerUIAdditions::modalChildViewController(parent.get()), child.get());

    // Dismissing the parent hides its child, leaves the parent in place and then completes.
    int completions = 0;
    // The child's view has to be out of the window by the time the completion runs. The dismissal
    // is animated, so the count stays 0 until settle() finishes the slide.
    parent->dismissViewControllerAnimated(true, [&] {
        EXPECT_FALSE(child->view()->superview());
        ++completions;
    });
    EXPECT_EQ(completions, 0);
    settle();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(parent->fullScreenController(), nullptr);
    EXPECT_EQ(child->fullScreenParentController(), nullptr);
    // The animated flag given to the parent's dismissal reaches the child's appearance calls.
    EXPECT_EQ(child->log.last(), QStringLiteral("didDisappear 1"));
}

TEST_F(KRFullScreenLayoutManagerTest, ChildDismissingItselfLeavesFullScreenAndCompletes)
{
    // Both base controllers, as parent and as child.
    std::vector<std::pair<std::shared_ptr<platform::ui::ViewController>, std::shared_ptr<platform::ui::ViewController>>>
        pairs { { std::make_shared<KRViewController>(), std::make_shared<KRTableViewController>() },
            { std::make_shared<KRTableViewController>(), std::make_shared<KRViewController>() } };
    for (auto &[parent, child] : pairs) {
        // The pairs hold plain ViewController pointers, so the presenting interface is reached by
        // a cast. The reference form throws if a controller lacks that interface, instead of
        // giving a null pointer.
        dynamic_cast<KRFullScreenPresentationParent &>(*parent).presentControllerInFullScreen(child, false);
        // Without this check, the later expectation that the view has no superview would also hold
        // for a child that was never shown.
        ASSERT_TRUE(child->view()->superview());
        bool completed = false;
        // An unanimated dismissal completes before it returns, so the flag can be read at once.
        child->dismissViewControllerAnimated(false, [&] { completed = true; });
        EXPECT_TRUE(completed);
        EXPECT_FALSE(child->view()->superview());
        EXPECT_EQ(dynamic_cast<KRFullScreenPresentationParent &>(*parent).fullScreenController(), nullptr);
    }
}

TEST_F(KRFullScreenLayoutManagerTest, CloseAsksTheFullScreenParent)
{
    auto parent = std::make_shared<KRViewController>();
    auto child = std::make_shared<KRViewController>();
    parent->presentControllerInFullScreen(child, false);
    // close() takes no animated argument, so settle() lets a possible slide finish before the
    // parent is examined.
    child->close();
    settle();
    EXPECT_EQ(parent->fullScreenController(), nullptr);
}

TEST_F(KRFullScreenLayoutManagerTest, RootViewAnnouncesItsWindowToObservers)
{
    struct Observer : platform::KeyValueObserver
    {
        void observeValueForKeyPath(const QString &key, QObject *, const QVariantMap &change, void *) override
        {
            // A window is logged as 1 and a null value as 0, so adding and then removing the view
            // gives "window 1" followed by "window 0".
            windows << QStringLiteral("%1 %2").arg(key).arg(
                change.value(platform::KeyValueObserving::ChangeNewKey).value<QObject *>() != nullptr);
        }
        QStringList windows;
    } observer;
    KRView view(QRectF(0, 0, 10, 10));
    ASSERT_TRUE(platform::KeyValueObserving::addObserver(
        &view, &observer, QStringLiteral("window"), platform::KeyValueObserving::OptionNew, nullptr));
    window->addSubview(&view);
    view.removeFromSuperview();
    EXPECT_EQ(observer.windows, (QStringList { "window 1", "window 0" }));
    // The view and the observer are both locals, so the registration has to end before they are
    // destroyed.
    platform::KeyValueObserving::removeObserver(&view, &observer, QStringLiteral("window"));
}
