#include "KRMSVPrinterAnnotationBackgroundView.h"

#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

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
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.4);
    setShadowColor(shadow);
    setShadowOffset(QSizeF(0, 1));
}

QMarginsF KRMSVPrinterAnnotationBackgroundView::contentViewInsets()
{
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
    const double x = double(std::round(float((b.width() - B) / 2 + m_arrowOffset)));
    m_arrowImageView->setFrame(QRectF(x, top ? 1 : b.bottom() - 1, B, A));
}
