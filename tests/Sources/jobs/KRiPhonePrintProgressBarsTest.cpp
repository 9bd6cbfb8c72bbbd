/*
 * Tests the three phone bars by themselves, without the progress screen that would normally hold
 * them: the running bar, the finished bar and the redirect bar. PhoneBarPanel puts a bar in a
 * small window with a manual clock and sends touches to it, and PhoneBarWishes writes down what
 * the bar asks of its delegate. A test compares the whole list of wishes in order, so a missing,
 * repeated or extra request fails it.
 */
#include "KRiPhonePrintProgressBars.h"

#include "KRProgressBar.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Touch;

struct PhoneBarWishes : KRPrintProgressHolderControllerDelegate
{
    QStringList wishes;
    void printProgressHolderControllerWantToStop(KRPrintProgressHolderController *) override { wishes << "stop"; }
    void printProgressHolderControllerWantBackgroundPrint(KRPrintProgressHolderController *) override
    {
        wishes << "background";
    }
    void printProgressHolderControllerWantToHide(KRPrintProgressHolderController *) override { wishes << "hide"; }
    void printProgressHolderControllerWantToRedirect(KRPrintProgressHolderController *) override
    {
        wishes << "redirect";
    }
    void printProgressHolderControllerWantToClose(KRPrintProgressHolderController *) override { wishes << "close"; }
};

// A phone panel in a window, with the bar's view over it.
struct PhoneBarPanel
{
    // Declared first, so it is in place before the window is made and outlives it.
    platform::ScopedManualScheduler clock;
    // The frames expected in the tests are worked out from this width of 320.
    platform::ui::Window window { QRectF(0, 0, 320, 132) };
    PhoneBarWishes wishes;

    // The delegate is set before the view is first asked for, as that request loads the view and a
    // bar may start its work from there. The frame must be set as well, since the buttons are laid
    // out within it and tapped by position.
    void install(KRPrintProgressHolderController &bar)
    {
        bar.setDelegate(&wishes);
        bar.view()->setFrame(window.bounds());
        window.addSubview(bar.view());
    }
    // The touch goes through the window, so a disabled or hidden button gets no action, just as
    // with a finger. Each tap uses up 32 ms of this panel's clock.
    void tapOn(platform::ui::View *view)
    {
        const QPointF point = view->convertRectToView(view->bounds(), &window).center();
        window.sendTouch(Touch::Phase::Began, point);
        clock.advance(std::chrono::milliseconds(16));
        window.sendTouch(Touch::Phase::Ended, point);
        clock.advance(std::chrono::milliseconds(16));
    }
};

// Builds the expected title from the same localized text the bar uses, so the tests hold in any
// language.
QString phoneComeBack(int count)
{
    return platform::localizedString(QStringLiteral("cCancelAndComeBack")).arg(count);
}

} // namespace

TEST(PhonePrintProgressBarTest, StatusProgressAndButtons)
{
    PhoneBarPanel panel;
    auto bar = std::make_shared<KRiPhonePrintProgressBarController>();
    panel.install(*bar);
    // The margins are 46 on each side, so the progress ends at 46 + 228 = 274 and the stop button
    // starts 11 further on, at 285.
    EXPECT_EQ(bar->progressView()->frame(), QRectF(46, 42, 320 - 92, 10));
    EXPECT_EQ(bar->printInBackgroundButton()->frame(), QRectF(16, 75, 320 - 32, 41));
    EXPECT_DOUBLE_EQ(bar->stopButton()->frame().left(), bar->progressView()->frame().right() + 11);

    bar->updateWithStatus(QStringLiteral("Printing 1 of 2"), 0.25);
    // No text: the label keeps its status, the progress still moves.
    bar->updateWithStatus(QString(), 0.5);
    // Given neither text nor progress, the bar changes nothing: the text stays and the progress
    // remains at 0.5.
    bar->updateWithStatus(QString());
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("Printing 1 of 2"));
    EXPECT_FLOAT_EQ(bar->progressView()->progress(), 0.5f);

    // Loading: only print in background is off.
    bar->setEnableBackgroundPrint(false);
    EXPECT_TRUE(bar->stopButton()->isEnabled());
    EXPECT_FALSE(bar->printInBackgroundButton()->isEnabled());
    // This tap must leave no trace, which is why the list after both taps holds "stop" alone.
    panel.tapOn(bar->printInBackgroundButton());
    panel.tapOn(bar->stopButton());
    EXPECT_EQ(panel.wishes.wishes, QStringList { "stop" });
    bar->setEnableBackgroundPrint(true);
    panel.tapOn(bar->printInBackgroundButton());
    EXPECT_EQ(panel.wishes.wishes, QStringList({ "stop", "background" }));

    // Disabled buttons stay off whatever the background-print state.
    for (const bool background : { true, false }) {
        bar->setEnableBackgroundPrint(background);
        bar->setButtonsAreEnabled(false);
        EXPECT_FALSE(bar->stopButton()->isEnabled());
        EXPECT_FALSE(bar->printInBackgroundButton()->isEnabled());
        // The two switches are independent and the button needs both. Allowing background print
        // while the buttons are off must not turn it back on.
        bar->setEnableBackgroundPrint(true);
        EXPECT_FALSE(bar->printInBackgroundButton()->isEnabled());
        // Puts the buttons back on, so the second pass starts from the same state as the first.
        bar->setButtonsAreEnabled(true);
    }
}

