/*
 * Checks where coach mark hints put their text, bubble, tail, point and arrow relative to the view
 * they explain. A hint carries the settings, a factory picks the controller for the hint's kind,
 * and the controller adds its views to the holder given by the appearance object. Everything is
 * measured from one anchor, a point of the related view converted into the holder's coordinates.
 * Later tests move the related view and expect the hint to follow through key-value observing
 * until it is dismissed.
 */
#include "UIFixture.h"

#include "Sources/ui/KRCoachMarkHintTextBubbleViewController.h"
#include "Sources/ui/KRCoachMarkHintWithArrowViewController.h"

#include "platform/KeyValueObserving.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <numbers>

using namespace platform::ui;

namespace {

QImage imageOfSize(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

// The fixture is itself the appearance object, so the controllers it presents ask it for the
// holder view.
class KRCoachMarkHintViewControllerTest : public KRUITest, public KRCoachMarkHintViewControllerAppearance
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        // The holder starts 20 points down the window and the related view sits in a separate
        // container. A controller that forgot to convert between them would be off by a visible
        // amount in both directions.
        holder = new View(QRectF(0, 20, 375, 647));
        window->addSubview(holder);
        auto *container = new View(QRectF(10, 50, 300, 300));
        window->addSubview(container);
        // (40, 90) in the window, (40, 70) in the holder; the anchor is its bottom centre.
        related = new View(QRectF(30, 40, 100, 40));
        container->addSubview(related);
    }
    void TearDown() override
    {
        // The controllers observe the related view and own views placed in the holder, so they are
        // released before the base fixture is torn down.
        controllers.clear();
        KRUITest::TearDown();
    }

    View *holderView() override { return holder; }

    template <class Hint> std::shared_ptr<Hint> makeHint(const QStringList &text)
    {
        auto hint = Hint::coachmarkHintWithText(text, related);
        // The bottom centre of the related view is used as the anchor, which makes the fixed point
        // below valid for the hints made here.
        hint->setRelatedViewAnchorPoint(QPointF(0.5, 1));
        return hint;
    }

    // The appearance has to be set before show(), since that is where the holder comes from. The
    // vector keeps the controller alive, so the returned pointer is good until the vector is
    // cleared.
    KRCoachMarkHintViewController *present(const std::shared_ptr<KRCoachMarkHint> &hint)
    {
        auto controller = KRCoachMarkHintViewController::coachMarkHintViewControllerWithHint(hint);
        controller->setAppearance(this);
        controller->show();
        controller->layoutHint();
        controllers.push_back(controller);
        return controller.get();
    }

    // The related view is at (40, 70) in the holder and 100 by 40 in size, so its bottom centre is
    // (40 + 50, 70 + 40) = (90, 110).
    const QPointF anchor { 90, 110 };
    View *holder = nullptr;
    View *related = nullptr;
    std::vector<std::shared_ptr<KRCoachMarkHintViewController>> controllers;
};

TEST_F(KRCoachMarkHintViewControllerTest, controllerFollowsTheHintsKind)
{
    View view;
    EXPECT_TRUE(qobject_cast<KRCoachMarkHintTextBubbleViewController *>(
        KRCoachMarkHintViewController::coachMarkHintViewControllerWithHint(
            KRCoachMarkHintTextBubble::coachmarkHintWithText({ "a" }, &view))
            .get()));
    EXPECT_TRUE(qobject_cast<KRCoachMarkHintWithArrowViewController *>(
        KRCoachMarkHintViewController::coachMarkHintViewControllerWithHint(
            KRCoachMarkHintWithArrow::coachmarkHintWithText({ "a" }, &view))
            .get()));
    // A hint of the base kind has no controller of its own, and the factory answers with null,
    // which callers have to expect.
    EXPECT_EQ(KRCoachMarkHintViewController::coachMarkHintViewControllerWithHint(
                  KRCoachMarkHint::coachmarkHintWithText({ "a" }, &view)),
        nullptr);
}

