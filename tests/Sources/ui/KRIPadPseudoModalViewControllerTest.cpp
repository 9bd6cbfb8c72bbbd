/*
 * Drives a card shown over a tablet screen through its three ways of opening: at once, by timed
 * stages, and by a pan that steers the same stages by distance. The presenter supplies the control
 * and the card size through hooks, while free functions in Additions present, find and dismiss the
 * current sheet. The fixture collects the handler's answers, true when the sheet has opened and
 * false when it has gone, and the tests check their order as well as the geometry. A sheet is
 * released when its closing ends, so its pointer must not be read after that. The later tests
 * check that closing leaves no child controller and no turned control behind.
 */
#include "UIFixture.h"

#include "Sources/ui/KRIPadPseudoModalViewController.h"
#include "Sources/ui/KRiPadUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <cmath>
#include <functional>

using namespace platform::ui;
namespace Additions = KRPseudoModalViewControllerAdditions;
using State = GestureRecognizer::State;

namespace {

constexpr qreal Degree = M_PI / 180;

// Answers the questions the sheet asks of its presenter. A null control is a valid answer and
// gives a centred card; with a control, the card takes its place and width from it.
class Presenter : public ViewController, public Additions::Hooks
{
public:
    View *presentingViewForPseudoModalViewController() override { return control; }
    QSizeF contentViewSizeForPseudoModalViewController() override { return { 400, 500 }; }
    unsigned supportedInterfaceOrientations() const override { return 30; } // a tablet screen
    View *control = nullptr;
};

class KRIPadPseudoModalViewControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        // The tablet look paints screens' holder views white; the sheet must stay clear.
        MPUIManager::sharedManager().setDefaultUIBuilder(std::make_shared<KRiPadUIBuilder>());
        root = std::make_shared<Presenter>();
        window->setRootViewController(root);
        // The expected numbers rest on this size: the control ends at 980 + 44 = 1024, exactly on
        // the screen's bottom edge.
        root->view()->setFrame(QRectF(0, 0, 768, 1024));
        root->view()->setBackgroundColor(QColor(0, 200, 0));
        control = new View(QRectF(100, 980, 60, 44));
        root->view()->addSubview(control);
    }
    void TearDown() override
    {
        // The current sheet is held outside the fixture, and its handler captures the fixture. It
        // has to go while answers still exists, and before the next test presents its own. Without
        // a sheet the call does nothing.
        Additions::dismissPseudoModalViewControllerAnimated(false);
        KRUITest::TearDown();
    }
    // Presents from the control (or from nowhere) and records the handler's answers.
    KRIPadPseudoModalViewController *present(int mode, bool fromControl)
    {
        // Set before presenting, because the sheet gets the control from the presenter through the
        // hook.
        root->control = fromControl ? control : nullptr;
        Additions::presentPseudoModalViewController(
            root.get(), std::make_shared<ViewController>(), mode, [this](bool up) { answers.push_back(up); });
        // This is a plain pointer that does not keep the sheet alive. Tests that check for its
        // release wrap it in a QPointer.
        return Additions::presentingPseudoViewController();
    }
    std::shared_ptr<Presenter> root;
    View *control = nullptr;
    std::vector<bool> answers;
};

TEST_F(KRIPadPseudoModalViewControllerTest, AtOnceWithoutControlThenTapOutsideDismisses)
{
    auto *sheet = present(KRPseudoModalPresentAtOnce, false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->parentViewController(), root.get());
    // Centred, 10 points lower on current systems.
    EXPECT_EQ(sheet->contentShadowedView()->frame(), QRectF(184, (1024 - 500) / 2 + 10, 400, 500));
    // With the root painted (0, 200, 0), half-black over it gives the green of 100 expected in the
    // screenshot.
    EXPECT_EQ(sheet->dimmingAlpha(), 0.5);
    EXPECT_EQ(answers, std::vector<bool> { true });
    // Beside the card, the screen under the sheet shows through, dimmed by half-black.
    const QImage shown = window->screenshot(1);
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(0, 100, 0)) << qPrintable(shown.pixelColor(20, 20).name());

    sheet->presentInMode(KRPseudoModalPresentAtOnce, nullptr); // already presented: nothing
    EXPECT_EQ(answers.size(), 1u);

    // The tap ends the presented state at once, but the false answer and the release come only
    // when the closing animation has run. That is why isPresented() may still be read here, and
    // the sheet is not touched after settle().
    sheet->tap();
    EXPECT_FALSE(sheet->isPresented());
    settle();
    EXPECT_EQ(answers, (std::vector<bool> { true, false }));
    EXPECT_EQ(Additions::presentingPseudoViewController(), nullptr);
    EXPECT_TRUE(root->childViewControllers().empty());
}

