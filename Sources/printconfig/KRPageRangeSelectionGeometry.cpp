/*
 * Does the number work for the page-range controls: checking and changing selections, placing
 * values on a track, reading typed numbers and converting to and from print ranges. The functions
 * keep no state and depend on their arguments alone. Control ranges store last minus first, so
 * pages 5 to 7 are {5, 2} there and {4, 3} as a print range. Values are unsigned, which is why
 * sums saturate and subtractions are guarded or ordered.
 */
#include "KRPageRangeSelectionGeometry.h"

#include <QtCore/QSizeF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace KRPageRangeSelectionGeometry {

namespace {

quint64 pageRangeSaturatingAdd(quint64 a, quint64 b)
{
    // Compares against max - b, which cannot overflow, instead of testing a sum that may already
    // have wrapped.
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

// b - a as a signed number of steps, for values that lie close together.
double pageRangeSignedDifference(quint64 b, quint64 a)
{
    // The smaller value is always subtracted from the larger, since an unsigned difference the
    // other way round would wrap to a huge number.
    return b >= a ? double(b - a) : -double(a - b);
}

} // namespace

qreal roundPoints(qreal x)
{
    // The narrowing comes before the rounding and can change the result: 0.49999999 becomes 0.5 as
    // a float and rounds to 1.
    return qreal(std::round(float(x)));
}

quint64 lastValue(const GBRange &range)
{
    return pageRangeSaturatingAdd(range.location, range.length);
}

bool isSelectedRangeValid(const GBRange &range, const GBRange &maxRange)
{
    // The length test protects the subtraction after it from wrapping. For allowed values 1 to 10,
    // {8, 2} passes since 8 <= 10 - 2, and {9, 2} fails since 9 > 8.
    return range.location >= maxRange.location && range.length <= lastValue(maxRange)
        && range.location <= lastValue(maxRange) - range.length;
}

quint64 clampValue(qint64 value, const GBRange &maxRange)
{
    const quint64 positive = value < 0 ? 0 : quint64(value);
    // std::clamp needs its lower bound not to exceed the upper one; the saturating sum in
    // lastValue() guarantees that.
    return std::clamp(positive, maxRange.location, lastValue(maxRange));
}

GBRange rangeForValue(qint64 value, const GBRange &maxRange)
{
    return { clampValue(value, maxRange), 0 };
}

GBRange rangeForMinValue(qint64 value, const GBRange &selected, const GBRange &maxRange)
{
    const quint64 first = clampValue(value, maxRange);
    // With 3 to 7 selected and 1 to 10 allowed, moving the first value to 5 gives {5, 2}; moving
    // it to 9 lifts the end to 9 and gives {9, 0}. Taking the larger end keeps the subtraction
    // from wrapping.
    const quint64 end = std::max(lastValue(selected), first);
    return { first, end - first };
}

GBRange rangeForMaxValue(qint64 value, const GBRange &selected, const GBRange &maxRange)
{
    const quint64 last = clampValue(value, maxRange);
    // With 3 to 7 selected, moving the last value to 9 gives {3, 6}; moving it to 2 pulls the
    // start down and gives {2, 0}.
    const quint64 start = std::min(selected.location, last);
    return { start, last - start };
}

QList<quint64> divisions(const GBRange &maxRange)
{
    const quint64 span = maxRange.length;
    // The step is at least 6, so the loop advances. Values 1 to 100 have span 99 and step 98 / 6 =
    // 16, which yields 16, 32, 48, 64, 80 and 96; the sixth is then dropped. Values 1 to 10 yield
    // just 6. Subtracting 1 from the start makes the labels multiples of the step when the range
    // begins at 1.
    const quint64 step = span <= 36 ? 6 : (span - 1) / 6;
    QList<quint64> values;
    // Never more than seven values come out of a real range; stopping there keeps huge ones cheap.
    for (quint64 v = pageRangeSaturatingAdd(maxRange.location, step) - 1; v < span && values.size() < 7;
         v = pageRangeSaturatingAdd(v, step))
        values << v;
    if (values.size() == 6)
        values.removeLast();
    while (values.size() > 5)
        values.removeLast();
    return values;
}

qreal divisionOffset(qreal minimumCenterX, qreal maximumCenterX, const GBRange &maxRange)
{
    if (maxRange.length == 0)
        return 0;
    return (maximumCenterX - minimumCenterX) / qreal(maxRange.length);
}

QRectF locationForRange(const GBRange &range, const GBRange &maxRange, qreal minimumCenterX, qreal offset)
{
    // Both ends are rounded on their own and the width is their difference, so the right edge
    // matches the position of the last value taken alone. With 2.5 points per step, allowed values
    // from 1 and a range {2, 3}, the ends are 3 and 10 and the width is 7.
    const qreal start = roundPoints(offset * pageRangeSignedDifference(range.location, maxRange.location));
    const qreal end = roundPoints(offset * pageRangeSignedDifference(lastValue(range), maxRange.location));
    return QRectF(minimumCenterX + start, 0, end - start, 0);
}

qint64 stepsForTranslation(qreal translationX, qreal offset)
{
    // Written as a negated comparison so that a NaN offset is caught along with zero and negative
    // ones.
    if (!(offset > 0) || !std::isfinite(translationX))
        return 0;
    // Rounds to the nearest step, so a drag counts from half a step on: at 10 points per step, 6
    // points already give 1.
    const qreal steps = roundPoints(translationX / offset);
    // Far beyond any range; keeps the conversion defined.
    constexpr qreal limit = 1e15;
    return qint64(std::clamp(steps, -limit, limit));
}

bool isDigitsOnly(const QString &replacement)
{
    return std::all_of(
        replacement.begin(), replacement.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

qint64 integerValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Accumulated as a negative number so that the smallest value fits too; once there it stays.
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        const int digit = text[i].unicode() - '0';
        // The limit is tested before multiplying, so the arithmetic never overflows. For "12" the
        // value goes 0, -1, -12 and is negated at the end.
        value = value < (smallest + digit) / 10 ? smallest : value * 10 - digit;
    }
    if (negative)
        return value;
    // The smallest value has no positive counterpart, so negating it would overflow; the largest
    // one is returned instead.
    return value == smallest ? std::numeric_limits<qint64>::max() : -value;
}

QList<QRectF> rowFrames(const QRectF &area, const QList<QSizeF> &sizes, qreal gap)
{
    QList<QRectF> frames;
    qreal x = area.left();
    qreal height = 0;
    for (const QSizeF &size : sizes) {
        frames << QRectF(QPointF(x, area.top()), size);
        x += size.width() + gap;
        height = std::max(height, size.height());
    }
    // Takes off the gap added after the last item. Widths 20 and 30 with a gap of 10 measure 60,
    // so in an area 100 wide they shift by 20 and start at 20 and 50. A row wider than the area
    // gets a negative shift and sticks out on both sides.
    const qreal width = sizes.isEmpty() ? 0 : x - gap - area.left();
    const qreal dx = roundPoints((area.width() - width) / 2);
    const qreal centerY = area.top() + height / 2;
    for (QRectF &frame : frames)
        frame.moveTo(frame.left() + dx, roundPoints(centerY - frame.height() / 2));
    return frames;
}

GBRange controlRangeForPrintRange(const GBRange &printRange)
{
    // An empty print range cannot be expressed as a control range and becomes a single value: {4,
    // 0} gives {5, 0}, which converts back to {4, 1}.
    return { pageRangeSaturatingAdd(printRange.location, 1), printRange.length == 0 ? 0 : printRange.length - 1 };
}

std::optional<GBRange> printRangeForControlRange(const GBRange &controlRange)
{
    // Either case would wrap in the line below: 0 - 1 for the location, or the largest length plus
    // 1.
    if (controlRange.location == 0 || controlRange.length == std::numeric_limits<quint64>::max())
        return std::nullopt;
    return GBRange { controlRange.location - 1, controlRange.length + 1 };
}

GBRange maxControlRange(quint64 documentPageCount)
{
    // Twelve pages give {1, 11}. The empty result has location 0, which
    // printRangeForControlRange() turns into no range.
    return documentPageCount == 0 ? GBRange {} : GBRange { 1, documentPageCount - 1 };
}

} // namespace KRPageRangeSelectionGeometry
