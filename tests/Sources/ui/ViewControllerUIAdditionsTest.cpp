/*
 * Checks the helpers that put back and close buttons on screens, edit a navigation stack, rotate
 * for the status bar and shrink a label's font. The fixture registers a recording builder as the
 * default, the helpers fetch their bar items through it, and the tests trigger those items to see
 * the navigation react. Stacks and presentations are built before a helper is called, because its
 * answer depends on where the screen sits. Triggered animations end only when settle() moves the
 * manual clock.
 */
#include "UIFixture.h"

#include "Sources/ui/KRViewController.h"
#include "Sources/ui/LabelAdditions.h"
#include "Sources/ui/NavigationControllerAdditions.h"
#include "Sources/ui/ViewControllerUIAdditions.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

using platform::ui::BarButtonItem;
using platform::ui::NavigationController;
using platform::ui::ViewController;
namespace UIAdditions = ViewControllerUIAdditions;

namespace {

// Makes back items and remembers the positions close buttons were styled for.
class BackBuilder : public MPUIBuilder
{
public:
    // The action travels with the item, so trigger() in a test runs what the helper wanted the
    // button to do.
    std::shared_ptr<BarButtonItem> backNavigationBarButtonItemWithTarget(
        std::function<void(BarButtonItem *)> action) override
    {
        return std::make_shared<BarButtonItem>(QStringLiteral("Back"), BarButtonItem::Style::Plain, std::move(action));
    }
    std::shared_ptr<BarButtonItem> setupNavigationBarButtonItem(
        std::shared_ptr<BarButtonItem> item, int position) override
    {
        // Returns the item unstyled; the recorded position is what the close button tests compare,
        // 1 for left and 2 for right.
        positions.push_back(position);
        return item;
    }
    std::vector<int> positions;
};

class ViewControllerUIAdditionsTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        // The fixture keeps its own handle to the builder so that a test can read and clear the
        // recorded positions. The base TearDown resets the manager and with it this registration.
        builder = std::make_shared<BackBuilder>();
        MPUIManager::sharedManager().setDefaultUIBuilder(builder);
    }
    std::shared_ptr<BackBuilder> builder;
};

} // namespace

TEST_F(ViewControllerUIAdditionsTest, BackButtonOnlyBelowTheRootAndNeverOverAScreensOwnItem)
{
    auto root = std::make_shared<KRViewController>();
    auto pushed = std::make_shared<KRViewController>();
    auto navigation = std::make_shared<NavigationController>(root);
    window->setRootViewController(navigation);
    navigation->pushViewController(pushed, false);

    // Called twice on purpose: a repeated call must not stack up a second back button, so one left
    // item is expected.
    UIAdditions::setupBackButtonItem(pushed.get());
    UIAdditions::setupBackButtonItem(pushed.get());
    ASSERT_EQ(pushed->navigationItem()->leftBarButtonItems().size(), 1u);
    auto back = pushed->navigationItem()->leftBarButtonItem();
    // The tag is how the helper recognises a button it installed, as opposed to an item the screen
    // set for itself.
    EXPECT_EQ(back->tag(), UIAdditions::BackButtonTag);
    // The action pops the screen. The pop may be animated, so the stack is counted after settle().
    back->trigger();
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);

    // On the root: an earlier back button goes, a screen's own item stays.
    root->navigationItem()->setLeftBarButtonItem(back);
    // The button moved here still carries the back tag, so it is removed: a root has nothing to go
    // back to. The "Edit" item below has no such tag and survives the same call.
    UIAdditions::setupBackButtonItem(root.get());
    EXPECT_EQ(root->navigationItem()->leftBarButtonItem(), nullptr);
    auto own = std::make_shared<BarButtonItem>(QStringLiteral("Edit"), BarButtonItem::Style::Plain);
    root->navigationItem()->setLeftBarButtonItem(own);
    UIAdditions::setupBackButtonItem(root.get());
    EXPECT_EQ(root->navigationItem()->leftBarButtonItem(), own);
}

TEST_F(ViewControllerUIAdditionsTest, CustomNavigationItemGetsABackButtonFromTheThirdScreenOn)
{
    std::vector<std::shared_ptr<KRViewController>> screens { std::make_shared<KRViewController>(),
        std::make_shared<KRViewController>(), std::make_shared<KRViewController>() };
    auto navigation = std::make_shared<NavigationController>(screens[0]);
    navigation->setViewControllers({ screens[0], screens[1], screens[2] });
    for (int i = 0; i < 3; ++i) {
        // Position in the stack decides. Screens 0 and 1 get no button, although screen 1 does
        // have one below it; screen 2 is the first to get one.
        UIAdditions::setupCustomNavigationItemBackButtonItem(screens[i].get());
        auto left = screens[i]->customNavigationItem()->leftBarButtonItem();
        EXPECT_EQ(left != nullptr, i == 2) << i;
        if (left) {
            EXPECT_EQ(left->tag(), UIAdditions::CustomBackButtonTag);
        }
    }
}

