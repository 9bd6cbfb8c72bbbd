#include "KRPDFPageView.h"

#include "platform/Device.h"

#include <QtGui/QPainter>

#include <poppler-qt6.h>

#include <cmath>

namespace {

// A page rendered at once never exceeds this many pixels (a huge media box is malformed input).
constexpr double kPDFPageViewMaximumPixels = 64.0 * 1000 * 1000;

} // namespace

KRPDFPageView::KRPDFPageView(const QRectF &frame)
    : platform::ui::View(frame)
{
    setBackgroundColor(Qt::white);
    setClipsToBounds(true);
    setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    const qreal screen = platform::Device::current().mainScreenScale();
    m_contentScaleFactor = screen > 0 ? screen : 1;
}

KRPDFPageView::~KRPDFPageView() = default;

void KRPDFPageView::setPDFPage(const KRPDFPageRef &page)
{
    if (page == m_page)
        return;
    m_page = page;
    invalidateRendering();
    setNeedsLayout();
}

void KRPDFPageView::setDrawInGrayscale(bool grayscale)
{
    if (grayscale == m_drawInGrayscale)
        return;
    m_drawInGrayscale = grayscale;
    invalidateRendering();
}

void KRPDFPageView::setContentScaleFactor(qreal factor)
{
    if (!(factor > 0) || factor == m_contentScaleFactor)
        return;
    m_contentScaleFactor = factor;
    invalidateRendering();
}

void KRPDFPageView::invalidateRendering()
{
    m_rendered = QImage();
    setNeedsDisplay();
}

QRectF KRPDFPageView::mediaBox() const
{
    if (!m_page)
        return QRectF();
    // The page library gives the box as shown, its rotation applied.
    return QRectF(QPointF(0, 0), m_page->pageSizeF());
}

int KRPDFPageView::rotationAngle() const
{
    if (!m_page)
        return 0;
    switch (m_page->orientation()) {
    case Poppler::Page::Landscape:
        return 90;
    case Poppler::Page::UpsideDown:
        return 180;
    case Poppler::Page::Seascape:
        return 270;
    case Poppler::Page::Portrait:
        break;
    }
    return 0;
}

QTransform KRPDFPageView::pageTransform() const
{
    const QRectF box = mediaBox();
    const QSizeF size = bounds().size();
    if (box.isEmpty() || size.isEmpty())
        return QTransform();
    const qreal scale = std::min(size.width() / box.width(), size.height() / box.height());
    const QPointF origin((size.width() - box.width() * scale) / 2, (size.height() - box.height() * scale) / 2);
    return QTransform::fromScale(scale, scale) * QTransform::fromTranslate(origin.x(), origin.y());
}

QSizeF KRPDFPageView::sizeThatFits(const QSizeF &) const
{
    return mediaBox().size();
}

void KRPDFPageView::setFrame(const QRectF &frame)
{
    const QSizeF old = this->frame().size();
    platform::ui::View::setFrame(frame);
    // Moves and changes of a point or less keep the rendering.
    if (std::abs(old.width() - frame.width()) > 1 || std::abs(old.height() - frame.height()) > 1)
        invalidateRendering();
}

QImage KRPDFPageView::renderPage(Poppler::Page &page, qreal pixelsPerPoint, bool grayscale)
{
    const QSizeF points = page.pageSizeF();
    if (!(pixelsPerPoint > 0) || points.isEmpty()
        || points.width() * points.height() * pixelsPerPoint * pixelsPerPoint > kPDFPageViewMaximumPixels)
        return QImage();
    const double dpi = 72.0 * pixelsPerPoint;
    QImage image = page.renderToImage(dpi, dpi);
    if (image.isNull() || !grayscale)
        return image;
    // Luminosity on white: the page's colours become grey tones.
    return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

QImage KRPDFPageView::renderedPageImage()
{
    if (!m_page)
        return QImage();
    const QTransform fit = pageTransform();
    const qreal pixelsPerPoint = fit.m11() * m_contentScaleFactor;
    if (m_rendered.isNull() && pixelsPerPoint > 0)
        m_rendered = renderPage(*m_page, pixelsPerPoint, m_drawInGrayscale);
    return m_rendered;
}

void KRPDFPageView::drawRect(QPainter &painter, const QRectF &rect)
{
    platform::ui::View::drawRect(painter, rect);
    if (!m_page)
        return;
    const QRectF target = pageTransform().mapRect(mediaBox());
    painter.fillRect(target, Qt::white);
    const QImage image = renderedPageImage();
    if (image.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}
