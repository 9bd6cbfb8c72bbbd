/*
 * Runs the tablet home screen in a window with fake content sources. The screen is one scroll view
 * with two pages side by side: the home page, with its tools, source grid, printer and
 * notification bands, and the content page, with a sidebar and the screen being shown. A tap or a
 * gadget's request on the home page scrolls to the content page, and a swipe over the sidebar
 * leads back. The tests follow that path and check frames, selection, popovers, modal screens and
 * rotation. Layout and scrolling need settle() before results are read.
 */
#include "GadgetTestSupport.h"
#include "ShellUIFixture.h"

#include "Sources/shell/KRContentGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsManager.h"
#include "Sources/shell/KRNotificationGadget.h"
#include "Sources/shell/KRNotificationsGadgetsHolder.h"
#include "Sources/shell/KROrvioHistoryGadget.h"
#include "Sources/shell/KRPrinterSelectionGadgetsHolder.h"
#include "Sources/shell/KRSettingsGadget.h"
#include "Sources/shell/KRToolsGadgetsHolder.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRPopoverBackgroundView.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/ui/KRUIBuilder.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/ScrollView.h"

#include "tests/support/ui/InputSynthesis.h"

#include <sstream>

using namespace shelltest;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// The sources of the tablet's order, each its own class so that the pages can match them; the
// intent source has no tile.
template <int N> class TabletTestSource : public TestContentSource
{
public:
    TabletTestSource()
        : TestContentSource(N, false)
    { }
    QString title() const override { return QStringLiteral("Source %1").arg(N); }
    // Source 9 is registered as the intent source and is the only unavailable one. That is why the
    // layout test finds five gadgets in the sidebar's source holder but only four icon positions.
    bool isAvailable() const override { return N != 9; }
};

// Gives the frame as text, so it can be compared with the literals in the case tables and a
// failure prints readably. Whole numbers come out without decimals, as in "(0, 70, 768, 539)". The
// stream keeps its default six significant digits, so finer differences would be lost.
std::string tabletHomeFrameOf(const View *view)
{
    std::ostringstream out;
    const QRectF f = view->frame();
    out << '(' << f.x() << ", " << f.y() << ", " << f.width() << ", " << f.height() << ')';
    return out.str();
}

template <class T> std::shared_ptr<T> tabletHomeSourceGadget(const std::shared_ptr<KRMainGadgetsHolder> &page, int index)
{
    // An index past the end yields a null pointer from value(), and a gadget of another class
    // yields null from the cast. Callers that depend on the type assert the result. Index 0 is the
    // source registered first, so index 1 stands for source 2.
    const auto sources = page->homeScreenHolder()->contentSourcesHolder();
    return std::dynamic_pointer_cast<T>(sources->gadgets().value(index));
}

} // namespace

class KRiPadHomeScreenControllerTest : public ShellUITest
{
protected:
    void SetUp() override
    {
        ShellUITest::SetUp();
        setDevice(platform::Device::UserInterfaceIdiom::Pad, QSizeF(768, 1024));
        registerSource<TabletTestSource<1>>(QStringLiteral("KRPhotosContentSource"));
        registerSource<TabletTestSource<2>>(QStringLiteral("KREmailContentSource"));
        registerSource<TabletTestSource<3>>(QStringLiteral("KRWebContentSource"));
        registerSource<TabletTestSource<4>>(QStringLiteral("KRCloudContentSource"));
        registerSource<TabletTestSource<9>>(QStringLiteral("KRIntentContentSource"));
        // Has to follow setDevice(): the builder is made for whatever currentDeviceIdiom() returns
        // at this moment.
        MPUIManager::sharedManager().setDefaultUIBuilder(
            KRUIBuilder::initForDeviceIdiom<KRUIBuilder>(KRUIBuilder::currentDeviceIdiom()));
    }
    void TearDown() override
    {
        // The controller is released before the base fixture is torn down and before the sources
        // it was built from are unregistered.
        home.reset();
        ShellUITest::TearDown();
        for (const QString &name : registered)
            KRContentSourcesRegistry::unregisterContentSource(name);
        // Device::current() is shared between tests and the portrait test ends on 6.1, so the
        // version is put back for whichever test runs next.
        platform::Device::current().setSystemVersion(QStringLiteral("17.0"));
    }

