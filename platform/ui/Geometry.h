#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QMarginsF>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <cmath>

namespace platform::ui {

// Insets in points: left, top, right, bottom.
using EdgeInsets = QMarginsF;

// Rounds to the nearest integer, halves away from zero.
inline qreal roundHalfAway(qreal v)
{
    return std::round(v);
}

inline QRectF insetRect(const QRectF &rect, const EdgeInsets &insets)
{
    return rect.marginsRemoved(insets);
}

// A row (or item) in a section.
struct IndexPath
{
    int section = 0;
    int row = 0;

    int item() const { return row; }
    static IndexPath forRow(int row, int section) { return { section, row }; }
    static IndexPath forItem(int item, int section) { return { section, item }; }

    friend bool operator==(const IndexPath &, const IndexPath &) = default;
    friend auto operator<=>(const IndexPath &, const IndexPath &) = default;
};

inline size_t qHash(const IndexPath &p, size_t seed = 0)
{
    return qHashMulti(seed, p.section, p.row);
}

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

enum class TextAlignment { Left, Center, Right };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// Places content of the size in the bounds as the content mode says.
QRectF rectForContentMode(ContentMode mode, const QSizeF &content, const QRectF &bounds);

} // namespace platform::ui
