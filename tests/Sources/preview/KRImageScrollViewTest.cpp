/*
 * Checks the paging of KRImageScrollView on two levels. The static calculations of
 * KRImageScrollViewPaging run through plain values, without a view. The fixture tests then drive a
 * real row by laying it out, moving its content offset and reloading it. There a single
 * CountingPageSource is both data source and delegate: it hands out a new controller for each page
 * asked for and logs creations, removals and page changes as text in one list. That list keeps
 * growing, so a test clears it before the step whose calls it wants to compare.
 */
#include "Sources/preview/KRImageScrollView.h"

#include "platform/Device.h"


#include <gtest/gtest.h>

namespace {

struct PagingRangeCase
{
    const char *name;
    quint64 index;
    quint64 pages;
    // A start and a length, not a first and a last page: for the last of five pages { 3, 2 } means
    // pages 3 and 4.
    KRImagePageRange range;
};

TEST(KRImageScrollViewPagingTest, ARangeHoldsThePageAndItsNeighbours)
{
    // The range is cut off at both ends of the row. Page 2 of five has both neighbours and gives
    // three pages from 1, while page 0 has none before it and gives only two from 0.
    const PagingRangeCase cases[] = {
        { "one page", 0, 1, { 0, 1 } },
        { "first of five", 0, 5, { 0, 2 } },
        { "middle of five", 2, 5, { 1, 3 } },
        { "last of five", 4, 5, { 3, 2 } },
        { "second of two", 1, 2, { 0, 2 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(KRImageScrollViewPaging::rangeForPageAtIndex(c.index, c.pages), c.range) << c.name;
}

TEST(KRImageScrollViewPagingTest, TheOffsetPicksTheNearestPage)
{
    struct Case
    {
        double offset;
        quint64 page;
    };
    // Half a page or more past a page's start shows the next page; less keeps it.
    const Case cases[] = { { 0, 0 }, { 149.9, 0 }, { 150, 1 }, { 300, 1 }, { 449, 1 }, { 450, 2 }, { -10, 0 },
        { -299, 0 }, { -1e9, 0 } };
    // With pages 300 wide, 149.9 is still under the half mark of 150 and keeps page 0, while 450
    // is one and a half pages and gives page 2. Negative offsets have to stop at 0, because the
    // index is unsigned and would otherwise wrap to a huge page number.
    for (const auto &c : cases)
        EXPECT_EQ(KRImageScrollViewPaging::pageIndexForOffset(c.offset, 300), c.page) << c.offset;
    // Before the row has a size the page width is 0, and dividing by it has no useful result, so
    // page 0 is expected whatever the offset.
    EXPECT_EQ(KRImageScrollViewPaging::pageIndexForOffset(500, 0), 0u) << "no width yet";
}

TEST(KRImageScrollViewPagingTest, TheCurrentPageStaysAmongThePages)
{
    using P = KRImageScrollViewPaging;
    EXPECT_EQ(P::currentPageIndexForNumberOfPages(std::nullopt, 4), 0u) << "first layout";
    EXPECT_EQ(P::currentPageIndexForNumberOfPages(2, 4), 2u);
    // An index past the end falls back to the last page: with 4 pages, 7 becomes 3.
    EXPECT_EQ(P::currentPageIndexForNumberOfPages(7, 4), 3u) << "fewer pages than the index";
    // Without pages the result is no index at all rather than 0, so an empty row can be told from
    // one that shows its first page.
    EXPECT_EQ(P::currentPageIndexForNumberOfPages(3, 0), std::nullopt) << "no pages";
}

TEST(KRImageScrollViewPagingTest, APhoneRowTurnedByAQuarterSwapsItsPageSize)
{
    const QSizeF frame(300, 500);
    const double pi = 3.14159265358979;
    EXPECT_EQ(KRImageScrollViewPaging::pageSize(frame, 2 * pi, false), frame);
    // The quarter turn has a tolerance: 0.05 radians off still swaps the sides, 0.2 off, as
    // checked below, does not.
    EXPECT_EQ(KRImageScrollViewPaging::pageSize(frame, pi / 2 + 0.05, false), frame.transposed());
    EXPECT_EQ(KRImageScrollViewPaging::pageSize(frame, 3 * pi / 2, false), frame.transposed());
    EXPECT_EQ(KRImageScrollViewPaging::pageSize(frame, pi / 2 + 0.2, false), frame);
    // The last argument marks a tablet; with it set, even an exact quarter turn leaves the frame
    // as it is.
    EXPECT_EQ(KRImageScrollViewPaging::pageSize(frame, pi / 2, true), frame) << "tablets never swap";
}

// Pages numbered by their index; the calls are recorded.
class CountingPageSource : public KRImageScrollViewDataSource, public KRImageScrollViewDelegate
{
public:
    std::optional<quint64> pages = 5;
    // When false the source answers with an empty optional, which is a different answer from an
    // optional holding a null controller.
    bool makesPages = true;
    QStringList calls;
    // Maps a controller back to the index it was made for. The raw pointers are only keys and keep
    // no controller alive.
    std::map<platform::ui::ViewController *, quint64> made;

    std::optional<quint64> numberOfPagesInImageScrollView(KRImageScrollView *) override { return pages; }
    std::optional<std::shared_ptr<platform::ui::ViewController>> imageScrollViewViewControllerForPageAtIndex(
        KRImageScrollView *, quint64 index) override
    {
        if (!makesPages)
            return std::nullopt;
        // Logged only after the check above, so a refused request leaves no entry; the test for a
        // missing page maker relies on an empty log.
        calls << QStringLiteral("make %1").arg(index);
        auto controller = std::make_shared<platform::ui::ViewController>();
        made[controller.get()] = index;
        return controller;
    }
    void imageScrollViewDidRemoveViewController(
        KRImageScrollView *, const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        calls << QStringLiteral("remove %1").arg(made[controller.get()]);
    }
    void imageScrollViewDidChangeCurrentPageIndex(KRImageScrollView *, quint64 index) override
    {
        calls << QStringLiteral("current %1").arg(index);
    }
    QList<quint64> indexes(const KRImageScrollView &row)
    {
        QList<quint64> result;
        for (const auto &controller : row.visiblePageViewControllers())
            result << made[controller.get()];
        return result;
    }
};

class KRImageScrollViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The idiom is shared by the whole process and decides whether a turned row swaps its page
        // size, so it is set before each test and put back to the phone afterwards.
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        row.setDataSource(&source);
        row.setDelegate(&source);
        row.setDistanceBetweenImages(4);
    }
    void TearDown() override { platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone); }

    // Declared before the row, so it is destroyed after it: the row is given a plain pointer to
    // this object as data source and delegate.
    CountingPageSource source;
    KRImageScrollView row { QRectF(0, 0, 300, 500) };
};

} // namespace