TEST_F(KRIPadPseudoModalViewControllerTest, TurningTheTabletPlacesTheCardAgainInTheTurnedWindow)
{
    // The fixture sizes only the root view. The window needs the tablet's size too, so that the
    // turn makes it 1024 x 768.
    window->setFrame(QRectF(0, 0, 768, 1024));
    root->view()->setFrame(window->bounds());
    auto *sheet = present(KRPseudoModalPresentAtOnce, false);
    EXPECT_EQ(sheet->contentShadowedView()->frame(), QRectF(184, (1024 - 500) / 2 + 10, 400, 500));

    turnDevice(3);
    // Placed while the interface turns, in the landscape window.
    EXPECT_EQ(sheet->view()->frame(), QRectF(0, 0, 1024, 768));
    // The card is centred afresh: (1024 - 400) / 2 = 312 across and 134 + 10 = 144 down. Checking
    // before and after settle() shows that it does not jump at the end of the turn.
    EXPECT_EQ(sheet->contentShadowedView()->frame(), QRectF(312, (768 - 500) / 2 + 10, 400, 500));
    settle();
    EXPECT_EQ(sheet->contentShadowedView()->frame(), QRectF(312, (768 - 500) / 2 + 10, 400, 500));
    EXPECT_TRUE(sheet->isPresented());
}

TEST_F(KRIPadPseudoModalViewControllerTest, AnimatedFromControlRunsTheStagesInTurn)
{
    // The control turns away first, then the card turns into view, and last the card slides up.
    // The card stays hidden until its own stage begins.
    auto *sheet = present(KRPseudoModalPresentAnimated, true);
    EXPECT_EQ(sheet->animationName(), "presentingViewRotation");
    EXPECT_TRUE(sheet->contentShadowedView()->isHidden());
    // 210 ms is long enough to end one stage but too short to end two, so each step lands inside
    // the next stage.
    advance(210);
    EXPECT_EQ(sheet->animationName(), "contentViewRotation");
    EXPECT_FALSE(sheet->contentShadowedView()->isHidden());
    EXPECT_DOUBLE_EQ(sheet->presentingViewAngle(), M_PI / 2);
    sheet->tap(); // a stage runs: ignored
    EXPECT_TRUE(sheet->isPresented());
    advance(210);
    EXPECT_EQ(sheet->animationName(), "contentViewTranslation");
    advance(210);
    EXPECT_FALSE(sheet->isAnimating());
    // The handler hears of the opening after the last stage, not when the presentation starts.
    EXPECT_EQ(answers, std::vector<bool> { true });
    // The card takes the control's width and stands on its bottom edge.
    EXPECT_EQ(sheet->contentShadowedView()->frame(), QRectF(100, 1024 - 500, 60, 500));
    EXPECT_EQ(sheet->contentTranslation(), 0);

    // Closing runs the stages back and ends with the sheet gone.
    Additions::dismissPseudoModalViewControllerAnimated(true);
    EXPECT_EQ(sheet->animationName(), "contentViewTranslation");
    advance(210);
    EXPECT_EQ(sheet->animationName(), "contentViewRotation");
    advance(210);
    EXPECT_EQ(sheet->animationName(), "presentingViewRotation");
    advance(210);
    EXPECT_EQ(answers, (std::vector<bool> { true, false }));
    EXPECT_EQ(Additions::presentingPseudoViewController(), nullptr);
    EXPECT_EQ(control->transform(), QTransform());
}

