#pragma once

#include "platform/ui/View.h"

#include <QtGui/QImage>

#include <memory>

namespace Poppler {
class Page;
} // namespace Poppler

// A PDF page kept with the document it belongs to.
using KRPDFPageRef = std::shared_ptr<Poppler::Page>;

// One PDF page fitted upright into the view, on white. The page is rendered at the view's size and
// content scale, so a larger view renders it anew rather than magnifying it; in grey tones the
// rendered page is converted to its luminosity.
class KRPDFPageView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRPDFPageView(const QRectF &frame = QRectF());
    ~KRPDFPageView() override;

    KRPDFPageRef PDFPage() const { return m_page; }
    void setPDFPage(const KRPDFPageRef &page);
    bool drawInGrayscale() const { return m_drawInGrayscale; }
    void setDrawInGrayscale(bool grayscale);
    // Pixels per point of the rendering; the main screen's scale at first.
    qreal contentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(qreal factor);

    // The page's box in points, turned by its rotation (a quarter turn swaps its sides).
    QRectF mediaBox() const;
    // Clockwise degrees the page is shown turned by.
    int rotationAngle() const;
    // Places mediaBox() fitted and centred in the bounds.
    QTransform pageTransform() const;
    QSizeF sizeThatFits(const QSizeF &size) const override;

    void setFrame(const QRectF &frame) override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    // The page as drawn for the present size, rendered when it is not yet.
    QImage renderedPageImage();
    // Renders the page at the scale (pixels per point), upright, in grey tones when asked.
    static QImage renderPage(Poppler::Page &page, qreal pixelsPerPoint, bool grayscale);

private:
    void invalidateRendering();

    KRPDFPageRef m_page;
    bool m_drawInGrayscale = false;
    qreal m_contentScaleFactor = 1;
    QImage m_rendered;
};
