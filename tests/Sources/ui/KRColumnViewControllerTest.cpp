/*
 * Checks a container that lays view controllers side by side in a horizontal scroll view: pushing,
 * popping, inserting, column widths, scroll offsets, appearance calls, rotation and the holder
 * that adds bars to a column. The arithmetic is the same throughout: the first column starts at x
 * 60 and neighbours are 2 points apart, so 400-point columns begin at 60, 462, 864 and 1266. A
 * Column tells the container its width and logs the calls it receives. Most tests take a ready
 * container from make(); those that need appearance calls or turns also install it as the window's
 * root.
 */
#include "UIFixture.h"

#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationBar.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRiPadColumnUIBuilder.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Sources/ui/ViewControllerNavigationAdditions.h"

#include "platform/Device.h"

#include <QtCore/QStringList>

using platform::ui::ViewController;
using Ptr = std::shared_ptr<ViewController>;

namespace {

// A column of a chosen width that logs its appearance calls and the container's animation flag.
class Column : public KRViewController, public KRColumnAdditionsHooks
{
public:
    explicit Column(double width = 400, QString name = {})
        : width(width)
        , name(std::move(name))
    { }

    // Asked by the container during layout. Two values are special in the tests below: 0 takes no
    // room and FillWidth takes what the root leaves free.
    double controllerWidthInColumn() override { return width; }
    void columnViewControllerDidChangeOffset() override { ++offsetChanges; }
    void willAnimateRotationToInterfaceOrientation(int to, double duration) override
    {
        // The base class runs first, so counting adds to the normal handling and does not replace
        // it.
        KRViewController::willAnimateRotationToInterfaceOrientation(to, duration);
        ++animatedTurns;
    }
    void didRotateFromInterfaceOrientation(int from) override
    {
        KRViewController::didRotateFromInterfaceOrientation(from);
        ++turns;
    }
    // The column keeps ownership. The result is null until a test sets topItem, and a holder then
    // has no top bar to show.
    KRNavigationItem *customTopNavigationItem() override { return topItem.get(); }

    void viewWillAppear(bool animated) override
    {
        KRViewController::viewWillAppear(animated);
        // The container's flag is read inside the call, since it is already off again when the
        // push returns. An animated push in an installed container logs "willAppear 1 1".
        log << QStringLiteral("willAppear %1 %2").arg(animated).arg(containerAnimated());
    }
    void viewDidAppear(bool animated) override
    {
        KRViewController::viewDidAppear(animated);
        log << QStringLiteral("didAppear %1").arg(animated);
    }
    void viewWillDisappear(bool animated) override
    {
        KRViewController::viewWillDisappear(animated);
        log << QStringLiteral("willDisappear %1").arg(animated);
    }
    void viewDidDisappear(bool animated) override
    {
        KRViewController::viewDidDisappear(animated);
        log << QStringLiteral("didDisappear %1").arg(animated);
    }
    // Gives -1 when no column container is found, so the log can tell a missing container from one
    // whose flag is off.
    int containerAnimated()
    {
        auto *columns = ViewControllerFinderAdditions::columnViewController(this);
        return columns ? columns->isAnimatedAppearance() : -1;
    }

    double width;
    QString name;
    QStringList log;
    int offsetChanges = 0;
    int turns = 0;
    int animatedTurns = 0;
    std::unique_ptr<KRNavigationItem> topItem;
};

// Adds nothing of its own, because the test only compares which builder instance is found.
class ColumnBuilder : public KRUIBuilder
{
};

// Taken while the test program loads: the library's registrations have run, no test has reset them.
const bool columnBuilderRegisteredAtLoad
    = qobject_cast<KRiPadColumnUIBuilder *>(
          MPUIManager::sharedManager().UIBuilderForClass<KRColumnViewController>().get())
    != nullptr;
const QColor separatorColorAtLoad = KRColumnViewController::appearance().separatorColor();

} // namespace

