/*
 * Checks what coach marks keep in the user defaults, how a single hint limits its text width, and
 * how the layer shows, reloads, turns and dismisses its hints. The persistence tests go through
 * static calls that share one process-wide store, so their fixture clears it afterwards. In the
 * layer tests the fixture itself is data source and delegate: showing or reloading pulls the hints
 * list from it, and a dismissal is reported back into its dismissals list. Where a test looks at
 * an end state after an animation it calls settle() first, and checks placed before that call look
 * at the state in between.
 */
#include "UIFixture.h"

#include "Sources/ui/KRCoachMarkHintTextBubble.h"
#include "Sources/ui/KRCoachMarkHintWithArrow.h"
#include "Sources/ui/KRCoachMarkViewController.h"
#include "Sources/ui/TextAttributesAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform::ui;

namespace {

// The store outlives a single test, so what one test writes would be read by the next if both keys
// were not reset after each run.
class KRCoachMarkViewControllerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        auto &defaults = platform::UserDefaults::standard();
        defaults.setObject(QVariant(), KRCoachMarkViewController::CoachmarksListKey);
        defaults.setObject(QVariant(), KRCoachMarkViewController::ShownHintsKey);
    }
};

TEST_F(KRCoachMarkViewControllerTest, rememberWhichCoachMarksWereShown)
{
    // With nothing stored a name reads as not shown, and so does a null name.
    EXPECT_FALSE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("printers")));
    EXPECT_FALSE(KRCoachMarkViewController::coachMarkWasShown(QString()));
    KRCoachMarkViewController::setWasShown(true, QStringLiteral("printers"));
    // Writing under a null name must leave no trace: the dictionary compared at the end has
    // entries for printers and preview alone.
    KRCoachMarkViewController::setWasShown(true, QString());
    // False is stored as an entry of its own and not skipped, although preview would read the same
    // without it.
    KRCoachMarkViewController::setWasShown(false, QStringLiteral("preview"));
    EXPECT_TRUE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("printers")));
    EXPECT_FALSE(KRCoachMarkViewController::coachMarkWasShown(QStringLiteral("preview")));

    // Stored under its key as a dictionary of booleans, written through to the file.
    const QVariantMap stored = platform::UserDefaults::standard().dictionaryForKey(QStringLiteral("KRCoachmarksList"));
    EXPECT_EQ(stored, (QVariantMap { { "printers", true }, { "preview", false } }));
}

TEST_F(KRCoachMarkViewControllerTest, shownHintsOnlyGrow)
{
    // The two empty answers differ: a null name gives nullopt, while a proper name with nothing
    // recorded gives an empty set.
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QString()), std::nullopt);
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QStringLiteral("preview")), QSet<QString>());
    KRCoachMarkViewController::setShownHints({ "a", "b" }, QStringLiteral("preview"));
    // Writing merges with what is stored and does not replace it: { a, b } followed by { b, c }
    // reads back as { a, b, c }, with b kept once.
    KRCoachMarkViewController::setShownHints({ "b", "c" }, QStringLiteral("preview"));
    KRCoachMarkViewController::setShownHints({ "x" }, QString());
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QStringLiteral("preview")),
        (QSet<QString> { "a", "b", "c" }));
    const QVariantMap stored
        = platform::UserDefaults::standard().dictionaryForKey(QStringLiteral("KRCoachmarkShownHints"));
    // The list is compared in order, and a QSet promises no order of its own, so the names have to
    // be put in order before they are stored.
    EXPECT_EQ(stored.value("preview").toStringList(), (QStringList { "a", "b", "c" }));
    // One entry, because the write under the null name was dropped.
    EXPECT_EQ(stored.size(), 1);

    // A damaged entry is read as far as it holds names.
    platform::UserDefaults::standard().setObject(
        QVariantMap { { "preview", QVariantList { "a", 3, QVariantMap() } } }, QStringLiteral("KRCoachmarkShownHints"));
    // The number and the map are left out and not turned into text, so 3 does not come back as
    // "3".
    EXPECT_EQ(KRCoachMarkViewController::shownHintsForCoachMark(QStringLiteral("preview")), QSet<QString> { "a" });
}