TEST_F(ViewControllerUIAdditionsTest, CloseButtonRules)
{
    struct Case
    {
        const char *name;
        bool presented;
        int validate;
        // 0 asks for the right side and 1 for the left; 7 stands for a value that is neither, for
        // which nothing is installed.
        int side;
        bool leftTaken;
        bool installed;
        // The position the builder should be told. It is not read for cases where nothing is
        // installed, so those rows carry 0.
        int position;
    };
    // Ask installs a button only on a presented screen, and Always skips that check. Neither
    // Always nor a valid side overrides an occupied left slot, and Never wins even when the screen
    // is presented.
    const Case cases[] = {
        { "asked, presented: right", true, UIAdditions::CloseButtonAsk, 0, false, true, 2 },
        { "asked, not presented", false, UIAdditions::CloseButtonAsk, 0, false, false, 0 },
        { "always, not presented, left", false, UIAdditions::CloseButtonAlways, 1, false, true, 1 },
        { "always, left taken", false, UIAdditions::CloseButtonAlways, 1, true, false, 0 },
        { "never", true, UIAdditions::CloseButtonNever, 2, false, false, 0 },
        { "unknown side", true, UIAdditions::CloseButtonAlways, 7, false, false, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto host = std::make_shared<KRViewController>();
        window->setRootViewController(host);
        // A plain controller, so that nothing installs a button before the call under test.
        auto screen = std::make_shared<ViewController>();
        auto navigation = std::make_shared<NavigationController>(screen);
        if (c.presented)
            host->presentViewController(navigation, false);
        if (c.leftTaken)
            screen->navigationItem()->setLeftBarButtonItem(
                std::make_shared<BarButtonItem>(QStringLiteral("Mine"), BarButtonItem::Style::Plain));
        // Presenting may already have styled items through this builder, so the record is emptied
        // to leave just the call under test.
        builder->positions.clear();
        int closes = 0;
        UIAdditions::setupCloseButtonWithSelector(
            screen.get(), [&] { ++closes; }, c.validate, c.side);
        // Looks on the side the case asked for. Sides other than 1 read the right slot, which must
        // then be empty for the rows that install nothing.
        auto item = c.side == 1 ? screen->navigationItem()->leftBarButtonItem()
                                : screen->navigationItem()->rightBarButtonItem();
        if (!c.installed) {
            EXPECT_TRUE(builder->positions.empty());
            // When nothing is installed, the slot is either empty or still holds the item the
            // screen put there.
            EXPECT_TRUE(!item || item->title() == QStringLiteral("Mine"));
            continue;
        }
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), QStringLiteral("Close"));
        // Comparing the whole vector checks the position and also that the item was styled once.
        EXPECT_EQ(builder->positions, std::vector<int> { c.position });
        item->trigger();
        EXPECT_EQ(closes, 1);
    }
}

TEST_F(ViewControllerUIAdditionsTest, PresentedScreenGetsItsCloseButtonBeforeAppearingAndCloses)
{
    struct Titled : KRViewController
    {
        QString closeButtonTitle() const override { return title; }
        QString title;
    };
    // The first two rows differ only in idiom, which turns "Close" into "Done". In the third the
    // screen's own title, "Finish", wins over the phone's.
    for (auto [idiom, custom, expected] : { std::tuple { platform::Device::UserInterfaceIdiom::Phone, "", "Close" },
             std::tuple { platform::Device::UserInterfaceIdiom::Pad, "", "Done" },
             std::tuple { platform::Device::UserInterfaceIdiom::Phone, "Finish", "Finish" } }) {
        // Set before the screen is presented, because the button gets its title during
        // presentation.
        platform::Device::current().setUserInterfaceIdiom(idiom);
        auto host = std::make_shared<KRViewController>();
        window->setRootViewController(host);
        auto screen = std::make_shared<Titled>();
        screen->title = QString::fromLatin1(custom);
        auto navigation = std::make_shared<NavigationController>(screen);
        host->presentViewController(navigation, false);
        settle();
        auto item = screen->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title(), QString::fromLatin1(expected));
        // No callback is supplied here: the screen's own close action has to dismiss the
        // navigation controller that holds it. The second settle() lets the dismissal finish
        // before the host is asked what it presents.
        item->trigger();
        settle();
        EXPECT_EQ(host->presentedViewController(), nullptr);
    }
}

