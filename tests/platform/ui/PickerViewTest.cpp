#include "UITestFixture.h"

#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"

#include <QtGui/QWheelEvent>

using namespace platform::ui;

namespace {

// One wheel of page numbers; records what the user turned to.
class PickerPages : public PickerViewDataSource, public PickerViewDelegate
{
public:
    int numberOfComponentsInPickerView(PickerView *) override { return 1; }
    int numberOfRowsInComponent(PickerView *, int) override { return rows; }
    std::optional<QString> titleForRow(PickerView *, int row, int) override { return QString::number(row + 1); }
    void didSelectRow(PickerView *, int row, int component) override { chosen.push_back({ row, component }); }
    int rows = 10;
    std::vector<std::pair<int, int>> chosen;
};

class PickerViewTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        picker = new PickerView(QRectF(0, 100, 320, PickerView::DefaultHeight));
        picker->setDataSource(&pages);
        picker->setDelegate(&pages);
        window->addSubview(picker);
    }
    // The middle of the band, in window points.
    QPointF band() const { return QPointF(160, 100 + PickerView::DefaultHeight / 2); }

    PickerPages pages;
    PickerView *picker = nullptr;
};

} // namespace

TEST_F(PickerViewTest, SelectionIsClampedAndNotReported)
{
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 10);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    picker->selectRow(4, 0, true);
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    picker->selectRow(40, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 9);
    picker->selectRow(-3, 0, false);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    picker->selectRow(2, 1, false); // no such wheel
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_TRUE(pages.chosen.empty());

    // Fewer rows after a reload keep the selection inside them; none leave nothing selected.
    picker->selectRow(8, 0, false);
    pages.rows = 3;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    pages.rows = 0;
    picker->reloadAllComponents();
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
    EXPECT_EQ(picker->sizeThatFits(QSizeF()), QSizeF(PickerView::DefaultWidth, PickerView::DefaultHeight));
}

TEST_F(PickerViewTest, TapsDragsAndTheMouseWheelTurnItAndReportTheRow)
{
    picker->selectRow(4, 0, false);
    // A tap two rows below the band.
    testsupport::tap(*window, band() + QPointF(0, 2 * PickerView::RowHeight));
    EXPECT_EQ(picker->selectedRowInComponent(0), 6);
    // Dragging down three rows brings earlier pages into the band.
    testsupport::drag(*window, band(), band() + QPointF(0, 3 * PickerView::RowHeight + 5));
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    // A drag far past the first row stops on it.
    testsupport::drag(*window, band() - QPointF(0, 80), band() + QPointF(0, 100));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    // Qt hands a wheel event to the widget under the pointer.
    const QPointF local(160, PickerView::DefaultHeight / 2);
    QWheelEvent notch(local, picker->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(picker, &notch);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    // A tap in the band changes nothing and tells nothing.
    testsupport::tap(*window, band());
    const std::vector<std::pair<int, int>> expected { { 6, 0 }, { 3, 0 }, { 0, 0 }, { 1, 0 } };
    EXPECT_EQ(pages.chosen, expected);
}

TEST_F(PickerViewTest, InAScrollViewTheDragTurnsTheWheelNotTheScrollView)
{
    auto *scroll = new ScrollView(QRectF(0, 0, 375, 667));
    scroll->setContentSize(QSizeF(375, 2000));
    window->addSubview(scroll);
    scroll->addSubview(picker);
    testsupport::drag(*window, band(), band() - QPointF(0, 2 * PickerView::RowHeight));
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}