TEST_F(KRCoachMarkViewControllerTest, seenHintsAreRememberedAcrossLaunches)
{
    // First launch: the preview's coach mark and one of its hints were shown.
    KRCoachMarkViewController::setWasShown(true, QStringLiteral("preview"));
    KRCoachMarkViewController::setShownHints({ "zoom" }, QStringLiteral("preview"));

    // A second launch reads the same settings file afresh and finds them.
    platform::UserDefaults second(platform::UserDefaults::standard().filePath());
    // Nothing in this test asks for a save, so a second object on the same path finds the values
    // only if the setters have already written them out.
    EXPECT_EQ(second.dictionaryForKey(QStringLiteral("KRCoachmarksList")), (QVariantMap { { "preview", true } }));
    EXPECT_EQ(second.dictionaryForKey(QStringLiteral("KRCoachmarkShownHints")).value("preview").toStringList(),
        QStringList { "zoom" });
}

TEST(KRCoachMarkHintTest, preferredWidthStaysWithinTheLargestWidth)
{
    // Declared before the hint, so it is destroyed after it and the pointer given to the hint
    // stays valid for as long as the hint lives.
    View related;
    auto hint = KRCoachMarkHint::coachmarkHintWithText({ "one", "two" }, &related);
    const double largest = std::numeric_limits<double>::max();
    // Before a limit is set, both the width and the limit are the largest double, so the text is
    // unrestricted.
    EXPECT_EQ(hint->preferredWidth(), largest);
    EXPECT_EQ(hint->maxTextSize(), QSizeF(largest, largest));
    EXPECT_EQ(hint->textAnchorPoint(), QPointF(0.5, 0));
    EXPECT_EQ(hint->textBackgroundColor(), QColor(Qt::transparent));

    // Setting a limit also cuts the current width: the smaller of the largest double and 250 is
    // 250.
    hint->setMaxTextSize(QSizeF(250, 50));
    EXPECT_EQ(hint->preferredWidth(), 250);
    // A width above the limit is cut and not refused, so 300 becomes 250.
    hint->setPreferredWidth(300);
    EXPECT_EQ(hint->preferredWidth(), 250);
    hint->setPreferredWidth(230);
    EXPECT_EQ(hint->preferredWidth(), 230);
    hint->setMaxTextSize(QSizeF(200, 50));
    EXPECT_EQ(hint->preferredWidth(), 200);
    // The cut is permanent. The limit of 200 replaced the stored 230, so raising the limit to 400
    // leaves 200 and does not bring 230 back.
    hint->setMaxTextSize(QSizeF(400, 50));
    EXPECT_EQ(hint->preferredWidth(), 200);

    // One attribute dictionary per string; other indices are ignored.
    EXPECT_EQ(hint->textAttributesForHintStingAtIndex(0), std::nullopt);
    // With two strings the valid indices are 0 and 1, so 2 is one past the end and -1 lies before
    // the start.
    hint->setTextAttributes({ { "k", 1 } }, 1);
    hint->setTextAttributes({ { "k", 2 } }, 2);
    hint->setTextAttributes({ { "k", 3 } }, -1);
    EXPECT_EQ(hint->textAttributesForHintStingAtIndex(1), (QVariantMap { { "k", 1 } }));
    EXPECT_EQ(hint->textAttributesForHintStingAtIndex(2), std::nullopt);
    // There is a slot for each string from the start, so the size is 2 although index 0 was never
    // set.
    EXPECT_EQ(hint->mutableTextAttributes().size(), 2u);
}

// Plays both of the layer's partners: it hands out whatever hints holds at the moment of asking,
// counts the requests and records how each dismissal came about.
class KRCoachMarkLayerTest : public KRUITest,
                             public KRCoachMarkViewControllerDataSource,
                             public KRCoachMarkViewControllerDelegate
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        button = new View(QRectF(40, 100, 80, 30));
        window->addSubview(button);
        layer = std::make_shared<KRCoachMarkViewController>();
        layer->setDataSource(this);
        layer->setDelegate(this);
    }
    void TearDown() override
    {
        // Released before the base fixture undoes its own set-up, because a test may end with the
        // layer still showing in the window.
        layer.reset();
        KRUITest::TearDown();
    }

    std::vector<std::shared_ptr<KRCoachMarkHint>> hintsForCoachMarkViewController(KRCoachMarkViewController *) override
    {
        ++asked;
        return hints;
    }
    void coachMarkViewControllerDidDismiss(KRCoachMarkViewController *, bool byUser) override
    {
        dismissals.push_back(byUser);
    }

    void tapAt(QPointF p)
    {
        window->sendTouch(Touch::Phase::Began, p);
        window->sendTouch(Touch::Phase::Ended, p);
    }

    // Looks at direct subviews in their stacking order and skips views that are not labels, such
    // as images. The text lists compared in the tests therefore also check the order in which the
    // hints were added.
    std::vector<Label *> labelsInHolder() const
    {
        std::vector<Label *> labels;
        for (View *v : layer->hintsHolderView()->subviews())
            if (auto *label = qobject_cast<Label *>(v))
                labels.push_back(label);
        return labels;
    }

    View *button = nullptr;
    std::shared_ptr<KRCoachMarkViewController> layer;
    std::vector<std::shared_ptr<KRCoachMarkHint>> hints;
    std::vector<bool> dismissals;
    int asked = 0;
};