    template <class T> void registerSource(const QString &name)
    {
        // The factory captures this, so it must not stay in the registry longer than the fixture.
        // Recording the name lets TearDown() unregister it. Each call makes a new source, and only
        // a weak reference is kept here, so the fixture does not prolong a source's life.
        KRContentSourcesRegistry::registerContentSource(name, [this] {
            auto source = std::make_shared<T>();
            sources.push_back(source);
            return source;
        });
        registered << name;
    }

    void showHome()
    {
        home = std::make_shared<KRiPadHomeScreenController>();
        show(home);
        // Layout is forced first and pending work is then run, so callers start from final frames
        // and a resting scroll offset.
        window->layoutIfNeeded();
        settle();
    }
    platform::ui::ScrollView *scroll() { return home->scrollView(); }
    std::shared_ptr<KRMainGadgetsHolder> homePage() { return home->homeScreenGadgetsHolder(); }
    std::shared_ptr<KRMainGadgetsHolder> contentPage() { return home->gadgetsHolder(); }
    // A null target converts to window coordinates, which is what the synthesized taps expect.
    QPointF centreInWindow(View *view) { return view->convertPointToView(view->bounds().center(), nullptr); }

    // Scrolls to the content page as a tapped source would, with a plain screen.
    void openContentPageWith(const std::shared_ptr<ViewController> &screen)
    {
        auto gadget = tabletHomeSourceGadget<KRGadget>(contentPage(), 0);
        // A failed assertion returns from this helper only; the calling test carries on and would
        // then fail on its own checks.
        ASSERT_TRUE(contentPage()->gadgetWantToPresentViewController(gadget.get(), screen));
        settle();
    }

    std::shared_ptr<KRiPadHomeScreenController> home;
    std::vector<std::weak_ptr<TestContentSource>> sources;
    QStringList registered;
};

