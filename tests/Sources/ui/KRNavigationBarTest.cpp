/*
 * Checks how a navigation bar of 320 x 44 turns the top item of its stack into cells and a title,
 * and how the stack itself behaves. Tests put items with views of known size into the bar by
 * pushing or setting them, then read the frames, which follow without an explicit layout call. The
 * bar makes itself the delegate of the items it holds, and a changed button title reaches it and
 * makes it build new cells. Pointers to cells therefore do not outlast such a change.
 */
#include "Sources/ui/KRBarButton.h"
#include "Sources/ui/KRBarButtonItem.h"
#include "Sources/ui/KRNavigationBar.h"
#include "Sources/ui/KRNavigationBarCell.h"
#include "Sources/ui/KRNavigationItem.h"

#include "platform/ui/Animation.h"

#include <gtest/gtest.h>

using platform::ui::View;

namespace {

// A custom view of a fixed fitting size.
class FixedView : public View
{
public:
    explicit FixedView(QSizeF size)
        : m_size(size)
    {
        setFrame(QRectF(QPointF(), size));
    }
    QSizeF sizeThatFits(const QSizeF &) const override { return m_size; }

private:
    QSizeF m_size;
};

// Wraps a view of known size as the item's custom view, which is what the bar needs to show an
// item at all.
std::shared_ptr<platform::ui::BarButtonItem> itemOfWidth(qreal width, qreal height = 30)
{
    return std::make_shared<platform::ui::BarButtonItem>(new FixedView(QSizeF(width, height)));
}

class KRNavigationBarTest : public ::testing::Test
{
protected:
    // Runs after bar has been built but before the test's own body, so animations started by the
    // tests finish inside the call.
    KRNavigationBarTest() { platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate); }
    KRNavigationBar bar { QRectF(0, 0, 320, 44) };
};

} // namespace

TEST_F(KRNavigationBarTest, CellsAreLaidOutFromTheEdgesInwardsWithinTheWidthLimits)
{
    auto item = std::make_shared<KRNavigationItem>();
    item->setLeftBarButtonItems({ itemOfWidth(40), itemOfWidth(60) });
    item->setRightBarButtonItems({ itemOfWidth(200), itemOfWidth(60, 20) });
    bar.pushNavigationItem(item, false);

    ASSERT_EQ(bar.leftItemCells().size(), 2);
    // Cells start 8 points from the edge and stand 8 apart: 8 + 40 + 8 = 56. Vertically they are
    // centred: (44 - 30) / 2 = 7.
    EXPECT_EQ(bar.leftItemCells()[0]->frame(), QRectF(8, 7, 40, 30));
    EXPECT_EQ(bar.leftItemCells()[1]->frame(), QRectF(56, 7, 60, 30));
    ASSERT_EQ(bar.rightItemCells().size(), 2);
    // The first right item is outermost, clamped to 150.
    EXPECT_EQ(bar.rightItemCells()[0]->frame(), QRectF(162, 7, 150, 30));
    // From the right the first cell starts at 320 - 8 - 150 = 162, and this one at 162 - 8 - 60 =
    // 94.
    EXPECT_EQ(bar.rightItemCells()[1]->frame(), QRectF(94, 12, 60, 20));

    // The setter lays the current cells out again by itself; 40 is raised to 100.
    bar.setMinBarButtonItemWidth(100);
    EXPECT_EQ(bar.leftItemCells()[0]->frame().width(), 100);
    // The custom view follows its cell.
    EXPECT_EQ(bar.leftItemCells()[0]->barButtonItem()->customView()->frame(), QRectF(0, 0, 100, 30));
}