TEST_F(ViewControllerUIAdditionsTest, NavigationStackEdits)
{
    auto a = std::make_shared<ViewController>(), b = std::make_shared<ViewController>(),
         c = std::make_shared<ViewController>();
    NavigationController navigation(a);
    navigation.setViewControllers({ a, b, c });

    // The root cannot be popped and a null controller matches nothing; both return an empty list
    // and leave the stack alone.
    EXPECT_TRUE(NavigationControllerAdditions::popViewController(&navigation, a.get(), false).empty());
    EXPECT_TRUE(NavigationControllerAdditions::popViewController(&navigation, nullptr, false).empty());
    // Removes the given controller together with those above it and returns them from the bottom
    // up, so popping b from a, b, c yields b, c and leaves a.
    const auto popped = NavigationControllerAdditions::popViewController(&navigation, b.get(), false);
    EXPECT_EQ(popped, (std::vector<std::shared_ptr<ViewController>> { b, c }));
    EXPECT_EQ(navigation.viewControllers(), std::vector<std::shared_ptr<ViewController>> { a });

    NavigationControllerAdditions::insertViewController(&navigation, c, 1); // at the count: appended
    NavigationControllerAdditions::insertViewController(&navigation, b, 5); // beyond: ignored
    // The stack is a, c at this point, since the insert at 5 was ignored. Placing b before c puts
    // it at index 1.
    NavigationControllerAdditions::insertViewControllerBeforeController(&navigation, b, c.get());
    EXPECT_EQ(navigation.viewControllers(), (std::vector<std::shared_ptr<ViewController>> { a, b, c }));
}

TEST_F(ViewControllerUIAdditionsTest, StatusBarRotations)
{
    const std::pair<int, qreal> cases[] = { { 1, 0 }, { 2, 180 }, { 3, 90 }, { 4, -90 } };
    for (auto [orientation, degrees] : cases) {
        platform::ui::Application::shared().setStatusBarOrientation(orientation);
        // Rotating (1, 0) by an angle gives its cosine and sine, so one mapped point reveals the
        // rotation. Both coordinates matter: 90 and -90 degrees share x = 0 and differ only in y,
        // 1 against -1. The tolerance absorbs rounding, as the computed sine of 180 degrees is not
        // exactly zero.
        const QPointF turned = UIAdditions::transformForStatusBarOrientation().map(QPointF(1, 0));
        EXPECT_NEAR(turned.x(), std::cos(qDegreesToRadians(degrees)), 1e-9) << orientation;
        EXPECT_NEAR(turned.y(), std::sin(qDegreesToRadians(degrees)), 1e-9) << orientation;
    }
}

TEST_F(ViewControllerUIAdditionsTest, LabelFontShrinksUntilTheTextFitsItsHeight)
{
    platform::ui::Label label(QRectF(0, 0, 120, 40));
    // Zero lifts the limit on lines, so the text wraps at the label's width and its height is what
    // has to fit.
    label.setNumberOfLines(0);
    label.setText(QStringLiteral("A fairly long text that has to wrap over several lines"));
    QFont font = label.font();
    font.setPointSizeF(20);
    label.setFont(font);
    // The floor is relative to the current font: 20 * 0.25 = 5, the lower bound checked below.
    label.setMinimumScaleFactor(0.25);

    LabelAdditions::adjustFontSizeToFitHeightMaxSize(&label, 30);
    const qreal fitted = label.font().pointSizeF();
    EXPECT_LT(fitted, 20);
    EXPECT_GE(fitted, 5);
    // One point more must overflow the 40-point height, which shows that the search stops near the
    // largest size that fits and does not shrink too far.
    QFont bigger = label.font();
    bigger.setPointSizeF(fitted + 1);
    // Measures the text wrapped at the label's width of 120. The huge height in the rectangle
    // keeps it from limiting the result.
    const auto height = [&](const QFont &f) {
        return QFontMetricsF(f).boundingRect(QRectF(0, 0, 120, 1e6), Qt::TextWordWrap, label.text()).height();
    };
    EXPECT_LE(height(label.font()), 40);
    EXPECT_GT(height(bigger), 40);

    // Below the smallest allowed size nothing changes.
    LabelAdditions::adjustFontSizeToFitHeightMaxSize(&label, fitted * 0.2);
    // A cap of 0.2 times the current size lies under the floor of 0.25 times that size. With a
    // fitted size of 12 that is 2.4 against 3, so no size qualifies and the font is kept.
    EXPECT_EQ(label.font().pointSizeF(), fitted);

    // The screens' own fonts are sized in pixels: they shrink the same way and stay in pixels.
    label.setFont(platform::ui::Font::systemFont(20));
    LabelAdditions::adjustFontSizeToFitHeightMaxSize(&label, 30);
    // Qt reports a point size of -1 for a font set in pixels, so the result is read through
    // pixelSize(). The bounds are the same as before, 5 and 20.
    const int fittedPixels = label.font().pixelSize();
    EXPECT_LT(fittedPixels, 20);
    EXPECT_GE(fittedPixels, 5);
    EXPECT_LE(height(label.font()), 40);
    LabelAdditions::adjustFontSizeToFitHeightMaxSize(&label, fittedPixels * 0.2);
    EXPECT_EQ(label.font().pixelSize(), fittedPixels);
}