TEST_F(KRiPadHomeScreenControllerTest, PortraitPagesPlaceTheirHoldersOnModernAndOlderSystems)
{
    // In both rows the four bands fill the 1024-point page: 70 + 539 + 170 + 245 and 50 + 559 +
    // 170 + 245. The 20 points by which the tools bar is taller on 17.0 come out of the grid, so
    // the printer and notification bands stay where they are. The icons keep a pitch of 60 points
    // and merely start at 20 or 0.
    struct Case
    {
        const char *version;
        std::string tools, grid, printer, notifications;
        std::string sidebarSources, badge, gear, gearCell;
        QList<qreal> iconTops;
        qreal contentHeight;
    } cases[] = {
        { "17.0", "(0, 0, 768, 70)", "(0, 70, 768, 539)", "(0, 609, 768, 170)", "(0, 779, 768, 245)",
            "(0, 0, 60, 240)", "(0, 931, 60, 34)", "(0, 970, 60, 54)", "(0, 2, 60, 50)", { 20, 80, 140, 200 }, 1024 },
        { "6.1", "(0, 0, 768, 50)", "(0, 50, 768, 559)", "(0, 609, 768, 170)", "(0, 779, 768, 245)",
            "(0, 0, 60, 240)", "(0, 931, 60, 34)", "(0, 970, 60, 54)", "(0, 2, 60, 50)", { 0, 60, 120, 180 }, 1004 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        // Set before the controller exists, so that its very first layout already runs under the
        // system being tested.
        platform::Device::current().setSystemVersion(QString::fromLatin1(c.version));
        showHome();
        // Two pages of 768 points make the width of 1536. Only the content height depends on the
        // system, with 1004 being 20 less than 1024.
        EXPECT_EQ(scroll()->contentSize(), QSizeF(1536, c.contentHeight));
        EXPECT_EQ(scroll()->contentOffset(), QPointF(0, 0));

        const auto page = homePage()->homeScreenHolder();
        EXPECT_EQ(tabletHomeFrameOf(page->toolsHolder()->view()), c.tools);
        EXPECT_EQ(tabletHomeFrameOf(page->contentSourcesHolder()->view()), c.grid);
        EXPECT_EQ(tabletHomeFrameOf(page->printerSelectionHolder()->view()), c.printer);
        EXPECT_EQ(tabletHomeFrameOf(page->notificationsHolder()->view()), c.notifications);
        // Two panels side by side with a 1-point line; the settings gear at the bar's right end.
        const auto panels = page->notificationsHolder()->visibleGadgets();
        ASSERT_EQ(panels.size(), 2);
        EXPECT_EQ(tabletHomeFrameOf(panels[0]->view()), "(0, 0, 384, 245)");
        // The line takes the point at 384, so the second panel starts at 385 and is left with 768
        // - 385 = 383 points.
        EXPECT_EQ(tabletHomeFrameOf(panels[1]->view()), "(385, 0, 383, 245)");
        const qreal top = QString::fromLatin1(c.version) == QLatin1String("17.0") ? 20 : 0;
        // The 50-point gear ends at the page's right edge: 768 - 50 = 718. Its top follows the
        // same 20-point shift as the sidebar icons.
        EXPECT_EQ(page->toolsHolder()->gadgets().first()->view()->frame(), QRectF(718, top, 50, 50));

        EXPECT_EQ(contentPage()->view()->frame().x(), 768);
        const auto sidebar = contentPage()->homeScreenHolder();
        EXPECT_EQ(tabletHomeFrameOf(sidebar->view()), "(0, 0, 66, 1024)");
        // The content gadget gets the whole 768 points, not the 702 that would remain beside the
        // 66-point sidebar.
        EXPECT_EQ(tabletHomeFrameOf(contentPage()->contentGadget()->view()), "(0, 0, 768, 1024)");
        EXPECT_EQ(tabletHomeFrameOf(sidebar->contentSourcesHolder()->view()), c.sidebarSources);
        QList<qreal> tops;
        for (const auto &icon : sidebar->contentSourcesHolder()->visibleGadgets())
            tops << icon->view()->frame().y();
        EXPECT_EQ(tops, c.iconTops);
        // The intent source is held on the content page only, without a tile.
        EXPECT_EQ(sidebar->contentSourcesHolder()->gadgets().size(), 5);
        EXPECT_EQ(page->contentSourcesHolder()->gadgets().size(), 4);
        EXPECT_EQ(tabletHomeFrameOf(sidebar->notificationsHolder()->view()), c.badge);
        // The promotion panel is neither offered nor shown in the sidebar.
        EXPECT_EQ(sidebar->notificationsHolder()->gadgets().size(), 1);
        const auto promo = std::dynamic_pointer_cast<KRCrossPromoGadget>(
            sidebar->notificationsHolder()->gadgetForClass<KRCrossPromoGadget>());
        ASSERT_TRUE(promo);
        // A view that was never loaded counts as not shown, so view() is asked only after
        // isViewLoaded() has said yes.
        EXPECT_TRUE(!promo->isViewLoaded() || !promo->view()->superview());
        EXPECT_EQ(tabletHomeFrameOf(sidebar->toolsHolder()->view()), c.gear);
        EXPECT_EQ(tabletHomeFrameOf(sidebar->toolsHolder()->gadgets().first()->view()), c.gearCell);
        // No printer band in the sidebar.
        EXPECT_EQ(sidebar->printerSelectionHolder()->view()->superview(), nullptr);
        // Both are dropped before the next pass changes the system version, so no old screen lives
        // on under the new one.
        home.reset();
        window.reset();
    }
}

TEST_F(KRiPadHomeScreenControllerTest, RotationKeepsThePageThatWasShowing)
{
    showHome();
    // Orientation 3 gives the wide 1024 x 768 page and 1 the upright one, as the sizes checked
    // below show.
    platform::ui::Application::shared().setDeviceOrientation(3);
    settle();
    EXPECT_EQ(scroll()->contentOffset(), QPointF(0, 0));
    EXPECT_EQ(scroll()->contentSize(), QSizeF(2048, 768));
    EXPECT_EQ(contentPage()->view()->frame(), QRectF(1024, 0, 1024, 768));
    const auto page = homePage()->homeScreenHolder();
    // The height lost in turning comes out of the grid alone: 70 + 283 = 353, the printer band's
    // 170 brings it to 523, and 523 + 245 = 768.
    EXPECT_EQ(tabletHomeFrameOf(page->contentSourcesHolder()->view()), "(0, 70, 1024, 283)");
    EXPECT_EQ(tabletHomeFrameOf(page->notificationsHolder()->view()), "(0, 523, 1024, 245)");

    openContentPageWith(std::make_shared<NamedScreen>(QStringLiteral("Shown")));
    EXPECT_EQ(scroll()->contentOffset(), QPointF(1024, 0));
    platform::ui::Application::shared().setDeviceOrientation(1);
    settle();
    // The content page now begins at 768. Keeping the old offset of 1024 would leave the scroll
    // view resting past the start of the page, so the offset has to be worked out again from the
    // page and the new width.
    EXPECT_EQ(scroll()->contentOffset(), QPointF(768, 0));
    EXPECT_EQ(contentPage()->view()->frame(), QRectF(768, 0, 768, 1024));
    EXPECT_EQ(tabletHomeFrameOf(contentPage()->contentGadget()->view()), "(0, 0, 768, 1024)");
    // The visible controller must agree with the offset, since a turn could restore one and lose
    // the other.
    EXPECT_EQ(home->visibleViewController(), contentPage().get());
}

// The application's tablet screen is wide; the pages follow the interface orientation whichever
// shape the screen is given in.
TEST_F(KRiPadHomeScreenControllerTest, PagesFollowTheInterfaceOrientationOfAWideScreen)
{
    struct Case
    {
        const char *name;
        int orientation;
        QSizeF window;
        QSizeF contentSize;
        std::string contentPage, grid;
    } cases[] = {
        { "held wide", 3, { 1024, 768 }, { 2048, 768 }, "(1024, 0, 1024, 768)", "(0, 70, 1024, 283)" },
        { "held upright", 1, { 768, 1024 }, { 1536, 1024 }, "(768, 0, 768, 1024)", "(0, 70, 768, 539)" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is given as 1024 x 768 in both cases; only the orientation and the window's
        // shape differ. A layout that read the screen size would therefore fail the upright case.
        setDevice(platform::Device::UserInterfaceIdiom::Pad, QSizeF(1024, 768));
        // Held so before any window shows.
        platform::ui::Application::shared().setDeviceOrientation(c.orientation);
        platform::ui::Application::shared().setStatusBarOrientation(c.orientation);
        // Built by hand here rather than through showHome(), because the window must have the
        // case's own shape.
        window = std::make_unique<platform::ui::Window>(QRectF(QPointF(), c.window));
        home = std::make_shared<KRiPadHomeScreenController>();
        window->setRootViewController(home);
        window->makeKeyAndVisible();
        settle();

        EXPECT_EQ(home->scrollView()->frame().size(), c.window);
        EXPECT_EQ(scroll()->contentSize(), c.contentSize);
        EXPECT_EQ(scroll()->contentOffset(), QPointF(0, 0));
        EXPECT_EQ(tabletHomeFrameOf(contentPage()->view()), c.contentPage);
        EXPECT_EQ(homePage()->view()->frame(), QRectF(QPointF(), c.window));
        EXPECT_EQ(tabletHomeFrameOf(homePage()->homeScreenHolder()->contentSourcesHolder()->view()), c.grid);

        // Turned to the other case's orientation, the window and the pages take its shape.
        const Case &turned = cases[&c == &cases[0] ? 1 : 0];
        platform::ui::Application::shared().setDeviceOrientation(turned.orientation);
        settle();
        EXPECT_EQ(window->bounds().size(), turned.window);
        EXPECT_EQ(scroll()->contentSize(), turned.contentSize);
        EXPECT_EQ(tabletHomeFrameOf(contentPage()->view()), turned.contentPage);
        EXPECT_EQ(tabletHomeFrameOf(homePage()->homeScreenHolder()->contentSourcesHolder()->view()), turned.grid);
        home.reset();
        window.reset();
    }
}

TEST_F(KRiPadHomeScreenControllerTest, TileTapOpensTheSameSourceOnTheContentPage)
{
    showHome();
    EXPECT_TRUE(screensReported().contains(QStringLiteral("screen /home")));
    // The same index is used on both pages, so these are two gadgets for one source, the second
    // registered.
    auto tapped = tabletHomeSourceGadget<KRContentSourceGadget>(homePage(), 1);
    auto opened = tabletHomeSourceGadget<KRContentSourceGadget>(contentPage(), 1);
    ASSERT_TRUE(tapped && opened);
    testsupport::tap(*window, centreInWindow(tapped->view()));
    settle();

    EXPECT_EQ(scroll()->contentOffset(), QPointF(768, 0));
    EXPECT_EQ(home->visibleViewController(), contentPage().get());
    // The home page's tile shows nothing itself; the content page's gadget of the same source does.
    auto *shown = qobject_cast<NamedScreen *>(contentPage()->contentController().get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), QStringLiteral("Screen 2"));
    EXPECT_EQ(contentPage()->contentGadget()->contentController().get(), shown);
    EXPECT_TRUE(opened->isSelected());
    EXPECT_TRUE(opened->isActive());
    // The selection belongs to the content page: its own gadget is the single entry there, while
    // the tapped tile's page is left with none.
    EXPECT_EQ(contentPage()->selectedGadgets(), (QList<std::shared_ptr<KRGadget>> { opened }));
    EXPECT_TRUE(homePage()->selectedGadgets().isEmpty());
    EXPECT_EQ(contentPage()->representationStyle(), KRGadgetRepresentationStyleSidebar);
}

TEST_F(KRiPadHomeScreenControllerTest, OtherHomePageGadgetsScreenIsTakenAndItsSelectionClearedHalfASecondLater)
{
    showHome();
    auto gear = homePage()->homeScreenHolder()->toolsHolder()->gadgets().first();
    auto screen = std::make_shared<NamedScreen>(QStringLiteral("Shown"));
    EXPECT_TRUE(homePage()->gadgetWantToPresentViewController(gear.get(), screen));
    EXPECT_TRUE(gear->isSelected());
    // The home page keeps its style: it never switches itself to the sidebar.
    EXPECT_EQ(homePage()->representationStyle(), KRGadgetRepresentationStyleFull);
    // Checking at 499 and again at 500 milliseconds pins the delay from both sides: clearing it
    // early fails the first check and clearing it late fails the second.
    advance(499);
    EXPECT_TRUE(gear->isSelected());
    advance(1);
    EXPECT_FALSE(gear->isSelected());
    EXPECT_TRUE(homePage()->selectedGadgets().isEmpty());
    // The request was made to the home page, yet the view ends up on the content page, one page
    // width to the right.
    EXPECT_EQ(scroll()->contentOffset(), QPointF(768, 0));
}

TEST_F(KRiPadHomeScreenControllerTest, SidebarSwipeGoesBackAndClosesWhatTheContentPageShowed)
{
    showHome();
    int posted = 0;
    // Only the address matters; it identifies the registration when it is removed. The callback
    // holds posted by reference, so the registration has to end before this function returns.
    const char observer = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        &observer, KRGadgetsHolderWantsToShowHomeScreenNotification, [&](const auto &) { ++posted; });

    // On the home page the page holder is full style: the swipe does not begin.
    testsupport::drag(*window, QPointF(100, 500), QPointF(400, 500));
    settle();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(scroll()->contentOffset(), QPointF(0, 0));

    auto screen = std::make_shared<NamedScreen>(QStringLiteral("Shown"));
    openContentPageWith(screen);
    // A third source opens the popover while the content screen is up, so the swipe has two
    // separate things to close.
    auto popoverGadget = tabletHomeSourceGadget<KRGadget>(contentPage(), 2);
    contentPage()->gadgetWantToPresentViewControllerInPopover(
        popoverGadget.get(), std::make_shared<NamedScreen>(QStringLiteral("Pop")), popoverGadget->view());
    ASSERT_NE(contentPage()->popoverController(), nullptr);

    // Over the source column, which the open popover lets touches through to.
    testsupport::drag(*window, QPointF(10, 150), QPointF(300, 150));
    settle();
    // One swipe must post once, although the popover is open above the column where it starts.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(scroll()->contentOffset(), QPointF(0, 0));
    // Going back must leave nothing behind: the page and its content gadget both let go of the
    // screen, the popover closes, no gadget stays selected and the screen's view leaves the
    // hierarchy.
    EXPECT_EQ(contentPage()->contentController(), nullptr);
    EXPECT_EQ(contentPage()->contentGadget()->contentController(), nullptr);
    EXPECT_EQ(contentPage()->popoverController(), nullptr);
    EXPECT_TRUE(contentPage()->selectedGadgets().isEmpty());
    EXPECT_FALSE(screen->view()->superview());
    platform::NotificationCenter::defaultCenter().removeObserver(&observer);
}

