/*
 * Wraps one KRProgressView that fills the view and takes its styling from the UI builder. A new
 * progress value goes to the inner view first, then the styling runs again and layout is forced at
 * once. Entering a window also schedules one such restyle with zero delay, and m_pendingUpdate
 * holds its id until it has run.
 */
#include "KRProgressBar.h"

#include "KRProgressView.h"
#include "MPUIManager.h"

#include <chrono>

KRProgressBar::KRProgressBar(const QRectF &frame)
    : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setOpaque(false);
    m_progressView = new KRProgressView(bounds());
    m_progressView->setAutoresizingMask(platform::ui::FlexibleWidth | platform::ui::FlexibleHeight);
    if (auto builder = UIBuilder(this))
        builder->setupProgressView(m_progressView);
    addSubview(m_progressView);
}

KRProgressBar::~KRProgressBar()
{
    // The scheduled callback uses this object, so a restyle still waiting must not outlive the
    // bar.
    if (m_pendingUpdate)
        platform::Scheduler::current().cancel(m_pendingUpdate);
}

float KRProgressBar::progress() const
{
    return m_progressView->progress();
}

void KRProgressBar::setProgress(float progress)
{
    m_progressView->setProgress(progress);
    updateProgressView();
}

void KRProgressBar::updateProgressView()
{
    if (auto builder = UIBuilder(this))
        builder->setupProgressView(m_progressView);
    m_progressView->setNeedsLayout();
    m_progressView->layoutIfNeeded();
}

QSizeF KRProgressBar::sizeThatFits(const QSizeF &size) const
{
    return QSizeF(size.width(), 10);
}

void KRProgressBar::layoutSubviews()
{
    View::layoutSubviews();
    m_progressView->setFrame(bounds());
}

void KRProgressBar::didMoveToWindow()
{
    View::didMoveToWindow();
    // A nonzero id means a restyle is already queued, so several moves in a row share one.
    if (!window() || m_pendingUpdate)
        return;
    m_pendingUpdate = platform::Scheduler::current().schedule(std::chrono::milliseconds(0), this, [this] {
        m_pendingUpdate = 0;
        updateProgressView();
    });
}