TEST_F(KRCoachMarkLayerTest, hintKindsSetUpTheirLook)
{
    auto bubble = KRCoachMarkHintTextBubble::coachmarkHintWithText({ "a", "b" }, button);
    for (int i = 0; i < 2; ++i) {
        // value() throws on an empty optional, so a string left without attributes fails the test
        // here.
        const QVariantMap attributes = bubble->textAttributesForHintStingAtIndex(i).value();
        EXPECT_EQ(Font::pointSize(*TextAttributesAdditions::font(attributes)), 16);
        EXPECT_EQ(TextAttributesAdditions::textColor(attributes), QColor(Qt::white));
        EXPECT_EQ(attributes.value(KRTextAttributeTextLinesNumberKey), 0);
        EXPECT_EQ(attributes.value(KRTextAttributeTextAlignmentKey), 0);
    }
    EXPECT_FALSE(bubble->textBackgroundImage().isNull());
    // QMarginsF takes left, top, right, bottom: 18 at the sides, 8 at the top and 10 at the
    // bottom, all negative.
    EXPECT_EQ(bubble->textBackgroundImageInsets(), QMarginsF(-18, -8, -18, -10));
    EXPECT_FALSE(bubble->tailImage().isNull());
    EXPECT_TRUE(bubble->pointImage().isNull());

    auto onPhone = KRCoachMarkHintWithArrow::coachmarkHintWithText({ "a" }, button);
    // The idiom is switched between making the two hints, yet both are read afterwards. The phone
    // hint must keep its phone look, so the attributes have to be fixed when a hint is made and
    // not when it is read.
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto onTablet = KRCoachMarkHintWithArrow::coachmarkHintWithText({ "a" }, button);
    const QVariantMap phone = onPhone->textAttributesForHintStingAtIndex(0).value();
    const QVariantMap tablet = onTablet->textAttributesForHintStingAtIndex(0).value();
    EXPECT_EQ(Font::pointSize(*TextAttributesAdditions::font(phone)), 19);
    EXPECT_EQ(phone.value(KRTextAttributeTextAlignmentKey), 1);
    EXPECT_EQ(TextAttributesAdditions::shadowColor(phone), QColor(Qt::black));
    EXPECT_EQ(tablet.value(KRTextAttributeTextAlignmentKey), 0);
    EXPECT_FALSE(tablet.contains(TextAttributesAdditions::shadowKey()));
    EXPECT_EQ(onTablet->arrowAnchorPoint(), QPointF(0.5, 0));
    EXPECT_TRUE(onTablet->arrowImage().isNull());
}

TEST_F(KRCoachMarkLayerTest, showsHintsOfKnownKindsAndGoesOnATap)
{
    // A bubble with one string, a plain hint, and an arrow hint with two strings: three hints, but
    // two view controllers and three labels.
    hints = { KRCoachMarkHintTextBubble::coachmarkHintWithText({ "Tap to print" }, button),
        KRCoachMarkHint::coachmarkHintWithText({ "plain" }, button),
        KRCoachMarkHintWithArrow::coachmarkHintWithText({ "Pick a printer", "here" }, button) };
    layer->show();
    settle();

    View *view = layer->view();
    EXPECT_EQ(view->superview(), window.get());
    EXPECT_EQ(view->frame(), window->bounds());
    EXPECT_EQ(view->backgroundColor(), QColor::fromRgbF(1, 1, 1, 0.6));
    EXPECT_EQ(view->subviews(), std::vector<View *> { layer->hintsHolderView() });
    EXPECT_EQ(layer->hints().size(), 3u);
    // The plain hint has no view controller and shows nothing.
    ASSERT_EQ(layer->hintViewControllers().size(), 2u);
    QStringList texts;
    for (Label *label : labelsInHolder())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList { "Tap to print", "Pick a printer", "here" }));

    // Showing again while shown changes nothing.
    layer->show();
    // The count staying at 1 shows that the second call returned before it asked the data source.
    EXPECT_EQ(asked, 1);

    // Well away from the button, which ends at x 120 and y 130, so a tap anywhere on the layer is
    // enough and the hinted view need not be hit.
    tapAt(QPointF(300, 600));
    settle();
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(dismissals, std::vector<bool> { true });
    EXPECT_TRUE(labelsInHolder().empty());
    for (KRCoachMarkHintViewController *hint : layer->hintViewControllers())
        EXPECT_FALSE(hint->isVisible());

    // Shown again it asks for fresh hints; the program's dismissal is not the user's, and a
    // second one does nothing.
    layer->showInView(window.get());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(layer->hintViewControllers().size(), 2u);
    // Checked without settling: the labels are in the holder as soon as showInView returns.
    EXPECT_EQ(labelsInHolder().size(), 3u);
    layer->dismiss();
    layer->dismiss();
    EXPECT_EQ(dismissals, (std::vector<bool> { true, false }));
}