TEST_F(KRiPadHomeScreenControllerTest, ModalScreensCloseThePopoverSwitchSheetStylesAndKeepTheShownSelection)
{
    showHome();
    // Two different gadgets are used, so a change of selection can be traced to either the content
    // screen or the popover.
    auto shownBy = tabletHomeSourceGadget<KRGadget>(contentPage(), 0);
    auto popoverBy = tabletHomeSourceGadget<KRGadget>(contentPage(), 1);
    openContentPageWith(std::make_shared<NamedScreen>(QStringLiteral("Shown")));
    contentPage()->gadgetWantToPresentViewControllerInPopover(
        popoverBy.get(), std::make_shared<NamedScreen>(QStringLiteral("Pop")), popoverBy->view());
    ASSERT_NE(contentPage()->popoverController(), nullptr);
    // The popover took the selection from the shown source; closing it clears the stack.
    auto first = std::make_shared<NamedScreen>(QStringLiteral("First"));
    first->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    EXPECT_TRUE(contentPage()->gadgetWantToPresentModalViewController(shownBy.get(), first));
    settle();
    EXPECT_EQ(contentPage()->popoverController(), nullptr);
    EXPECT_EQ(home->presentedViewController(), first.get());
    // Nothing modal lies beneath the first screen, so the style it asked for is left alone.
    EXPECT_EQ(first->modalPresentationStyle(), ViewController::ModalPresentationStyle::FormSheet);

    // A form sheet over a form sheet becomes a page sheet; a page sheet over that a form sheet.
    auto second = std::make_shared<NamedScreen>(QStringLiteral("Second"));
    second->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    EXPECT_TRUE(contentPage()->gadgetWantToPresentModalViewController(shownBy.get(), second));
    settle();
    // The second screen is presented by the first, not by home, so the modal screens form a chain
    // and the item list grows to two.
    EXPECT_EQ(first->presentedViewController(), second.get());
    EXPECT_EQ(second->modalPresentationStyle(), ViewController::ModalPresentationStyle::PageSheet);
    EXPECT_EQ(contentPage()->modalViewControllerItems().size(), 2);

    // Closing everything leaves the shown source selected only by the rule: with a content
    // screen and a single selection the gadget stays as it was.
    contentPage()->selectGadget(shownBy.get());
    // Closes only the top of the chain. Its item and its entry among the sub-controllers go, while
    // the first screen stays tracked.
    second->dismissViewControllerAnimated(false);
    settle();
    EXPECT_TRUE(shownBy->isSelected());
    EXPECT_EQ(contentPage()->modalViewControllerItems().size(), 1);
    EXPECT_FALSE(contentPage()->subControllers().contains(second));

    // Without a content screen the modal screen's gadget is deselected when it closes.
    contentPage()->setContentController(nullptr);
    first->dismissViewControllerAnimated(false);
    settle();
    // The same gadget kept its selection a moment ago. The one condition changed since is the
    // missing content screen, so this shows the other branch of the rule.
    EXPECT_FALSE(shownBy->isSelected());
    EXPECT_TRUE(contentPage()->modalViewControllerItems().isEmpty());
    EXPECT_EQ(home->presentedViewController(), nullptr);
}