TEST_F(KRImageScrollViewTest, TheFirstLayoutMakesTheFirstPageAndItsNeighbour)
{
    EXPECT_TRUE(row.isPagingEnabled());
    EXPECT_FALSE(row.showsHorizontalScrollIndicator());
    EXPECT_FALSE(row.scrollsToTop());
    row.layoutSubviews();
    // Five pages of 300 make a content width of 1500.
    EXPECT_EQ(row.contentSize(), QSizeF(1500, 500));
    EXPECT_EQ(row.currentPageIndex(), 0u);
    EXPECT_EQ(source.indexes(row), (QList<quint64> { 0, 1 }));
    EXPECT_EQ(source.calls, (QStringList { "make 0", "make 1" })) << "no page change at the first page";
    const auto pages = row.visiblePageViewControllers();
    // Page 1 starts at 300. The distance of 4 is taken off on both sides, which gives x = 304 and
    // a width of 300 - 8 = 292.
    EXPECT_EQ(pages.at(1)->view()->frame(), QRectF(304, 0, 292, 500));
    EXPECT_EQ(pages.at(1)->view()->superview(), &row);
    EXPECT_EQ(pages.at(1)->appearanceState(), platform::ui::ViewController::AppearanceState::Appeared);
    EXPECT_EQ(row.currentVisiblePageViewController(), pages.at(0));
}

TEST_F(KRImageScrollViewTest, SwipingKeepsAtMostThreePagesAndReleasesTheOnesLeftBehind)
{
    row.layoutSubviews();
    source.calls.clear();
    // Offset 300 makes page 1 current. Pages 0 and 1 exist already, so only its new neighbour,
    // page 2, is asked for.
    row.setContentOffset(QPointF(300, 0));
    EXPECT_EQ(source.indexes(row), (QList<quint64> { 0, 1, 2 }));
    EXPECT_EQ(source.calls, (QStringList { "make 2", "current 1" }));
    // This copy keeps the controller of page 0 alive after the row lets go of it, so its final
    // state can still be read below.
    std::shared_ptr<platform::ui::ViewController> first = row.visiblePageViewControllers().first();

    source.calls.clear();
    row.setContentOffset(QPointF(600, 0));
    EXPECT_EQ(source.indexes(row), (QList<quint64> { 1, 2, 3 }));
    // The order matters here: the new neighbour is made first, then the page left behind is
    // removed, and the new current page is reported last.
    EXPECT_EQ(source.calls, (QStringList { "make 3", "remove 0", "current 2" }));
    EXPECT_EQ(first->appearanceState(), platform::ui::ViewController::AppearanceState::Disappeared);
    EXPECT_EQ(first->view()->superview(), nullptr);

    // Less than half a page further keeps the page; a jump to the end replaces all three.
    source.calls.clear();
    row.setContentOffset(QPointF(749, 0));
    EXPECT_TRUE(source.calls.isEmpty()) << source.calls.join(',').toStdString();
    row.setContentOffset(QPointF(1200, 0));
    EXPECT_EQ(source.indexes(row), (QList<quint64> { 3, 4 }));
    EXPECT_EQ(row.visiblePagesRange(), (KRImagePageRange { 3, 2 }));
    // Page 4 is current but has page 3 before it in the list, so it sits at position 1.
    EXPECT_EQ(row.currentVisiblePageViewController(), row.visiblePageViewControllers().at(1));
}

