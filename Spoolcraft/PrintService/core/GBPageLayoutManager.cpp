#include "GBPageLayoutManager.h"

namespace {

// Whole pixels; a negative or non-finite size counts as 0.
double wholeUnsignedPoints(double value)
{
    return value > 0 && value < 1e18 ? double(quint64(value)) : 0.0;
}

} // namespace

float GBPageLayoutManager::imageScaleForImageRect(const QRectF &rect) const
{
    const double w = wholeUnsignedPoints(rect.width());
    const double h = wholeUnsignedPoints(rect.height());
    // An empty image has no scale that fits it; 1 keeps the arithmetic finite.
    if (w == 0 || h == 0)
        return 1.0f;
    const float sx = float(m_mediaBox.width() / w);
    const float sy = float(m_mediaBox.height() / h);
    if (m_fillPaper)
        return sx > sy ? sx : sy;
    return sx < sy ? sx : sy;
}

QTransform GBPageLayoutManager::transformForImageRect(const QRectF &rect) const
{
    const float e = imageScaleForImageRect(rect);
    const float scaledWidth = float(wholeUnsignedPoints(rect.width())) * e;
    const float scaledHeight = float(wholeUnsignedPoints(rect.height())) * e;
    const float tx = float(m_mediaBox.center().x() - double(scaledWidth) * 0.5);
    const float ty = float(m_mediaBox.center().y() - double(scaledHeight) * 0.5);
    return QTransform(e, 0, 0, e, tx, ty);
}