// Gives each test a 1024 x 700 screen and window and a fixed system version, on which the expected
// frames are based.
class KRColumnViewControllerTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        platform::Device::current().setMainScreen(QSizeF(1024, 700), 2);
        platform::Device::current().setSystemVersion(QStringLiteral("7.0"));
        window->setFrame(QRectF(0, 0, 1024, 700));
    }
    void TearDown() override
    {
        // The base fixture does not get to see the changed version, as it is put back first.
        platform::Device::current().setSystemVersion(savedVersion);
        KRUITest::TearDown();
    }

    // A container of `count` 400-point columns, 1024 x 700, not in a window.
    std::shared_ptr<KRColumnViewController> make(int count, std::vector<std::shared_ptr<Column>> *out = nullptr)
    {
        std::vector<std::shared_ptr<Column>> made;
        for (int i = 0; i < count; ++i)
            made.push_back(std::make_shared<Column>(400, QString::number(i)));
        // The first column is the root and comes in through the constructor; the others are pushed
        // without animation, so they are in place when make() returns.
        auto columns = std::make_shared<KRColumnViewController>(made.front());
        // Sized before the pushes, so that they are laid out and scrolled against a width of 1024.
        columns->view()->setFrame(QRectF(0, 0, 1024, 700));
        for (int i = 1; i < count; ++i)
            columns->pushViewController(made[i], false);
        // Lets a test keep the columns alive, and so inspect them after the container has dropped
        // them.
        if (out)
            *out = made;
        return columns;
    }
    // The cast is unchecked, so every controller in the list must be a Column. A list that still
    // contains a holder must not be passed in.
    static QStringList names(const std::vector<Ptr> &controllers)
    {
        QStringList result;
        for (const auto &c : controllers)
            result << static_cast<Column *>(c.get())->name;
        return result;
    }
    static std::vector<qreal> lefts(KRColumnViewController *columns)
    {
        std::vector<qreal> result;
        for (const auto &c : columns->viewControllers())
            result.push_back(c->view()->frame().left());
        return result;
    }

    // Initialised when the fixture is constructed, which comes before SetUp, so it holds the
    // version from before the change.
    QString savedVersion = platform::Device::current().systemVersion();
};

TEST_F(KRColumnViewControllerTest, PushFromAMiddleColumnDropsTheColumnsRightOfItAndRightAlignsTheNewOne)
{
    std::vector<std::shared_ptr<Column>> made;
    auto columns = make(4, &made);
    auto pushed = std::make_shared<Column>(400, QStringLiteral("new"));

    // The second argument is the column the push comes from. Columns 2 and 3 lie right of it and
    // are returned in left-to-right order.
    const auto removed = columns->pushViewController(pushed, made[1].get(), false);

    EXPECT_EQ(names(removed), QStringList({ "2", "3" }));
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "1", "new" }));
    EXPECT_EQ(lefts(columns.get()), (std::vector<qreal> { 60, 462, 864 }));
    // 60 + 3 x 400 + 2 separators of 2.
    EXPECT_EQ(columns->scrollView()->contentSize(), QSizeF(1264, 700));
    // An offset of 240 brings the right edge of the new column, at 1264, to the right edge of the
    // 1024-point view.
    EXPECT_EQ(columns->scrollView()->contentOffset(), QPointF(1264 - 1024, 0));
    EXPECT_EQ(made[2]->parentViewController(), nullptr);
    EXPECT_EQ(made[3]->view()->superview(), nullptr);
}

TEST_F(KRColumnViewControllerTest, PopsThatCannotRemoveAnythingAnswerNothing)
{
    auto single = make(1);
    EXPECT_EQ(single->popViewControllerAnimated(false), nullptr);
    EXPECT_EQ(single->viewControllers().size(), 1u);

    std::vector<std::shared_ptr<Column>> made;
    auto columns = make(3, &made);
    Column stranger;
    // Popping the root would leave the container empty, null and a stranger name no column in it,
    // and popping to the top column finds nothing above it. Each answers with an empty list and
    // changes nothing.
    EXPECT_TRUE(columns->popViewController(made[0].get(), false).empty());
    EXPECT_TRUE(columns->popViewController(nullptr, false).empty());
    EXPECT_TRUE(columns->popViewController(&stranger, false).empty());
    EXPECT_TRUE(columns->popToViewController(made[2].get(), false).empty());
    EXPECT_EQ(columns->viewControllers().size(), 3u);

    EXPECT_EQ(columns->popViewControllerAnimated(false), made[2]);
    // popViewController takes away the named column itself, whereas popToViewController keeps its
    // target.
    EXPECT_EQ(names(columns->popViewController(made[1].get(), false)), QStringList({ "1" }));
    EXPECT_EQ(columns->topViewController(), made[0].get());
}

