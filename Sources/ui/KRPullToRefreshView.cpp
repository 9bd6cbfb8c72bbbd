/*
 * Switches and lays out the arrow, spinner and text of a refresh header. setState filters out
 * repeats and decides whether to animate, setupWithState applies visibility, arrow turn and text,
 * and layoutSubviews centres icon and label as one group. The strings are read only when a state
 * is applied or the label is measured, so they should be set before the state that shows them.
 */
#include "KRPullToRefreshView.h"

#include "KRActivityIndicatorView.h"
#include "MPUIBuilder.h"
#include "MPUIManager.h"

#include "platform/NamedImageCache.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

KRPullToRefreshView::KRPullToRefreshView(const QRectF &frame)
    : View(frame)
    , m_arrowView(new ImageView)
    , m_activityView(new KRActivityIndicatorView)
    , m_textLabel(new Label)
{
    m_arrowView->setImage(platform::NamedImageCache::imageNamed("refresh_arrow"));
    m_textLabel->setNumberOfLines(1);
    m_textLabel->setBackgroundColor(Qt::transparent);
    m_textLabel->setOpaque(false);
    if (auto builder = MPUIManager::sharedManager().defaultUIBuilder()) {
        m_textLabel->setFont(builder->defaultFontOfSize(14));
        m_textLabel->setTextColor(builder->greyTextColor());
    }
    addSubview(m_arrowView);
    addSubview(m_activityView);
    addSubview(m_textLabel);
}

void KRPullToRefreshView::setState(qint32 state, bool animated)
{
    if (state == m_state)
        return;
    m_state = state;
    // Loading is applied at once even when animation is asked for; the other two states can
    // animate.
    if (state == KRPullToRefreshLoading || !animated)
        setupWithState(state);
    else
        Animation::animate(0.25, [this, state] { setupWithState(state); });
}

void KRPullToRefreshView::setupWithState(qint32 state)
{
    if (state == KRPullToRefreshLoading) {
        m_arrowView->setAlpha(0);
        m_activityView->setAlpha(1);
        m_activityView->startAnimating();
        m_textLabel->setText(m_loadingString);
    } else {
        m_activityView->setAlpha(0);
        m_arrowView->setAlpha(1);
        m_arrowRotation = state == KRPullToRefreshPull ? 2 * M_PI : M_PI;
        m_arrowView->setTransform(QTransform().rotateRadians(m_arrowRotation));
        m_textLabel->setText(state == KRPullToRefreshPull ? m_pullToRefreshString : m_releaseToRefreshString);
    }
    // Called directly so that the new frames are set inside the animation block, along with the
    // alpha and the turn, and fit the text just set.
    layoutSubviews();
}

void KRPullToRefreshView::layoutSubviews()
{
    View::layoutSubviews();
    // Without an area there is nothing to centre in, so the frames wait for a real size.
    if (bounds().isEmpty())
        return;
    m_arrowView->sizeToFit();
    m_activityView->sizeToFit();
    // The box takes the larger width and the larger height of the two icons, so both share one
    // centre: 20 by 40 and 24 by 24 give 24 by 40.
    const QSizeF box(std::max(m_arrowView->frame().width(), m_activityView->frame().width()),
        std::max(m_arrowView->frame().height(), m_activityView->frame().height()));
    m_textLabel->sizeToFit();
    qreal labelWidth = m_textLabel->frame().width();
    if (m_state != KRPullToRefreshLoading) {
        // The group keeps its place between the pull and the release texts.
        const QFontMetricsF metrics(m_textLabel->font());
        labelWidth = std::ceil(std::max(
            metrics.horizontalAdvance(m_pullToRefreshString), metrics.horizontalAdvance(m_releaseToRefreshString)));
    }
    const qreal groupWidth = box.width() + 2 + labelWidth;
    const QRectF b = bounds();
    // With a width of 320, a box 24 wide and a label of 100, the group is 126 wide; it starts at
    // 160 - 63 = 97 and the label at 123.
    const QRectF iconBox(roundHalfAway(b.width() / 2) - roundHalfAway(groupWidth / 2),
        roundHalfAway((b.height() - box.height()) / 2), box.width(), box.height());
    for (View *v : { static_cast<View *>(m_arrowView), static_cast<View *>(m_activityView) }) {
        // Each icon keeps its own size and is centred in the box, so one 20 wide in a box of 24
        // moves in by 2.
        const QSizeF s = v->frame().size();
        v->setFrame(QRectF(iconBox.x() + roundHalfAway((box.width() - s.width()) / 2),
            iconBox.y() + roundHalfAway((box.height() - s.height()) / 2), s.width(), s.height()));
    }
    const qreal labelHeight = m_textLabel->frame().height();
    m_textLabel->setFrame(
        QRectF(iconBox.right() + 2, roundHalfAway((b.height() - labelHeight) / 2), labelWidth, labelHeight));
}