TEST_F(KRCoachMarkLayerTest, reloadReplacesTheHintsAndRotationHidesThemMeanwhile)
{
    hints = { KRCoachMarkHintTextBubble::coachmarkHintWithText({ "old" }, button) };
    layer->showInView(window.get());
    // Changing the list has no effect on the layer until reloadHints asks for it again.
    hints = { KRCoachMarkHintTextBubble::coachmarkHintWithText({ "new" }, button),
        KRCoachMarkHintWithArrow::coachmarkHintWithText({ "newer" }, button) };
    layer->reloadHints();
    QStringList texts;
    for (Label *label : labelsInHolder())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList { "new", "newer" }));
    ASSERT_EQ(layer->hintViewControllers().size(), 2u);

    auto *first = layer->hintViewControllers().front();
    Label *label = first->hintLabels().front();
    const QRectF placed = label->frame();
    // The frame is blanked on purpose. It can return to the remembered one only if the end of the
    // rotation lays the hints out again.
    label->setFrame(QRectF());
    layer->willRotateToInterfaceOrientation(3, 0.3);
    EXPECT_TRUE(layer->hintsHolderView()->isHidden());
    layer->didRotateFromInterfaceOrientation(1);
    EXPECT_FALSE(layer->hintsHolderView()->isHidden());
    EXPECT_EQ(label->frame(), placed);
}

TEST_F(KRCoachMarkLayerTest, turningTheTabletHidesTheHintsUntilTheTurnEndsAndPlacesThemAgain)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    hints = { KRCoachMarkHintTextBubble::coachmarkHintWithText({ "Tap to print" }, button) };
    layer->show();
    settle();
    ASSERT_EQ(layer->hintViewControllers().size(), 1u);
    Label *label = layer->hintViewControllers().front()->hintLabels().front();
    const QRectF placed = label->frame();
    label->setFrame(QRectF());

    turnDevice(3);
    EXPECT_TRUE(layer->hintsHolderView()->isHidden());
    // Still blank in mid-turn: the new placing waits for the end of the turn, which settle()
    // brings about.
    EXPECT_EQ(label->frame(), QRectF());
    // The layer covers the turned window and follows the status bar.
    EXPECT_EQ(layer->view()->frame(), QRectF(0, 0, 667, 375));
    EXPECT_EQ(layer->view()->transform(), ViewControllerUIAdditions::transformForStatusBarOrientation());
    // Rules out that the comparison above passed merely because both sides were the identity.
    EXPECT_NE(layer->view()->transform(), QTransform());
    settle();
    EXPECT_FALSE(layer->hintsHolderView()->isHidden());
    EXPECT_EQ(label->frame(), placed);
}

TEST_F(KRCoachMarkLayerTest, onATabletTheLayerTurnsWithTheStatusBar)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    // Turned before the layer is shown, so the layer must take up the orientation on showing and
    // not just on a later change.
    Application::shared().setStatusBarOrientation(3);
    layer->show();
    EXPECT_EQ(layer->view()->transform(), ViewControllerUIAdditions::transformForStatusBarOrientation());
    EXPECT_EQ(layer->view()->frame(), window->bounds());

    Application::shared().setStatusBarOrientation(4);
    EXPECT_EQ(layer->view()->transform(), ViewControllerUIAdditions::transformForStatusBarOrientation());
    EXPECT_NE(layer->view()->transform(), QTransform());
    EXPECT_EQ(layer->view()->frame(), window->bounds());

    // The device's own turn notice is followed too; after dismissal neither is.
    layer->view()->setTransform(QTransform());
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KRCoachMarkViewController::DeviceOrientationDidChangeNotification);
    EXPECT_EQ(layer->view()->transform(), ViewControllerUIAdditions::transformForStatusBarOrientation());
    layer->dismiss();
    Application::shared().setStatusBarOrientation(1);
    // The layer keeps its last turned transform, which shows that it no longer follows the status
    // bar once dismissed.
    EXPECT_NE(layer->view()->transform(), QTransform());
}

} // namespace