TEST_F(KRColumnViewControllerTest, InsertAndRemoveKeepColumnOrderAndViewStacking)
{
    std::vector<std::shared_ptr<Column>> made;
    auto columns = make(2, &made);
    auto inserted = std::make_shared<Column>(400, QStringLiteral("ins"));

    columns->insertViewControllerBefore(inserted, made[0].get(), false); // index 0: refused
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "1" }));
    // With two columns index 5 is out of range, and the call is ignored instead of being turned
    // into a push.
    columns->insertViewController(inserted, 5, false);
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "1" }));

    columns->insertViewControllerAfter(inserted, made[0].get(), false);
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "ins", "1" }));
    // The inserted column takes x 462, and column "1" moves right by 402 to 864.
    EXPECT_EQ(lefts(columns.get()), (std::vector<qreal> { 60, 462, 864 }));
    // Left columns lie above right ones: the inserted view is right above column "1".
    const auto &subviews = columns->scrollView()->subviews();
    // Gives a view's place in the subview list, where later entries are drawn above earlier ones.
    // From bottom to top the expected order is "1", "ins", "0".
    const auto at
        = [&](ViewController *c) { return std::find(subviews.begin(), subviews.end(), c->view()) - subviews.begin(); };
    EXPECT_GT(at(inserted.get()), at(made[1].get()));
    EXPECT_LT(at(inserted.get()), at(made[0].get()));
    // Both flags print as 0: the insertion was not animated and the container's flag was off.
    EXPECT_TRUE(inserted->log.contains("willAppear 0 0"));

    auto last = std::make_shared<Column>(400, QStringLiteral("last"));
    columns->insertViewControllerAfter(last, made[1].get(), false); // after the top: a push
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "ins", "1", "last" }));

    columns->removeViewControllerAtIndex(1, false);
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "1", "last" }));
    // The gap closes: "1" goes back from 864 to 462 and "last" from 1266 to 864.
    EXPECT_EQ(lefts(columns.get()), (std::vector<qreal> { 60, 462, 864 }));
    EXPECT_EQ(inserted->view()->superview(), nullptr);

    // Removing the top column pops it: the new top lands at the left edge as far as it can.
    columns->removeViewController(last.get(), false);
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "1" }));
    // Two columns make 60 + 2 x 400 + 2 = 862 points, less than the 1024 on show, so the offset
    // can only be 0.
    EXPECT_EQ(columns->scrollView()->contentOffset().x(), 0);

    columns->removeViewControllerAtIndex(0, false);
    columns->removeViewControllerAtIndex(0, false); // the only column stays
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "1" }));
}

TEST_F(KRColumnViewControllerTest, ZeroWidthColumnsTakeNoRoomAndFillColumnsTakeTheRest)
{
    auto root = std::make_shared<Column>(300);
    auto hidden = std::make_shared<Column>(0);
    auto fill = std::make_shared<Column>(KRColumnAdditionsHooks::FillWidth);
    auto columns = std::make_shared<KRColumnViewController>(root);
    columns->view()->setFrame(QRectF(0, 0, 1024, 700));
    columns->pushViewController(hidden, false);
    columns->pushViewController(fill, false);

    // The zero-width column adds no separator gap either, so the fill column starts at 60 + 300 +
    // 2 = 362. Its width is 1024 - 60 = 964, the view less the left margin and not less the root
    // column.
    EXPECT_EQ(fill->view()->frame(), QRectF(362, 0, 964, 700));
    EXPECT_EQ(hidden->view()->frame().width(), 0);
    EXPECT_EQ(columns->scrollView()->contentSize().width(), 60 + 300 + 964 + 2);

    // Two columns with room: three separators, the first hidden, the others at their right edges.
    std::vector<platform::ui::View *> separators;
    // The scroll view holds columns and separators together. A width of 2 picks out the
    // separators, as the columns here are 300, 0 and 964 wide.
    for (platform::ui::View *v : columns->scrollView()->subviews())
        if (v->frame().width() == 2)
            separators.push_back(v);
    ASSERT_EQ(separators.size(), 3u);
    std::vector<qreal> xs;
    for (auto *s : separators)
        xs.push_back(s->frame().left());
    std::sort(xs.begin(), xs.end());
    // The values are 60 - 2, 60 + 300 and 362 + 964.
    EXPECT_EQ(xs, (std::vector<qreal> { 58, 360, 1326 }));
    EXPECT_TRUE(std::any_of(separators.begin(), separators.end(), [](auto *s) { return s->isHidden(); }));
}

