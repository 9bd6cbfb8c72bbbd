/*
 * Tests the welcome flow from its stored skip flag, through the choice of controller for the
 * device and the delegate that may end it, down to the layout helpers its pages use. The layout
 * tests work on bare views with hand-picked frames and need no window, so each expected position
 * can be worked out from the numbers in the test.
 */
#include "WelcomeTestSupport.h"

#include "Sources/shell/KRiPadWelcomeBaseViewController.h"
#include "Sources/shell/KRiPadWelcomeScreenController.h"
#include "Sources/shell/KRiPhoneWelcomeScreenController.h"

#include "platform/ui/Label.h"

using namespace welcometest;
using platform::Device;
using platform::ui::View;

class KRWelcomeScreenControllerTest : public WelcomeTest
{
};

TEST_F(KRWelcomeScreenControllerTest, SkipFlagIsAbsentUntilSetAndWrittenAtOnce)
{
    auto &defaults = platform::UserDefaults::standard();
    EXPECT_FALSE(KRWelcomeScreenController::skipWelcomeScreen());
    for (bool skip : { true, false }) {
        // Setting false has to store a real false: reading the file back must give
        // QVariant(false), which differs from the invalid QVariant of a missing key.
        KRWelcomeScreenController::setSkipWelcomeScreen(skip);
        EXPECT_EQ(KRWelcomeScreenController::skipWelcomeScreen(), skip);
        // Another process reading the same file sees it.
        platform::UserDefaults reread(defaults.filePath());
        EXPECT_EQ(reread.objectForKey(QStringLiteral("SkipWelcomeScreens")), QVariant(skip));
    }
}

TEST_F(KRWelcomeScreenControllerTest, FactoryPicksTheFlowOfTheDevice)
{
    const struct
    {
        Device::UserInterfaceIdiom idiom;
        bool tablet;
    } cases[] = { { Device::UserInterfaceIdiom::Phone, false }, { Device::UserInterfaceIdiom::Pad, true },
        { Device::UserInterfaceIdiom::Unspecified, false } };
    for (const auto &c : cases) {
        Device::current().setUserInterfaceIdiom(c.idiom);
        const auto flow = KRWelcomeScreenController::welcomeScreenController();
        // An unspecified idiom counts as not a tablet, and the paired casts make sure that exactly
        // one of the two flows was built.
        EXPECT_EQ(dynamic_cast<KRiPadWelcomeScreenController *>(flow.get()) != nullptr, c.tablet);
        EXPECT_EQ(dynamic_cast<KRiPhoneWelcomeScreenController *>(flow.get()) != nullptr, !c.tablet);
        EXPECT_FALSE(flow->shouldShowSignInButton());
        EXPECT_EQ(flow->delegate(), nullptr);
    }
}

TEST_F(KRWelcomeScreenControllerTest, DelegateEndsTheFlowOnlyWhenItHandlesTheEnd)
{
    KRWelcomeScreenController flow;
    EXPECT_TRUE(flow.welcomeViewControllersClasses().isEmpty());
    EXPECT_FALSE(flow.notifyDelegateToDismissWelcomeScreens());
    // This delegate is called a non-handler by its false argument: the flow must report false and
    // leave its log empty, just as with no delegate at all.
    RecordingWelcomeDelegate observer(false);
    flow.setDelegate(&observer);
    EXPECT_FALSE(flow.notifyDelegateToDismissWelcomeScreens());
    EXPECT_TRUE(observer.log.isEmpty());
    RecordingWelcomeDelegate owner(true);
    flow.setDelegate(&owner);
    EXPECT_TRUE(flow.notifyDelegateToDismissWelcomeScreens());
    EXPECT_EQ(owner.log, QStringList { QStringLiteral("dismiss") });
}

TEST_F(KRWelcomeScreenControllerTest, LabelThatGrowsPushesTheViewsBelowItDown)
{
    auto page = std::make_shared<KRWelcomeBaseViewController>();
    View *root = page->view();
    auto *title = new platform::ui::Label(QRectF(0, 10, 100, 20));
    // Zero lifts the line limit, so the text can wrap and the label can outgrow its 20 points.
    title->setNumberOfLines(0);
    title->setText(QStringLiteral("A title long enough to need a few lines"));
    auto *above = new View(QRectF(0, 0, 10, 5));
    // Starts level with the title's top at 10, above its old bottom edge of 30, so it does not
    // count as below and must stay put.
    auto *beside = new View(QRectF(50, 10, 10, 10));
    auto *message = new View(QRectF(0, 40, 100, 20));
    auto *picture = new View(QRectF(30, 80, 10, 10));
    for (View *view : { static_cast<View *>(title), above, beside, message, picture })
        root->addSubview(view);

    page->setupLabel(title);
    // The growth depends on font metrics, so it is measured rather than fixed. The views at 40 and
    // 80 must both move by this same amount, which keeps the 40 points between their tops.
    const double grown = title->frame().height() - 20;
    ASSERT_GT(grown, 0);
    EXPECT_EQ(title->frame(), QRectF(0, 10, 100, 20 + grown));
    EXPECT_EQ(above->frame().top(), 0);
    EXPECT_EQ(beside->frame().top(), 10);
    EXPECT_EQ(message->frame().top(), 40 + grown);
    EXPECT_EQ(picture->frame().top(), 80 + grown);
}

TEST_F(KRWelcomeScreenControllerTest, LayoutViewPlacesAtTheSideWithinTheRectangle)
{
    const QRectF content(10, 20, 200, 100);
    const struct
    {
        int side;
        double width;
        QRectF frame;
    } cases[] = {
        { KRiPadWelcomeViewController::SideCentre, 51, { 85, 20, 51, 30 } }, // 110 - 25.5 rounds away
        { KRiPadWelcomeViewController::SideRight, 50, { 160, 20, 50, 30 } },
        { KRiPadWelcomeViewController::SideLeft, 50, { 10, 20, 50, 30 } },
        { 0, 50, { 10, 20, 200, 30 } },
        { KRiPadWelcomeViewController::SideCentre, 300, { 10, 20, 200, 30 } },
    };
    for (const auto &c : cases) {
        // Starts well outside the rectangle, so both coordinates have to be set by the call; the
        // height of 30 is kept.
        View view(QRectF(400, 400, c.width, 30));
        KRiPadWelcomeViewController::layoutView(&view, content, c.side);
        EXPECT_EQ(view.frame(), c.frame) << c.side << " " << c.width;
    }
    // Sized to fit in the rectangle first.
    platform::ui::Label label;
    label.setText(QStringLiteral("Hi"));
    KRiPadWelcomeViewController::layoutView(&label, content, true, KRiPadWelcomeViewController::SideCentre);
    const QSizeF fits = label.sizeThatFits(content.size());
    EXPECT_EQ(label.frame().size(), fits);
    EXPECT_EQ(label.frame().top(), 20);
    // 110 is the middle of the rectangle, 10 + 200 / 2. Halves are rounded away from zero, as in
    // the first row of the table.
    EXPECT_EQ(label.frame().left(), platform::ui::roundHalfAway(110 - fits.width() / 2));
}
