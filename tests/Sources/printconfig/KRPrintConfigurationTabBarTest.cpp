/*
 * Exercises the tab bar with real views: the widths it gives its items, the layout inside an item,
 * and the popover that shows a bar over other content. The popover takes its size from the bar's
 * items, and once it listens to touches, a tap outside it closes it and still reaches the view
 * underneath. Tests set the device kind before they build views, because item sizes and popover
 * limits differ between phone and tablet.
 */
#include "Sources/printconfig/KRPrintConfigurationTabBar.h"
#include "Sources/printconfig/KRPrintConfigurationButtonTabBarItem.h"
#include "Sources/printconfig/KRPrintConfigurationPopoverBackgroundView.h"
#include "Sources/printconfig/KRPrintConfigurationPopoverController.h"
#include "Sources/printconfig/KRPrintSettingTabBarItemBase.h"
#include "tests/Sources/ui/UIFixture.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/InputSynthesis.h"

using namespace platform::ui;

namespace {

// A setting item with an icon of the given size and no title.
KRPrintSettingTabBarItemBase *tabBarIconItem(const QSizeF &icon)
{
    // Returned as a plain pointer: most tests hand the item to a bar, while a test that uses it
    // alone deletes it itself.
    auto *item = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintSettingTabBarItemBase>();
    QImage image(icon.toSize(), QImage::Format_ARGB32);
    image.fill(Qt::red);
    item->imageView()->setImage(image);
    return item;
}

class KRPrintConfigurationTabBarTest : public KRUITest
{
protected:
    void useTablet()
    {
        // The device is changed first and the window made afterwards. Assigning the new window
        // destroys an earlier one, so call this before adding views.
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
        platform::Device::current().setMainScreen(QSizeF(768, 1024), 2);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
    }
};

} // namespace

TEST_F(KRPrintConfigurationTabBarTest, FourSettingsOn600PointsAreCappedAt150AndLeftNaturalWithoutTheCap)
{
    useTablet();
    for (const bool constrain : { true, false }) {
        auto *bar = new KRPrintConfigurationTabBar(QRectF(0, 0, 600, 60));
        window->addSubview(bar);
        bar->setShouldConstrainMaxItemWidth(constrain);
        std::vector<KRTabBarItem *> items;
        // Icons 180 points wide make each item want more than its share of 600 / 4 = 150, so the
        // cap has something to cut.
        for (int i = 0; i < 4; ++i)
            items.push_back(tabBarIconItem(QSizeF(180, 20)));
        bar->setItems(items);
        for (KRTabBarItem *view : items) {
            auto *item = static_cast<KRPrintSettingTabBarItemBase *>(view);
            if (constrain)
                EXPECT_EQ(item->width(), 150);
            else
                EXPECT_GE(item->width(), item->sizeThatFits(QSizeF(DBL_MAX, DBL_MAX)).width());
        }
        // Removes the bar before the next round adds its own to the same window.
        delete bar;
    }
}

TEST_F(KRPrintConfigurationTabBarTest, DoneIsBalancedByAFixedSpaceThatGivesWayWhenCrowded)
{
    auto *bar = new KRPrintConfigurationTabBar(QRectF(0, 0, 320, 44));
    window->addSubview(bar);
    auto *fixed = static_cast<KRPrintConfigurationFixedSpaceTabBarItem *>(
        KRPrintConfigurationTabBarItem::fixedSpaceTabBarItem());
    fixed->setWidth(70);
    auto *done = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintConfigurationDoneTabBarItem>();
    // Room on both sides: the fixed space keeps its width.
    bar->setItems({ fixed, KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem(), tabBarIconItem(QSizeF(40, 20)),
        KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem(), done });
    EXPECT_EQ(fixed->width(), 70);
    EXPECT_NEAR(done->frame().right(), 320, 1);
    // A wide setting leaves less than the Done item on either side: the fixed space becomes 0 and the
    // Done item is shifted back into place.
    auto *wide = tabBarIconItem(QSizeF(200, 20));
    // At 200 points or more, the setting leaves at most 60 on either side of the 320-point bar,
    // while the Done button needs at least 67.
    bar->setShouldConstrainMaxItemWidth(false);
    // The fixed space and the Done item are in the old list and in the new one, so setItems must
    // keep an item alive when it is handed over again.
    bar->setItems({ fixed, KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem(), wide,
        KRPrintConfigurationTabBarItem::flexibleSpaceTabBarItem(), done });
    EXPECT_EQ(fixed->width(), 0);
    // The gap of 70 is the width the fixed space had before it was set to 0.
    EXPECT_EQ(done->frame().left(), wide->frame().right() + 70);
}

