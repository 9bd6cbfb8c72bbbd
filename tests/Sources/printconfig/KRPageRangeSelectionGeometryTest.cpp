/*
 * Checks the arithmetic behind the page range controls without any views: division marks,
 * clamping, positions on the track, steps from drags, parsing of typed text, conversion to print
 * ranges and the layout of a row. Most tests run a table of inputs and expected results. A control
 * range holds its first value and the distance to its last, so a single value has length 0,
 * whereas a print range counts pages from 0 and holds their number. The cases lean towards the
 * limits: empty ranges, 64-bit extremes, NaN and halves that must round.
 */
#include "PageRangeControlsFixture.h"

#include "Sources/printconfig/KRPageRangeSelectionGeometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace pageRangeGeometry = KRPageRangeSelectionGeometry;

TEST(KRPageRangeSelectionGeometryTest, DivisionsFollowTheSpanOfTheAllowedRange)
{
    const struct
    {
        GBRange allowed;
        // The marks are laid out from the start of the range: beginning at 0 instead of 1 moves
        // them down by one, to 5, 11, 17 rather than 6, 12, 18.
        QList<quint64> divisions;
    } cases[] = {
        { { 1, 6 }, {} }, // 1 to 7
        { { 1, 9 }, { 6 } }, // 1 to 10
        { { 1, 12 }, { 6 } }, // 1 to 13: 12 is the span, not a division
        { { 1, 19 }, { 6, 12, 18 } }, // 1 to 20
        { { 1, 36 }, { 6, 12, 18, 24, 30 } },
        { { 1, 37 }, { 6, 12, 18, 24, 30 } }, // six values: the last goes
        { { 1, 99 }, { 16, 32, 48, 64, 80 } }, // 1 to 100, step 16
        { { 1, 0 }, {} }, // one value
        { { 0, 0 }, {} }, // no pages
        { { 0, 42 }, { 5, 11, 17, 23, 29 } }, // seven values from 0: still at most five
        { { 1, std::numeric_limits<quint64>::max() - 1 }, {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.allowed));
        const QList<quint64> divisions = pageRangeGeometry::divisions(c.allowed);
        // Picks out the last case, where just the number of marks is checked: even the largest
        // range must give five and not run on.
        if (c.allowed.length > 1000)
            EXPECT_EQ(divisions.size(), 5);
        else
            EXPECT_EQ(divisions, c.divisions);
    }
}