TEST_F(KRCoachMarkHintViewControllerTest, textBlockIsPlacedByItsAnchorAndLimits)
{
    // A short text widened to the smallest width; 81 * 0.5 rounds away from zero to 41.
    auto narrow = makeHint<KRCoachMarkHintTextBubble>({ "Hi" });
    narrow->setMinTextWidth(81);
    auto *c = present(narrow);
    // No text anchor is set here, and the block hangs by its top centre: its left edge is 90 - 41
    // = 49 and its top is the anchor's 110.
    EXPECT_EQ(c->textBlockFrame().topLeft(), QPointF(anchor.x() - 41, anchor.y()));
    EXPECT_EQ(c->textBlockFrame().width(), 81);
    EXPECT_EQ(c->hintLabels().front()->frame(), c->textBlockFrame());
    // The bubble image lies around the block by its insets (-8 top, -18 sides, -10 bottom).
    EXPECT_EQ(c->textBackgroundImageView()->frame(), c->textBlockFrame().adjusted(-18, -8, 18, 10));

    // Bottom centre at anchor + offset; the labels stack in order.
    auto above = makeHint<KRCoachMarkHintWithArrow>({ "Choose a printer", "then print" });
    // With (0.5, 1) the block stands on its bottom centre instead, so its bottom edge is at 110 -
    // 5 = 105 and its height grows upwards.
    above->setTextAnchorPoint(QPointF(0.5, 1));
    above->setTextOffset(QPointF(0, -5));
    c = present(above);
    const QRectF block = c->textBlockFrame();
    EXPECT_EQ(block.bottom(), anchor.y() - 5);
    // The left edge is rounded to whole points, which can move the centre by up to half a point.
    EXPECT_LE(std::abs(block.center().x() - anchor.x()), 0.5);
    const Label *first = c->hintLabels()[0];
    const Label *second = c->hintLabels()[1];
    EXPECT_EQ(first->frame().top(), block.top());
    EXPECT_EQ(second->frame().top(), first->frame().bottom());
    EXPECT_EQ(second->frame().bottom(), block.bottom());
    EXPECT_EQ(first->textAlignment(), TextAlignment::Center);
    EXPECT_TRUE(first->adjustsFontSizeToFitWidth());
}

TEST_F(KRCoachMarkHintViewControllerTest, tooTallAtThePreferredWidthIsFittedAtTheLargestWidth)
{
    auto hint = makeHint<KRCoachMarkHintTextBubble>({ "Print photos and documents", "from every room" });
    // The two limits conflict on purpose: a width of 50 is preferred, but the text may be no
    // taller than 30. The block then has to give up the preferred width.
    hint->setMaxTextSize(QSizeF(300, 30));
    hint->setPreferredWidth(50);
    auto *c = present(hint);

    // At 50 points the first string wraps over several lines, taller than 30.
    const Label *label = c->hintLabels().front();
    ASSERT_GT(label->sizeThatFits(QSizeF(50, 100000)).height(), 30);
    // After the second fitting at 300 the block is only as wide as its widest label, not the full
    // 300.
    const double wide = std::max(c->hintLabels()[0]->sizeThatFits(QSizeF(300, 100000)).width(),
        c->hintLabels()[1]->sizeThatFits(QSizeF(300, 100000)).width());
    EXPECT_GT(wide, 50);
    EXPECT_EQ(c->textBlockFrame().width(), wide);
    EXPECT_LE(c->textBlockFrame().height(), 2 * label->sizeThatFits(QSizeF(300, 100000)).height());
}

// Where the tail's tip is drawn: the blue pixel of the image the tail view shows, in the holder.
QPointF tipOf(const ImageView *tail)
{
    // Looks at the image as shown, after any turning by the controller, and takes one pixel as one
    // point. Half a point is added to reach the pixel's centre. An image without a blue pixel
    // gives the point (0, 0).
    const QImage image = tail->image().image;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::blue))
                return tail->frame().topLeft() + QPointF(x + 0.5, y + 0.5);
    return {};
}

