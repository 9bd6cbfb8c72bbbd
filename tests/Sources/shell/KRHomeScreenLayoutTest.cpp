/*
 * Checks the arithmetic that places the parts of the home screen, from the bounds of the whole
 * screen down to the header of a single panel. The functions under test get plain sizes and their
 * results are compared with worked rectangles, so no view or window is needed. Where a frame
 * depends on the wish of a part, the test hands in a PreferredSize callback, and a
 * default-constructed one stands for a part that is absent. All tests but the sidebar's walk a
 * table and stream part of the row into the assertion, so a failure names its case.
 */
#include "Sources/shell/KRHomeScreenLayout.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <sstream>

namespace HomeLayout = KRHomeScreenLayout;

namespace {

// Turning the optional frame into text lets one comparison cover both an absent part ("none") and
// its rectangle. Whole numbers print without decimals, so QRectF(0, 779, 768, 245) gives "(0, 779,
// 768, 245)".
std::string describeHomeLayoutFrame(const std::optional<QRectF> &frame)
{
    if (!frame)
        return "none";
    std::ostringstream out;
    out << '(' << frame->x() << ", " << frame->y() << ", " << frame->width() << ", " << frame->height() << ')';
    return out.str();
}

// The callback ignores the space it is offered. It captures the size by value, so it may outlive
// the argument.
HomeLayout::PreferredSize fixedHomeLayoutSize(QSizeF size)
{
    return [size](const QSizeF &) { return size; };
}

} // namespace

