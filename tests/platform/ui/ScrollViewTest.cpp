/*
 * Drives a scroll view with simulated drags and checks where the content comes to rest and which
 * delegate calls arrive in what order. The fixture lays a 375 x 600 view over 3000 points of
 * content and makes a log its delegate; the log writes down drag, deceleration and animation
 * callbacks and can replace the landing point. Motion runs on the fixture's clock, so a test that
 * wants the resting place first has to advance the clock or call settle().
 */
#include "UITestFixture.h"

#include "platform/ui/ScrollView.h"

#include <QtCore/QStringList>

using namespace platform::ui;

namespace {

class ScrollLog : public ScrollViewDelegate
{
public:
    QStringList events;
    QPointF velocity;
    int scrolls = 0;
    // When set, it is written over the target the scroll view proposes at the end of a drag; while
    // empty, the proposed target stands.
    std::optional<QPointF> redirect;

    void scrollViewDidScroll(ScrollView *) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView *) override { events << QStringLiteral("willBeginDragging"); }
    void scrollViewWillEndDragging(ScrollView *, const QPointF &v, QPointF *target) override
    {
        velocity = v;
        events << QStringLiteral("willEndDragging");
        if (redirect)
            *target = *redirect;
    }
    void scrollViewDidEndDragging(ScrollView *, bool decelerate) override
    {
        events << (decelerate ? QStringLiteral("didEndDragging:decelerate") : QStringLiteral("didEndDragging"));
    }
    void scrollViewWillBeginDecelerating(ScrollView *) override { events << QStringLiteral("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ScrollView *) override { events << QStringLiteral("didEndDecelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView *) override
    {
        events << QStringLiteral("didEndScrollingAnimation");
    }
};

class ScrollViewTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        scroll = new ScrollView(QRectF(0, 0, 375, 600));
        scroll->setContentSize(QSizeF(375, 3000));
        scroll->setDelegate(&log);
        // Lies at the content's origin, so a window point converted to it gives the scroll offset
        // directly.
        content = new View(QRectF(0, 0, 375, 3000));
        scroll->addSubview(content);
        window->addSubview(scroll);
    }

    ScrollLog log;
    ScrollView *scroll = nullptr;
    View *content = nullptr;
};

} // namespace

TEST_F(ScrollViewTest, FlickScrollsAndDeceleratesOnTheClock)
{
    testsupport::drag(*window, QPointF(180, 500), QPointF(180, 300), 10, &clock);
    EXPECT_EQ(log.events,
        QStringList({ "willBeginDragging", "willEndDragging", "didEndDragging:decelerate", "willBeginDecelerating" }));
    // 200 points in 160 ms; the first step (20 points) only starts the pan.
    EXPECT_GT(log.velocity.y(), 0.5);
    EXPECT_EQ(log.velocity.x(), 0);
    const qreal released = scroll->contentOffset().y();
    EXPECT_EQ(released, 180);
    EXPECT_TRUE(scroll->isDecelerating());
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_GT(scroll->contentOffset().y(), released);
    // Time enough for the flick to die out. The furthest it may get is 3000 - 600 = 2400.
    clock.advance(std::chrono::milliseconds(5000));
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(log.events.last(), QStringLiteral("didEndDecelerating"));
    EXPECT_LE(scroll->contentOffset().y(), scroll->maximumContentOffset().y());
    // The content moved under the finger: what is at a window point is further down the content.
    EXPECT_EQ(content->convertPointFromView(QPointF(0, 0), nullptr).y(), scroll->contentOffset().y());
}

TEST_F(ScrollViewTest, SlowDragEndsWithoutDeceleration)
{
    testsupport::drag(*window, QPointF(180, 500), QPointF(180, 400), 10, &clock, std::chrono::milliseconds(200));
    EXPECT_EQ(log.events.last(), QStringLiteral("didEndDragging"));
    EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollViewTest, DragPastTheTopSpringsBack)
{
    testsupport::drag(*window, QPointF(180, 100), QPointF(180, 300), 10, &clock, std::chrono::milliseconds(100));
    // Pulling down at offset 0 opens a gap above the content, which is a negative offset. The way
    // back is reported as a deceleration, not as a scrolling animation.
    EXPECT_LT(scroll->contentOffset().y(), 0);
    settle();
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    EXPECT_EQ(log.events.last(), QStringLiteral("didEndDecelerating"));
}

TEST_F(ScrollViewTest, PagingSettlesOnTheNextPage)
{
    scroll->setPagingEnabled(true);
    // Three pages side by side, with no height to scroll. The 100-point drag covers less than half
    // of a 375-point page, so merely taking the nearest page would return to 0; the flick has to
    // carry it to the next.
    scroll->setContentSize(QSizeF(375 * 3, 600));
    testsupport::drag(*window, QPointF(300, 300), QPointF(200, 300), 5, &clock);
    settle();
    EXPECT_EQ(scroll->contentOffset(), QPointF(375, 0));
    EXPECT_EQ(log.events.last(), QStringLiteral("didEndDecelerating"));
}

TEST_F(ScrollViewTest, DelegateMayMoveTheTarget)
{
    log.redirect = QPointF(0, 1000);
    testsupport::drag(*window, QPointF(180, 500), QPointF(180, 300), 10, &clock);
    settle();
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 1000));
}

TEST_F(ScrollViewTest, AnimatedOffsetChangeEndsWithItsCallback)
{
    scroll->setContentOffset(QPointF(0, 500), true);
    // The animated call moves nothing by itself: the offset is still 0 until the clock runs.
    EXPECT_EQ(scroll->contentOffset().y(), 0);
    settle();
    EXPECT_EQ(scroll->contentOffset().y(), 500);
    EXPECT_EQ(log.events, QStringList({ "didEndScrollingAnimation" }));
}

TEST_F(ScrollViewTest, HorizontalStrokeOnVerticalContentDoesNotScroll)
{
    // The content is exactly as wide as the view, so there is no sideways room and not even a drag
    // may begin.
    testsupport::drag(*window, QPointF(300, 300), QPointF(100, 300), 10, &clock);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

TEST_F(ScrollViewTest, DirectionalLockKeepsADragToItsFirstAxis)
{
    scroll->setContentSize(QSizeF(2000, 3000));
    // Mostly downwards, drifting sideways.
    const QPointF from(300, 500), to(200, 300);
    // Each of the ten moves goes 10 points left and 20 up. Without the lock both axes follow; with
    // it the larger, vertical part wins and x stays 0.
    testsupport::drag(*window, from, to, 10, &clock, std::chrono::milliseconds(200));
    EXPECT_GT(scroll->contentOffset().x(), 0);

    scroll->setContentOffset(QPointF(0, 0));
    scroll->setDirectionalLockEnabled(true);
    testsupport::drag(*window, from, to, 10, &clock, std::chrono::milliseconds(200));
    EXPECT_EQ(scroll->contentOffset().x(), 0);
    EXPECT_GT(scroll->contentOffset().y(), 100);
}
