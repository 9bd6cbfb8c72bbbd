/*
 * Drives a number cell through its two-segment stepper and an edit cell through its text field,
 * checking values, callbacks and layout. One recorder acts as both delegate and data source, so a
 * test can choose the step sizes and read back the changes they caused. A simulated tap selects a
 * segment, runs the cell's tap handler and clears the selection again. Bounds are set before the
 * start value, and the results show both ordinary steps and steps whose sum would leave the 64-bit
 * range.
 */
#include "UIFixture.h"

#include "Sources/ui/KRNumbersControlCell.h"
#include "Sources/ui/KRSegmentedControl.h"
#include "Sources/ui/KRTabBar.h"
#include "Sources/ui/MPEditControlCell.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/Label.h"

#include <limits>

namespace {

constexpr qint64 Max = std::numeric_limits<qint64>::max();
constexpr qint64 Min = std::numeric_limits<qint64>::min();

class Recorder : public KRSegmentedControlCellDelegate, public KRNumbersControlCellDataSource
{
public:
    void segmentedControllCellDidChangeValue(KRSegmentedControlCellBase *, qint64 value, qint64 old) override
    {
        // The new value comes first and the old one second, so a step from 1 to 2 is stored as {
        // 2, 1 }.
        changes.push_back({ value, old });
    }
    std::optional<qint64> incrementValueForCell(KRNumbersControlCell *, qint64) override { return up; }
    std::optional<qint64> decrementValueForCell(KRNumbersControlCell *, qint64) override { return down; }

    std::vector<std::pair<qint64, qint64>> changes;
    // Both stay empty until a test fills them, so a cell that asks earlier gets no step size from
    // here.
    std::optional<qint64> up, down;
};

// A tap on the minus (0) or plus (1) segment as the stepper reports it.
void tapSegment(KRNumbersControlCell &cell, qint64 segment)
{
    // The handler takes no argument, so the segment has to be selected before it is called.
    cell.stepper()->setSelectedSegmentIndex(segment);
    cell.segmentControlTap();
    cell.stepper()->setSelectedItem(nullptr);
}

std::pair<bool, bool> segmentsEnabled(KRNumbersControlCell &cell)
{
    return { cell.stepper()->items()[0]->isEnabled(), cell.stepper()->items()[1]->isEnabled() };
}

using KRNumbersControlCellTest = KRUITest;

} // namespace

TEST_F(KRNumbersControlCellTest, StepsWithinTheBoundsAndReportsEachChangeOnce)
{
    KRNumbersControlCell cell;
    Recorder recorder;
    cell.setDelegate(&recorder);
    EXPECT_EQ(cell.accessoryView(), cell.segmentedControl());
    EXPECT_EQ(cell.stepper()->frame().size(), QSizeF(90, 30));
    EXPECT_EQ(cell.maxValue(), Max);
    for (const char *name :
        { "stepper-control-left", "stepper-control-left-prsd", "stepper-control-right", "stepper-control-right-prsd" })
        EXPECT_FALSE(platform::NamedImageCache::imageNamed(QString::fromLatin1(name)).isNull()) << name;

    cell.setMaxValue(99);
    cell.setMinValue(1);
    // The value was 0 before this, so the record starts with { 1, 0 }. As 1 is also the minimum,
    // the minus segment goes off.
    cell.setValue(1);
    EXPECT_EQ(segmentsEnabled(cell), std::pair(false, true));
    // No data source is set yet, so the cell steps by 1.
    tapSegment(cell, 1);
    EXPECT_EQ(cell.value(), 2);
    EXPECT_EQ(recorder.changes, (std::vector<std::pair<qint64, qint64>> { { 1, 0 }, { 2, 1 } }));
    EXPECT_EQ(segmentsEnabled(cell), std::pair(true, true));

    recorder.changes.clear();
    cell.setValue(2);
    EXPECT_TRUE(recorder.changes.empty());

    // Steps of 2 up to a maximum of 7 stop on it; a step of 5 down from 3 lands on the minimum.
    cell.setDataSource(&recorder);
    recorder.up = 2;
    recorder.down = 5;
    cell.setMaxValue(7);
    std::vector<qint64> seen;
    for (int i = 0; i < 4; ++i) {
        // From 2 the steps give 4 and 6; 8 is held to 7, and the fourth tap changes nothing.
        tapSegment(cell, 1);
        seen.push_back(cell.value());
    }
    EXPECT_EQ(seen, (std::vector<qint64> { 4, 6, 7, 7 }));
    EXPECT_EQ(segmentsEnabled(cell), std::pair(true, false));
    cell.setValue(3);
    // 3 - 5 = -2 lies below the minimum, so the value becomes 1.
    tapSegment(cell, 0);
    EXPECT_EQ(cell.value(), 1);
    EXPECT_EQ(segmentsEnabled(cell), std::pair(false, true));

    // Bounds that would cross are refused; the value is not clamped by them.
    cell.setMaxValue(0);
    // The maximum of 0 is below the minimum of 1, and the minimum of 8 is above the maximum of 7,
    // so both earlier bounds stay.
    cell.setMinValue(8);
    EXPECT_EQ(std::pair(cell.minValue(), cell.maxValue()), std::pair(qint64(1), qint64(7)));
}