TEST_F(KRiPadHomeScreenControllerTest, PopoverIsClosedBeforeEachNewPopover)
{
    showHome();
    openContentPageWith(std::make_shared<NamedScreen>(QStringLiteral("Shown")));
    auto first = std::make_shared<NamedScreen>(QStringLiteral("One"));
    auto second = std::make_shared<NamedScreen>(QStringLiteral("Two"));
    auto gadget = tabletHomeSourceGadget<KRGadget>(contentPage(), 1);
    EXPECT_TRUE(contentPage()->gadgetWantToPresentViewControllerInPopover(gadget.get(), first, gadget->view()));
    // Sent while the first popover is still open and without closing it here, so the page must
    // replace it itself and still answer true.
    EXPECT_TRUE(contentPage()->gadgetWantToPresentViewControllerInPopover(gadget.get(), second, gadget->view()));
    settle();
    EXPECT_EQ(contentPage()->popoverController()->contentViewController(), second.get());
    // The replaced screen has to be released as well as hidden; otherwise the page would go on
    // treating it as one of its own.
    EXPECT_FALSE(contentPage()->subControllers().contains(first));
    EXPECT_TRUE(contentPage()->subControllers().contains(second));
    // The sidebar's sub-holders stay usable (the printer band is not in the sidebar).
    EXPECT_EQ(contentPage()->popoverController()->passthroughViews().size(), 3u);
    // Drawn in the application's own popover chrome, not the plain box.
    EXPECT_TRUE(qobject_cast<KRPopoverBackgroundViewImplementor *>(contentPage()->popoverController()->popoverView()));
}