TEST_F(KRIPadPseudoModalViewControllerTest, PanDrivesTheStagesByDistance)
{
    // No stage runs yet. The sheet waits for the pan, and the distance is counted from the point
    // where the pan began.
    auto *sheet = present(KRPseudoModalPresentByGesture, true);
    EXPECT_FALSE(sheet->isAnimating());
    sheet->handleGesture(State::Began, QPointF(0, -1)); // the first point
    struct Step
    {
        qreal y;
        const char *stage;
        qreal presentingDegrees, contentDegrees;
    };
    // From the start at y -1 these are distances of 10, 30 and 40 points. The first 20 points turn
    // the control from 0 to 90 degrees, so 10 gives 45; the next 20 turn the card from -90 to 0,
    // so 30 gives -45.
    for (const Step &s : { Step { -11, "presentingViewRotation", 45, 0 }, Step { -31, "contentViewRotation", 90, -45 },
             Step { -41, "contentViewRotation", 90, 0 } }) {
        sheet->handleGesture(State::Changed, QPointF(0, s.y));
        EXPECT_EQ(sheet->animationName(), s.stage) << s.y;
        // Only the angle of the running stage is compared; the other number in the row is there
        // for the reader.
        if (QString(s.stage) == "presentingViewRotation") {
            EXPECT_NEAR(sheet->presentingViewAngle(), s.presentingDegrees * Degree, 1e-9) << s.y;
        }
        if (QString(s.stage) == "contentViewRotation") {
            EXPECT_NEAR(sheet->contentAngle(), s.contentDegrees * Degree, 1e-9) << s.y;
        }
    }
    // Past 40 points the card follows the finger, up to the card height less the control's.
    sheet->handleGesture(State::Changed, QPointF(0, -61));
    EXPECT_EQ(sheet->animationName(), "contentViewTranslation");
    EXPECT_EQ(sheet->contentTranslation(), -20);
    sheet->handleGesture(State::Changed, QPointF(0, -200));
    EXPECT_EQ(sheet->contentTranslation(), -159);
    sheet->handleGesture(State::Changed, QPointF(0, -600)); // beyond 500 - 44: no change
    EXPECT_EQ(sheet->contentTranslation(), -159);
    // The dimming grows with the translation, from 0.25 when the card starts to slide to 0.5 at
    // the full 500 - 44 = 456 points. At 159 points it is about 0.337.
    EXPECT_NEAR(sheet->dimmingAlpha(), (159.0 / 456 + 1) * 0.25, 1e-9);

    // Lifting the finger finishes the opening on the clock.
    sheet->handleGesture(State::Ended, QPointF(0, -600));
    EXPECT_TRUE(sheet->isShouldAnimate());
    settle();
    EXPECT_FALSE(sheet->isAnimating());
    EXPECT_EQ(answers, std::vector<bool> { true });
    EXPECT_EQ(sheet->contentShadowedView()->frame(), QRectF(100, 1024 - 500, 60, 500));
}

TEST_F(KRIPadPseudoModalViewControllerTest, CancelledPan)
{
    // Before any stage: nothing changes.
    auto *idle = present(KRPseudoModalPresentByGesture, true);
    // The sheet already counts as presented although no pan has begun and the handler has heard
    // nothing.
    idle->handleGesture(State::Cancelled, QPointF(0, 15));
    EXPECT_TRUE(idle->isPresented());
    EXPECT_TRUE(answers.empty());
    Additions::dismissPseudoModalViewControllerAnimated(false);
    // The second half compares the whole list, so anything the dismissal reported must not stay in
    // it.
    answers.clear();

    // Once the card moved: the sheet ends at once.
    auto *sheet = present(KRPseudoModalPresentByGesture, true);
    sheet->handleGesture(State::Began, QPointF(0, -1));
    // A distance of 30 points has the card half turned in. Cancelling there closes without
    // animation, so no settle() is needed, and the handler gets false without an earlier true.
    sheet->handleGesture(State::Changed, QPointF(0, -31));
    sheet->handleGesture(State::Cancelled, QPointF(0, -31));
    EXPECT_EQ(answers, std::vector<bool> { false });
    EXPECT_EQ(Additions::presentingPseudoViewController(), nullptr);
    EXPECT_FALSE(control->isHidden());
    EXPECT_EQ(control->transform(), QTransform());
}

