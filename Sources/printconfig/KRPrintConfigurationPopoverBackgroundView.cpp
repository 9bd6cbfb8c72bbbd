/*
 * Draws a popover's background from two image views, a stretchable panel and an arrow. The setters
 * store their value and ask for a new layout, and layoutSubviews() works out both frames from the
 * bounds, the arrow size, its offset and its direction. The subclasses differ in the images and
 * arrow size that their constructors hand to the base.
 */
#include "KRPrintConfigurationPopoverBackgroundView.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;

namespace {
QImage popoverBackgroundImage(const char *name)
{
    return platform::NamedImageCache::imageNamed(QString::fromLatin1(name));
}
} // namespace

KRPrintConfigurationPopoverBackgroundView::KRPrintConfigurationPopoverBackgroundView(const QRectF &frame)
    : View(frame)
    , m_backgroundView(new ImageView())
    , m_arrowView(new ImageView())
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    addSubview(m_backgroundView);
    // Added after the panel, so the arrow is drawn over it where they meet.
    addSubview(m_arrowView);
    // The panel casts the shadow (drawn inside its bounds, so it follows the panel's rounded corners).
    QColor shadow(Qt::black);
    shadow.setAlphaF(0.4);
    m_backgroundView->setShadowColor(shadow);
    m_backgroundView->setShadowOffset(QSizeF(0, 1));
    m_backgroundView->setCornerRadius(4);
}

// The static arrowBase() and arrowHeight() are not virtual, so the base layout would read 0 from
// them. Subclasses pass their numbers in here instead.
void KRPrintConfigurationPopoverBackgroundView::setArrowSize(double base, double height)
{
    m_arrowBase = base;
    m_arrowHeight = height;
    setNeedsLayout();
}

void KRPrintConfigurationPopoverBackgroundView::setArrowOffset(double offset)
{
    m_arrowOffset = offset;
    setNeedsLayout();
}

void KRPrintConfigurationPopoverBackgroundView::setArrowDirection(unsigned direction)
{
    m_arrowDirection = direction;
    setNeedsLayout();
}

void KRPrintConfigurationPopoverBackgroundView::setBackgroundImage(const QImage &image, const QMarginsF &caps)
{
    m_backgroundView->setImage(platform::ResizableImage { image, caps });
    setNeedsLayout();
}

void KRPrintConfigurationPopoverBackgroundView::setArrowImage(const QImage &image)
{
    // The unturned image is kept apart from the view's image, since the layout may put a turned
    // copy in the view. Turning that copy again on the next pass would flip the arrow back.
    m_arrowImage = image;
    m_arrowView->setImage(image);
    setNeedsLayout();
}

void KRPrintConfigurationPopoverBackgroundView::layoutSubviews()
{
    View::layoutSubviews();
    // With bounds of 100 × 60 and an arrow height of 8 the panel is 100 × 52. Direction 1 moves it
    // down to y = 8; otherwise it stays at 0 and the arrow starts at y = 52.
    QRectF panel(bounds().topLeft(), QSizeF(bounds().width(), bounds().height() - m_arrowHeight));
    // A view's transform is not drawn: the arrow pointing down is the image turned half round.
    m_arrowView->setImage(m_arrowDirection == 1 || m_arrowImage.isNull()
            ? m_arrowImage
            : m_arrowImage.transformed(QTransform().rotate(180)));
    // Sized after the image is set, because the y position below uses the real image height. The
    // arrow therefore touches the panel even if the image is not exactly m_arrowHeight tall.
    m_arrowView->sizeToFit();
    const QSizeF arrow = m_arrowView->frame().size();
    // Centred by the arrow base and rounded to a whole coordinate: a width of 100, a base of 16
    // and an offset of 10 give 42 + 10 = 52.
    const double x = std::round(float((bounds().width() - m_arrowBase) / 2 + m_arrowOffset));
    double y = 0;
    if (m_arrowDirection == 1) {
        panel.translate(0, m_arrowHeight);
        y = panel.top() - arrow.height();
    } else {
        y = panel.bottom();
    }
    m_backgroundView->setFrame(panel);
    m_arrowView->setFrame(QRectF(QPointF(x, y), arrow));
}

KRPrintConfigurationTabBarPopoverBackgroundView::KRPrintConfigurationTabBarPopoverBackgroundView(const QRectF &frame)
    : KRPrintConfigurationPopoverBackgroundView(frame)
{
    // Inside this constructor the names resolve to this class's statics, 16 and 8, and not to the
    // base's zeros.
    setArrowSize(arrowBase(), arrowHeight());
    setBackgroundImage(popoverBackgroundImage("print-configuration-popover-background"), QMarginsF(5, 5, 5, 5));
    setArrowImage(popoverBackgroundImage("numberOfCopies-arrow"));
}

KRPrintConfigurationNumberOfCopiesBackgroundView::KRPrintConfigurationNumberOfCopiesBackgroundView(const QRectF &frame)
    : KRPrintConfigurationPopoverBackgroundView(frame)
{
    setArrowSize(arrowBase(), arrowHeight());
    setBackgroundImage(popoverBackgroundImage("numberOfCopies-popover-background"), QMarginsF(5, 5, 5, 5));
    setArrowImage(popoverBackgroundImage("numberOfCopies-arrow"));
}
