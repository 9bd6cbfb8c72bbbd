/*
 * Tests content source gadgets from the tile arithmetic up to the manager that builds them. A tap
 * goes from the button to the gadget, which gets a screen from its source and offers it to its
 * delegates; a screen they take becomes a sub-controller and makes the gadget active. Requests
 * from the source go out through the same delegates, some of them filtered by that active state.
 * News of a dismissal goes back to the source a run loop turn later, so those tests step a manual
 * clock.
 */
#include "GadgetTestSupport.h"

#include "Sources/shell/KRContentSourceButton.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRContentSourcesGadgetsManager.h"
#include "Sources/shell/KRContentSourcesRegistry.h"
#include "Sources/shell/KRGadgetsLayout.h"
#include "platform/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

using namespace gadgettest;
using platform::ui::View;

namespace {

// Source gadgets on a manual clock, in portrait unless a test turns the status bar.
class KRContentSourceGadgetTest : public ::testing::Test
{
protected:
    // The status bar belongs to the shared application object, so a test that turns it to
    // landscape would otherwise pass that on to the next one.
    ~KRContentSourceGadgetTest() override { platform::ui::Application::shared().setStatusBarOrientation(1); }

    // The default argument is evaluated on every call, so gadgets made without a source do not
    // share one.
    std::shared_ptr<KRContentSourceGadget> newSourceGadget(
        const std::shared_ptr<TileContentSource> &source = std::make_shared<TileContentSource>())
    {
        return KRContentSourceGadget::gadgetWithContentSource(source);
    }
    // The unchecked cast holds because newSourceGadget accepts nothing but a TileContentSource.
    static std::shared_ptr<TileContentSource> sourceOf(const std::shared_ptr<KRContentSourceGadget> &gadget)
    {
        return std::static_pointer_cast<TileContentSource>(gadget->contentSource());
    }
    // The next turn of the main run loop.
    void nextTurn() { clock.advance(std::chrono::milliseconds(0)); }

    // Deferred work waits until a test advances this clock, so the state between a call and its
    // delayed effect can be checked. Advancing by zero runs what is already due.
    platform::ScopedManualScheduler clock;
};

} // namespace

TEST(KRContentSourcesLayoutTest, TileGrid)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        int orientation;
        int count;
        QList<QPointF> origins;
    };
    // Tiles are 180 square with gaps of 37, so two columns take 2 * 180 + 37 = 397 and four take 4
    // * 180 + 3 * 37 = 831; neighbours start 217 apart. A single portrait tile is centred across,
    // (768 - 180) / 2 = 294, but stays at y = 71, because the height is still counted for two
    // rows.
    const Case cases[] = {
        // (768 - 397) / 2 = 185.5 rounds to 186; (539 - 397) / 2 = 71.
        { "portrait, four", { 768, 539 }, 1, 4, { { 186, 71 }, { 403, 71 }, { 186, 288 }, { 403, 288 } } },
        { "upside down, four", { 768, 539 }, 2, 4, { { 186, 71 }, { 403, 71 }, { 186, 288 }, { 403, 288 } } },
        // (1024 - 831) / 2 = 96.5 rounds to 97; (283 - 180) / 2 = 51.5 rounds to 52.
        { "landscape, four", { 1024, 283 }, 3, 4, { { 97, 52 }, { 314, 52 }, { 531, 52 }, { 748, 52 } } },
        { "landscape right, two", { 1024, 283 }, 4, 2, { { 314, 52 }, { 531, 52 } } },
        // Fewer sources than rows: one column, centred, not zero columns off to the right.
        { "portrait, one", { 768, 539 }, 1, 1, { { 294, 71 } } },
        // An odd count fills the rows in order; the short row starts at the left column.
        { "portrait, three", { 768, 539 }, 1, 3, { { 186, 71 }, { 403, 71 }, { 186, 288 } } },
        { "portrait, none", { 768, 539 }, 1, 0, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto frames = KRGadgetsLayout::contentSourceTileFrames(
            c.size, KRGadgetsLayout::contentSourceRows(c.orientation), c.count);
        QList<QPointF> origins;
        for (const QRectF &frame : frames) {
            EXPECT_EQ(frame.size(), QSizeF(180, 180));
            origins << frame.topLeft();
        }
        EXPECT_EQ(origins, c.origins);
    }
    // The source count comes first, the rows second. The result never falls below one here, even
    // for no sources at all.
    EXPECT_EQ(KRGadgetsLayout::contentSourceColumns(1, 2), 1);
    EXPECT_EQ(KRGadgetsLayout::contentSourceColumns(0, 2), 1);
}

