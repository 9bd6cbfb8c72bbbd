/*
 * Checks a horizontally paging view that loads view controllers on demand. Pages supplies the page
 * count and the controllers and logs index changes, while each Page logs its appearance calls. A
 * test sets the count, calls reloadData(), then scrolls or resizes, and reads back which indexes
 * are loaded, where the page views sit and what was logged. A new count has no effect until the
 * next reloadData().
 */
#include "UIFixture.h"

#include "Sources/ui/KRViewControllersScrollView.h"

#include "platform/ui/ViewController.h"

#include <QtCore/QStringList>

using platform::ui::ViewController;

namespace {

// Logs just the two calls that mark a page being loaded and being dropped.
class Page : public ViewController
{
public:
    void viewWillAppear(bool) override { log << "willAppear"; }
    void viewDidDisappear(bool) override { log << "didDisappear"; }
    QStringList log;
};

// Plays data source and delegate in one object. It owns the pages it has made, so their logs can
// still be read after the scroll view has dropped them.
class Pages : public KRViewControllersScrollViewDataSource, public KRViewControllersScrollViewDelegate
{
public:
    unsigned numberOfPagesInViewControllersScrollView(KRViewControllersScrollView *) override { return count; }
    std::shared_ptr<ViewController> viewControllerForPageAtIndex(unsigned index, KRViewControllersScrollView *) override
    {
        // Fills the list up to the requested index, so a request for page 3 with two pages made
        // creates 2 and 3. Asking again for an index returns the same page.
        while (made.size() <= index)
            made.push_back(std::make_shared<Page>());
        return made[index];
    }
    void viewControllersScrollViewWillChangeCurrentPageIndex(KRViewControllersScrollView *v) override
    {
        // The cast to int makes the unsigned NoPage readable in the log, as -1.
        changes << QStringLiteral("will %1").arg(int(v->currentPageIndex()));
    }
    void viewControllersScrollViewDidChangeCurrentPageIndex(KRViewControllersScrollView *v) override
    {
        changes << QStringLiteral("did %1").arg(int(v->currentPageIndex()));
    }

    unsigned count = 0;
    std::vector<std::shared_ptr<Page>> made;
    QStringList changes;
};

// Reduces the loaded entries to their page indexes. The order is the container's own, and the
// tests expect it to be ascending.
std::vector<unsigned> loaded(const KRViewControllersScrollView &view)
{
    std::vector<unsigned> result;
    for (const auto &entry : view.visibleViewControllers())
        result.push_back(entry.first);
    return result;
}

} // namespace

class KRViewControllersScrollViewTest : public KRUITest
{
protected:
    void SetUp() override
    {
        KRUITest::SetUp();
        // Follows the base SetUp, which would otherwise put the phone size back. The screen then
        // matches the 500 by 400 view.
        platform::Device::current().setMainScreen(QSizeF(500, 400), 2);
        pages.setDataSource(&source);
        pages.setDelegate(&source);
    }

    // Declared before pages and so destroyed after it, because pages is given raw pointers to this
    // object.
    Pages source;
    KRViewControllersScrollView pages { QRectF(0, 0, 500, 400) };
};

TEST_F(KRViewControllersScrollViewTest, LoadsTheVisiblePagesAndTheirNeighboursOnly)
{
    EXPECT_EQ(pages.currentPageIndex(), KRViewControllersScrollView::NoPage);
    pages.scrollView()->setContentSize(QSizeF(3000, 400)); // no current page yet: no scroll
    EXPECT_EQ(pages.contentOffset(), QPointF(0, 0));

    source.count = 6;
    pages.reloadData();
    EXPECT_EQ(loaded(pages), (std::vector<unsigned> { 0, 1 }));
    EXPECT_EQ(pages.currentPageIndex(), 0u);
    EXPECT_EQ(pages.viewControllerAtIndex(1)->view()->frame(), QRectF(500, 0, 500, 400));

    pages.scrollToPageAtIndex(3, false);
    // The loaded range is the current page with one neighbour on either side, here 3 - 1 to 3 + 1.
    // At page 0 there is no left neighbour, hence 0 and 1 above.
    EXPECT_EQ(loaded(pages), (std::vector<unsigned> { 2, 3, 4 }));
    EXPECT_EQ(source.made[0]->log, QStringList({ "willAppear", "didDisappear" }));
    // "will" sees the old index and "did" the new one: the reload goes from -1 to 0, and the jump
    // goes from 0 to 3 without reporting 1 or 2.
    EXPECT_EQ(source.changes, QStringList({ "will -1", "did 0", "will 0", "did 3" }));
    pages.scrollToPageAtIndex(6, false); // beyond the last page: ignored
    EXPECT_EQ(pages.currentPageIndex(), 3u);
}