TEST_F(KRColumnViewControllerTest, ScrollPositions)
{
    std::vector<std::shared_ptr<Column>> made;
    auto columns = make(4, &made); // content 1666 wide
    struct Case
    {
        int position;
        int column;
        qreal x;
    };
    // Position 1 aims for the column's left edge and position 2 for its right edge, both kept
    // within 0 and 1666 - 1024 = 642. Column 1 ends at 862, so position 2 would need 862 - 1024 =
    // -162 and gives 0. Column 3 starts at 1266, so position 1 stops at 642. The unknown position
    // 7 ends at 0.
    for (const Case &c : { Case { 1, 1, 462 }, Case { 2, 1, 0 }, Case { 2, 3, 1666 - 1024 }, Case { 1, 3, 1666 - 1024 },
             Case { 7, 2, 0 }, Case { 0, 3, 1666 - 1024 } }) {
        // Every case starts from 100, a value none of them expects, so the result must come from
        // the call and not from the case before.
        columns->scrollView()->setContentOffset(QPointF(100, 0));
        columns->scrollToViewController(made[c.column].get(), false, c.position);
        EXPECT_EQ(columns->scrollView()->contentOffset().x(), c.x) << c.position << " " << c.column;
    }

    // Content narrower than the scroll view always rests at 0.
    auto narrow = make(2);
    for (int position : { 1, 2, 9 }) {
        narrow->scrollToViewController(narrow->topViewController(), false, position);
        EXPECT_EQ(narrow->scrollView()->contentOffset().x(), 0) << position;
    }
    EXPECT_GT(made[0]->offsetChanges, 0);
}

TEST_F(KRColumnViewControllerTest, AnimatedAppearanceOnlyWhileInstalledAndWhileChildrenHearTheirCalls)
{
    auto root = std::make_shared<Column>(400, QStringLiteral("0"));
    auto columns = std::make_shared<KRColumnViewController>(root);
    auto early = std::make_shared<Column>(400);
    columns->pushViewController(early, true); // not installed: no calls, flag NO
    EXPECT_TRUE(early->log.isEmpty());
    EXPECT_FALSE(columns->isAnimatedAppearance());

    window->setRootViewController(columns);
    // Installing the container makes up for the calls held back earlier, without animation even
    // though the push asked for it.
    EXPECT_TRUE(early->log.contains("willAppear 0 0"));
    EXPECT_TRUE(early->log.contains("didAppear 0"));

    auto pushed = std::make_shared<Column>(400);
    columns->pushViewController(pushed, true);
    EXPECT_EQ(pushed->log, QStringList({ "willAppear 1 1" }));
    // The flag covers just the will-appear call: it is off once the push returns, although the
    // slide is still running and didAppear arrives only after settling.
    EXPECT_FALSE(columns->isAnimatedAppearance());
    settle();
    EXPECT_EQ(pushed->log, QStringList({ "willAppear 1 1", "didAppear 1" }));

    columns->popToRootViewControllerAnimated(true);
    EXPECT_TRUE(pushed->log.contains("willDisappear 1"));
    EXPECT_NE(pushed->view()->superview(), nullptr); // still sliding away
    settle();
    EXPECT_EQ(pushed->view()->superview(), nullptr);
    EXPECT_EQ(pushed->log.last(), "didDisappear 1");
    // Popping to the root removes both columns above it, so the lower one must hear its calls to
    // the end as well.
    EXPECT_EQ(early->log.last(), "didDisappear 1");
}

