/*
 * Drives the spinner, the activity row and two progress bars in the fixture's window, checking
 * each through its public state. Time passes only through advance(), so rotation angles can be
 * predicted and compared. The spinner tests follow the start, stop and window changes that decide
 * whether a rotation runs. The other tests set a size or a progress value and compare the
 * resulting frames with sums written out from insets, gaps and fractions.
 */
#include "UIFixture.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRProgressBar.h"
#include "Sources/ui/KRProgressView.h"
#include "Sources/ui/MPActivityView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <numbers>

namespace {

class KRActivityIndicatorViewTest : public KRUITest
{
protected:
    static QImage solid(int width, int height)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
};

// std::fmod keeps the sign of its first argument, so a negative angle stays negative; a caller
// comparing a difference adds a full turn first.
double wrapped(double angle)
{
    return std::fmod(angle, 2 * std::numbers::pi);
}

} // namespace

TEST_F(KRActivityIndicatorViewTest, SpinnersTurnOnlyInAWindowAndInStepWithEachOther)
{
    KRActivityIndicatorView first;
    ASSERT_FALSE(first.image().isNull());
    EXPECT_EQ(first.frame().size(), first.image().deviceIndependentSize());

    // Started off screen: marked animating, turning once in a window.
    first.startAnimating();
    EXPECT_TRUE(first.isAnimating());
    EXPECT_FALSE(first.hasRotationAnimation());
    window->addSubview(&first);
    EXPECT_TRUE(first.hasRotationAnimation());

    advance(700);
    KRActivityIndicatorView second;
    window->addSubview(&second);
    second.startAnimating();
    advance(300);
    // The second spinner starts 700 ms after the first. At half a second per quarter turn, a
    // rotation counted from its own start would lag by 0.35 of a turn, about 2.2 radians, and fail
    // here.
    EXPECT_NEAR(wrapped(first.rotationAngle()), wrapped(second.rotationAngle()), 1e-3);
    const double before = first.rotationAngle();
    advance(500); // a quarter turn
    // The added turn covers an angle that passes zero between the readings: from 7π/4 to π/4 the
    // difference is -3π/2, and a full turn more gives π/2.
    EXPECT_NEAR(wrapped(first.rotationAngle() - before + 2 * std::numbers::pi), std::numbers::pi / 2, 1e-3);

    first.removeFromSuperview();
    EXPECT_FALSE(first.hasRotationAnimation());
    second.removeFromSuperview();
}

TEST_F(KRActivityIndicatorViewTest, StopAndHideWhenStopped)
{
    KRActivityIndicatorView spinner;
    window->addSubview(&spinner);
    spinner.stopAnimating(); // already stopped: nothing changes
    EXPECT_FALSE(spinner.isHidden());

    // The setting acts at once on a spinner that is already stopped, and clearing it below shows
    // the spinner again without a start.
    spinner.setHidesWhenStopped(true);
    EXPECT_TRUE(spinner.isHidden());
    spinner.startAnimating();
    EXPECT_FALSE(spinner.isHidden());
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.isHidden());
    EXPECT_FALSE(spinner.hasRotationAnimation());
    spinner.setHidesWhenStopped(false);
    EXPECT_FALSE(spinner.isHidden());
    spinner.removeFromSuperview();
}

TEST_F(KRActivityIndicatorViewTest, ActivityRowSizesToSpinnerAndText)
{
    MPActivityView row;
    ASSERT_EQ(row.indicator()->frame().size(), QSizeF(19, 19));
    row.setContentInsets(platform::ui::EdgeInsets(10, 4, 10, 6));

    // A spinner taller than the text sets the height.
    row.textLabel()->setText(QStringLiteral("Searching"));
    row.indicator()->setFrame(QRectF(0, 0, 19, 60));
    row.sizeToFit();
    const QSizeF text = row.textLabel()->sizeThatFits(QSizeF(1e6, 1e6));
    // Width is 10 left, 10 right, a gap of 10, the 19 of the spinner and the text; height is the
    // spinner's 60 plus 4 above and 6 below.
    EXPECT_EQ(row.frame().size(), QSizeF(10 + 10 + 10 + 19 + text.width(), 60 + 4 + 6));

    row.layoutIfNeeded();
    EXPECT_EQ(row.indicator()->center(), QPointF(std::round(10 + 9.5), std::round(4 + 30)));
    EXPECT_EQ(row.textLabel()->frame().left(), 10 + 19 + 10);
}

TEST_F(KRActivityIndicatorViewTest, ProgressIsClampedAndLaidOutOnlyOnChange)
{
    KRProgressView bar(QRectF(0, 0, 100, 5));
    const std::pair<float, float> cases[] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.25f, 0.25f } };
    for (auto [given, stored] : cases) {
        bar.setProgress(given);
        EXPECT_EQ(bar.progress(), stored) << given;
        EXPECT_EQ(bar.progressImageView()->frame().width(), 100 * stored) << given;
    }
    // The bar stands at 0.25 from the last case. Setting 0.25 changes nothing, 7.0 is clamped to
    // 1.0 and lays out once, and 1.0 then equals the stored value. The comparison must therefore
    // use the clamped value.
    const int layouts = bar.layoutCount();
    bar.setProgress(0.25f);
    bar.setProgress(7.0f);
    bar.setProgress(1.0f);
    EXPECT_EQ(bar.layoutCount(), layouts + 1);

    // Without images: a blue bar on a light grey track.
    EXPECT_EQ(bar.progressImageView()->backgroundColor(), QColor(0, 0, 255));
    EXPECT_EQ(bar.trackImageView()->backgroundColor(), QColor(170, 170, 170));
}

TEST_F(KRActivityIndicatorViewTest, ProgressImageKeepsItsWidthWhileAboveZero)
{
    KRProgressView bar(QRectF(0, 0, 100, 5));
    bar.setProgressImage(platform::ResizableImage { solid(10, 5), {} });
    EXPECT_NE(bar.progressImageView()->backgroundColor(), QColor(0, 0, 255));
    // One percent of 100 would be 1 point, but the bar is held at the image's own width of 10.
    // Only zero takes it to nothing, and half gives the plain 50.
    bar.setProgress(0.01f);
    EXPECT_EQ(bar.progressImageView()->frame().width(), 10);
    bar.setProgress(0);
    EXPECT_EQ(bar.progressImageView()->frame().width(), 0);
    bar.setProgress(0.5f);
    EXPECT_EQ(bar.progressImageView()->frame().width(), 50);
}

TEST_F(KRActivityIndicatorViewTest, ProgressBarIsTenHighAndFillsItselfWithTheView)
{
    KRProgressBar bar(QRectF(0, 0, 200, 30));
    EXPECT_EQ(bar.sizeThatFits(QSizeF(120, 0)), QSizeF(120, 10));
    bar.setProgress(0.5f);
    bar.layoutIfNeeded();
    EXPECT_EQ(bar.progressView()->frame(), QRectF(0, 0, 200, 30));
    EXPECT_EQ(bar.progressView()->progressImageView()->frame().width(), 100);
}