TEST_F(KRImageScrollViewTest, FewerPagesMakeTheLastPageCurrent)
{
    row.layoutSubviews();
    row.setContentOffset(QPointF(1200, 0));
    source.pages = 3;
    source.calls.clear();
    row.reloadData();
    // The current index was 4. With three pages left it becomes 2, and the offset follows to 2 *
    // 300 = 600.
    EXPECT_EQ(row.currentPageIndex(), 2u);
    EXPECT_EQ(row.contentOffset(), QPointF(600, 0));
    EXPECT_EQ(source.indexes(row), (QList<quint64> { 1, 2 }));
    // A reload tells nobody of the dropped pages.
    EXPECT_FALSE(source.calls.join(',').contains("remove"));
}

TEST_F(KRImageScrollViewTest, ACurrentPageSetFromOutsideIsShownAlsoWhenTheCountStays)
{
    row.layoutSubviews();
    row.setContentOffset(QPointF(600, 0));
    // The offset still points at page 2 at this moment. The reload has to follow the index set
    // here and move the offset to 300, not derive the index from the old offset.
    row.setCurrentPageIndex(1);
    row.reloadData();
    EXPECT_EQ(row.currentPageIndex(), 1u);
    EXPECT_EQ(row.contentOffset(), QPointF(300, 0));
    EXPECT_EQ(source.indexes(row), (QList<quint64> { 0, 1, 2 }));
}

TEST_F(KRImageScrollViewTest, OnePageHasNoNeighbours)
{
    source.pages = 1;
    row.layoutSubviews();
    EXPECT_EQ(source.indexes(row), (QList<quint64> { 0 }));
    EXPECT_EQ(row.visiblePagesRange(), (KRImagePageRange { 0, 1 }));
}

TEST_F(KRImageScrollViewTest, NoPagesOrNoPageMakerShowNothing)
{
    struct Case
    {
        const char *name;
        std::optional<quint64> pages;
        bool makesPages;
    };
    // Three ways to have nothing to show: a count of zero, no count at all, and a count of 4 from
    // a source that refuses to make pages.
    const Case cases[] = { { "no pages", 0, true }, { "no count", std::nullopt, true }, { "no maker", 4, false } };
    for (const auto &c : cases) {
        CountingPageSource empty;
        empty.pages = c.pages;
        empty.makesPages = c.makesPages;
        KRImageScrollView view(QRectF(0, 0, 300, 500));
        view.setDataSource(&empty);
        view.setDelegate(&empty);
        view.layoutSubviews();
        // Moving the offset checks the scrolling path as well as the layout: neither may create a
        // page or report a current one.
        view.setContentOffset(QPointF(300, 0));
        EXPECT_TRUE(view.visiblePageViewControllers().isEmpty()) << c.name;
        EXPECT_TRUE(empty.calls.isEmpty()) << c.name << empty.calls.join(',').toStdString();
        EXPECT_EQ(view.currentVisiblePageViewController(), nullptr) << c.name;
    }
}

TEST_F(KRImageScrollViewTest, ANullPageStandsInAsAnEmptyPage)
{
    class NullPages : public KRImageScrollViewDataSource
    {
    public:
        std::optional<quint64> numberOfPagesInImageScrollView(KRImageScrollView *) override { return 2; }
        std::optional<std::shared_ptr<platform::ui::ViewController>> imageScrollViewViewControllerForPageAtIndex(
            KRImageScrollView *, quint64) override
        {
            // The optional holds a value, but that value is a null controller. Unlike an empty
            // optional this counts as a page, so the row has to put a controller of its own in its
            // place.
            return std::shared_ptr<platform::ui::ViewController>();
        }
    } nulls;
    row.setDataSource(&nulls);
    row.layoutSubviews();
    ASSERT_EQ(row.visiblePageViewControllers().size(), 2);
    EXPECT_NE(row.visiblePageViewControllers().at(0), nullptr);
}
