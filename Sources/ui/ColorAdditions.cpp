/*
 * Builds two fixed text colours; only the highlighted one uses the alpha passed, clamped to 0 to
 * 1.
 */
#include "ColorAdditions.h"

#include <algorithm>

namespace ColorAdditions {

QColor textColorWithAlpha(qreal)
{
    return QColor(77, 77, 77);
}

QColor highlightedTextColorWithAlpha(qreal alpha)
{
    QColor colour(0, 150, 214);
    colour.setAlphaF(float(std::clamp<qreal>(alpha, 0, 1)));
    return colour;
}

} // namespace ColorAdditions
