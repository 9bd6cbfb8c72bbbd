/*
 * Checks view transitions in flight and after the clock has passed their end. A flip shows a
 * SnapshotView in place of the real view while it turns, so the tests look at the container's last
 * subview in mid-flight and then let settle() finish the animation. After that the container
 * should hold the resulting view alone and the completion should have run.
 */
#include "UITestFixture.h"

#include "platform/ui/SnapshotView.h"
#include "platform/ui/Transition.h"

using namespace platform::ui;

namespace {
class TransitionTest : public UITest
{
};
} // namespace

TEST_F(TransitionTest, FlipShowsAPictureTurningThenTheNewView)
{
    auto *container = new View(QRectF(0, 0, 200, 200));
    window->addSubview(container);
    auto *front = new View(QRectF(10, 10, 100, 100));
    front->setBackgroundColor(Qt::red);
    container->addSubview(front);
    auto *back = new View;
    back->setBackgroundColor(Qt::blue);
    bool done = false;
    Transition::transitionFromView(
        front, back, 0.4, Transition::Kind::FlipFromLeft, [&](bool finished) { done = finished; });
    // Mid-way only the turning picture is shown.
    clock.advance(std::chrono::milliseconds(100));
    // A quarter of the 400 ms flip has run, and the card is the frontmost subview.
    ASSERT_EQ(container->subviews().size(), 2u);
    auto *card = dynamic_cast<SnapshotView *>(container->subviews().back());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(front->isHidden());
    EXPECT_FALSE(card->imageTransform().isIdentity());
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(container->subviews(), std::vector<View *>({ back }));
    // back was created without a frame and takes over the one front had.
    EXPECT_EQ(back->frame(), QRectF(10, 10, 100, 100));
    EXPECT_EQ(front->superview(), nullptr);
    // The transition detached front but did not delete it, so the test does.
    delete front;
}

TEST_F(TransitionTest, FadeCoversTheChangeAndGoes)
{
    auto *view = new View(QRectF(0, 0, 100, 100));
    window->addSubview(view);
    Transition::fade(view, 0.2, [view] { view->setBackgroundColor(Qt::green); });
    // alpha() already gives the end value although the clock has not moved yet.
    EXPECT_EQ(window->subviews().back()->alpha(), 0); // the cover, fading out
    settle();
    // No event loop runs in the test, so deletions posted for later are carried out by hand before
    // the subviews are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->subviews().back(), view);
}

TEST_F(TransitionTest, FlipInPlaceTurnsTheViewToItsChangedLook)
{
    auto *container = new View(QRectF(0, 0, 200, 200));
    window->addSubview(container);
    auto *holder = new View(QRectF(10, 10, 100, 100));
    holder->setBackgroundColor(Qt::red);
    container->addSubview(holder);
    auto *added = new View(QRectF(0, 0, 50, 50));
    bool done = false;
    Transition::flip(
        holder, 0.5, Transition::Kind::FlipFromRight, [&] { holder->addSubview(added); },
        [&](bool finished) { done = finished; });
    // The change is made at once; while the card turns the view itself is hidden.
    EXPECT_EQ(added->superview(), holder);
    clock.advance(std::chrono::milliseconds(100));
    ASSERT_EQ(container->subviews().size(), 2u);
    EXPECT_TRUE(dynamic_cast<SnapshotView *>(container->subviews().back()));
    EXPECT_TRUE(holder->isHidden());
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(done);
    EXPECT_FALSE(holder->isHidden());
    EXPECT_EQ(container->subviews(), std::vector<View *>({ holder }));

    // In immediate mode the change is made with no card.
    done = false;
    // Overrides the fixture's clocked mode to the end of this scope, so the completion runs inside
    // flip() without the clock being advanced.
    ScopedAnimationMode immediate(Animation::Mode::Immediate);
    Transition::flip(holder, 0.5, Transition::Kind::FlipFromLeft, [&] { added->removeFromSuperview(); },
        [&](bool finished) { done = finished; });
    EXPECT_TRUE(done);
    EXPECT_EQ(container->subviews().size(), 1u);
    delete added;
}