// Orientations 1 and 2 want the longer side upright, 3 and 4 want it across, whichever way the
// screen reports itself. So 768 x 1024 is swapped for 3, while 1024 x 768 is left alone.
TEST(KRHomeScreenLayoutTest, ScreenBoundsFollowTheStatusBar)
{
    struct Case
    {
        QSizeF screen;
        int orientation;
        QSizeF bounds;
    } cases[] = {
        { { 768, 1024 }, 1, { 768, 1024 } },
        { { 768, 1024 }, 2, { 768, 1024 } },
        { { 768, 1024 }, 3, { 1024, 768 } },
        { { 768, 1024 }, 4, { 1024, 768 } },
        { { 1024, 768 }, 3, { 1024, 768 } },
        { { 1024, 768 }, 4, { 1024, 768 } },
        // A wide screen held upright: the bounds are upright too.
        { { 1024, 768 }, 1, { 768, 1024 } },
        { { 1024, 768 }, 2, { 768, 1024 } },
        // Face up or down (or not known): as the screen is.
        { { 1024, 768 }, 5, { 1024, 768 } },
        { { 768, 1024 }, 0, { 768, 1024 } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(HomeLayout::screenBounds(c.screen, c.orientation), c.bounds) << c.orientation;
}

// The home page lies at x 0 and the other page one page width to the right, so the content is two
// pages wide: 2 * 768 = 1536.
TEST(KRHomeScreenLayoutTest, PagesSitSideBySideForTheOrientationComing)
{
    struct Case
    {
        QSizeF screen;
        int orientation;
        bool showHome;
        // When set, the sides are swapped to suit the orientation. When not, the screen size is
        // used as reported, even for orientation 3.
        bool correct;
        // When not set, the content is 20 points lower in height: 1024 - 20 = 1004.
        bool modern;
        qreal contentX;
        QSizeF contentSize;
        // Zero shows the home page. With showHome off it equals contentPageX, which brings the
        // other page into view.
        QPointF offset;
    } cases[] = {
        { { 768, 1024 }, 1, true, false, true, 768, { 1536, 1024 }, { 0, 0 } },
        { { 768, 1024 }, 1, false, false, true, 768, { 1536, 1024 }, { 768, 0 } },
        // Turning to landscape while the screen still reports portrait.
        { { 768, 1024 }, 3, false, true, true, 1024, { 2048, 768 }, { 1024, 0 } },
        { { 768, 1024 }, 4, true, true, true, 1024, { 2048, 768 }, { 0, 0 } },
        // Without correction the size stays as it is.
        { { 768, 1024 }, 3, true, false, true, 768, { 1536, 1024 }, { 0, 0 } },
        // Back to portrait from a wide screen.
        { { 1024, 768 }, 2, true, true, true, 768, { 1536, 1024 }, { 0, 0 } },
        // An older system keeps the status bar out of the pages.
        { { 768, 1024 }, 1, true, false, false, 768, { 1536, 1004 }, { 0, 0 } },
    };
    for (const Case &c : cases) {
        const HomeLayout::PageGeometry g = HomeLayout::pageGeometry(c.screen, c.orientation, c.showHome, c.correct, c.modern);
        EXPECT_EQ(g.contentPageX, c.contentX) << c.orientation << c.showHome << c.correct << c.modern;
        EXPECT_EQ(g.contentSize, c.contentSize) << c.orientation << c.showHome << c.correct << c.modern;
        EXPECT_EQ(g.contentOffset, c.offset) << c.orientation << c.showHome << c.correct << c.modern;
    }
}

// The panels and the printer bar are stacked up from the bottom, the title bar takes the top and
// the grid gets what is left. In portrait that is 1024 - 245 = 779, then 779 - 170 = 609, then 609
// - 70 = 539 for the grid.
TEST(KRHomeScreenLayoutTest, HomePageStacksPanelsPrinterBarAndGrid)
{
    // The size returned is a default QSizeF, so the 245 and 170 in the rows cannot come from it.
    // The callback only marks its part as present.
    const HomeLayout::PreferredSize present = fixedHomeLayoutSize({});
    // The title bar is offered an unbounded height, so it has to name its own. toolsFullSize
    // answers 70 here, the height the rows expect.
    const auto tools = [](const QSizeF &size) {
        EXPECT_EQ(size.height(), std::numeric_limits<double>::max());
        return HomeLayout::toolsFullSize(size, true);
    };
    struct Case
    {
        const char *name;
        QRectF frame;
        bool notifications, printer, tools, sources;
        const char *expected[4]; // notifications, printer, tools, sources
    } cases[] = {
        { "portrait", { 0, 0, 768, 1024 }, true, true, true, true,
            { "(0, 779, 768, 245)", "(0, 609, 768, 170)", "(0, 0, 768, 70)", "(0, 70, 768, 539)" } },
        { "landscape", { 0, 0, 1024, 768 }, true, true, true, true,
            { "(0, 523, 1024, 245)", "(0, 353, 1024, 170)", "(0, 0, 1024, 70)", "(0, 70, 1024, 283)" } },
        // Without a title bar the grid starts at the holder's own y.
        { "no tools", { 0, 30, 768, 1024 }, true, true, false, true,
            { "(0, 779, 768, 245)", "(0, 609, 768, 170)", "none", "(0, 30, 768, 609)" } },
        { "grid only", { 0, 0, 768, 1024 }, false, false, false, true, { "none", "none", "none", "(0, 0, 768, 1024)" } },
    };
    for (const Case &c : cases) {
        // The lambda is wrapped by hand because both branches of a conditional must have one
        // common type.
        const HomeLayout::HomePageFrames f = HomeLayout::fullPageFrames(c.frame, c.notifications ? present : HomeLayout::PreferredSize(),
            c.printer ? present : HomeLayout::PreferredSize(), c.tools ? HomeLayout::PreferredSize(tools) : HomeLayout::PreferredSize(),
            c.sources ? present : HomeLayout::PreferredSize());
        EXPECT_EQ(describeHomeLayoutFrame(f.notifications), c.expected[0]) << c.name;
        EXPECT_EQ(describeHomeLayoutFrame(f.printerSelection), c.expected[1]) << c.name;
        EXPECT_EQ(describeHomeLayoutFrame(f.tools), c.expected[2]) << c.name;
        EXPECT_EQ(describeHomeLayoutFrame(f.contentSources), c.expected[3]) << c.name;
    }
}

TEST(KRHomeScreenLayoutTest, SidebarPutsSourcesOnTopGearAtTheBottomAndBadgeAboveIt)
{
    // Keeps the sizes offered to the callbacks in the order they are asked, which shows what space
    // each part was measured in.
    QList<QSizeF> asked;
    const auto sources = [&](const QSizeF &size) {
        asked << size;
        return QSizeF(60, 240);
    };
    const auto tools = [&](const QSizeF &size) {
        asked << size;
        return QSizeF(60, 54);
    };
    // Takes at most 34 of the offered height, as a strip that would shrink if less room were left.
    const auto notifications = [&](const QSizeF &size) {
        asked << size;
        return QSizeF(60, std::min<qreal>(size.height(), 34));
    };
    // The parts are offered 60 of the 66 points of width. The gear ends at the bottom, 1024 - 54 =
    // 970, and the badge keeps 5 points above it: 970 - 5 - 34 = 931.
    const HomeLayout::HomePageFrames f = HomeLayout::sidebarFrames({ 66, 1024 }, notifications, tools, sources);
    EXPECT_EQ(describeHomeLayoutFrame(f.contentSources), "(0, 0, 60, 240)");
    EXPECT_EQ(describeHomeLayoutFrame(f.tools), "(0, 970, 60, 54)");
    EXPECT_EQ(describeHomeLayoutFrame(f.notifications), "(0, 931, 60, 34)");
    EXPECT_EQ(describeHomeLayoutFrame(f.printerSelection), "none");
    // The badge strip is measured in what the gear leaves.
    EXPECT_EQ(asked, (QList<QSizeF> { { 60, 1024 }, { 60, 1024 }, { 60, 970 } }));

    // With no gear the strip is placed from the full height, with the same gap of 5: 1024 - 5 - 34
    // = 985.
    const HomeLayout::HomePageFrames alone = HomeLayout::sidebarFrames({ 66, 1024 }, notifications, HomeLayout::PreferredSize(), HomeLayout::PreferredSize());
    EXPECT_EQ(describeHomeLayoutFrame(alone.notifications), "(0, 985, 60, 34)");
    EXPECT_EQ(describeHomeLayoutFrame(alone.contentSources), "none");
}

TEST(KRHomeScreenLayoutTest, TitleBarGeometry)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        bool sidebar;
        bool modern;
        // QMarginsF takes left, top, right, bottom. In the sidebar 2 + 50 + 2 fills the height of
        // 54.
        QMarginsF insets;
        // In the full bar the gadgets run from the right edge inwards: 768 - 50 = 718, then 668.
        // In the sidebar they run upwards, so the second lies at 2 - 50 = -48, outside the bar.
        QList<QRectF> gadgets; // two gadgets
    } cases[] = {
        { "full", { 768, 70 }, false, true, { 0, 20, 0, 0 }, { { 718, 20, 50, 50 }, { 668, 20, 50, 50 } } },
        { "full, older system", { 768, 50 }, false, false, { 0, 0, 0, 0 }, { { 718, 0, 50, 50 }, { 668, 0, 50, 50 } } },
        { "sidebar", { 60, 54 }, true, true, { 0, 2, 0, 2 }, { { 0, 2, 60, 50 }, { 0, -48, 60, 50 } } },
        { "sidebar, older system", { 60, 54 }, true, false, { 0, 2, 0, 2 }, { { 0, 2, 60, 50 }, { 0, -48, 60, 50 } } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HomeLayout::toolsInsets(c.sidebar, c.modern), c.insets) << c.name;
        EXPECT_EQ(HomeLayout::toolsGadgetFrames(c.size, 2, c.sidebar, c.modern), c.gadgets) << c.name;
        EXPECT_TRUE(HomeLayout::toolsGadgetFrames(c.size, 0, c.sidebar, c.modern).isEmpty()) << c.name;
    }
    // The offered height of 1e9 has no effect: the bar is 50 high, plus 20 for the status bar on a
    // modern system.
    EXPECT_EQ(HomeLayout::toolsFullSize({ 768, 1e9 }, true), QSizeF(768, 70));
    EXPECT_EQ(HomeLayout::toolsFullSize({ 768, 1e9 }, false), QSizeF(768, 50));
    // The title leaves 50 points free on both sides: 768 - 2 * 50 = 668.
    EXPECT_EQ(HomeLayout::toolsTitleFrame({ 768, 70 }, true), QRectF(50, 20, 668, 50));
    EXPECT_EQ(HomeLayout::toolsTitleFrame({ 1024, 50 }, false), QRectF(50, 0, 924, 50));
}

