#pragma once

#include "Spoolcraft/PrintService/core/GBRange.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>

#include <optional>

// The arithmetic of the page-range selection controls, kept apart from the widgets. A control range is the
// first selected value and the last minus the first (one value has length 0); the allowed range has the same
// form. The print info's range is a 0-based first page and a page count.
namespace KRPageRangeSelectionGeometry {

// To whole points, halves away from zero, in single precision.
qreal roundPoints(qreal x);

// The last value of a control range (location + length, saturated).
quint64 lastValue(const GBRange &range);
bool isSelectedRangeValid(const GBRange &range, const GBRange &maxRange);

// A value as typed or dragged: negatives count as 0, then it is kept between the first and the last allowed
// value.
quint64 clampValue(qint64 value, const GBRange &maxRange);
// The selection after choosing one value.
GBRange rangeForValue(qint64 value, const GBRange &maxRange);
// The selection after moving its first value; moving it past the last value carries the last value along.
GBRange rangeForMinValue(qint64 value, const GBRange &selected, const GBRange &maxRange);
// The selection after moving its last value; moving it below the first value carries the first value along.
GBRange rangeForMaxValue(qint64 value, const GBRange &selected, const GBRange &maxRange);

// The values labelled along the track between its ends: at most five.
QList<quint64> divisions(const GBRange &maxRange);
// Points per value step; 0 when the allowed range holds one value.
qreal divisionOffset(qreal minimumCenterX, qreal maximumCenterX, const GBRange &maxRange);
// Where a run of values lies on the track: x of its first value and the width to its last one (y and height 0).
QRectF locationForRange(const GBRange &range, const GBRange &maxRange, qreal minimumCenterX, qreal offset);
// Whole value steps in a drag of translationX points; 0 without a step width.
qint64 stepsForTranslation(qreal translationX, qreal offset);

// Whether a replacement typed or pasted into a number field is acceptable: ASCII digits only, or nothing (a
// deletion).
bool isDigitsOnly(const QString &replacement);
// The number at the start of the text (after blanks and one sign); 0 without digits. Too many digits saturate
// at the largest (or smallest) 64-bit value.
qint64 integerValue(const QString &text);

// A row of items centred in an area: each followed by a gap except the last, the row as tall as its tallest
// item, starting at the area's top, each item centred vertically in the row.
QList<QRectF> rowFrames(const QRectF &area, const QList<QSizeF> &sizes, qreal gap);

// From the print info's range to a control range: {location + 1, length - 1} (a count of 0 gives length 0).
GBRange controlRangeForPrintRange(const GBRange &printRange);
// From a control range to the print info's range: {location - 1, length + 1}; none for a location of 0.
std::optional<GBRange> printRangeForControlRange(const GBRange &controlRange);
// Pages 1 to the page count; {0, 0} without pages.
GBRange maxControlRange(quint64 documentPageCount);

} // namespace KRPageRangeSelectionGeometry
