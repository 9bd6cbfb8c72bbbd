/*
 * Shows a one-line message bar with an icon when a notification asks for it, and takes it away
 * after four seconds. The bar fades in inside a holder view named by the notification, or else
 * sits just above the root view's content, which slides down to reveal it. One bar is built on
 * first use and then reused, moving between superviews as needed. showNotification places the bar,
 * lays it out and starts the timer that leads to dismiss, which reverses whichever animation
 * applies. An event filter on the current superview repeats the layout when its size changes.
 */
#include "KRApplicationNotificationController.h"

#include "MPUIBuilder.h"
#include "MPUIManager.h"

#include "foundation/ImageExtension.h"
#include "platform/NamedImageCache.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <QtCore/QEvent>

#include <chrono>

using namespace platform::ui;

namespace {
constexpr double BarAnimationDuration = 0.5;
// Counted from the start of the entry animation, so the bar stands still for about 3.5 of the 4
// seconds.
constexpr std::chrono::milliseconds ShowDuration(4000);
} // namespace

KRApplicationNotificationController::KRApplicationNotificationController(std::shared_ptr<ViewController> rootController)
    : m_viewController(std::move(rootController))
{
    // The callback captures this, so the destructor has to remove the observer.
    platform::NotificationCenter::defaultCenter().addObserver(this, kKRApplicationShouldShowMessageNotification,
        [this](const platform::Notification &n) { showNotification(n.userInfo); });
}

KRApplicationNotificationController::~KRApplicationNotificationController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (m_dismissTimer)
        platform::Scheduler::current().cancel(m_dismissTimer);
    watchSuperview(nullptr);
    // The bar may still sit in a view this object does not own, so it is detached and deleted
    // here.
    if (m_notificationHolder) {
        m_notificationHolder->removeFromSuperview();
        delete m_notificationHolder.data();
    }
}

// Watches one view at a time: the filter leaves the old view before it goes on the new one, and
// null just stops watching.
void KRApplicationNotificationController::watchSuperview(View *view)
{
    if (m_observedSuperview)
        m_observedSuperview->removeEventFilter(this);
    m_observedSuperview = view;
    if (view)
        view->installEventFilter(this);
}

bool KRApplicationNotificationController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_observedSuperview && event->type() == QEvent::Resize)
        layoutSubviews();
    return QObject::eventFilter(watched, event);
}

void KRApplicationNotificationController::showNotification(const QVariantMap &userInfo)
{
    auto *holderView = qobject_cast<View *>(userInfo.value(kKRApplicationNotificationHolderViewKey).value<QObject *>());
    View *rootView = m_viewController ? m_viewController->view() : nullptr;
    // setupSubviewsForHolder falls back to the root view without checking it, so one of the two
    // must exist by now.
    if (!holderView && !rootView)
        return;
    setupSubviewsForHolder(holderView);
    layoutSubviewsWithIcon(userInfo.value(kKRApplicationNotificationIconKey).value<QImage>(),
        userInfo.value(kKRApplicationNotificationMessageKey).toString());

    View *bar = m_notificationHolder;
    // Read after setup, which gives a new bar the height of its background image.
    const qreal barHeight = bar->frame().height();
    if (holderView) {
        bar->setFrame(QRectF(0, 0, holderView->bounds().width(), barHeight));
        bar->setAlpha(0);
        Animation::animate(BarAnimationDuration, [bar] { bar->setAlpha(1); });
    } else {
        const qreal statusBarHeight = Application::shared().statusBarFrame().height();
        // The bar spans the root view, as the label layout assumes (a new bar has no width yet).
        bar->setFrame(QRectF(0, statusBarHeight - barHeight, rootView->bounds().width(), barHeight));
        bar->setAlpha(1);
        Animation::animate(BarAnimationDuration,
            [rootView, barHeight] { rootView->setTransform(QTransform::fromTranslate(0, barHeight)); });
    }

    auto &scheduler = platform::Scheduler::current();
    // A new message restarts the full time: if it arrives after 3 seconds, the bar stays until
    // second 7.
    if (m_dismissTimer)
        scheduler.cancel(m_dismissTimer);
    m_dismissTimer = scheduler.schedule(ShowDuration, this, [this] {
        // Cleared first, because the task has already fired and must not be cancelled later
        // through a stale handle.
        m_dismissTimer = 0;
        dismiss();
    });
}

