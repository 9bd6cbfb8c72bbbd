/*
 * Turns an image by an angle worked out from the clock, not by counting frames. installAnimation()
 * notes a start time and angle, a timer then asks for a redraw about every 33 ms, and each redraw
 * asks rotationAngle() how far the turn has come, so a late frame costs smoothness but not
 * position. A turn is installed only while the view is both animating and in a window; starting,
 * stopping and moving between windows all keep to that.
 */
#include "KRActivityIndicatorView.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"

#include <QtGui/QPainter>

#include <chrono>
#include <cmath>
#include <numbers>

namespace {

constexpr std::chrono::milliseconds kFrameInterval(33);

// Draws its image turned by the spinner's current angle.
class TurningImageView : public platform::ui::ImageView
{
public:
    TurningImageView(const QImage &image, const KRActivityIndicatorView *owner)
        : ImageView(platform::ResizableImage { image, {} })
        , m_owner(owner)
    { }

    void drawRect(QPainter &painter, const QRectF &rect) override
    {
        const QPointF centre = bounds().center();
        painter.save();
        // QPainter rotates about its origin, so the origin is moved to the centre for the rotation
        // and back for the drawing.
        painter.translate(centre);
        // The angle is in radians and QPainter takes degrees: pi / 2 becomes 90.
        painter.rotate(m_owner->rotationAngle() * 180 / std::numbers::pi);
        painter.translate(-centre);
        ImageView::drawRect(painter, rect);
        painter.restore();
    }

private:
    const KRActivityIndicatorView *m_owner;
};

double secondsSince1970(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() / 1000.0;
}

} // namespace

KRActivityIndicatorView::KRActivityIndicatorView()
{
    setUp(platform::NamedImageCache::imageNamed(QStringLiteral("activity-indicator")));
}

KRActivityIndicatorView::KRActivityIndicatorView(const QImage &image)
{
    setUp(image);
}

KRActivityIndicatorView::~KRActivityIndicatorView()
{
    removeAnimation();
}

void KRActivityIndicatorView::setUp(const QImage &image)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_imageView = new TurningImageView(image, this);
    m_imageView->setBackgroundColor(Qt::transparent);
    m_imageView->setOpaque(false);
    addSubview(m_imageView);
    sizeToFit();
}

QImage KRActivityIndicatorView::image() const
{
    return m_imageView->image().image;
}

float KRActivityIndicatorView::fromValue()
{
    // At 7.5 s a turn of 2 s gives 3.75 cycles; the fraction 0.75 makes the angle 1.5 pi.
    const double cycles = secondsSince1970(platform::Scheduler::current().now()) * (1 / TurnDuration);
    return float(2 * std::numbers::pi * (cycles - std::floor(cycles)));
}

double KRActivityIndicatorView::rotationAngle() const
{
    if (!m_rotationStart)
        return 0;
    const double elapsed = m_rotationStart->msecsTo(platform::Scheduler::current().now()) / 1000.0;
    const double turns = elapsed / TurnDuration;
    // Three seconds after the start is 1.5 turns, so half a turn, pi, is added to the starting
    // angle. The sum may pass 2 pi, which draws the same as the angle less a full turn.
    return m_rotationFrom + 2 * std::numbers::pi * (turns - std::floor(turns));
}

void KRActivityIndicatorView::startAnimating()
{
    if (m_animating)
        return;
    setHidden(false);
    m_animating = true;
    installAnimation();
}

void KRActivityIndicatorView::stopAnimating()
{
    if (!m_animating)
        return;
    m_animating = false;
    removeAnimation();
    if (m_hidesWhenStopped)
        setHidden(true);
}

void KRActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    // A stopped spinner follows the new setting at once, so passing false also makes a hidden one
    // visible.
    if (!m_animating)
        setHidden(hides);
}

void KRActivityIndicatorView::installAnimation()
{
    // Outside a window nothing is installed; didMoveToWindow() calls again on entry. With a turn
    // already running, a second call must not start a second chain of timers.
    if (!window() || m_rotationStart)
        return;
    m_rotationFrom = fromValue();
    m_rotationStart = platform::Scheduler::current().now();
    scheduleFrame();
}

void KRActivityIndicatorView::removeAnimation()
{
    m_rotationStart.reset();
    if (m_frameTimer) {
        platform::Scheduler::current().cancel(m_frameTimer);
        m_frameTimer = 0;
    }
    // With the start time gone the angle is 0, so this redraw puts the image upright.
    if (m_imageView)
        m_imageView->update();
}

void KRActivityIndicatorView::scheduleFrame()
{
    m_frameTimer = platform::Scheduler::current().schedule(kFrameInterval, this, [this] {
        // The shot that has just fired is used up, so its id is cleared before anything could try
        // to cancel it. Each frame then schedules the next for as long as the turn is installed.
        m_frameTimer = 0;
        if (!m_rotationStart)
            return;
        m_imageView->update();
        scheduleFrame();
    });
}

void KRActivityIndicatorView::didMoveToWindow()
{
    View::didMoveToWindow();
    if (!window())
        removeAnimation();
    else if (m_animating)
        installAnimation();
}

QSizeF KRActivityIndicatorView::sizeThatFits(const QSizeF &) const
{
    return m_imageView ? m_imageView->image().size() : QSizeF(0, 0);
}

void KRActivityIndicatorView::layoutSubviews()
{
    View::layoutSubviews();
    m_imageView->setFrame(bounds());
}