TEST_F(KRCoachMarkHintViewControllerTest, bubbleTailSitsOnTheEdgeFacingTheAnchor)
{
    struct Case
    {
        const char *name;
        QPointF textAnchor;
        QPointF textOffset;
    };
    const Case cases[] = {
        { "below the anchor: tail on top, pointing up", { 0.5, 0 }, { 0, 30 } },
        { "above the anchor: tail below, pointing down", { 0.5, 1 }, { 0, -30 } },
        { "right of the anchor: tail on the left, pointing left", { 0, 0.5 }, { 40, 0 } },
        { "left of the anchor: tail on the right, pointing right", { 1, 0.5 }, { -40, 0 } },
    };
    // A tail pointing down, its tip a blue pixel in the middle of the bottom row.
    QImage tailImage = imageOfSize(20, 12);
    // Row 11 is the last of 12, so the tip shows which way the tail was turned: on top of the
    // bubble it has to end up in the first row.
    tailImage.setPixelColor(10, 11, Qt::blue);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto hint = makeHint<KRCoachMarkHintTextBubble>({ "Tap here" });
        hint->setTailImage(tailImage);
        hint->setPointImage(imageOfSize(8, 8));
        hint->setTailOffset(3);
        hint->setTextAnchorPoint(k.textAnchor);
        hint->setTextOffset(k.textOffset);
        auto *c = static_cast<KRCoachMarkHintTextBubbleViewController *>(present(hint));
        const QRectF b = c->textBackgroundImageView()->frame();
        // On the bubble's edge, lying along it: 20 by 12 on top or below, 12 by 20 on a side.
        QRectF expected;
        // A text offset along y only means the bubble is above or below the anchor, and one along
        // x that it is beside it.
        if (k.textOffset.x() == 0)
            expected = QRectF(anchor.x() - 10 + 3, k.textOffset.y() > 0 ? b.top() - 12 : b.bottom(), 20, 12);
        else
            expected = QRectF(k.textOffset.x() > 0 ? b.left() - 12 : b.right(), anchor.y() - 10 + 3, 12, 20);
        EXPECT_EQ(c->tailImageView()->frame(), expected);
        // The tip is drawn on the tail's side nearest the anchor.
        const QPointF tip = tipOf(c->tailImageView());
        const QPointF centre = expected.center();
        if (k.textOffset.x() == 0) {
            // Tip and anchor have to lie on the same side of the tail's centre. The next check
            // also wants the tip in the outermost row, which a tail merely mirrored the wrong way
            // or turned sideways would miss.
            EXPECT_EQ(tip.y() < centre.y(), anchor.y() < centre.y()) << tip.y();
            EXPECT_TRUE(tip.y() < expected.top() + 1 || tip.y() > expected.bottom() - 1) << tip.y();
        } else {
            EXPECT_EQ(tip.x() < centre.x(), anchor.x() < centre.x()) << tip.x();
            EXPECT_TRUE(tip.x() < expected.left() + 1 || tip.x() > expected.right() - 1) << tip.x();
        }
        EXPECT_EQ(c->pointImageView()->frame(), QRectF(anchor.x() - 4, anchor.y() - 4, 8, 8));
        // Tail and point lie above the labels.
        const auto &order = holder->subviews();
        // Later subviews are drawn above earlier ones, so the point is topmost and the tail right
        // below it.
        EXPECT_EQ(order[order.size() - 2], c->tailImageView());
        EXPECT_EQ(order.back(), c->pointImageView());
        c->dismiss();
    }
}

TEST_F(KRCoachMarkHintViewControllerTest, bubbleNearAnEdgeMovesInsideTheScreen)
{
    struct Case
    {
        const char *name;
        QRectF related; // in the window
        QPointF textAnchor;
        QPointF textOffset;
    };
    const Case cases[] = {
        { "below a control at the right edge", { 345, 300, 30, 20 }, { 0.5, 0 }, { 0, 20 } },
        { "below a control at the left edge", { 0, 300, 30, 20 }, { 0.5, 0 }, { 0, 20 } },
        { "beside a control at the foot", { 20, 640, 30, 20 }, { 0, 0.5 }, { 40, 0 } },
    };
    // The bubble has to keep 8 points from each side of the holder: 375 by 647 leaves x from 8 to
    // 367 and y from 8 to 639.
    const QRectF inside = holder->bounds().adjusted(8, 8, -8, -8);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        auto *control = new View(k.related);
        // The control is added to the window itself, so its frame is already in window
        // coordinates. At the right edge its bottom centre is (360, 300) in the holder, and a
        // bubble centred there would run past 367.
        window->addSubview(control);
        auto hint = KRCoachMarkHintTextBubble::coachmarkHintWithText({ "Choose another printer near you" }, control);
        hint->setRelatedViewAnchorPoint(QPointF(0.5, 1));
        hint->setTextAnchorPoint(k.textAnchor);
        hint->setTextOffset(k.textOffset);
        hint->setTailImage(imageOfSize(20, 12));
        auto *c = static_cast<KRCoachMarkHintTextBubbleViewController *>(present(hint));
        const QRectF bubble = c->textBackgroundImageView()->frame();
        EXPECT_TRUE(inside.contains(bubble))
            << bubble.x() << "," << bubble.y() << " " << bubble.width() << "x" << bubble.height();
        // The labels have to move together with the bubble, or the text would be left outside it.
        EXPECT_EQ(c->hintLabels().front()->frame(), c->textBlockFrame());
        // It moved along its side: it does not cover the control it points at.
        EXPECT_FALSE(bubble.intersects(holder->convertRectFromView(k.related, window.get())));
        // Dismissing ends the observation of the control's frame, so it has to come before the
        // control is deleted.
        c->dismiss();
        delete control;
    }
    // A bubble already inside stays where its anchor puts it.
    EXPECT_EQ(KRCoachMarkHintViewController::shiftInside({ 10, 10, 50, 20 }, { 0, 0, 100, 100 }), QPointF());
    // One wider than the screen starts at its left side.
    EXPECT_EQ(KRCoachMarkHintViewController::shiftInside({ -30, 10, 150, 20 }, { 0, 0, 100, 100 }), QPointF(30, 0));
}