void KRApplicationNotificationController::dismiss()
{
    if (!m_notificationHolder)
        return;
    QPointer<ImageView> bar = m_notificationHolder;
    // Asking isViewLoaded first avoids creating the root view merely to dismiss a bar.
    View *rootView = m_viewController && m_viewController->isViewLoaded() ? m_viewController->view() : nullptr;
    // The bar's present superview tells which way it came in: a bar in the root view slides back,
    // one in a holder fades out.
    const bool inRootView = rootView && bar->superview() == rootView;
    Animation::animate(
        BarAnimationDuration,
        [&] {
            if (inRootView)
                rootView->setTransform(QTransform());
            else
                bar->setAlpha(0);
        },
        [bar](bool) {
            // The bar is hidden and kept for the next message; while hidden, layoutSubviews skips
            // it.
            if (bar)
                bar->setHidden(true);
        });
}

void KRApplicationNotificationController::setupSubviewsForHolder(View *holder)
{
    if (!m_notificationHolder) {
        const auto image = GBExtension::stretchableImage(platform::NamedImageCache::imageNamed("Warning_bar"));
        auto *bar = new ImageView(image);
        bar->setAutoresizingMask(FlexibleWidth);
        bar->setFrame(QRectF(0, 0, 0, image.size().height()));
        m_notificationHolder = bar;

        m_notificationLabel = new Label;
        m_notificationLabel->setBackgroundColor(Qt::transparent);
        m_notificationLabel->setOpaque(false);
        m_notificationLabel->setNumberOfLines(1);
        m_notificationLabel->setTextAlignment(TextAlignment::Center);
        if (auto builder = MPUIManager::sharedManager().defaultUIBuilder())
            m_notificationLabel->setFont(builder->defaultFontOfSize(12));
        m_notificationLabel->setTextColor(QColor::fromRgbF(0.52, 0.42, 0.06, 1));
        m_notificationLabel->setShadowColor(Qt::white);
        m_notificationLabel->setShadowOffset(QSizeF(0, 1));
        m_notificationLabel->setLineBreakMode(LineBreakMode::TruncateTail);
        bar->addSubview(m_notificationLabel);

        m_notificationImageView = new ImageView(QRectF(0, 0, 15, 15));
        bar->addSubview(m_notificationImageView);
    }
    View *superview = holder ? holder : m_viewController->view();
    // The bar is moved only when its superview changes, and the old view stops being watched
    // before the bar leaves it.
    if (m_notificationHolder->superview() != superview) {
        watchSuperview(nullptr);
        m_notificationHolder->removeFromSuperview();
        superview->addSubview(m_notificationHolder);
    }
    watchSuperview(superview);
}

void KRApplicationNotificationController::layoutSubviewsWithIcon(const QImage &icon, const QString &message)
{
    // A notification without an icon gets the default warning icon.
    const QImage shown = icon.isNull() ? platform::NamedImageCache::imageNamed("Notification_alert_icon") : icon;
    if (!shown.isNull() || !message.isEmpty()) {
        m_notificationHolder->setHidden(false);
        m_notificationImageView->setImage(shown);
        if (!message.isEmpty())
            m_notificationLabel->setText(message);
    } else {
        m_notificationHolder->setHidden(true);
    }
    layoutSubviews();
}

void KRApplicationNotificationController::layoutSubviews()
{
    if (!m_notificationHolder || m_notificationHolder->isHidden() || !m_notificationHolder->superview())
        return;
    const qreal width = m_notificationHolder->superview()->bounds().width();
    const qreal height = m_notificationHolder->frame().height();
    m_notificationImageView->sizeToFit();
    const qreal iw = m_notificationImageView->frame().width();
    const qreal ih = m_notificationImageView->frame().height();
    // Without text the icon stands alone near the left edge and the centring below is skipped.
    if (m_notificationLabel->text().isEmpty()) {
        m_notificationImageView->setFrame(QRectF(4, m_notificationImageView->frame().y(), iw, ih));
        return;
    }
    // Centres icon and label as one group. With width 320 and a 15-point icon, the label may take
    // 285; a 100-point label puts the icon at 96.5 and the text at 115.5. At the full 285 the icon
    // lands at 4, so it does not run off the left edge.
    const qreal maxLabelWidth = width - iw - 20;
    m_notificationLabel->setFrame(QRectF(iw + 8, 0, maxLabelWidth, height - 2));
    m_notificationLabel->sizeToFit();
    // sizeToFit may return a width beyond the limit, so it is capped and a long message is cut at
    // its tail.
    const qreal lw = std::min(m_notificationLabel->frame().width(), maxLabelWidth);
    const qreal iconX = (width - lw - iw - 12) / 2;
    m_notificationImageView->setFrame(QRectF(iconX, (height - ih) / 2, iw, ih));
    m_notificationLabel->setFrame(QRectF(iconX + iw + 4, 0, lw, height - 2));
}