TEST(KRContentSourcesLayoutTest, InsetsAndPrinterBand)
{
    EXPECT_EQ(KRGadgetsLayout::contentSourcesInsets(KRGadgetRepresentationStyleFull, { 768, 539 }, 70000),
        QMarginsF(10, 175, 10, 175)); // (539 - 190) / 2 = 174.5
    // Margins read left, top, right, bottom. The same sidebar size gets 20 points on top with
    // 70000 and none with 60100, so the last argument decides the inset.
    EXPECT_EQ(KRGadgetsLayout::contentSourcesInsets(KRGadgetRepresentationStyleSidebar, { 60, 240 }, 70000),
        QMarginsF(0, 20, 0, 0));
    EXPECT_EQ(
        KRGadgetsLayout::contentSourcesInsets(KRGadgetRepresentationStyleSidebar, { 60, 240 }, 60100), QMarginsF());
    // The sidebar column: 60 x 60 icons from 20 points down.
    EXPECT_EQ(KRGadgetsLayout::cellFrames(KRGadgetRepresentationStyleSidebar, { 60, 240 }, { 0, 20, 0, 0 }, 4).value(3),
        QRectF(0, 200, 60, 60));

    // The printer band in a 768 x 170 area: 670 x 80 at (49, 13).
    const QMarginsF band = KRGadgetsLayout::printerSelectionInsets({ 768, 170 });
    // The side margins leave 768 - 49 - 49 = 670 across, and the bottom one takes up the rest of
    // the height: 170 - 13 - 77 = 80.
    EXPECT_EQ(band, QMarginsF(49, 13, 49, 77));
    EXPECT_EQ(KRGadgetsLayout::cellFrames(KRGadgetRepresentationStyleFull, { 768, 170 }, band, 1),
        QList<QRectF> { QRectF(49, 13, 670, 80) });

    // The printer button: 336 wide at least, as wide as its texts need up to the gadget's width,
    // never taller than the gadget.
    const struct
    {
        QSizeF fitted;
        QRectF frame;
    } buttons[] = {
        { { 200, 90 }, QRectF(167, 0, 336, 80) },
        { { 300, 60 }, QRectF(167, 10, 336, 60) },
        { { 341.4, 80 }, QRectF(164, 0, 342, 80) },
        { { 500, 80 }, QRectF(85, 0, 500, 80) },
        { { 900, 80 }, QRectF(0, 0, 670, 80) },
    };
    // The button is centred both ways after its size is limited. A fitted width of 200 is raised
    // to 336, giving x = (670 - 336) / 2 = 167; 341.4 is rounded up to 342, giving 164; 900 is cut
    // to 670, giving 0. A height of 90 is cut to 80, while 60 is kept and leaves y = (80 - 60) / 2
    // = 10.
    for (const auto &b : buttons)
        EXPECT_EQ(KRGadgetsLayout::printerButtonFrame({ 670, 80 }, b.fitted), b.frame) << b.fitted.width();
}

