/*
 * Draws a popover's panel, arrow and shadow and plugs them into the platform's popover controller.
 * The controller's factory creates an implementor, which hands direction and offset on to an inner
 * background view; the setters there store the value and ask for layout. layoutSubviews() then
 * picks the arrow image and sets both frames.
 */
#include "KRPopoverBackgroundView.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;

namespace {

QImage image(const char *name)
{
    return platform::NamedImageCache::imageNamed(QString::fromLatin1(name));
}

// Half away from zero, in single precision.
double roundF(double v)
{
    return double(std::round(float(v)));
}

} // namespace

KRPopoverBackgroundView::KRPopoverBackgroundView(const QRectF &frame)
    : View(frame)
    , m_backgroundView(new ImageView())
    , m_arrowView(new ImageView(platform::ResizableImage { image("PopoverArrowTop"), {} }))
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    addSubview(m_backgroundView);
    addSubview(m_arrowView);
}

void KRPopoverBackgroundView::setArrowOffset(double offset)
{
    m_arrowOffset = offset;
    setNeedsLayout();
}

void KRPopoverBackgroundView::setArrowDirection(unsigned direction)
{
    m_arrowDirection = direction;
    setNeedsLayout();
}

void KRPopoverBackgroundView::setShowShadow(bool show)
{
    m_showShadow = show;
    if (show) {
        QColor shadow(Qt::black);
        shadow.setAlphaF(0.4);
        m_backgroundView->setShadowColor(shadow);
        m_backgroundView->setShadowOffset(QSizeF(0, 1));
        m_shadowRadius = 6;
        // Keeps the arrow drawn above the panel and its shadow.
        bringSubviewToFront(m_arrowView);
    } else {
        m_backgroundView->setShadowColor(Qt::transparent);
        m_backgroundView->setShadowOffset(QSizeF(0, 0));
        m_shadowRadius = 0;
    }
}

void KRPopoverBackgroundView::layoutSubviews()
{
    const QImage panel = image("Popover");
    // Stretch the middle: caps of half the image on each side, less one point.
    const QSizeF ps = panel.deviceIndependentSize();
    // A panel 40 wide gets caps of 19 and a stretchable middle of 2; the lower limit of 0 covers
    // an image without a size.
    const double capX = std::max(0.0, std::floor(ps.width() / 2) - 1);
    const double capY = std::max(0.0, std::floor(ps.height() / 2) - 1);
    m_backgroundView->setImage(platform::ResizableImage { panel, QMarginsF(capX, capY, capX, capY) });

    const double w = frame().width();
    const double h = frame().height();
    const double base = arrowBase();
    const double height = arrowHeight();
    auto clampedX = [&] {
        // At a width of 200 the centred arrow starts at 87.5, rounded to 88. An offset of 100
        // gives 188, whose right end passes 197, so 172 is used and the arrow ends at 197.
        double x = roundF((w - base) / 2 + m_arrowOffset);
        if (x + base > w - 3)
            x = w - 28;
        // Checked last, so on a very narrow popover the left margin wins.
        if (x < 3)
            x = 3;
        return x;
    };
    switch (m_arrowDirection) {
    // At a height of 100 the arrow covers 0 to 12 and the panel starts at 10; the overlap of 2
    // leaves no gap between them.
    case 1:
        m_arrowView->setImage(image("PopoverArrowTop"));
        m_arrowView->setFrame(QRectF(clampedX(), 0, base, height));
        m_backgroundView->setFrame(QRectF(0, 10, w, h - height));
        break;
    case 2:
        m_arrowView->setImage(image("PopoverArrowBottom"));
        m_arrowView->setFrame(QRectF(clampedX(), h - height, base, height));
        m_backgroundView->setFrame(QRectF(0, 0, w, h - 11));
        break;
    // The arrow lies on its side, so base and height swap roles in its frame.
    case 4:
        m_arrowView->setImage(image("PopoverArrowLeft"));
        m_arrowView->setFrame(QRectF(0, roundF((h - base) / 2 + m_arrowOffset), height, base));
        m_backgroundView->setFrame(QRectF(12, 0, w - 12, h));
        break;
    // Any other value, including the initial 0, gives the arrow an empty frame and the panel the
    // full area.
    default:
        m_backgroundView->setFrame(QRectF(0, 0, w, h));
        m_arrowView->setFrame(QRectF());
        break;
    }
}

KRPopoverBackgroundViewImplementor::KRPopoverBackgroundViewImplementor()
    : m_backgroundView(new KRPopoverBackgroundView(bounds()))
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_backgroundView->setShowShadow(true);
    m_backgroundView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(m_backgroundView);
}

void KRPopoverBackgroundViewImplementor::setArrowDirection(PopoverArrowDirection direction)
{
    PopoverBackgroundView::setArrowDirection(direction);
    m_backgroundView->setArrowDirection(unsigned(direction));
}

void KRPopoverBackgroundViewImplementor::setArrowOffset(qreal offset)
{
    PopoverBackgroundView::setArrowOffset(offset);
    m_backgroundView->setArrowOffset(offset);
}

void KRPopoverBackgroundViewImplementor::layoutSubviews()
{
    // The inner view is laid out directly so that its new frame takes effect in this same pass.
    m_backgroundView->setFrame(bounds());
    m_backgroundView->layoutSubviews();
}

KRPopoverController::KRPopoverController(const std::shared_ptr<platform::ui::ViewController> &content)
    : PopoverController(content)
{
    // Each call of the factory yields a new background, so popovers don't share one.
    setPopoverBackgroundViewFactory([] { return new KRPopoverBackgroundViewImplementor(); });
}