TEST_F(KRNavigationBarTest, TitleIsCentredOnTheBarThenKeptBetweenTheItems)
{
    struct Case
    {
        qreal titleWidth, leftWidth, rightWidth;
        QRectF expected;
    };
    const Case cases[] = {
        // Fits centred.
        { 100, 40, 40, QRectF(110, 12, 100, 20) },
        // Fits, but centred it would overlap the right item: shifted left just enough.
        // Limits: L = 8 + 40 + 8 = 56, R = 320 - 8 - 120 - 8 = 184.
        { 120, 40, 120, QRectF(64, 12, 120, 20) },
        // Too long: clipped to the space between the items.
        { 400, 40, 120, QRectF(56, 12, 128, 20) },
    };
    // Centred, the title of 120 would run from 100 to 220, past R = 184, so it moves to 184 - 120
    // = 64. The title of 400 gets only the 184 - 56 = 128 points between the limits. The first
    // fits at (320 - 100) / 2 = 110.
    for (const Case &c : cases) {
        auto item = std::make_shared<KRNavigationItem>();
        item->setTitleView(new FixedView(QSizeF(c.titleWidth, 20)));
        item->setLeftBarButtonItem(itemOfWidth(c.leftWidth));
        item->setRightBarButtonItem(itemOfWidth(c.rightWidth));
        bar.setItems({ item });
        ASSERT_NE(bar.titleView(), nullptr);
        EXPECT_EQ(bar.titleView()->frame(), c.expected) << c.titleWidth << " " << c.rightWidth;
    }
}

TEST_F(KRNavigationBarTest, StackOperations)
{
    auto a = std::make_shared<KRNavigationItem>(QStringLiteral("A"));
    auto b = std::make_shared<KRNavigationItem>(QStringLiteral("B"));
    auto c = std::make_shared<KRNavigationItem>(QStringLiteral("C"));
    auto stranger = std::make_shared<KRNavigationItem>(QStringLiteral("X"));
    // The last item of the list becomes the current one.
    bar.setItems({ a, b, c });
    EXPECT_EQ(bar.currentItem(), c);
    EXPECT_EQ(c->delegate(), &bar);

    // An item that is not in the stack and one already on top both give an empty result and leave
    // the stack alone.
    EXPECT_TRUE(bar.popToNavigationItem(stranger, false).isEmpty());
    EXPECT_TRUE(bar.popToNavigationItem(c, false).isEmpty());
    EXPECT_EQ(bar.items().size(), 3);
    EXPECT_EQ(bar.currentItem(), c);

    // The removed items come back from the top down. They also lose the bar as their delegate,
    // while the one now on top keeps it.
    EXPECT_EQ(bar.popToNavigationItem(a, false), (QList<KRNavigationBar::ItemPtr> { c, b }));
    EXPECT_EQ(bar.currentItem(), a);
    EXPECT_EQ(c->delegate(), nullptr);
    EXPECT_EQ(a->delegate(), &bar);

    // An item that was popped can be pushed again.
    bar.pushNavigationItem(b, false);
    EXPECT_EQ(bar.popNavigationItemAnimated(false), b);
    EXPECT_EQ(bar.topItem(), a);
}

TEST_F(KRNavigationBarTest, OnlyItemsWithACustomViewAreShownAndTitleChangesRebuildTheCells)
{
    auto plain = std::make_shared<platform::ui::BarButtonItem>(QStringLiteral("Plain"), platform::ui::BarButtonItem::Style::Plain);
    // The factory returns a plain pointer, and the shared pointer takes over its deletion.
    std::shared_ptr<KRBarButtonItem> own(KRBarButtonItem::barButtonItem());
    own->setTitle(QStringLiteral("Edit"));
    auto item = std::make_shared<KRNavigationItem>(QStringLiteral("Title"));
    item->setLeftBarButtonItem(plain);
    item->setRightBarButtonItem(own);
    bar.pushNavigationItem(item, false);
    // The plain item is skipped because it has a title but no custom view.
    EXPECT_TRUE(bar.leftItemCells().isEmpty());
    ASSERT_EQ(bar.rightItemCells().size(), 1);
    QPointer<KRNavigationBarCell> before = bar.rightItemCells().first();
    // The width is copied now, since the cell is deleted by the title change below.
    const qreal narrow = before->frame().width();

    own->setTitle(QStringLiteral("A much longer title"));
    ASSERT_EQ(bar.rightItemCells().size(), 1);
    EXPECT_TRUE(before.isNull());
    EXPECT_GT(bar.rightItemCells().first()->frame().width(), narrow);
    // The button survived the rebuild and sits in the new cell.
    EXPECT_EQ(own->button()->superview(), bar.rightItemCells().first());
    // The title label is the bar's own.
    ASSERT_NE(bar.titleView(), nullptr);
}