TEST_F(KRColumnViewControllerTest, RotationKeepsTheRightEndInView)
{
    auto columns = make(4); // content 1666
    window->setRootViewController(columns);
    // Three points short of the largest offset, 642, which is near enough to count as the right
    // end.
    columns->scrollView()->setContentOffset(QPointF(1666 - 1024 - 3, 0));

    // Must come before the resize, since a size change counts as part of a rotation only between
    // the will and did calls. At a width of 700 the right end is 1666 - 700 = 966.
    columns->willRotateToInterfaceOrientation(3, 0.3);
    window->setFrame(QRectF(0, 0, 700, 1024));
    columns->view()->setFrame(QRectF(0, 0, 700, 1024));
    EXPECT_EQ(columns->scrollView()->contentOffset().x(), 1666 - 700);
    columns->didRotateFromInterfaceOrientation(1);

    // Outside a rotation a size change only clamps.
    columns->scrollView()->setContentOffset(QPointF(500, 0));
    // At a width of 1024 the offset may go up to 642, so 500 is within range and stays.
    columns->view()->setFrame(QRectF(0, 0, 1024, 700));
    EXPECT_EQ(columns->scrollView()->contentOffset().x(), 500);
}

TEST_F(KRColumnViewControllerTest, TurningTheTabletKeepsTheEndsOrTheCentreInView)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    std::vector<std::shared_ptr<Column>> made;
    auto columns = make(4, &made); // content 1666
    window->setRootViewController(columns);
    turnDevice(3); // held the way the window already lies
    settle();
    struct Case
    {
        qreal offset;
        qreal afterTurn;
        const char *why;
    };
    // In the last case the centre is at 300 + 512 = 812. With a width of 700 that needs an offset
    // of 812 - 350 = 462, the same as 300 + 162.
    for (const Case &c : { Case { 1666 - 1024 - 3, 1666 - 700, "within 5 points of the right end" },
             Case { 4, 0, "within 5 points of the left end" },
             Case { 300, 300 + (1024 - 700) / 2, "in between: the centre stays" } }) {
        SCOPED_TRACE(c.why);
        columns->scrollView()->setContentOffset(QPointF(c.offset, 0));
        turnDevice(1);
        EXPECT_EQ(window->bounds().size(), QSizeF(700, 1024));
        EXPECT_EQ(columns->scrollView()->frame().width(), 700);
        // Read before settling, so the offset has to be set as part of the turn and not corrected
        // after it.
        EXPECT_EQ(columns->scrollView()->contentOffset().x(), c.afterTurn);
        settle();
        // Turned back so that the next case starts from the 1024-point width again.
        turnDevice(3);
        settle();
    }
    // Every column heard each of the seven turns through the container, will-animate included.
    for (const auto &column : made) {
        // One turn before the loop and two in each of the three cases: 1 + 3 x 2 = 7.
        EXPECT_EQ(column->animatedTurns, 7);
        EXPECT_EQ(column->turns, 7);
    }
}

TEST_F(KRColumnViewControllerTest, ScreensInsideColumnsPushPopAndStyleThroughTheContainer)
{
    auto builder = std::make_shared<ColumnBuilder>();
    // Registered for the container's class, which is how a screen inside the container comes to
    // find it.
    MPUIManager::sharedManager().setUIBuilder(builder, &KRColumnViewController::staticMetaObject);
    std::vector<std::shared_ptr<Column>> made;
    auto columns = make(3, &made);
    auto inner = std::make_shared<Column>();
    auto holder = std::make_shared<KRColumnHolderViewController>(inner);
    columns->pushViewController(holder, false);

    // The inner screen sits in a holder, and the holder is the container's direct child. The
    // lookup must therefore climb past the inner screen and stop at the holder.
    EXPECT_EQ(ViewControllerFinderAdditions::columnChildViewController(inner.get()), holder.get());
    EXPECT_EQ(ViewControllerFinderAdditions::columnViewController(inner.get()), columns.get());
    EXPECT_EQ(ViewControllerColumnHolderAdditions::columnHolderViewController(inner.get()), holder.get());
    EXPECT_EQ(UIBuilder(inner.get()), builder);
    Column outside;
    EXPECT_NE(UIBuilder(&outside), builder);

    // A push from the second column replaces everything right of it.
    auto opened = std::make_shared<Column>(400, QStringLiteral("opened"));
    // Drops column "2" and the holder, after which the container holds nothing but Column objects
    // and names() can be used.
    ViewControllerNavigationAdditions::pushViewController(made[1].get(), opened, false);
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0", "1", "opened" }));
    EXPECT_EQ(ViewControllerNavigationAdditions::popViewControllerAnimated(opened.get(), false), opened);
    // The first controller says whose container is meant, the second is the target that stays.
    ViewControllerNavigationAdditions::popToViewController(made[1].get(), made[0].get(), false);
    EXPECT_EQ(names(columns->viewControllers()), QStringList({ "0" }));
}