TEST_F(KRViewControllersScrollViewTest, ReloadKeepsPagesUnlessTheCountChanges)
{
    source.count = 3;
    pages.reloadData();
    pages.reloadData();
    EXPECT_EQ(source.made[0]->log, QStringList({ "willAppear" }));

    source.count = 4;
    // The pointer stays valid across the reload because made still owns the page. The same object
    // is handed out again, so its log gains a second "willAppear".
    auto *before = source.made[0].get();
    pages.reloadData();
    // Dropped without appearance calls, then loaded again.
    EXPECT_EQ(before->log, QStringList({ "willAppear", "willAppear" }));
    EXPECT_EQ(loaded(pages), (std::vector<unsigned> { 0, 1 }));
}

TEST_F(KRViewControllersScrollViewTest, CurrentPageRoundsTheOffset)
{
    source.count = 3;
    pages.reloadData();
    struct Case
    {
        qreal pages;
        unsigned expected;
    };
    // Halves round up, so offset 250 is page 1 while 245 is still page 0. An offset of 1300 would
    // round to 3 and is held at the last page, 2.
    for (const Case &c : { Case { 0.5, 1 }, Case { 0.49, 0 }, Case { 2.6, 2 }, Case { 1.5, 2 } }) {
        pages.scrollView()->setContentOffset(QPointF(c.pages * 500, 0));
        EXPECT_EQ(pages.currentPageIndex(), c.expected) << c.pages;
    }
}

TEST_F(KRViewControllersScrollViewTest, NarrowPagesLeaveSideStripsThatStillScroll)
{
    pages.setPageWidth(300);
    pages.layoutSubviews();
    // The page strip is centred: (500 - 300) / 2 leaves 100 on either side. The points at x = 50
    // and x = 450 fall in those margins, yet hit the scroll view.
    EXPECT_EQ(pages.scrollView()->frame(), QRectF(100, 0, 300, 400));
    EXPECT_EQ(pages.hitTest(QPointF(50, 200)), pages.scrollView());
    EXPECT_EQ(pages.hitTest(QPointF(450, 200)), pages.scrollView());

    // The page width keeps its share of the view: 300 of 500 becomes 600 of 1000, with margins of
    // 200.
    pages.setFrame(QRectF(0, 0, 1000, 400));
    EXPECT_EQ(pages.pageWidth(), 600);
    EXPECT_EQ(pages.scrollView()->frame(), QRectF(200, 0, 600, 400));

    // With autoresizing off the width stays at 600, even though the view is now narrower than a
    // page.
    pages.setAutoresizePageWidth(false);
    pages.setFrame(QRectF(0, 0, 500, 400));
    EXPECT_EQ(pages.pageWidth(), 600);
}

TEST_F(KRViewControllersScrollViewTest, PageContentInsetShrinksEveryPage)
{
    source.count = 2;
    pages.setPageContentInset(platform::ui::EdgeInsets(10, 20, 30, 40)); // left, top, right, bottom
    pages.reloadData();
    // Page 1 starts at x = 500, so the inset gives 500 + 10 and 20 for the origin, 500 - 10 - 30 =
    // 460 for the width and 400 - 20 - 40 = 340 for the height.
    EXPECT_EQ(pages.viewControllerAtIndex(1)->view()->frame(), QRectF(510, 20, 460, 340));
}
