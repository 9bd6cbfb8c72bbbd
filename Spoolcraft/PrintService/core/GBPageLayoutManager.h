#pragma once

#include <QtCore/QRectF>
#include <QtGui/QTransform>

// Fits an image into a media box: filling it (the image covers the box and is cut) or keeping
// the whole image (it fits inside). The image is centred either way.
class GBPageLayoutManager
{
public:
    explicit GBPageLayoutManager(const QRectF &mediaBox)
        : m_mediaBox(mediaBox)
    { }

    QRectF mediaBox() const { return m_mediaBox; }
    bool fillEntirePaper() const { return m_fillPaper; }
    void setFillEntirePaper(bool fill) { m_fillPaper = fill; }
    bool preserveEntireImage() const { return !m_fillPaper; }
    void setPreserveEntireImage(bool preserve) { m_fillPaper = !preserve; }

    float imageScaleForImageRect(const QRectF &rect) const;
    // A point p of the image maps to scale * p + the centring offset; the rectangle's origin is
    // not used.
    QTransform transformForImageRect(const QRectF &rect) const;

private:
    QRectF m_mediaBox;
    bool m_fillPaper = true;
};