TEST(KRPageRangeSelectionGeometryTest, ValuesAreClampedIntoTheAllowedRange)
{
    const GBRange allowed { 1, 9 };
    const struct
    {
        const char *name;
        // Signed, while the ranges are unsigned. A -5 converted before clamping would become a
        // huge number and select the last value 10 instead of the first.
        qint64 value;
        GBRange selected;
        // The results for the value as a single selection, as a new first value and as a new last
        // value. With 4 and a selection of 2 to 5 these are 4 alone, 4 to 5 and 2 to 4. An end
        // that is passed by the other moves along with it.
        GBRange value_, min, max;
    } cases[] = {
        { "inside", 4, { 2, 3 }, { 4, 0 }, { 4, 1 }, { 2, 2 } },
        { "negative counts as zero", -5, { 2, 3 }, { 1, 0 }, { 1, 4 }, { 1, 0 } },
        { "zero", 0, { 2, 3 }, { 1, 0 }, { 1, 4 }, { 1, 0 } },
        { "beyond the last", 99, { 2, 3 }, { 10, 0 }, { 10, 0 }, { 2, 8 } },
        { "first past the last carries it", 7, { 2, 3 }, { 7, 0 }, { 7, 0 }, { 2, 5 } },
        { "last below the first carries it", 1, { 5, 2 }, { 1, 0 }, { 1, 6 }, { 1, 0 } },
        { "largest", std::numeric_limits<qint64>::max(), { 5, 2 }, { 10, 0 }, { 10, 0 }, { 5, 5 } },
        { "smallest", std::numeric_limits<qint64>::min(), { 5, 2 }, { 1, 0 }, { 1, 6 }, { 1, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pageRangeGeometry::rangeForValue(c.value, allowed), c.value_);
        EXPECT_EQ(pageRangeGeometry::rangeForMinValue(c.value, c.selected, allowed), c.min);
        EXPECT_EQ(pageRangeGeometry::rangeForMaxValue(c.value, c.selected, allowed), c.max);
    }
}

TEST(KRPageRangeSelectionGeometryTest, ValidRangesLieInsideTheAllowedOne)
{
    // The last value is location + length and must not exceed 10. For the wrapping case below, 5
    // plus the largest quint64 comes out as 4, so a check of the plain sum would accept it.
    const GBRange allowed { 1, 9 };
    EXPECT_TRUE(pageRangeGeometry::isSelectedRangeValid({ 1, 9 }, allowed));
    EXPECT_TRUE(pageRangeGeometry::isSelectedRangeValid({ 10, 0 }, allowed));
    EXPECT_FALSE(pageRangeGeometry::isSelectedRangeValid({ 0, 3 }, allowed));
    // 2 + 9 = 11, one past the last value, although the length itself is no longer than the
    // allowed one.
    EXPECT_FALSE(pageRangeGeometry::isSelectedRangeValid({ 2, 9 }, allowed));
    EXPECT_FALSE(pageRangeGeometry::isSelectedRangeValid({ 11, 0 }, allowed));
    // A length that would wrap around past the end.
    EXPECT_FALSE(pageRangeGeometry::isSelectedRangeValid({ 5, std::numeric_limits<quint64>::max() }, allowed));
}

TEST(KRPageRangeSelectionGeometryTest, ValuesSitOnTheTrackInRoundedSteps)
{
    // 1 to 10 between label centres at 20 and 380: 40 points a step.
    const GBRange allowed { 1, 9 };
    // (380 - 20) / 9 = 40: the distance is divided by the length of the range, not by its ten
    // values.
    const qreal offset = pageRangeGeometry::divisionOffset(20, 380, allowed);
    EXPECT_DOUBLE_EQ(offset, 40);
    EXPECT_EQ(pageRangeGeometry::locationForRange({ 1, 0 }, allowed, 20, offset), QRectF(20, 0, 0, 0));
    EXPECT_EQ(pageRangeGeometry::locationForRange({ 10, 0 }, allowed, 20, offset), QRectF(380, 0, 0, 0));
    // Starts at 20 + (3 - 1) * 40 = 100 and is 4 * 40 = 160 wide. The rectangle carries just x and
    // width; y and height stay 0.
    EXPECT_EQ(pageRangeGeometry::locationForRange({ 3, 4 }, allowed, 20, offset), QRectF(100, 0, 160, 0));
    // A value before the first one lies left of the track's start.
    EXPECT_EQ(pageRangeGeometry::locationForRange({ 0, 0 }, allowed, 20, offset).x(), -20);

    // A third of a point a step: each end rounds on its own, halves away from zero.
    EXPECT_EQ(pageRangeGeometry::locationForRange({ 2, 0 }, { 1, 6 }, 0, 1.5).x(), 2); // 1.5
    // The ends lie at 1.5 and 3 and round to 2 and 3, so the width is 1. Rounding the width of 1.5
    // by itself would give 2 and miss the end of the track's selected part.
    EXPECT_EQ(pageRangeGeometry::locationForRange({ 2, 1 }, { 1, 6 }, 0, 1.5).width(), 3 - 2); // round(3) - round(1.5)
    EXPECT_EQ(pageRangeGeometry::roundPoints(-2.5), -3);
    EXPECT_EQ(pageRangeGeometry::roundPoints(2.49), 2);

    // One value: no step width, and no steps out of any drag.
    EXPECT_EQ(pageRangeGeometry::divisionOffset(20, 20, { 1, 0 }), 0);
    // A step width of 0 has to be caught before dividing, or a drag of 500 points would come out
    // as infinitely many steps.
    EXPECT_EQ(pageRangeGeometry::stepsForTranslation(500, 0), 0);
}

TEST(KRPageRangeSelectionGeometryTest, DragsTurnIntoWholeStepsAndKeepTheRest)
{
    const qreal offset = 40;
    const struct
    {
        qreal translation;
        // Rounded to the nearest step, halves away from zero, so -2.6 gives -3. The result is
        // capped at 1e15 because converting a double beyond the range of qint64 is undefined in
        // C++; NaN has no direction and counts as no step.
        qint64 steps;
    } cases[] = {
        { 0.4 * offset, 0 },
        { 0.5 * offset, 1 },
        { 1.4 * offset, 1 },
        { 0.6 * offset, 1 }, // 0.4 left over, + 0.2
        { -0.5 * offset, -1 },
        { -2.6 * offset, -3 },
        { 1e300, qint64(1e15) },
        { std::numeric_limits<qreal>::quiet_NaN(), 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(pageRangeGeometry::stepsForTranslation(c.translation, offset), c.steps) << c.translation;
}

TEST(KRPageRangeSelectionGeometryTest, TypedNumbersSaturateAndOnlyDigitsAreTyped)
{
    const struct
    {
        const char *text;
        // Reads as far as the digits go, after leading blanks and a sign, and gives 0 if there are
        // none. Numbers too large for qint64 stop at its limits, so that twenty typed digits still
        // clamp to the last page rather than wrap to some other one.
        qint64 value;
    } numbers[] = {
        { "", 0 },
        { "0", 0 },
        { "7", 7 },
        { "007", 7 },
        { " 12", 12 },
        { "12a3", 12 },
        { "a12", 0 },
        { "-4", -4 },
        { "+4", 4 },
        { "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "9223372036854775808", std::numeric_limits<qint64>::max() },
        { "12345678901234567890", std::numeric_limits<qint64>::max() },
        { "-99999999999999999999", std::numeric_limits<qint64>::min() },
    };
    for (const auto &c : numbers)
        EXPECT_EQ(pageRangeGeometry::integerValue(QString::fromLatin1(c.text)), c.value) << c.text;

    // The empty text passes, since a field may be cleared while typing; it reads as 0 later and
    // clamps to the first value.
    for (const char *accepted : { "", "0", "123", "0042" })
        EXPECT_TRUE(pageRangeGeometry::isDigitsOnly(QString::fromLatin1(accepted))) << accepted;
    // Stricter than integerValue(), which would accept the blank and the sign and stop quietly at
    // the letter or the point.
    for (const char *refused : { "1a", "a", " 1", "-1", "1.5", "1,0" })
        EXPECT_FALSE(pageRangeGeometry::isDigitsOnly(QString::fromLatin1(refused))) << refused;
    // Digits of other scripts would read as no number at all.
    EXPECT_FALSE(pageRangeGeometry::isDigitsOnly(QString::fromUtf8("\u0663")));
}

TEST(KRPageRangeSelectionGeometryTest, PrintRangesAndControlRangesConvertExactly)
{
    // From print to control, the start goes up by one and the count down by one: { 2, 5 } is pages
    // 3 to 7, which is { 3, 4 }.
    const struct
    {
        const char *name;
        GBRange print;
        GBRange control;
    } cases[] = {
        { "all of ten pages", { 0, 10 }, { 1, 9 } },
        { "pages 3 to 7", { 2, 5 }, { 3, 4 } },
        { "page 1 alone", { 0, 1 }, { 1, 0 } },
        { "the last page", { 9, 1 }, { 10, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pageRangeGeometry::controlRangeForPrintRange(c.print), c.control);
        EXPECT_EQ(pageRangeGeometry::printRangeForControlRange(c.control), c.print);
    }
    // No pages at all.
    EXPECT_EQ(pageRangeGeometry::controlRangeForPrintRange({ 0, 0 }), (GBRange { 1, 0 }));
    // A control range starting at 0 would need a print range starting before the first page, and
    // the largest length plus one does not fit into quint64. Both give no range instead of a
    // wrapped one.
    EXPECT_EQ(pageRangeGeometry::printRangeForControlRange({ 0, 3 }), std::nullopt);
    EXPECT_EQ(pageRangeGeometry::printRangeForControlRange({ 1, std::numeric_limits<quint64>::max() }), std::nullopt);
    EXPECT_EQ(pageRangeGeometry::maxControlRange(10), (GBRange { 1, 9 }));
    EXPECT_EQ(pageRangeGeometry::maxControlRange(1), (GBRange { 1, 0 }));
    // Takes a number of pages. With none the result is the default range, distinct from the { 1, 0
    // } of a single page.
    EXPECT_EQ(pageRangeGeometry::maxControlRange(0), GBRange {});
}

TEST(KRPageRangeSelectionGeometryTest, RowsAreCentredWithGapsBetweenItems)
{
    // 40 + 12 + 36 + 12 + 20 + 12 + 36 = 168 wide in 300: moved right by 66; the row is 31 tall.
    const QList<QRectF> frames = pageRangeGeometry::rowFrames(
        QRectF(10, 5, 300, 100), { QSizeF(40, 21), QSizeF(36, 31), QSizeF(20, 21), QSizeF(36, 31) }, 12);
    // The row starts at 10 + 66 = 76, and each item follows the one before after 12 points: 76 +
    // 40 + 12 = 128. Items 21 tall sit (31 - 21) / 2 = 5 lower than the fields. The row itself
    // stays at the top of the rectangle and is not centred in its height of 100.
    const QList<QRectF> expected { QRectF(76, 10, 40, 21), QRectF(128, 5, 36, 31), QRectF(176, 10, 20, 21),
        QRectF(208, 5, 36, 31) };
    EXPECT_EQ(frames, expected);
    // Half points round away from zero: (300 - 41) / 2 = 129.5.
    EXPECT_EQ(pageRangeGeometry::rowFrames(QRectF(0, 0, 300, 40), { QSizeF(41, 20) }, 12).first().left(), 130);
    EXPECT_TRUE(pageRangeGeometry::rowFrames(QRectF(0, 0, 300, 40), {}, 12).isEmpty());
}

} // namespace
