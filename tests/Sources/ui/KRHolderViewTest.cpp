/*
 * Exercises small layout and input helpers on their own: a holder that insets one content view, a
 * row of buttons with width limits, a transform worked out from a content mode, a view moved and
 * faded by a scroll offset, and a long press that tolerates no movement. Most tests set properties
 * on a helper, trigger its layout or update, and compare the resulting geometry with numbers
 * worked out by hand. The long press test needs the fixture's window and clock instead, because
 * its outcome depends on touches and elapsed time.
 */
#include "UIFixture.h"

#include "Sources/ui/KRHolderView.h"
#include "Sources/ui/KRNotMovedLongGestureRecognizer.h"
#include "Sources/ui/KRScrollButtonsHolder.h"
#include "Sources/ui/KRViewContentLayout.h"
#include "Sources/ui/KRWelcomeSubViewHolder.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tests/support/ui/InputSynthesis.h"

using platform::ui::ContentMode;
using platform::ui::View;

namespace {

// Fits a fixed height, whatever width it is given.
class FixedHeightView : public View
{
public:
    QSizeF sizeThatFits(const QSizeF &size) const override { return QSizeF(size.width(), 30); }
};

// Needs a fixed width for its title.
class SizedButton : public platform::ui::Button
{
public:
    explicit SizedButton(qreal width)
        : m_width(width)
    { }
    QSizeF sizeThatFits(const QSizeF &size) const override { return QSizeF(m_width, size.height()); }

private:
    qreal m_width;
};

using KRHolderViewTest = KRUITest;

} // namespace

TEST_F(KRHolderViewTest, HolderInsetsItsContentAndTakesItsHeight)
{
    KRHolderView holder(QRectF(5, 5, 200, 100));
    // The insets are given as left, top, right, bottom. The content is therefore 200 - 10 - 6 =
    // 184 wide and 100 - 4 - 8 = 88 high.
    holder.setContentInsets(platform::ui::EdgeInsets(10, 4, 6, 8));
    auto *first = new View;
    holder.setContentView(first);
    EXPECT_EQ(first->frame(), QRectF(10, 4, 184, 88));

    QPointer<FixedHeightView> second = new FixedHeightView;
    holder.setContentView(second);
    EXPECT_EQ(first->superview(), nullptr);
    // The holder has only taken the replaced view out, not deleted it, so the test must do so.
    delete first;
    // The holder keeps its origin and width and takes its height from the content: 30 + 4 + 8 =
    // 42.
    holder.sizeToFit();
    EXPECT_EQ(holder.frame(), QRectF(5, 5, 200, 42));
    EXPECT_EQ(second->frame(), QRectF(10, 4, 184, 30));
}

TEST_F(KRHolderViewTest, ButtonsTakeTheirWidthWithinTheLimits)
{
    KRScrollButtonsHolder holder({ new SizedButton(100), new SizedButton(30), new SizedButton(50) });
    holder.setFrame(QRectF(0, 0, 300, 40));
    holder.setMinButtonWidth(44);
    // The limits are applied here, not in the setters. No maximum has been set yet, and the wanted
    // 100 comes out as 60; 30 is raised to the minimum of 44, and 50 stays. Each button starts
    // where the one before it ends, so the total is 60 + 44 + 50 = 154.
    holder.layoutIfNeeded();
    const auto buttons = holder.buttons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->frame(), QRectF(0, 0, 60, 40));
    EXPECT_EQ(buttons[1]->frame(), QRectF(60, 0, 44, 40));
    EXPECT_EQ(buttons[2]->frame(), QRectF(104, 0, 50, 40));
    EXPECT_EQ(holder.buttonsWidth(), 154);
    EXPECT_EQ(buttons[0]->superview(), &holder);
    EXPECT_EQ(buttons[0]->titleLabel()->numberOfLines(), 2);

    holder.setMaxButtonWidth(80);
    holder.layoutIfNeeded();
    EXPECT_EQ(buttons[0]->frame().width(), 80);
}