TEST_F(KRiPadHomeScreenControllerTest, SidebarBadgeAsksForRelayoutOnlyWhenWhatItShowsChanges)
{
    // Comes before showHome(), so the job history is in place by the time the gadgets are built.
    ScopedJobHistory history;
    showHome();
    auto badgeGadget = std::dynamic_pointer_cast<KROrvioHistoryGadget>(
        contentPage()->homeScreenHolder()->notificationsHolder()->gadgets().first());
    ASSERT_TRUE(badgeGadget);
    ASSERT_NE(badgeGadget->pendingJobsBadgeButton(), nullptr);
    ASSERT_NE(badgeGadget->pendingJobsBadgeView(), nullptr);
    // The cast is unchecked, so the gadget's manager has to be the fake one here.
    auto *manager = static_cast<FakeJobNotificationsManager *>(badgeGadget->notificationsManager());
    // Attached only after the page has settled, so layout requests made while it was being built
    // are not in the log.
    gadgettest::ScopedGadgetDelegate listener(badgeGadget);

    // The badge starts at no pending jobs, so recounting 0 asks for nothing. Going from 0 to 3
    // asks once, and a second 3 leaves the log at one entry.
    manager->recount(0);
    EXPECT_TRUE(listener.calls.isEmpty());
    manager->recount(3);
    EXPECT_EQ(listener.calls, QStringList { QStringLiteral("layout force=0") });
    EXPECT_EQ(badgeGadget->pendingJobsBadgeView()->numberOfPendingJobs(), 3);
    manager->recount(3);
    EXPECT_EQ(listener.calls.size(), 1);

    // The home page's panel has the header and no badge.
    auto panel = std::dynamic_pointer_cast<KROrvioHistoryGadget>(
        homePage()->homeScreenHolder()->notificationsHolder()->gadgets().first());
    EXPECT_EQ(panel->pendingJobsBadgeButton(), nullptr);
    ASSERT_NE(panel->backgroundImageView(), nullptr);
    // 384 is half the 768-point page, the width of the left notification panel.
    EXPECT_EQ(panel->backgroundImageView()->frame(), QRectF(0, 0, 384, 46));
}

