/*
 * Draws a callout background: a stretchable panel image, an arrow image above or below it, and a
 * soft shadow under both. The setters store the arrow's offset and direction and ask for a new
 * layout; layoutSubviews places the two image views, and drawRect then builds the shadow from
 * their frames.
 */
#include "KRMSVPrinterAnnotationBackgroundView.h"

#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

using platform::ui::ImageView;

KRMSVPrinterAnnotationBackgroundView::KRMSVPrinterAnnotationBackgroundView(const QRectF &frame)
    : View(frame)
    , m_backgroundImageView(new ImageView())
    , m_arrowImageView(new ImageView())
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    addSubview(m_backgroundImageView);
    addSubview(m_arrowImageView);
}

void KRMSVPrinterAnnotationBackgroundView::drawRect(QPainter &painter, const QRectF &)
{
    // The shadow follows the panel and its arrow; a shadow of the whole view would show as a grey
    // bar beside the arrow, where the view is clear.
    const QRectF body = m_backgroundImageView->frame();
    const QRectF arrow = m_arrowImageView->frame();
    QPainterPath shape;
    shape.addRoundedRect(body, 8, 8);
    QPolygonF tip;
    // Direction 1 puts the arrow on top, pointing up; any other value puts it at the bottom. The
    // three points stay open, since filling closes the outline.
    if (m_arrowDirection == 1)
        tip << arrow.bottomLeft() << QPointF(arrow.center().x(), arrow.top()) << arrow.bottomRight();
    else
        tip << arrow.topLeft() << QPointF(arrow.center().x(), arrow.bottom()) << arrow.topRight();
    shape.addPolygon(tip);
    shape.setFillRule(Qt::WindingFill);
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape.translated(0, 1), shadow);
    painter.restore();
}

QMarginsF KRMSVPrinterAnnotationBackgroundView::contentViewInsets()
{
    // Only the bottom margin is set, to 10 on a tablet; elsewhere the content gets the full area.
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad)
        return QMarginsF(0, 0, 0, 10);
    return QMarginsF();
}

void KRMSVPrinterAnnotationBackgroundView::setArrowOffset(double offset)
{
    m_arrowOffset = offset;
    setNeedsLayout();
}

void KRMSVPrinterAnnotationBackgroundView::setArrowDirection(unsigned direction)
{
    m_arrowDirection = direction;
    setNeedsLayout();
}

void KRMSVPrinterAnnotationBackgroundView::layoutSubviews()
{
    View::layoutSubviews();
    const double A = arrowHeight();
    const double B = arrowBase();
    const bool top = m_arrowDirection == 1;
    QRectF b = bounds();
    if (top)
        b.setTop(b.top() + A);
    b.setHeight(b.height() - (A - 1));

    m_backgroundImageView->setImage(platform::ResizableImage {
        platform::NamedImageCache::imageNamed(QStringLiteral("Popover")), QMarginsF(10, 10, 10, 10) });
    m_backgroundImageView->setFrame(b);

    m_arrowImageView->setImage(platform::NamedImageCache::imageNamed(
        top ? QStringLiteral("PopoverArrowTop") : QStringLiteral("Map_callout_arrow")));
    // Offset 0 centres the arrow, and the result is rounded to a whole unit: width 200, base 27
    // and offset 10 give 96.5, so x is 97.
    const double x = double(std::round(float((b.width() - B) / 2 + m_arrowOffset)));
    // Overlaps panel and arrow by one unit to hide the seam. With a bottom arrow, height 100 and A
    // 13, the panel ends at 88 and the arrow spans 87 to 100.
    m_arrowImageView->setFrame(QRectF(x, top ? 1 : b.bottom() - 1, B, A));
    // The shadow is drawn from the frames just set, so a new layout needs a redraw.
    setNeedsDisplay();
}