TEST_F(KRContentSourceGadgetTest, ButtonFollowsTheStyle)
{
    auto gadget = newSourceGadget(std::make_shared<TileContentSource>(QStringLiteral("Web")));
    gadget->view()->setFrame(QRectF(0, 0, 180, 180));
    // No style has been set yet, so this is the button of the default style. The green and dark
    // green pixels below show that it carries the source's home screen icons.
    auto *tile = qobject_cast<KRContentSourceButton *>(gadget->button());
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->contentSourceTitle(), QStringLiteral("Web"));
    EXPECT_EQ(tile->contentSourceIcon().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(tile->contentSourceIconHighlighted().pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_EQ(tile->frame(), QRectF(0, 0, 180, 180));

    gadget->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    KRButton *icon = gadget->button();
    ASSERT_NE(icon, nullptr);
    // The style change replaces the button object: the sidebar uses an ordinary KRButton with the
    // source's blue icon, so the cast to the tile class must fail.
    EXPECT_EQ(qobject_cast<KRContentSourceButton *>(icon), nullptr);
    EXPECT_EQ(icon->imageForState(platform::ui::Control::Normal).pixelColor(0, 0), QColor(Qt::blue));
    // The old tile left the view.
    EXPECT_EQ(gadget->view()->subviews(), std::vector<View *> { icon });
}

TEST_F(KRContentSourceGadgetTest, TileTitleSitsAboveTheBottomEdge)
{
    KRContentSourceButton tile(QRectF(0, 0, 180, 180));
    tile.setContentSourceTitle(QStringLiteral("Photos"));
    tile.layoutSubviews();
    // The title spans the tile's width and ends 22 points above the bottom, at 158. The icon view
    // gets everything above the title, so a taller title means a shorter icon.
    const QRectF title = tile.contentSourceTitleLabel()->frame();
    EXPECT_EQ(title.bottom(), 180 - 22);
    EXPECT_EQ(title.width(), 180);
    EXPECT_EQ(tile.iconImageView()->frame(), QRectF(0, 0, 180, title.top()));

    // Held highlighted, touches do not change the title's state.
    tile.setHighlighted(true);
    tile.setForceHighlighted(true);
    tile.setHighlighted(false);
    EXPECT_TRUE(tile.contentSourceTitleLabel()->isHighlighted());
    // Ending the hold leaves the title plain, in line with the setHighlighted(false) made while it
    // was held.
    tile.setForceHighlighted(false);
    EXPECT_FALSE(tile.contentSourceTitleLabel()->isHighlighted());
}

TEST_F(KRContentSourceGadgetTest, UnavailableSourceHasNoTileAndNoCell)
{
    auto photos = newSourceGadget();
    auto hidden = newSourceGadget();
    auto web = newSourceGadget();
    auto cloud = newSourceGadget();
    // Set before the holder is built and laid out, so the gadget has no button and its view no
    // parent. The others close up: web takes the second cell, not the third.
    sourceOf(hidden)->available = false;
    auto holder = KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets({ photos, hidden, web, cloud });
    holder->view()->setFrame(QRectF(0, 0, 768, 539));
    holder->layoutGadgets();
    EXPECT_EQ(hidden->button(), nullptr);
    EXPECT_EQ(hidden->view()->superview(), nullptr);
    EXPECT_EQ(photos->view()->frame(), QRectF(186, 71, 180, 180));
    EXPECT_EQ(web->view()->frame(), QRectF(403, 71, 180, 180));
    EXPECT_EQ(cloud->view()->frame(), QRectF(186, 288, 180, 180));

    // The number of rows follows the orientation rather than the shape of the frame, so both have
    // to change before the new layout.
    platform::ui::Application::shared().setStatusBarOrientation(3);
    holder->view()->setFrame(QRectF(0, 0, 1024, 283));
    holder->layoutGadgets();
    // One row of three: (1024 - 614) / 2 = 205.
    EXPECT_EQ(photos->view()->frame(), QRectF(205, 52, 180, 180));
    EXPECT_EQ(web->view()->frame(), QRectF(422, 52, 180, 180));
    EXPECT_EQ(cloud->view()->frame(), QRectF(639, 52, 180, 180));
}

TEST_F(KRContentSourceGadgetTest, SidebarIsAColumnOfSquareIcons)
{
    auto a = newSourceGadget();
    auto b = newSourceGadget();
    auto holder = KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets({ a, b });
    holder->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    holder->view()->setFrame(QRectF(0, 0, 60, 700));
    holder->layoutGadgets();
    // Read from the holder because the sidebar's top inset is not fixed: InsetsAndPrinterBand gets
    // 20 in one case and 0 in another.
    const qreal top = holder->contentEdgeInsets().top();
    EXPECT_EQ(a->view()->frame(), QRectF(0, top, 60, 60));
    EXPECT_EQ(b->view()->frame(), QRectF(0, top + 60, 60, 60));
    EXPECT_EQ(
        a->view()->autoresizingMask(), unsigned(platform::ui::FlexibleWidth | platform::ui::FlexibleBottomMargin));
}

TEST_F(KRContentSourceGadgetTest, TileMasksKeepTheGridCentred)
{
    using namespace platform::ui;
    auto a = newSourceGadget();
    auto b = newSourceGadget();
    auto c = newSourceGadget();
    auto holder = KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets({ a, b, c });
    // Called for its effect: the masks are set when the view is made, with no layout pass needed.
    holder->view();
    const unsigned vertical = FlexibleTopMargin | FlexibleBottomMargin | FlexibleWidth;
    // The side margins go by place in the list: the first tile gives way on its right, the last on
    // its left, and those between on both sides.
    EXPECT_EQ(a->view()->autoresizingMask(), vertical | FlexibleRightMargin);
    EXPECT_EQ(b->view()->autoresizingMask(), vertical | FlexibleLeftMargin | FlexibleRightMargin);
    EXPECT_EQ(c->view()->autoresizingMask(), vertical | FlexibleLeftMargin);

    // A lone tile is first and last at once and gets neither side margin, only the flexible width
    // and vertical margins.
    auto single = KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets({ newSourceGadget() });
    single->view();
    EXPECT_EQ(single->gadgets().first()->view()->autoresizingMask(), vertical);
}

TEST_F(KRContentSourceGadgetTest, TapOpensTheSourceWhereItAsks)
{
    struct Case
    {
        const char *name;
        bool popover;
        bool modal;
        QStringList calls;
    };
    const Case cases[] = {
        // An inactive gadget's popover first closes the content screen.
        { "popover", true, false, { "content nil", "popover screen" } },
        { "modal", false, true, { "modal" } },
        // An inactive gadget's content screen first closes the popover.
        { "content", false, false, { "popover nil", "content screen" } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<TileContentSource>();
        source->offersPopover = c.popover;
        source->modal = c.modal;
        auto gadget = newSourceGadget(source);
        auto holder = KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets({ gadget });
        // The delegate listens on the holder, not on the gadget, so the calls also show that the
        // holder passes its gadgets' requests on.
        ScopedGadgetDelegate home(holder);
        // Without a yes the screen would not become the gadget's, and the checks for an active
        // gadget would fail.
        home.answer = true;
        gadget->view()->setFrame(QRectF(0, 0, 180, 180));
        gadget->button()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
        EXPECT_EQ(home.calls, c.calls);
        // The screen taken is the gadget's own: it is active while it shows.
        EXPECT_TRUE(gadget->isActive());
        EXPECT_EQ(gadget->subControllers().size(), 1);
        if (c.popover) {
            EXPECT_EQ(home.anchors.last(), gadget->view());
        }
    }
}

TEST_F(KRContentSourceGadgetTest, TapThatSwitchesToTheSidebarKeepsTheTappedButtonUntilItReturns)
{
    // The main holder switches its tree to the sidebar when it takes a content screen.
    struct SidebarOnContent : ScopedGadgetDelegate
    {
        using ScopedGadgetDelegate::ScopedGadgetDelegate;
        bool gadgetWantToPresentViewController(
            KRGadget *gadget, const std::shared_ptr<platform::ui::ViewController> &controller) override
        {
            // A null controller asks for the content screen to be closed, which must not change
            // the style.
            if (controller)
                gadget->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
            return true;
        }
    };
    // Declared outside the block, so it can still be asked about the button after the gadget and
    // its delegate are gone.
    QPointer<KRButton> tapped;
    {
        auto gadget = newSourceGadget();
        SidebarOnContent home(gadget);
        gadget->view()->setFrame(QRectF(0, 0, 180, 180));
        tapped = gadget->button();
        // The style change replaces the button while that button is still sending its action.
        // Deleting it at once would leave the call running in a destroyed object, so it must be
        // out of the view and no longer the gadget's button, yet still alive.
        tapped->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
        EXPECT_FALSE(tapped.isNull());
        EXPECT_NE(gadget->button(), tapped.data());
        EXPECT_EQ(tapped->superview(), nullptr);
    }
    // Gone with the gadget at the latest.
    EXPECT_TRUE(tapped.isNull());
}

TEST_F(KRContentSourceGadgetTest, PopoverAlwaysPointsAtTheGadget)
{
    auto gadget = newSourceGadget();
    ScopedGadgetDelegate home(gadget);
    // Offered as the anchor, but the gadget puts its own view in its place before asking the
    // delegate. The delegate keeps its default answer, so the request is refused.
    View elsewhere;
    EXPECT_FALSE(gadget->notifyGadgetWantToPresentViewControllerInPopover(
        gadget.get(), std::make_shared<LoggingScreen>(), &elsewhere));
    EXPECT_EQ(home.anchors, QList<View *> { gadget->view() });
    // Not taken: not the gadget's.
    EXPECT_FALSE(gadget->isActive());
}

TEST_F(KRContentSourceGadgetTest, SourceRequestsAreHeardWhileActiveOrWithoutATile)
{
    struct Case
    {
        const char *name;
        bool available;
        bool active;
        bool heard;
    };
    // A request is dropped in one combination only: the source has a tile and its gadget is
    // inactive. Without a tile there is nothing to tap, so an inactive gadget still passes
    // requests on.
    const Case cases[] = {
        { "tile, inactive", true, false, false },
        { "tile, showing its screen", true, true, true },
        { "no tile", false, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<TileContentSource>();
        source->available = c.available;
        auto gadget = newSourceGadget(source);
        ScopedGadgetDelegate home(gadget);
        // Adding a sub-controller is enough to make the gadget active; no tap or presentation is
        // needed.
        if (c.active)
            gadget->addSubController(std::make_shared<LoggingScreen>());
        source->notifyWantToPresentModalViewController(std::make_shared<LoggingScreen>());
        source->notifyWantModalAndPopoverControllersDismissal();
        source->notifyShouldDismissContentViewController(true);
        EXPECT_EQ(home.calls, (c.heard ? QStringList { "modal", "dismiss all", "content nil" } : QStringList()));

        // Content screens and relayouts are always passed on.
        home.calls.clear();
        source->notifyWantToPresentViewController(std::make_shared<LoggingScreen>());
        source->notifyContentDidChange();
        EXPECT_EQ(home.calls, (QStringList { "content screen", "layout force=1" }));
    }
}

TEST_F(KRContentSourceGadgetTest, KeepingTheScreenReopensIt)
{
    auto source = std::make_shared<TileContentSource>();
    auto gadget = newSourceGadget(source);
    ScopedGadgetDelegate home(gadget);
    home.answer = true;
    gadget->selectSource();
    ASSERT_TRUE(gadget->isActive());
    // Selecting the source has already made a screen, so the check compares with this count
    // instead of assuming a total. One more must be made: the old screen is not shown again.
    const int made = source->screensMade;
    home.calls.clear();
    source->notifyShouldDismissContentViewController(false);
    EXPECT_EQ(home.calls, (QStringList { "popover nil", "content nil", "content screen" }));
    EXPECT_EQ(source->screensMade, made + 1);
}

TEST_F(KRContentSourceGadgetTest, SourceHearsOfTheDismissalOnTheNextTurn)
{
    auto source = std::make_shared<TileContentSource>();
    auto gadget = newSourceGadget(source);
    auto screen = std::make_shared<LoggingScreen>();
    gadget->addSubController(screen);
    // The gadget turns inactive at once, while the source's count moves only after the next turn.
    gadget->didDismissViewController(screen);
    EXPECT_FALSE(gadget->isActive());
    EXPECT_EQ(source->dismissals, 0);
    nextTurn();
    EXPECT_EQ(source->dismissals, 1);

    // Active again before the turn: the call is cancelled.
    gadget->addSubController(screen);
    // Removing the last screen queues the call to the source, and adding it back within the same
    // turn withdraws it, so the count stays at 1.
    gadget->removeSubController(screen);
    gadget->addSubController(screen);
    nextTurn();
    EXPECT_EQ(source->dismissals, 1);

    // Deactivating an active gadget tells the source once.
    gadget->deactivateGadget();
    nextTurn();
    EXPECT_EQ(source->dismissals, 2);
    // An inactive one too (the home page deactivates all its gadgets on return).
    gadget->deactivateGadget();
    nextTurn();
    EXPECT_EQ(source->dismissals, 3);

    // A released gadget cancels its pending call.
    gadget->deactivateGadget();
    // The test holds the only lasting reference, so this destroys the gadget with its call still
    // queued. The call must not run afterwards, and the source must no longer list the gadget as a
    // delegate.
    gadget.reset();
    nextTurn();
    EXPECT_EQ(source->dismissals, 3);
    EXPECT_TRUE(source->delegatesHolder().isEmpty());
}

TEST_F(KRContentSourceGadgetTest, SelectionHoldsTheTileOnTheHomePage)
{
    auto gadget = newSourceGadget();
    gadget->view()->setFrame(QRectF(0, 0, 180, 180));
    // On the home page the selection colour is fully transparent, so the forced highlight of the
    // tile is what shows a selection. In the sidebar it is the other way round: the view's
    // background is coloured and the button is not held.
    EXPECT_EQ(gadget->selectionColor().alpha(), 0);
    gadget->setSelected(true);
    EXPECT_TRUE(gadget->button()->isForceHighlighted());
    gadget->setSelected(false);
    EXPECT_FALSE(gadget->button()->isForceHighlighted());

    gadget->setRepresentationStyle(KRGadgetRepresentationStyleSidebar);
    EXPECT_EQ(gadget->selectionColor(), QColor(49, 148, 212));
    gadget->setSelected(true);
    EXPECT_FALSE(gadget->button()->isForceHighlighted());
    EXPECT_EQ(gadget->view()->backgroundColor(), QColor(49, 148, 212));
}

TEST_F(KRContentSourceGadgetTest, ChangingTheSourceMovesTheDelegate)
{
    auto first = std::make_shared<TileContentSource>();
    auto second = std::make_shared<TileContentSource>();
    auto gadget = newSourceGadget(first);
    gadget->setContentSource(second);
    // If the first source kept the gadget as a delegate, its requests would still come through
    // after the change.
    EXPECT_TRUE(first->delegatesHolder().isEmpty());
    EXPECT_EQ(second->delegatesHolder().delegates().size(), 1);
}

TEST(KRContentSourcesGadgetsManagerTest, SourcesComeInTheTabletOrderAndUnknownOnesAreLeftOut)
{
    struct ScopedSourceClasses
    {
        // The registry is shared by the whole process, so the destructor takes out every name
        // added here. The factories capture their name by value, because they are called after the
        // loop has ended.
        ScopedSourceClasses()
        {
            for (const QString &name : names)
                KRContentSourcesRegistry::registerContentSource(
                    name, [name] { return std::make_shared<TileContentSource>(name); });
        }
        ~ScopedSourceClasses()
        {
            for (const QString &name : names)
                KRContentSourcesRegistry::unregisterContentSource(name);
        }
        // Registered out of order; e-mail is not there.
        const QStringList names { "KRWebContentSource", "KRIntentContentSource", "KRPhotosContentSource",
            "KRCloudContentSource" };
    } registered;

    // Each factory uses the registered name as the source's title, so the titles show which
    // sources were built and in what order.
    auto titles = [](const KRGadgetsHolder::GadgetList &gadgets) {
        QStringList found;
        for (const auto &gadget : gadgets)
            found << std::dynamic_pointer_cast<KRContentSourceGadget>(gadget)->contentSource()->title();
        return found;
    };
    auto manager = KRContentSourcesGadgetsManager::gadgetsManager();
    // Registration ran web, intent, photos, cloud, so this order can only come from the manager's
    // own list.
    const QStringList tapped { "KRPhotosContentSource", "KRWebContentSource", "KRCloudContentSource" };
    EXPECT_EQ(titles(manager->UIEnabledGadgets()), tapped);
    EXPECT_EQ(titles(manager->UIEnabledGadgetsHolder()->gadgets()), tapped);
    // The intent source appears only in the full holder, after the sources that have UI enabled.
    EXPECT_EQ(titles(manager->gadgetsHolder()->gadgets()), QStringList(tapped) << "KRIntentContentSource");
    // New objects on every call.
    EXPECT_NE(manager->UIEnabledGadgets().first(), manager->UIEnabledGadgets().first());
    EXPECT_NE(std::dynamic_pointer_cast<KRContentSourcesGadgetsHolder>(manager->gadgetsHolder()), nullptr);
}