TEST_F(KRiPadHomeScreenControllerTest, GearOpensSettingsAsAFormSheetOnceSettingsExist)
{
    showHome();
    auto gear = std::dynamic_pointer_cast<KRSettingsGadget>(
        homePage()->homeScreenHolder()->toolsHolder()->gadgets().first());
    ASSERT_TRUE(gear);
    testsupport::tap(*window, centreInWindow(gear->view()));
    settle();
    // With no settings available the tap is simply without effect: no empty sheet appears.
    EXPECT_EQ(home->presentedViewController(), nullptr);

    // The page and gear are the ones already on screen, so the second tap succeeds only if
    // settings are looked up at the time of the tap and not when the gadget was made.
    ScopedAppServices services;
    testsupport::tap(*window, centreInWindow(gear->view()));
    settle();
    ViewController *presented = home->presentedViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->modalPresentationStyle(), ViewController::ModalPresentationStyle::FormSheet);
    ASSERT_EQ(services.settingsScreens.size(), 1);
    // The request went through the home page, so that page tracks the sheet even though home
    // presents it.
    EXPECT_EQ(homePage()->modalViewControllerItems().size(), 1);
}

TEST_F(KRiPadHomeScreenControllerTest, ModalRequestWithNowhereToPresentFromIsNotTaken)
{
    // No window, so no top screen: the screen is refused rather than tracked as shown.
    auto page = std::dynamic_pointer_cast<KRMainGadgetsHolder>(KRMainGadgetsManager().gadgetsHolder());
    ASSERT_TRUE(page);
    auto gadget = tabletHomeSourceGadget<KRGadget>(page, 0);
    auto screen = std::make_shared<NamedScreen>(QStringLiteral("Modal"));
    // The answer and the bookkeeping must agree. Were a refused screen still listed, the page
    // would wait for the closing of something that never opened.
    EXPECT_FALSE(page->gadgetWantToPresentModalViewController(gadget.get(), screen));
    EXPECT_TRUE(page->modalViewControllerItems().isEmpty());
    EXPECT_FALSE(page->subControllers().contains(screen));
    // A nil screen is still answered as handled.
    EXPECT_TRUE(page->gadgetWantToPresentModalViewController(gadget.get(), nullptr));
}