TEST_F(KRHolderViewTest, ContentLayoutPlacesARectAsTheContentModeWould)
{
    View view(QRectF(0, 0, 200, 100));
    KRViewContentLayout layout(&view);
    struct Case
    {
        ContentMode mode;
        QRectF rect;
        QSizeF scale;
        QPointF translation;
    } cases[] = {
        { ContentMode::ScaleAspectFit, QRectF(0, 0, 100, 100), QSizeF(1, 1), QPointF(50, 0) },
        { ContentMode::ScaleAspectFill, QRectF(0, 0, 100, 100), QSizeF(2, 2), QPointF(0, -50) },
        { ContentMode::ScaleToFill, QRectF(0, 0, 100, 100), QSizeF(2, 1), QPointF(0, 0) },
        { ContentMode::Center, QRectF(0, 0, 100, 50), QSizeF(1, 1), QPointF(50, 25) },
        { ContentMode::Top, QRectF(0, 0, 100, 50), QSizeF(1, 1), QPointF(0, 0) },
        // Fractions of a point are dropped: under one point nothing is shown.
        { ContentMode::ScaleAspectFit, QRectF(0, 0, 0.5, 100), QSizeF(0, 0), QPointF(100, 50) },
        { ContentMode::ScaleToFill, QRectF(0, 0, 100.9, 50.2), QSizeF(2, 2), QPointF(-0.9, -0.2) },
    };
    // The view is 200 x 100, so a 100 x 100 rect could grow 2 times across and 1 time down:
    // fitting takes the smaller factor, filling the larger. What is left over is halved: (200 -
    // 100) / 2 = 50 when fitting, (100 - 200) / 2 = -50 when filling.
    for (const Case &c : cases) {
        view.setContentMode(c.mode);
        EXPECT_EQ(layout.scaleForRect(c.rect), c.scale) << int(c.mode);
        // The scale comes from whole points but the translation from the true size. For 100.9 x
        // 50.2 the scale is 200 / 100 = 2, and the shift is (200 - 201.8) / 2 = -0.9 across.
        const QTransform t = layout.contentTransformForRect(c.rect);
        EXPECT_NEAR(t.dx(), c.translation.x(), 1e-4) << int(c.mode);
        EXPECT_NEAR(t.dy(), c.translation.y(), 1e-4) << int(c.mode);
        // Mapping one point besides the origin shows that the scale is applied before the
        // translation.
        EXPECT_EQ(t.map(QPointF(1, 1)), QPointF(c.scale.width() + t.dx(), c.scale.height() + t.dy()));
    }
}

TEST_F(KRHolderViewTest, WelcomeSubviewFollowsTheOffset)
{
    View view;
    KRWelcomeSubViewHolder holder(&view);
    holder.setStartOffset(100);
    holder.setEndOffset(200);
    holder.setStartPoint(QPointF(0, 0));
    holder.setEndPoint(QPointF(100, 50));
    holder.setStartAlpha(0);
    struct Case
    {
        double offset;
        QPointF centre;
        qreal alpha;
    } cases[] = { { 50, { 0, 0 }, 0 }, { 100, { 0, 0 }, 0 }, { 125, { 25, 12.5 }, 0.25 }, { 200, { 100, 50 }, 1 },
        { 300, { 100, 50 }, 1 } };
    // Progress is (offset - 100) / 100, held between 0 and 1, and it drives centre and alpha
    // alike. Offset 125 gives 0.25, hence the centre (25, 12.5) and the alpha 0.25; 50 and 300
    // give the two ends.
    for (const Case &c : cases) {
        holder.updateWithOffset(c.offset);
        EXPECT_EQ(view.center(), c.centre) << c.offset;
        EXPECT_DOUBLE_EQ(view.alpha(), c.alpha) << c.offset;
        EXPECT_FALSE(view.isHidden()) << c.offset;
    }
    holder.setShouldHideAtEndPoint(true);
    holder.updateWithOffset(200);
    EXPECT_TRUE(view.isHidden());
    // Hiding is decided anew on each update, so scrolling back from the end shows the view again.
    holder.updateWithOffset(150);
    EXPECT_FALSE(view.isHidden());
}

TEST_F(KRHolderViewTest, LongPressFailsWhenTheFingerMovesAtAll)
{
    View *target = new View(QRectF(0, 0, 200, 200));
    window->addSubview(target);
    auto *recognizer = new KRNotMovedLongGestureRecognizer;
    recognizer->setMinimumPressDuration(0.5);
    int recognised = 0;
    recognizer->addTarget([&](platform::ui::GestureRecognizer *) { ++recognised; });
    target->addGestureRecognizer(recognizer);

    testsupport::press(*window, QPointF(50, 50));
    advance(100);
    // Half a point is enough to fail the press, and it fails at once, not when the time is up.
    testsupport::move(*window, QPointF(50.5, 50));
    EXPECT_EQ(recognizer->state(), platform::ui::GestureRecognizer::State::Failed);
    advance(1000);
    testsupport::release(*window, QPointF(50.5, 50));
    EXPECT_EQ(recognised, 0);

    // The recognizer can be used again once the finger was lifted. This press stays still for 1000
    // ms, past the 0.5 seconds it needs.
    testsupport::press(*window, QPointF(50, 50));
    advance(1000);
    EXPECT_EQ(recognised, 1);
}