TEST_F(KRColumnViewControllerTest, TheColumnBuilderIsRegisteredWhenTheProgramLoads)
{
    EXPECT_TRUE(columnBuilderRegisteredAtLoad);
    // The column look's own set-up: lighter separators than a plain container's black.
    EXPECT_EQ(separatorColorAtLoad, QColor(213, 213, 213));
    // A container made without a root takes the shared look as well.
    EXPECT_EQ(KRColumnViewController(nullptr).separatorColor(), QColor(213, 213, 213));
}

TEST_F(KRColumnViewControllerTest, HolderBarsAndWidth)
{
    auto inner = std::make_shared<Column>(320);
    auto holder = std::make_shared<KRColumnHolderViewController>(inner);
    holder->view()->setFrame(QRectF(0, 0, 320, 700));
    // The holder is in no window here, so the layout is run by hand.
    holder->layoutViews();
    ASSERT_NE(holder->bar(), nullptr); // base controllers carry a custom navigation item
    // The bar is 50 high and sits at the bottom, at 700 - 50 = 650, which leaves the inner view
    // 650 points.
    EXPECT_EQ(holder->bar()->frame(), QRectF(0, 650, 320, 50));
    EXPECT_EQ(inner->view()->frame(), QRectF(0, 0, 320, 650));

    holder->setTopBarHidden(false); // no top item: stays hidden
    EXPECT_TRUE(holder->isTopBarHidden());
    EXPECT_EQ(holder->topBar(), nullptr);

    inner->topItem = std::make_unique<KRNavigationItem>(QStringLiteral("Top"));
    // Asked again, because the earlier request had no lasting effect: the top item has to exist
    // when the bar is to be shown.
    holder->setTopBarHidden(false);
    ASSERT_NE(holder->topBar(), nullptr);
    EXPECT_EQ(holder->topBar()->frame(), QRectF(0, 20, 320, 50));
    // The inner view starts below the top bar at 20 + 50 = 70 and ends above the bottom bar: 700 -
    // 70 - 50 = 580.
    EXPECT_EQ(inner->view()->frame(), QRectF(0, 70, 320, 580));
    holder->setTopBarHidden(true, true);
    settle();
    // Hiding takes the bar out of the view tree but keeps the object, so topBar() can still be
    // used here.
    EXPECT_EQ(holder->topBar()->superview(), nullptr);
    EXPECT_EQ(inner->view()->frame(), QRectF(0, 0, 320, 650));

    // The holder has no width of its own and passes on the 320 of its inner controller.
    EXPECT_EQ(holder->controllerWidthInColumn(), 320);
    holder->setFullScreen(true);
    auto columns = std::make_shared<KRColumnViewController>(std::make_shared<Column>(300));
    columns->view()->setFrame(QRectF(0, 0, 1024, 700));
    columns->pushViewController(holder, false);
    // Full screen overrides those 320 points: the column takes everything right of the 60-point
    // margin.
    EXPECT_EQ(holder->view()->frame().width(), 1024 - 60);
}

TEST_F(KRColumnViewControllerTest, TablesInsideColumnsClearTheStatusBar)
{
    auto columns = make(1);
    window->setRootViewController(columns);
    auto table = std::make_shared<KRTableViewController>();
    columns->pushViewController(table, false);
    // The 20 points equal the distance a holder's top bar keeps from the top.
    EXPECT_EQ(table->tableView()->contentInset(), platform::ui::EdgeInsets(0, 20, 0, 0));

    auto outside = std::make_shared<KRTableViewController>();
    window->setRootViewController(outside);
    // The same kind of table as the window's root gets no inset, so the inset comes from being in
    // a column and not from the table itself.
    EXPECT_EQ(outside->tableView()->contentInset(), platform::ui::EdgeInsets());
}