// Screens a gadget asked for hear a turn once: the content screen from its page, a popover's and
// a modal screen's from the window that shows them.
TEST_F(KRiPadHomeScreenControllerTest, ScreensShownForGadgetsHearATurnOnce)
{
    showHome();
    openContentPageWith(std::make_shared<NamedScreen>(QStringLiteral("Shown")));
    auto gadget = tabletHomeSourceGadget<KRGadget>(contentPage(), 1);
    auto content = std::make_shared<gadgettest::LoggingScreen>();
    // Set directly, replacing the screen opened above, so that the page's current content is one
    // that logs its turns.
    contentPage()->setContentController(content);
    auto popover = std::make_shared<gadgettest::LoggingScreen>();
    ASSERT_TRUE(contentPage()->gadgetWantToPresentViewControllerInPopover(gadget.get(), popover, gadget->view()));
    settle();
    // The first entry names the orientation being turned to and the second the one left behind, so
    // a turn from 1 to 3 logs 3 and then 1.
    const QStringList once { QStringLiteral("willRotate 3"), QStringLiteral("didRotate 1") };
    // Emptied just before the turn, so that the exact comparison covers this turn alone.
    content->log.clear();
    popover->log.clear();
    platform::ui::Application::shared().setDeviceOrientation(3);
    settle();
    EXPECT_EQ(content->log, once);
    EXPECT_EQ(popover->log, once);

    // A modal screen (which closes the popover first).
    auto modal = std::make_shared<gadgettest::LoggingScreen>();
    ASSERT_TRUE(contentPage()->gadgetWantToPresentModalViewController(gadget.get(), modal));
    settle();
    // The page tracks the modal screen too, so a turn could reach it both from the page and from
    // the window. The exact log below fails if it arrives twice.
    ASSERT_TRUE(contentPage()->subControllers().contains(modal));
    content->log.clear();
    modal->log.clear();
    platform::ui::Application::shared().setDeviceOrientation(1);
    settle();
    // The way back swaps the numbers: to 1, from 3.
    const QStringList back { QStringLiteral("willRotate 1"), QStringLiteral("didRotate 3") };
    EXPECT_EQ(content->log, back);
    EXPECT_EQ(modal->log, back);
}