TEST_F(KRIPadPseudoModalViewControllerTest, NonAnimatedDismissalAndASecondSheetLeaveNothingBehind)
{
    // A sheet the gesture opened goes away when dismissed without animation.
    auto *byGesture = present(KRPseudoModalPresentByGesture, true);
    byGesture->handleGesture(State::Began, QPointF(0, -1));
    // After 10 points the control stands at 45 degrees, so the identity transform checked below
    // proves that the dismissal put it back.
    byGesture->handleGesture(State::Changed, QPointF(0, -11));
    Additions::dismissPseudoModalViewControllerAnimated(false);
    EXPECT_EQ(answers, std::vector<bool> { false });
    EXPECT_TRUE(root->childViewControllers().empty());
    EXPECT_EQ(control->transform(), QTransform());
    answers.clear();

    // A second sheet takes the first off instead of orphaning it.
    QPointer<KRIPadPseudoModalViewController> first = present(KRPseudoModalPresentAtOnce, false);
    auto *second = present(KRPseudoModalPresentAtOnce, false);
    EXPECT_TRUE(first.isNull()); // taken off and released
    EXPECT_EQ(Additions::presentingPseudoViewController(), second);
    EXPECT_EQ(root->childViewControllers().size(), 1u);
    // The first sheet opens, reports its closing when the second comes, and then the second opens.
    EXPECT_EQ(answers, (std::vector<bool> { true, false, true }));
    Additions::dismissPseudoModalViewControllerAnimated(false);
    EXPECT_EQ(Additions::presentingPseudoViewController(), nullptr);
    Additions::dismissPseudoModalViewControllerAnimated(false); // nothing presented: nothing happens
    // The fourth answer is the second sheet's false; the call with nothing presented added none.
    EXPECT_EQ(answers.size(), 4u);
}

// Without animation time every stage of a closing runs inside the call that starts it, and the
// sheet lets go of itself at the end: the call must not read it afterwards.
TEST_F(KRIPadPseudoModalViewControllerTest, ClosingWithImmediateStagesEndsInsideTheCall)
{
    ScopedAnimationMode immediate { Animation::Mode::Immediate };
    struct Case
    {
        const char *name;
        std::function<void(KRIPadPseudoModalViewController *)> close;
    };
    const std::vector<Case> cases = {
        { "tap outside", [](KRIPadPseudoModalViewController *sheet) { sheet->tap(); } },
        { "dismissal", [](KRIPadPseudoModalViewController *) { Additions::dismissPseudoModalViewControllerAnimated(true); } },
        { "pan back down",
            [](KRIPadPseudoModalViewController *sheet) {
                sheet->handleGesture(State::Began, QPointF(0, -1));
                sheet->handleGesture(State::Changed, QPointF(0, -61));
                // The finger goes back from 60 points to 49. The card is still past the 40 points
                // of turning, yet lifting the finger after a backward move closes the sheet
                // instead of opening it.
                sheet->handleGesture(State::Changed, QPointF(0, -50));
                sheet->handleGesture(State::Ended, QPointF(0, -50));
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so answers left by the case before would hide a missing one
        // here.
        answers.clear();
        // The names are compared as text, since equal literals need not share an address.
        const bool byPan = QByteArray(c.name) == "pan back down";
        QPointer<KRIPadPseudoModalViewController> sheet
            = present(byPan ? KRPseudoModalPresentByGesture : KRPseudoModalPresentAnimated, true);
        ASSERT_TRUE(sheet);
        // The timed opening has run through inside present(). The sheet made for the pan has not
        // started, so it has no answer to check yet.
        if (!byPan) {
            EXPECT_EQ(answers, std::vector<bool> { true });
            EXPECT_FALSE(sheet->isAnimating());
        }
        // The sheet may be gone when this returns, so from here on only the QPointer, the answers
        // and the surroundings are read.
        c.close(sheet.data());
        ASSERT_FALSE(answers.empty());
        // Only the last answer is compared, because the tap and dismissal cases also hold the true
        // from their opening.
        EXPECT_EQ(answers.back(), false);
        EXPECT_EQ(Additions::presentingPseudoViewController(), nullptr);
        EXPECT_TRUE(sheet.isNull());
        EXPECT_TRUE(root->childViewControllers().empty());
        EXPECT_FALSE(control->isHidden());
        EXPECT_EQ(control->transform(), QTransform());
    }
}

} // namespace