TEST(PhonePrintProgressBarTest, FinishedBarShowsItsStatusAndDoneHides)
{
    PhoneBarPanel panel;
    // Animations jump straight to their end values, so the mark can be checked without timing its
    // steps. The mode is global and is set back to clocked further down.
    platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
    auto bar = std::make_shared<KRiPhonePrintFinishedBarController>(QStringLiteral("2 photo(s) printed"));
    // The status text is handed over before there is a label to show it; the bar has to keep it
    // until install() loads the view.
    EXPECT_FALSE(bar->isViewLoaded());
    panel.install(*bar);
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("2 photo(s) printed"));
    EXPECT_EQ(bar->titleLabel()->text(), platform::localizedString(QStringLiteral("cPrintingSuccess")));
    EXPECT_DOUBLE_EQ(bar->statusLabel()->frame().top(), bar->titleLabel()->frame().bottom() + 5);
    EXPECT_EQ(bar->statusImageView()->frame(), QRectF(60, 19.5, 36, 36));
    // The mark's animation starts on the next turn and ends at normal size.
    panel.clock.advance(std::chrono::milliseconds(1));
    EXPECT_DOUBLE_EQ(bar->statusImageView()->alpha(), 1.0);
    EXPECT_TRUE(bar->statusImageView()->transform().isIdentity());
    platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);

    // An empty text means no change here too, so the status given at construction survives.
    bar->updateWithStatus(QString());
    EXPECT_EQ(bar->statusLabel()->text(), QStringLiteral("2 photo(s) printed"));
    panel.tapOn(bar->doneButton());
    EXPECT_EQ(panel.wishes.wishes, QStringList { "hide" });
}

TEST(PhonePrintProgressBarTest, RedirectBarCountsDownFromLoadingAndKeepsOne)
{
    PhoneBarPanel panel;
    auto bar = std::make_shared<KRiPhonePrintRedirectBarController>();
    panel.install(*bar);
    // The countdown starts as the bar is installed, with no clock step and no call from the test.
    EXPECT_TRUE(bar->isCountingDown());
    QStringList titles { bar->returnToPreviewButton()->currentTitle() };
    panel.clock.advance(std::chrono::seconds(1));
    titles << bar->returnToPreviewButton()->currentTitle();
    panel.clock.advance(std::chrono::seconds(1));
    titles << bar->returnToPreviewButton()->currentTitle();
    EXPECT_EQ(titles, QStringList({ phoneComeBack(3), phoneComeBack(2), phoneComeBack(1) }));
    EXPECT_TRUE(panel.wishes.wishes.isEmpty());
    // The third second sends the redirect. The title stays at 1 instead of going on to 0.
    panel.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(panel.wishes.wishes, QStringList { "redirect" });
    EXPECT_EQ(bar->returnToPreviewButton()->currentTitle(), phoneComeBack(1));
    EXPECT_FALSE(bar->titleLabel()->isHidden());
    // Shows that the timer has ended: five more seconds bring no second request.
    panel.clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(panel.wishes.wishes, QStringList { "redirect" });

    // Returning during the countdown sends only close.
    PhoneBarPanel second;
    auto other = std::make_shared<KRiPhonePrintRedirectBarController>();
    second.install(*other);
    // Halfway between the first and second tick, with the redirect still 1500 ms away.
    second.clock.advance(std::chrono::milliseconds(1500));
    second.tapOn(other->returnToPreviewButton());
    // Runs well past the three seconds at which the redirect would have come, so a countdown left
    // going after the tap would add "redirect" to the list.
    second.clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(second.wishes.wishes, QStringList { "close" });
    EXPECT_FALSE(other->isCountingDown());
}
