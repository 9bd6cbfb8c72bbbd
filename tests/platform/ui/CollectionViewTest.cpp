/*
 * Lays out a two-dimensional grid inside a window and checks its frames, cell reuse, selection and
 * updates through simulated touches. Grid acts as both data source and delegate: the collection
 * view asks it for counts and cells and reports selections back to it. The fixture builds and lays
 * out the view before each test body, so the bodies can read frames at once. Changing the item
 * count in Grid alone does nothing until the view is told of it.
 */
#include "UITestFixture.h"

#include "platform/ui/CollectionView.h"

using namespace platform::ui;

namespace {

class Grid : public CollectionViewDataSource, public CollectionViewDelegate
{
public:
    int items = 40;
    std::vector<IndexPath> selected;
    int numberOfItemsInSection(CollectionView *, int) override { return items; }
    CollectionViewCell *cellForItemAtIndexPath(CollectionView *collection, const IndexPath &path) override
    {
        // Cells come from the view's reuse pool, so scrolling can hand an old cell to a new path.
        return collection->dequeueReusableCell(QStringLiteral("tile"), path);
    }
    void didSelectItemAtIndexPath(CollectionView *, const IndexPath &path) override { selected.push_back(path); }
};

class CollectionViewTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        collection = new CollectionView(QRectF(0, 0, 375, 667));
        collection->setItemSize(QSizeF(100, 100));
        collection->setSectionInset(EdgeInsets(10, 10, 10, 10));
        collection->setDataSource(&grid);
        collection->setDelegate(&grid);
        window->addSubview(collection);
        window->layoutIfNeeded();
    }
    Grid grid;
    CollectionView *collection = nullptr;
};

} // namespace

// Each gap is 55 / 2 = 27.5, which puts the second column at 10 + 100 + 27.5 = 137.5. Lines start
// every 110 points from 10; the sixth starts at 560 and a seventh would start at 670, below the
// 667-point view, hence 6 * 3 = 18 cells.
TEST_F(CollectionViewTest, FlowLayoutWrapsAndSpreadsTheSpareWidth)
{
    // 355 points of width hold three 100-point items; the 55 spare points share two gaps.
    EXPECT_EQ(collection->frameForItemAtIndexPath({ 0, 0 }), QRectF(10, 10, 100, 100));
    EXPECT_EQ(collection->frameForItemAtIndexPath({ 0, 1 }), QRectF(137.5, 10, 100, 100));
    EXPECT_EQ(collection->frameForItemAtIndexPath({ 0, 2 }), QRectF(265, 10, 100, 100));
    EXPECT_EQ(collection->frameForItemAtIndexPath({ 0, 3 }), QRectF(10, 120, 100, 100));
    // 14 lines of 100 with 13 gaps of 10 and the insets.
    EXPECT_EQ(collection->contentSize().height(), 20 + 14 * 100 + 13 * 10);
    // Only the lines on screen have cells.
    EXPECT_EQ(collection->visibleCells().size(), 18u);
}

TEST_F(CollectionViewTest, TapSelectsAndScrollingReusesCells)
{
    // The point lies in the second column (137.5 to 237.5) and the second line (120 to 220), so it
    // hits item 3 + 1 = 4.
    testsupport::tap(*window, QPointF(180, 170));
    EXPECT_EQ(grid.selected, std::vector<IndexPath>({ { 0, 4 } }));
    EXPECT_TRUE(collection->cellForItemAtIndexPath({ 0, 4 })->isSelected());
    // The content is 1550 points high, so 800 is below the largest offset of 1550 - 667 = 883.
    collection->setContentOffset(QPointF(0, 800));
    for (CollectionViewCell *cell : collection->visibleCells())
        EXPECT_TRUE(
            collection->frameForItemAtIndexPath(*collection->indexPathForCell(cell)).intersects(collection->bounds()));
}

TEST_F(CollectionViewTest, InsertionWithMismatchedCountReloads)
{
    grid.items = 42;
    // One insertion into 40 items would give 41, but the data source answers 42; the view must end
    // with the data source's count.
    collection->insertItemsAtIndexPaths({ { 0, 40 } });
    EXPECT_EQ(collection->numberOfItemsInSection(0), 42);
}

TEST_F(CollectionViewTest, AFingerThatLeavesItsItemUnhighlightsItAndSelectsNothing)
{
    // With scrolling off, the long sideways move below cannot be taken over as a scroll, which
    // leaves only the highlight rules to test.
    collection->setScrollEnabled(false);
    testsupport::press(*window, QPointF(60, 60));
    CollectionViewCell *first = collection->cellForItemAtIndexPath({ 0, 0 });
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isHighlighted());
    // Still inside: still highlighted.
    testsupport::move(*window, QPointF(70, 70));
    EXPECT_TRUE(first->isHighlighted());
    // Out onto the next item: neither is highlighted, and lifting there selects neither.
    testsupport::move(*window, QPointF(180, 60));
    EXPECT_FALSE(first->isHighlighted());
    EXPECT_FALSE(collection->cellForItemAtIndexPath({ 0, 1 })->isHighlighted());
    testsupport::release(*window, QPointF(180, 60));
    EXPECT_TRUE(grid.selected.empty());
    EXPECT_TRUE(collection->indexPathsForSelectedItems().empty());
}
