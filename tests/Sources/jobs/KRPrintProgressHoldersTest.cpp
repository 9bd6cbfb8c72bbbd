/*
 * Runs the redirect countdown and the holder that shows it on a manual scheduler, so time passes
 * only when a test advances the clock. The plain arithmetic from elapsed time to shown number is
 * checked first, then the ticks and the end callback. The holder tests follow the same countdown
 * from outside, through the button's title, the announcement and the calls its delegate gets. In
 * the holder tests the clock and the delegate are declared before the holder, so both outlive it.
 */
#include "KRPrintProgressRedirectCountdown.h"
#include "KRiPadRedirectPrintProgressHolderController.h"

#include "platform/Bundle.h"
#include "platform/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

// Both calls go into one list in the order they arrive, so comparing the whole list also catches a
// repeated call or one of the wrong kind.
struct HolderWishes : KRPrintProgressHolderControllerDelegate
{
    QStringList wishes;
    void printProgressHolderControllerWantToRedirect(KRPrintProgressHolderController *) override
    {
        wishes << QStringLiteral("redirect");
    }
    void printProgressHolderControllerWantToClose(KRPrintProgressHolderController *) override
    {
        wishes << QStringLiteral("close");
    }
};

QString comeBack(int count)
{
    return platform::localizedString(QStringLiteral("cCancelAndComeBack")).arg(count);
}

} // namespace

TEST(PrintProgressRedirectCountdownTest, CountsRoundUpAndEndAtTheLength)
{
    // Deliberate: the whole seconds left, rounded up, so a tick landing on the second shows 2, not 3 twice.
    struct Case
    {
        double elapsed;
        int length;
        // Empty once the elapsed time reaches the length: there is no number left to show, and 0
        // is not returned.
        std::optional<int> count;
    };
    // With 1.001 of 3 seconds gone, 1.999 are left and round up to 2. With 8.5 of 10 gone, 1.5 are
    // left and also show 2.
    const QList<Case> cases {
        { 0.0, 3, 3 },
        { 0.001, 3, 3 },
        { 1.0, 3, 2 },
        { 1.001, 3, 2 },
        { 2.0, 3, 1 },
        { 2.999, 3, 1 },
        { 3.0, 3, std::nullopt },
        { 3.5, 3, std::nullopt },
        // Longer countdowns never show more than 3.
        { 0.0, 10, 3 },
        { 8.5, 10, 2 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_EQ(KRPrintProgressRedirectCountdown::countForElapsed(c.elapsed, c.length), c.count);
    }
}

TEST(PrintProgressRedirectCountdownTest, TicksThreeTwoOneThenRedirectsOnce)
{
    platform::ScopedManualScheduler clock;
    QStringList seen;
    // Ticks and the end share one list, so their order is checked too.
    KRPrintProgressRedirectCountdown countdown([&](int n) { seen << QString::number(n); }, [&] { seen << "end"; });
    countdown.start(3);
    // Starting reports nothing, so whoever starts the countdown has to show the first number
    // itself. Stepping 999 ms and then 1 ms pins the first tick to the full second.
    clock.advance(std::chrono::milliseconds(999));
    EXPECT_TRUE(seen.isEmpty());
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(seen, QStringList { "2" });
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(seen, QStringList({ "2", "1" }));
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(seen, QStringList({ "2", "1", "end" }));
    EXPECT_FALSE(countdown.isRunning());
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(seen.count("end"), 1);
}

TEST(PrintProgressRedirectHolderTest, CountsDownOnTheButtonAndRedirectsOnce)
{
    platform::ScopedManualScheduler clock;
    HolderWishes wishes;
    auto holder = std::make_shared<KRiPadRedirectPrintProgressHolderController>();
    EXPECT_EQ(holder->redirectTimeInterval(), 3);
    holder->setDelegate(&wishes);
    // Half of the height 132 is the 66 expected for the button's middle further down.
    holder->view()->setFrame(QRectF(0, 0, 600, 132));
    EXPECT_TRUE(holder->toLabel()->isHidden());
    EXPECT_EQ(holder->titleLabel()->text(), platform::localizedString(QStringLiteral("cRedirectCrossPromo")).arg(3));
    holder->viewWillAppear(false);

    // The first title is read before any time passes; the last one changes on the same tick that
    // sends the redirect.
    QStringList titles { holder->returnToPreviewButton()->currentTitle() };
    for (int second = 0; second < 3; ++second) {
        clock.advance(std::chrono::seconds(1));
        titles << holder->returnToPreviewButton()->currentTitle();
    }
    EXPECT_EQ(titles, QStringList({ comeBack(3), comeBack(2), comeBack(1), platform::localizedString("cDone") }));
    EXPECT_EQ(wishes.wishes, QStringList { "redirect" });
    EXPECT_TRUE(holder->titleLabel()->isHidden());
    EXPECT_FALSE(holder->isCountingDown());
    // With the announcement gone the button sits in the vertical middle, at least 170 by 40.
    const QRectF button = holder->returnToPreviewButton()->frame();
    EXPECT_GE(button.width(), 170);
    EXPECT_GE(button.height(), 40);
    EXPECT_DOUBLE_EQ(button.center().y(), 66);
    EXPECT_DOUBLE_EQ(button.right(), 600 - 36);
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(wishes.wishes, QStringList { "redirect" });

    // Shown again, it counts from the full length.
    holder->viewWillAppear(false);
    EXPECT_FALSE(holder->titleLabel()->isHidden());
    EXPECT_EQ(holder->returnToPreviewButton()->currentTitle(), comeBack(3));
    clock.advance(std::chrono::seconds(3));
    EXPECT_EQ(wishes.wishes, QStringList({ "redirect", "redirect" }));
}

TEST(PrintProgressRedirectHolderTest, ReturningSendsOnlyClose)
{
    platform::ScopedManualScheduler clock;
    for (const bool withDelegate : { true, false }) {
        SCOPED_TRACE(withDelegate);
        HolderWishes wishes;
        auto holder = std::make_shared<KRiPadRedirectPrintProgressHolderController>();
        if (withDelegate)
            holder->setDelegate(&wishes);
        holder->view()->setFrame(QRectF(0, 0, 400, 600));
        holder->viewWillAppear(false);
        // One second of the three is gone, so the button is pressed while the countdown still
        // runs.
        clock.advance(std::chrono::seconds(1));
        holder->returnToPreviewButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
        // The holder's own state changes whether or not anyone listens.
        EXPECT_FALSE(holder->isCountingDown());
        // Five seconds reach well past the two that were left; a countdown still running would add
        // "redirect" after "close".
        clock.advance(std::chrono::seconds(5));
        EXPECT_EQ(wishes.wishes, withDelegate ? QStringList { "close" } : QStringList());
        // Portrait: the announcement sits above the middle with the button's left edge.
        EXPECT_DOUBLE_EQ(holder->titleLabel()->frame().left(), holder->returnToPreviewButton()->frame().left());
        // The middle of a 600 high view is 300, so the announcement ends at 296 and the button
        // starts at 304, 8 apart.
        EXPECT_DOUBLE_EQ(holder->titleLabel()->frame().bottom(), 300 - 4);
        EXPECT_DOUBLE_EQ(holder->returnToPreviewButton()->frame().top(), 300 + 4);
    }
}