TEST_F(KRNumbersControlCellTest, StepsPastTheIntegerRangeStopAtTheBounds)
{
    struct Case
    {
        // A segment of 1 adds up and 0 subtracts down. In the first row Max - 1 plus Max does not
        // fit in a qint64, where plain signed addition would be undefined behaviour, so the result
        // must be held at Max.
        qint64 min, max, start, up, down, segment, expected;
    } cases[] = {
        { 0, Max, Max - 1, Max, 1, 1, Max }, { 0, Max, Max, 5, 1, 1, Max }, { Min, 0, Min + 1, 1, Max, 0, Min },
        { Min, 0, Min + 3, 1, Max, 0, Min }, { Min, Max, -2, Min, 1, 1, Min }, // a negative step counts as given
    };
    for (const Case &c : cases) {
        KRNumbersControlCell cell;
        Recorder recorder;
        // The default maximum is the largest qint64, so the minimum can go in first without
        // crossing it.
        cell.setMinValue(c.min);
        cell.setMaxValue(c.max);
        cell.setValue(c.start);
        cell.setDataSource(&recorder);
        recorder.up = c.up;
        recorder.down = c.down;
        tapSegment(cell, c.segment);
        EXPECT_EQ(cell.value(), c.expected) << c.start << " " << c.up << " " << c.down;
    }
}

TEST_F(KRNumbersControlCellTest, EditCellIgnoresNullTextsAndReportsTyping)
{
    class Delegate : public MPEditControlCellDelegate
    {
    public:
        void editControlCellDidChangeValue(MPEditControlCell *, const QString &value) override { values << value; }
        QStringList values;
    } delegate;
    MPEditControlCell cell(QString(), platform::ui::TextField::KeyboardType::Default, true);
    cell.setDelegate(&delegate);
    EXPECT_TRUE(cell.valueTextField()->isSecureTextEntry());
    cell.setLabelText(QStringLiteral("User"));
    cell.setValueText(QStringLiteral("anna"));
    // A null string leaves the earlier text in place, so "User" and "anna" survive these two
    // calls.
    cell.setLabelText(QString());
    cell.setValueText(QString());
    EXPECT_EQ(cell.text(), "User");
    EXPECT_EQ(cell.valueText(), "anna");

    cell.setFrame(QRectF(0, 0, 320, 44));
    cell.layoutIfNeeded();
    const QRectF title = cell.textLabel()->frame();
    // The title ends 10 points before the middle of the content view, and the field starts 10
    // points after the title, which is exactly the middle.
    EXPECT_EQ(title.width(), cell.contentView()->frame().width() / 2 - title.x() - 10);
    EXPECT_EQ(cell.valueTextField()->frame().x(), title.right() + 10);
    EXPECT_EQ(cell.valueTextField()->frame().height(), 20);

    // Setting the text from code reported nothing; the single "anna" in the list comes from this
    // event.
    cell.valueTextField()->sendActionsForControlEvents(platform::ui::Control::EditingChanged);
    EXPECT_EQ(delegate.values, QStringList { "anna" });
}