// The first panel fills its cell. Each later one gives up its leftmost point to the line, so a
// cell at 384 with width 384 becomes a panel at 385 with width 383, and the right edges stay put.
TEST(KRHomeScreenLayoutTest, PanelsAreSeparatedByOnePointLines)
{
    struct Case
    {
        QList<QRectF> cells;
        QList<QRectF> panels;
    } cases[] = {
        { {}, {} },
        { { { 0, 0, 768, 245 } }, { { 0, 0, 768, 245 } } },
        { { { 0, 0, 384, 245 }, { 384, 0, 384, 245 } }, { { 0, 0, 384, 245 }, { 385, 0, 383, 245 } } },
        { { { 0, 0, 341, 245 }, { 341, 0, 341, 245 }, { 682, 0, 341, 245 } },
            { { 0, 0, 341, 245 }, { 342, 0, 340, 245 }, { 683, 0, 340, 245 } } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(HomeLayout::notificationPanelFrames(c.cells), c.panels) << c.cells.size();
}

// The header is the title's height plus 12 above and 12 below, with 46 as the floor. A title of 22
// gives exactly 46, and 23 is the first to raise it, to 47.
TEST(KRHomeScreenLayoutTest, PanelHeaderIsNeverLowerThan46Points)
{
    struct Case
    {
        QSizeF title;
        qreal headerHeight;
    } cases[] = { { { 120, 0 }, 46 }, { { 120, 19 }, 46 }, { { 120, 22 }, 46 }, { { 120, 23 }, 47 }, { { 300, 40 }, 64 } };
    for (const Case &c : cases) {
        const HomeLayout::PanelHeader header = HomeLayout::panelHeader(384, c.title);
        EXPECT_EQ(header.background, QRectF(0, 0, 384, c.headerHeight)) << c.title.height();
        EXPECT_EQ(header.title, QRectF(QPointF(16, 12), c.title)) << c.title.height();
    }
}
