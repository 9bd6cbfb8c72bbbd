#include "KRPendingJobsBadgeView.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

using platform::ui::ImageView;
using platform::ui::Label;

KRPendingJobsBadgeView::KRPendingJobsBadgeView(const QRectF &frame)
    : KRPendingJobsBadgeViewBinding(frame)
{
    setupSubviews();
    layoutSubviews();
}

template <typename T> void KRPendingJobsBadgeView::dropSubview(T *&view)
{
    if (!view)
        return;
    view->removeFromSuperview();
    delete view;
    view = nullptr;
}

void KRPendingJobsBadgeView::setNumberOfPendingJobs(qint64 number)
{
    if (number == m_numberOfPendingJobs)
        return;
    m_numberOfPendingJobs = number;
    setupSubviews();
    layoutSubviews();
}

void KRPendingJobsBadgeView::setShowActivity(bool show)
{
    if (show == m_showActivity)
        return;
    m_showActivity = show;
    setupSubviews();
    layoutSubviews();
}

void KRPendingJobsBadgeView::setupSubviews()
{
    if (m_showActivity) {
        m_numberOfJobsHidden = true;
        m_activityHidden = false;
    } else {
        m_activityHidden = true;
        m_numberOfJobsHidden = m_numberOfPendingJobs < 1;
    }
    setBackgroundColor(Qt::transparent);

    dropSubview(m_statusView);
    m_statusView = new ImageView();
    m_statusView->setImage(platform::NamedImageCache::imageNamed(
        m_numberOfPendingJobs == -1 ? QStringLiteral("Error_icon") : QStringLiteral("Notification_icon")));
    addSubview(m_statusView);
    dropSubview(m_badgeView);
    dropSubview(m_numberOfJobsLabel);
    dropSubview(m_activityView);

    if (!m_numberOfJobsHidden || !m_activityHidden) {
        m_badgeView = new ImageView(KRUIBuilder::stretchableImage(QStringLiteral("Notification_icon_number_area")));
        addSubview(m_badgeView);
    }
    if (!m_numberOfJobsHidden) {
        m_numberOfJobsLabel = new Label();
        m_numberOfJobsLabel->setText(QString::number(m_numberOfPendingJobs));
        m_numberOfJobsLabel->setFont(UIBuilderOrPlain(this)->boldDefaultFontOfSize(10));
        m_numberOfJobsLabel->setTextColor(Qt::white);
        m_numberOfJobsLabel->setBackgroundColor(Qt::transparent);
        addSubview(m_numberOfJobsLabel);
    } else if (!m_activityHidden) {
        m_activityView
            = new KRActivityIndicatorView(platform::NamedImageCache::imageNamed(QStringLiteral("noti-loader-white")));
        addSubview(m_activityView);
        m_activityView->startAnimating();
    }
}

void KRPendingJobsBadgeView::layoutSubviews()
{
    KRPendingJobsBadgeViewBinding::layoutSubviews();
    if (!m_statusView)
        return;
    const QRectF bounds = this->bounds();
    const QSizeF icon = m_statusView->sizeThatFits(QSizeF());
    const qreal iconX = (bounds.width() - icon.width()) / 2;
    const qreal iconMiddle = iconX + icon.width() / 2;
    const qreal top = std::round((bounds.height() - icon.height() - 2) / 2);
    if (!m_numberOfJobsHidden && m_numberOfJobsLabel && m_badgeView) {
        const QSizeF label = m_numberOfJobsLabel->sizeThatFits(QSizeF());
        m_numberOfJobsLabel->setFrame(QRectF(QPointF(iconMiddle + 3, top), label));
        m_badgeView->setFrame(QRectF(iconMiddle + 1, top, label.width() + 4, label.height()));
        m_statusView->setFrame(QRectF(QPointF(iconX, top + 2), icon));
    } else if (!m_activityHidden && m_activityView && m_badgeView) {
        m_badgeView->setFrame(QRectF(iconMiddle + 1, top, 14, 14));
        m_activityView->setFrame(m_badgeView->frame().adjusted(1, 1, -1, -1));
        m_statusView->setFrame(QRectF(QPointF(iconX, top + 2), icon));
        bringSubviewToFront(m_activityView);
    } else {
        m_statusView->setFrame(QRectF(QPointF(iconX, std::round((bounds.height() - icon.height()) / 2)), icon));
    }
}

QSizeF KRPendingJobsBadgeView::sizeThatFits(const QSizeF &) const
{
    if (!m_statusView)
        return QSizeF();
    const QSizeF icon = m_statusView->sizeThatFits(QSizeF());
    const qreal w = icon.width();
    const qreal h = icon.height();
    if (!m_activityHidden)
        return QSizeF(w / 2 + 15, h + 2);
    if (!m_numberOfJobsHidden && m_numberOfJobsLabel) {
        const qreal label = m_numberOfJobsLabel->sizeThatFits(QSizeF()).width();
        return QSizeF(std::max(w, w / 2 + 1 + label + 4), h + 2);
    }
    return icon;
}
