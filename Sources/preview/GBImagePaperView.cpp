/*
 * Works out where the sheet, its printable area and the photo's frame lie on screen, and paints
 * the sheet. The paper size is fitted into the frame, the printable area is placed on the result
 * at the same scale, and the photo's frame is derived from both. Nothing is cached: each call
 * starts again from the print info, frame and image size, so the setters need no refresh step.
 */
#include "GBImagePaperView.h"

#include "platform/Device.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

GBImagePaperView::GBImagePaperView(const GBPrintInfo::Ptr &printInfo)
    : m_printInfo(printInfo)
{ }

QRectF GBImagePaperView::integralRect(const QRectF &rect)
{
    if (rect.isNull())
        return rect;
    const QRectF r = rect.normalized();
    // Edges are rounded outwards, not the size: x 1.2 with width 3.1 ends at 4.3, so the result
    // runs from 1 to 5 and is 4 wide.
    const qreal left = std::floor(r.left());
    const qreal top = std::floor(r.top());
    return QRectF(left, top, std::ceil(r.right()) - left, std::ceil(r.bottom()) - top);
}

bool GBImagePaperView::isImageLandscape() const
{
    // A square photo counts as portrait, and without autolayout the sheet stays upright.
    return m_imageSize.width() > m_imageSize.height() && m_allowAutolayout;
}

std::optional<GBContentComposition> GBImagePaperView::composition() const
{
    return m_printInfo ? m_printInfo->contentComposition() : std::nullopt;
}

QSizeF GBImagePaperView::printingPaperSizeForLandscapeImage(bool landscape) const
{
    const QSizeF size = m_printInfo ? m_printInfo->paperSize() : QSizeF(0, 0);
    return landscape ? size.transposed() : size;
}

QRectF GBImagePaperView::printingPageRectForLandscapeImage(bool landscape) const
{
    const QRectF r = m_printInfo ? m_printInfo->pageRect() : QRectF();
    // The margins move with their sides: (18, 36, 576, 720) becomes (36, 18, 720, 576).
    return landscape ? QRectF(r.y(), r.x(), r.height(), r.width()) : r;
}

QRectF GBImagePaperView::paperRectForLandscapeImage(bool landscape, bool integral) const
{
    const QSizeF paper = printingPaperSizeForLandscapeImage(landscape);
    // No paper size gives no sheet rather than infinite scales.
    if (paper.width() <= 0 || paper.height() <= 0)
        return QRectF();
    const qreal w = m_frame.width();
    const qreal h = m_frame.height();
    // The smaller ratio keeps the whole sheet visible. Paper of 600x800 in a 300x500 frame gives
    // 0.5 and a 300x400 sheet at (0, 50); the 6% inset on each side then leaves (18, 74, 264,
    // 352).
    const qreal s = std::min(w / paper.width(), h / paper.height());
    QRectF fitted((w - paper.width() * s) / 2, (h - paper.height() * s) / 2, paper.width() * s, paper.height() * s);
    const qreal dx = fitted.width() * 0.06;
    const qreal dy = fitted.height() * 0.06;
    fitted.adjust(dx, dy, -dx, -dy);
    return integral ? integralRect(fitted) : fitted;
}

QRectF GBImagePaperView::pageRectForLandscapeImage(bool landscape, bool integral) const
{
    const QRectF paper = paperRectForLandscapeImage(landscape, integral);
    const QSizeF paperSize = printingPaperSizeForLandscapeImage(landscape);
    if (paper.isNull() || paperSize.width() <= 0 || paperSize.height() <= 0)
        return QRectF();
    const QRectF page = printingPageRectForLandscapeImage(landscape);
    // Taken from the paper rectangle after its rounding, so the two scales can differ slightly but
    // the page stays aligned with the drawn sheet.
    const qreal sx = paper.width() / paperSize.width();
    const qreal sy = paper.height() / paperSize.height();
    QRectF r(paper.x() + sx * page.x(), paper.y() + sy * page.y(), sx * page.width(), sy * page.height());
    if (integral)
        r = integralRect(r);
    const auto c = composition();
    // A fixed, non-custom content size replaces the printable area by a box of that size around
    // the same centre; this box is not rounded.
    if (c && c->isContentSizeSpecified() && !c->isCustomContentSize()) {
        const QSizeF content = landscape ? c->contentSize().transposed() : c->contentSize();
        QRectF inner(0, 0, sx * content.width(), sy * content.height());
        inner.moveCenter(r.center());
        return inner;
    }
    return r;
}

QRectF GBImagePaperView::imageRect() const
{
    const QRectF page = pageRect();
    const auto c = composition();
    if (!c || !c->isContentSizeSpecified())
        return page;
    const QSizeF content = isImageLandscape() ? c->contentSize().transposed() : c->contentSize();
    const QRectF paper = paperRect();
    const QSizeF paperSize = printingPaperSize();
    if (paperSize.width() <= 0 || paperSize.height() <= 0)
        return page;
    QRectF r(0, 0, paper.width() / paperSize.width() * content.width(),
        paper.height() / paperSize.height() * content.height());
    // Autolayout centres the content on the page; otherwise it starts at the page's top left
    // corner.
    if (m_allowAutolayout)
        r.moveCenter(page.center());
    else
        r.moveTopLeft(page.topLeft());
    return r;
}

QSizeF GBImagePaperView::maxPageRectSize() const
{
    const QRectF r = pageRectForLandscapeImage(false, false);
    if (r.width() <= 0 || r.height() <= 0)
        return QSizeF(0, 0);
    const QSizeF screen = platform::Device::current().mainScreenSize();
    // The larger ratio covers the screen: a 264x352 page on a 390x844 screen grows by 844/352 to
    // 633x844.
    const qreal s = std::max(screen.width() / r.width(), screen.height() / r.height());
    return QSizeF(std::round(float(r.width() * s)), std::round(float(r.height() * s)));
}

void GBImagePaperView::drawRect(QPainter &painter, const QRectF &) const
{
    painter.save();
    painter.fillRect(bounds(), m_backgroundColor);
    const QRectF paper = paperRect();
    if (!paper.isEmpty()) {
        // A soft dark glow around the sheet (blur 4, no offset): rings fading outwards.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        constexpr int blur = 4;
        // The largest ring is painted first and faintest, alpha 0.045, and the innermost last with
        // 0.18. The white fill afterwards hides the part under the sheet.
        for (int i = blur; i >= 1; --i) {
            QColor glow = QColor::fromRgbF(0.276f, 0.276f, 0.276f, 0.18f * float(blur + 1 - i) / blur);
            painter.setBrush(glow);
            painter.drawRoundedRect(paper.adjusted(-i, -i, i, i), i, i);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(paper, Qt::white);
    }
    painter.restore();
}