TEST_F(KRCoachMarkHintViewControllerTest, arrowTurnsAboutItsAnchorPoint)
{
    auto hint = makeHint<KRCoachMarkHintWithArrow>({ "Swipe" });
    hint->setArrowImage(imageOfSize(20, 40));
    hint->setArrowOffset(QPointF(2, 3));
    hint->setArrowAngle(std::numbers::pi / 2);
    auto *c = static_cast<KRCoachMarkHintWithArrowViewController *>(present(hint));
    ImageView *arrow = c->arrowImageView();
    // The frame is the one before turning: the arrow's top centre sits at anchor plus offset, (92,
    // 113), which puts the left edge at 82.
    EXPECT_EQ(arrow->frame(), QRectF(anchor.x() + 2 - 10, anchor.y() + 3, 20, 40));
    EXPECT_EQ(holder->subviews().back(), arrow);
    // Turned a quarter about its top centre (which is 20 points above its centre): that point
    // stays put, the bottom centre swings round it.
    const QTransform t = arrow->transform();
    const QPointF top = t.map(QPointF(0, -20));
    EXPECT_NEAR(top.x(), 0, 1e-9);
    EXPECT_NEAR(top.y(), -20, 1e-9);
    // The transform works in coordinates around the arrow's centre. Seen from the pivot (0, -20)
    // the bottom is at (0, 40); a quarter turn takes that to (-40, 0), and adding the pivot back
    // gives (-40, -20).
    const QPointF bottom = t.map(QPointF(0, 20));
    EXPECT_NEAR(bottom.x(), -40, 1e-9);
    EXPECT_NEAR(bottom.y(), -20, 1e-9);
}

TEST_F(KRCoachMarkHintViewControllerTest, followsTheRelatedViewUntilDismissed)
{
    auto *c = present(makeHint<KRCoachMarkHintTextBubble>({ "Tap here" }));
    Label *label = c->hintLabels().front();
    const QRectF placed = label->frame();

    // No layout call is made here: the change of the frame alone has to move the label by the same
    // (25, -10).
    related->setFrame(related->frame().translated(25, -10));
    EXPECT_EQ(label->frame(), placed.translated(25, -10));

    // The same frame again is no change.
    label->setFrame(QRectF());
    related->setFrame(related->frame());
    EXPECT_EQ(label->frame(), QRectF());

    c->dismiss();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(label->superview(), nullptr);
    EXPECT_EQ(c->textBackgroundImageView()->superview(), nullptr);
    // Observations are looked up by observer, so the controller is cast to its observer base
    // first. The count has to be zero, or later frame changes would still reach a dismissed
    // controller.
    EXPECT_EQ(platform::KeyValueObserving::observationCount(
                  related, static_cast<platform::KeyValueObserver *>(c), QStringLiteral("frame")),
        0);
    related->setFrame(related->frame().translated(5, 5));
    EXPECT_EQ(label->frame(), QRectF());

    // A second dismissal leaves the views where they are now.
    holder->addSubview(label);
    c->dismiss();
    EXPECT_EQ(label->superview(), holder);

    // Shown again it follows again; the views go with the controller.
    c->show();
    related->setFrame(related->frame().translated(1, 0));
    EXPECT_NE(label->frame(), QRectF());
    // A QPointer turns null when its object is destroyed. Clearing the vector drops the last
    // reference to the controller, and the label has to go with it although it sits in the holder
    // at that moment. Neither c nor label may be used after this.
    QPointer<Label> guard(label);
    controllers.clear();
    EXPECT_TRUE(guard.isNull());
}

} // namespace
