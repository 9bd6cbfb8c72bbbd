/*
 * Exercises the two overlays that cover a view during work: a small box with a spinner or
 * checkmark, and a progress view that can fill a given rectangle. Each test shows a controller in
 * the window or a host view, reads the frames, the superview or the hit-test result, and then
 * dismisses it or lets the clock do so. Expected positions are computed from the measured label
 * sizes, so they do not depend on the font. Timed dismissals are checked on both sides of their
 * deadline.
 */
#include "UIFixture.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRActivityViewController.h"
#include "Sources/ui/MPProgressView.h"
#include "Sources/ui/MPProgressViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include "tests/support/MainQueue.h"

using namespace platform::ui;

namespace {

using KRActivityOverlaysTest = KRUITest;

TEST_F(KRActivityOverlaysTest, activityBoxShowsSpinnerOrCheckmarkAndCentresItself)
{
    KRActivityViewController box;
    box.setTitle(QStringLiteral("Title"));
    box.setProcessing(true);
    box.show();
    View *view = box.view();
    EXPECT_EQ(view->superview(), window.get());
    EXPECT_TRUE(box.activityIndicator()->isAnimating());
    EXPECT_TRUE(box.checkmarkImageView()->isHidden());
    EXPECT_TRUE(box.messageLabel()->isHidden());
    EXPECT_EQ(box.titleLabel()->text(), QStringLiteral("Title"));
    // Without a message the box ends 20 points below the (empty) message label.
    EXPECT_EQ(view->frame().height(), box.messageLabel()->frame().bottom() + 20);
    EXPECT_EQ(view->frame().width(), 270);
    // Half of the 105 points left over is 52.5, which rounds to 53; the tiny addition keeps the
    // half from being rounded down.
    EXPECT_EQ(view->frame().x(), qRound((375 - 270) * 0.5 + 0.0001));
    EXPECT_EQ(view->frame().y(), roundHalfAway((window->bounds().height() - view->frame().height()) * 0.5));

    box.setProcessing(false);
    EXPECT_FALSE(box.activityIndicator()->isAnimating());
    EXPECT_TRUE(box.activityIndicator()->isHidden());
    EXPECT_FALSE(box.checkmarkImageView()->isHidden());

    // The interval is 1500 ms: the box must still be up at 1400 and gone at 1600. The controller
    // is still in scope then, so its view can be asked for its superview.
    box.dismissAfterTimeInterval(1.5);
    advance(1400);
    EXPECT_EQ(view->superview(), window.get());
    advance(200);
    EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(KRActivityOverlaysTest, aWrappingTitlePushesTheMessageDown)
{
    KRActivityViewController shortBox;
    shortBox.setTitle(QStringLiteral("Short"));
    shortBox.setMessage(QStringLiteral("Message"));
    shortBox.showInView(window.get());
    KRActivityViewController longBox;
    longBox.setTitle(QStringLiteral("A very long title that cannot fit on one line of the box, nor on two"));
    longBox.setMessage(QStringLiteral("Message"));
    longBox.showInView(window.get());

    const double growth = longBox.titleLabel()->frame().height() - shortBox.titleLabel()->frame().height();
    // Without this check a title that failed to wrap would give a growth of zero, and the
    // comparison of message positions below would pass without proving anything.
    ASSERT_GT(growth, 0);
    EXPECT_FALSE(longBox.messageLabel()->isHidden());
    EXPECT_DOUBLE_EQ(longBox.messageLabel()->frame().y(), shortBox.messageLabel()->frame().y() + growth);
    EXPECT_DOUBLE_EQ(longBox.view()->frame().height(), longBox.messageLabel()->frame().bottom() + 20);
    // Labels are centred in the box.
    const QRectF title = longBox.titleLabel()->frame();
    EXPECT_NEAR(title.x(), (270 - title.width()) * 0.5, 0.001);
}

TEST_F(KRActivityOverlaysTest, completionBoxGoesAfterTwoSeconds)
{
    auto box = KRActivityViewController::showCompletitionViewWithMessage(QStringLiteral("Done"));
    std::weak_ptr<KRActivityViewController> weak = box;
    View *view = box->view();
    // The test gives up its only strong reference here, so from now on the box lives only because
    // it is being shown. It is reached through the weak pointer to prove that.
    box.reset();
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(view->superview(), window.get());
    EXPECT_FALSE(weak.lock()->checkmarkImageView()->isHidden());
    EXPECT_FALSE(weak.lock()->activityIndicator()->isAnimating());
    EXPECT_EQ(weak.lock()->messageLabel()->text(), QStringLiteral("Done"));
    advance(1999);
    EXPECT_EQ(view->superview(), window.get());
    // This completes the 2000 ms. The queue is flushed before the check so that a release posted
    // to it has run; the raw view pointer must not be used after that.
    advance(1);
    testsupport::flushMainQueue();
    EXPECT_TRUE(weak.expired());
}

TEST_F(KRActivityOverlaysTest, onATabletTheBoxTurnsWithTheStatusBar)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    KRActivityViewController box;
    box.show();
    EXPECT_TRUE(box.view()->transform().isIdentity());
    // The box is already on screen, so the turn has to reach it through the orientation change and
    // not through a new call to show().
    Application::shared().setStatusBarOrientation(3);
    const QTransform turned = box.view()->transform();
    EXPECT_FALSE(turned.isIdentity());
    box.dismiss();
    // A different orientation from the one before, so a box that still followed the status bar
    // would end up with another transform.
    Application::shared().setStatusBarOrientation(4);
    EXPECT_EQ(box.view()->transform(), turned) << "no longer follows once dismissed";
}

TEST_F(KRActivityOverlaysTest, progressViewStacksAndCentresItsBlock)
{
    MPProgressViewController controller;
    MPProgressView *view = controller.progressView();
    EXPECT_FALSE(view->isUserInteractionEnabled());
    controller.setTitle(QStringLiteral("Title"));
    controller.setMessage(QStringLiteral("Message"));
    // The 20-point insets leave 260 by 360 of this 300 by 400 rectangle; the centring sums below
    // use those two numbers.
    controller.showInView(window.get(), QRectF(0, 0, 300, 400));
    ASSERT_TRUE(controller.showActivity());

    const QRectF spinner = view->activityIndicator()->frame();
    const QRectF title = view->titleLabel()->frame();
    const QRectF message = view->messageLabel()->frame();
    EXPECT_EQ(title.y(), spinner.bottom() + 10);
    EXPECT_EQ(message.y(), title.bottom() + 10);
    EXPECT_EQ(title.width(), message.width());
    EXPECT_NEAR(spinner.center().x(), title.center().x(), 0.5);
    // Block height includes 20 for the title; centred in the 20-point insets.
    const double block = spinner.height() + title.height() + message.height() + 20;
    // With a block 100 high, for example, 260 points stay free, half of them go above it, and the
    // spinner starts at 20 + 130 = 150.
    EXPECT_EQ(spinner.y(), 20 + roundHalfAway((360 - block) * 0.5));

    // Without a title and spinner the message alone is centred.
    controller.setShowActivity(false);
    controller.setTitle(QString());
    // Laid out directly, so the frame read next reflects the missing title and spinner.
    view->layoutSubviews();
    const QRectF alone = view->messageLabel()->frame();
    EXPECT_EQ(alone.y(), 20 + roundHalfAway((360 - alone.height()) * 0.5));
    EXPECT_EQ(alone.x(), 20 + roundHalfAway((260 - alone.width()) * 0.5));

    // Showing again in the same view changes nothing; dismissing removes it.
    controller.showInView(window.get(), QRectF(10, 10, 50, 50));
    EXPECT_EQ(view->frame(), QRectF(0, 0, 300, 400));
    controller.dismiss();
    EXPECT_EQ(view->superview(), nullptr);

    MPProgressView empty;
    empty.titleLabel()->setText(QStringLiteral("T"));
    const QRectF before = empty.titleLabel()->frame();
    // An empty frame must leave the labels where they were, since there is no room to compute a
    // layout from.
    empty.setFrame(QRectF(0, 0, 0, 0));
    EXPECT_EQ(empty.titleLabel()->frame(), before);
    // The new view has no superview yet: the caller owns it.
    const std::unique_ptr<MPProgressView> styled(MPProgressView::createWithActivityIndicatorViewStyle(0));
    EXPECT_EQ(styled->activityStyle(), 1);
}

TEST_F(KRActivityOverlaysTest, progressOverlayTakesTheTouchesOfWhatLiesBesideIt)
{
    auto *host = new View(QRectF(0, 0, 375, 600));
    window->addSubview(host);
    auto *button = new Button(Button::Type::Custom, QRectF(10, 500, 100, 44));
    host->addSubview(button);
    EXPECT_EQ(window->hitTest(QPointF(20, 510)), button);

    MPProgressViewController controller;
    // Over the top only: the button lies beside the overlay, not beneath it.
    controller.showInView(host, QRectF(0, 0, 375, 300));
    // The three points lie on the button, inside the overlay, and on bare host below it. All of
    // them must give the window itself, so no view under it gets the touch while work is going on.
    for (QPointF p : { QPointF(20, 510), QPointF(100, 100), QPointF(370, 590) })
        EXPECT_EQ(window->hitTest(p), window.get());
    controller.dismiss();
    // The same point as before the overlay was shown: blocking has to end with the dismissal, or
    // the button would stay dead.
    EXPECT_EQ(window->hitTest(QPointF(20, 510)), button);
}

// With a Cancel button the spinner and the button stand on one dark panel, apart from the rows
// beneath; the button still takes its touch.
TEST_F(KRActivityOverlaysTest, aCancellableOverlayDrawsOnePanelBehindSpinnerAndButton)
{
    auto *host = new View(QRectF(0, 0, 375, 600));
    window->addSubview(host);
    MPProgressViewController controller;
    int cancelled = 0;
    controller.setCancelHandler([&cancelled] { ++cancelled; });
    controller.showInView(host);
    MPProgressView *overlay = controller.progressView();
    ASSERT_TRUE(overlay->cancelPanel());
    ASSERT_TRUE(overlay->cancelButton());
    const QRectF panel = overlay->cancelPanel()->frame();
    EXPECT_TRUE(panel.contains(overlay->cancelButton()->frame()));
    EXPECT_TRUE(panel.contains(overlay->activityIndicator()->frame()));
    // Alpha runs to 255, so the panel has to be more than half opaque to set the controls apart
    // from what lies beneath.
    EXPECT_GT(overlay->cancelPanel()->backgroundColor().alpha(), 128);
    ASSERT_FALSE(overlay->subviews().empty());
    // Subviews are drawn in list order, so the panel must come first or it would cover the spinner
    // and the button.
    EXPECT_EQ(overlay->subviews().front(), overlay->cancelPanel());
    // The hit test takes window coordinates, while the centre is known in the button's own, hence
    // the conversion.
    const QPointF middle = overlay->cancelButton()->convertPointToView(overlay->cancelButton()->bounds().center(), window.get());
    EXPECT_EQ(window->hitTest(middle), overlay->cancelButton());
    controller.dismiss();
}

} // namespace