TEST_F(KRPrintConfigurationTabBarTest, ItemSizes)
{
    struct ItemSizeCase
    {
        bool tablet;
        qreal leastWidth;
        qreal titleGap; // title top minus image bottom
        qreal imageTopWithoutTitle; // in an 80 × 60 item
    };
    // The negative gap on a phone means that the title begins 2 points above the lower edge of the
    // image.
    for (const ItemSizeCase &c : { ItemSizeCase { true, 75, 1, 21 }, ItemSizeCase { false, 50, -2, 20 } }) {
        platform::Device::current().setUserInterfaceIdiom(
            c.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        auto *item = tabBarIconItem(QSizeF(20, 20));
        item->titleLabel()->setText("A");
        // The icon and the one-letter title need less than the minimum, so the minimum itself is
        // the result.
        EXPECT_EQ(item->sizeThatFits(QSizeF(DBL_MAX, DBL_MAX)).width(), c.leastWidth);
        item->setFrame(QRectF(0, 0, 80, 60));
        window->addSubview(item);
        item->layoutIfNeeded();
        EXPECT_EQ(item->titleLabel()->frame().top() - item->imageView()->frame().bottom(), c.titleGap)
            << (c.tablet ? "tablet" : "phone");
        // A hidden title leaves the icon centred (2 points lower on a phone).
        item->titleLabel()->setHidden(true);
        // layoutIfNeeded works on a view that is marked for layout, so the mark is set by hand
        // after the title is hidden.
        item->setNeedsLayout();
        item->layoutIfNeeded();
        EXPECT_EQ(item->imageView()->frame().top(), c.imageTopWithoutTitle);
        delete item;
    }
    // The loop ends with the phone case, so the Done item is measured as on a phone.
    auto *done = KRPrintConfigurationTabBarItem::tabBarItem<KRPrintConfigurationDoneTabBarItem>();
    const QSizeF button = done->buttonSizeForButton(done->button());
    EXPECT_GE(button.width(), 67);
    EXPECT_LE(button.width(), 90);
    EXPECT_EQ(button.height(), 31);
    EXPECT_TRUE(done->isIgnoreTouches());
    delete done;
}

TEST_F(KRPrintConfigurationTabBarTest, PopoverSizeFollowsTheBarAndAPhoneFallsBackToTheScreen)
{
    auto *bar = new KRPrintConfigurationTabBar();
    std::vector<KRTabBarItem *> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(tabBarIconItem(QSizeF(20, 20)));
    bar->setItems(items);
    KRPrintConfigurationTabBarPopoverController fits(bar);
    EXPECT_EQ(fits.layoutMargin(), 4);
    // Three items at the phone's least width of 50 make 150, which fits, so the height stays at
    // 40.
    EXPECT_EQ(fits.hintContentSize(), QSizeF(150, 40));
    // Nine items of 50 points on a 375-point phone: 375 - 2 × 4 - 10 available.
    std::vector<KRTabBarItem *> many;
    for (int i = 0; i < 9; ++i)
        many.push_back(tabBarIconItem(QSizeF(20, 20)));
    auto *crowded = new KRPrintConfigurationTabBar();
    crowded->setItems(many);
    KRPrintConfigurationTabBarPopoverController phone(crowded);
    // Nine items want 450 points, more than the 357 available, so the width is cut and the height
    // becomes 50.
    EXPECT_EQ(phone.hintContentSize(), QSizeF(357, 50));
}

TEST_F(KRPrintConfigurationTabBarTest, OutsideTouchesCloseOnlyAListeningPopoverAndGoOn)
{
    auto host = std::make_shared<ViewController>();
    window->setRootViewController(host);
    auto *button = new Control(QRectF(20, 500, 120, 44));
    host->view()->addSubview(button);
    int taps = 0;
    button->addTarget([&](Control *) { ++taps; }, Control::TouchUpInside);
    auto *passthrough = new View(QRectF(200, 500, 100, 44));
    host->view()->addSubview(passthrough);

    auto *bar = new KRPrintConfigurationTabBar();
    bar->setItems({ tabBarIconItem(QSizeF(20, 20)) });
    KRPrintConfigurationTabBarPopoverController popover(bar);
    popover.setPassthroughViews({ passthrough });
    EXPECT_TRUE(popover.ignoresTouches());
    popover.presentHintFromRect(QRectF(100, 100, 40, 40), host->view(), false);
    ASSERT_TRUE(popover.isVisible());
    ASSERT_TRUE(popover.dismissView());
    // The dismiss view has no area, so it covers none of the views underneath.
    EXPECT_EQ(popover.dismissView()->frame(), QRectF());
    // Presenting again neither moves it nor adds a second dismiss view.
    const QRectF placed = popover.view()->frame();
    auto *first = popover.dismissView();
    // A different rectangle is passed on purpose: if this call placed the popover again, the frame
    // would change.
    popover.presentHintFromRect(QRectF(10, 300, 40, 40), host->view(), false);
    EXPECT_EQ(popover.view()->frame(), placed);
    EXPECT_EQ(popover.dismissView(), first);

    testsupport::tap(*window, QPointF(50, 520));
    EXPECT_TRUE(popover.isVisible()) << "it ignores touches";
    // The point (50, 520) lies inside the button. The button counts its taps, which shows whether
    // a touch went on to the view underneath.
    EXPECT_EQ(taps, 1);

    popover.setIgnoresTouches(false);
    testsupport::tap(*window, popover.view()->frame().center());
    EXPECT_TRUE(popover.isVisible()) << "inside";
    testsupport::tap(*window, QPointF(250, 520));
    EXPECT_TRUE(popover.isVisible()) << "on a passthrough view";
    // Views the delegate names count as passthrough views too.
    struct PassthroughDelegate : KRPrintConfigurationPopoverControllerDelegate
    {
        std::optional<std::vector<View *>> popoverControllerRequiresPassthroughViews(
            KRPrintConfigurationPopoverController *) override
        {
            return std::vector<View *> { view };
        }
        View *view = nullptr;
    } delegate;
    // The button now counts as a passthrough view, so the same point that closes the popover later
    // on leaves it open here.
    delegate.view = button;
    popover.setDelegate(&delegate);
    testsupport::tap(*window, QPointF(50, 520));
    EXPECT_TRUE(popover.isVisible()) << "on the delegate's view";
    // Makes the button an ordinary outside view again. It also leaves the popover without a
    // pointer to the delegate, which is declared later and so destroyed first.
    popover.setDelegate(nullptr);
    testsupport::tap(*window, QPointF(50, 520));
    // Lets the dismissal finish before the popover's state is read.
    settle();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_FALSE(popover.dismissView());
    // The button was tapped while the popover ignored touches, then as the delegate's view, and
    // last by the closing touch.
    EXPECT_EQ(taps, 3) << "the closing touch reached the button";
    // Dismissing while hidden does nothing.
    popover.dismissHintAnimated(false);
    EXPECT_FALSE(popover.isVisible());
}

TEST_F(KRPrintConfigurationTabBarTest, BackgroundArrowAboveOrTurnedBelow)
{
    KRPrintConfigurationTabBarPopoverBackgroundView background(QRectF(0, 0, 200, 58));
    // Direction 1 puts the arrow above the body. It takes 8 of the 58 points, so the body starts
    // at 8 and is 50 high.
    background.setArrowDirection(1);
    background.layoutIfNeeded();
    background.layoutSubviews();
    EXPECT_EQ(background.backgroundView()->frame(), QRectF(0, 8, 200, 50));
    EXPECT_EQ(background.arrowView()->frame().bottom(), 8);
    // Direction 2 swaps the places: the body starts at 0 and the arrow hangs from its lower edge
    // at 50.
    background.setArrowDirection(2);
    background.setArrowOffset(10);
    background.layoutSubviews();
    EXPECT_EQ(background.backgroundView()->frame(), QRectF(0, 0, 200, 50));
    EXPECT_EQ(background.arrowView()->frame().top(), 50);
    EXPECT_EQ(background.arrowView()->frame().left(), 102);
    ASSERT_FALSE(background.arrowImage().isNull());
    // One arrow image serves both directions, turned by 180 degrees for the lower one. The check
    // above rules out a null image, with which this comparison would prove nothing.
    EXPECT_EQ(background.arrowView()->image().image, background.arrowImage().transformed(QTransform().rotate(180)))
        << "pointing down";
    EXPECT_EQ(KRiPhonePrintConfigurationTabBarPopoverBackgroundView::contentViewInsets().top(), 4);
}
