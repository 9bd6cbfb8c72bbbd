/*
 * Two sources drive the strip: the queue says which item is current, and that item's job then
 * pushes state maps that become the label's text. Whether the strip counts as active depends on
 * the queue alone, and update() brings spinner, text and owner in line with it. A tap wraps the
 * current item in a history record and hands its detail screen to the delegate; that screen's
 * cancel and restart requests come back here and act on the queue or the record.
 */
#include "KRPrintJobNotificationController.h"

#include "KRPrintQueueJobHistoryJob.h"

#include "GBPrintJobState.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <cmath>

using platform::ui::Button;
using platform::ui::Label;

KRPrintJobNotificationController::KRPrintJobNotificationController()
    : KRPrintJobNotificationController(KRPrintJobQueue::sharedQueue())
{ }

KRPrintJobNotificationController::KRPrintJobNotificationController(std::shared_ptr<KRPrintJobQueue> queue)
    : m_queue(std::move(queue))
{
    // A null queue is accepted: nothing is registered then, and isActive() stays false.
    if (m_queue)
        m_queue->addDelegate(this);
}

KRPrintJobNotificationController::~KRPrintJobNotificationController()
{
    // The queue, the job and the detail screen were each given a plain pointer to this strip and
    // may outlive it, so each must forget it here. The screen's delegate is cleared only while it
    // is still this strip, so one set later by someone else survives.
    if (m_queue)
        m_queue->removeDelegate(this);
    if (m_currentQueueItem && m_currentQueueItem->job())
        m_currentQueueItem->job()->removeDelegate(this);
    if (const auto info = m_infoViewController.lock())
        if (info->delegate() == this)
            info->setDelegate(nullptr);
}

bool KRPrintJobNotificationController::isActive() const
{
    return m_queue && m_queue->hasJobs();
}

void KRPrintJobNotificationController::viewDidLoad()
{
    KRViewController::viewDidLoad();
    platform::ui::View *holder = KRViewController::view();
    const qreal width = platform::Device::current().mainScreenSize().width();
    // The button takes the upper 35 of the 45 points, which leaves a transparent margin of 10
    // below it.
    holder->setFrame(QRectF(0, 0, width, Height));
    holder->setBackgroundColor(Qt::transparent);

    m_button = new Button(Button::Type::Custom, QRectF(0, 0, width, ButtonHeight));
    m_button->setAutoresizingMask(platform::ui::FlexibleWidth);
    m_button->setBackgroundColor(QColor(85, 169, 85));
    m_button->setOpaque(true);
    // The closure lives in the button, so it checks through the QPointer that the strip still
    // exists.
    QPointer<KRPrintJobNotificationController> guard(this);
    m_button->addTarget(
        [guard](platform::ui::Control *) {
            if (guard)
                guard->showHistory();
        },
        platform::ui::Control::TouchUpInside);
    holder->addSubview(m_button);

    m_activityView
        = new KRActivityIndicatorView(platform::NamedImageCache::imageNamed(QStringLiteral("noti-loader-white")));
    const QSizeF spinner = m_activityView->sizeThatFits(QSizeF());
    m_activityView->setFrame(QRectF(QPointF(10, std::round((ButtonHeight - spinner.height()) / 2)), spinner));
    m_button->addSubview(m_activityView);

    const qreal labelLeft = m_activityView->frame().right() + 10;
    // The label first gets all the space beside the spinner. With a width of 320 and a spinner 20
    // wide, labelLeft is 40 and the label 270 wide; the clamp keeps a very narrow screen from
    // giving a negative width.
    m_infoLabel = new Label(QRectF(labelLeft, 0, std::max<qreal>(0, width - labelLeft - 10), ButtonHeight));
    m_infoLabel->setTextAlignment(platform::ui::TextAlignment::Center);
    m_infoLabel->setNumberOfLines(2);
    m_infoLabel->setLineBreakMode(platform::ui::LineBreakMode::TruncateTail);
    m_infoLabel->setFont(UIBuilderOrPlain(this)->defaultFontOfSize(13));
    m_infoLabel->setTextColor(Qt::white);
    m_infoLabel->setBackgroundColor(Qt::transparent);
    m_button->addSubview(m_infoLabel);
    // The queue may hold jobs already, so the new views are matched to it at once.
    update();
}

void KRPrintJobNotificationController::layoutViews()
{
    KRViewController::layoutViews();
    // A job state can arrive before viewDidLoad() has made these views.
    if (!m_activityView || !m_infoLabel)
        return;
    const QRectF bounds = KRViewController::view()->bounds();
    const QRectF spinner = m_activityView->frame();
    // Spinner and label are centred as one group; the 20 is the gap between them plus the right
    // margin. In 320 points with a spinner of 20, room is 270; a label 100 wide puts the spinner
    // at 85 + 10 = 95 and the label from 125 to 225, so the group's middle is 160.
    const qreal room = bounds.width() - 10 - spinner.width() - 20;
    const QSizeF label = m_infoLabel->sizeThatFits(QSizeF(std::max<qreal>(0, room), bounds.height()));
    const qreal labelWidth = std::min(label.width(), std::max<qreal>(0, room));
    m_activityView->setFrame(QRectF(QPointF(std::round((room - labelWidth) / 2) + 10, spinner.y()), spinner.size()));
    m_infoLabel->setFrame(QRectF(m_activityView->frame().right() + 10, 0, labelWidth, bounds.height() - 10));
}

void KRPrintJobNotificationController::update()
{
    // Built on first need: the owner asks for updates before it shows the strip.
    KRViewController::view();
    if (!m_activityView || !m_infoLabel)
        return;
    // The spinner doubles as the memory of the last known activity, so it is read before being
    // switched. The owner then hears only of a change between active and idle, not of every
    // update.
    const bool wasTurning = m_activityView->isAnimating();
    if (isActive()) {
        m_activityView->startAnimating();
        m_infoLabel->setText(m_printProgressMessage);
        // The text has to be set first, because the layout measures the label by it.
        layoutViews();
        if (!wasTurning)
            notifyDidUpdate();
    } else {
        m_activityView->stopAnimating();
        m_infoLabel->setText(QString());
        if (wasTurning)
            notifyDidUpdate();
    }
}

QString KRPrintJobNotificationController::messageForState(const QVariantMap &state)
{
    // An error outranks a warning, and a warning outranks progress. Keys are tested for presence
    // only, so a message that is present but empty gives an empty text; an empty state falls
    // through to the general one.
    if (state.contains(GBPrintJobState::ErrorInfoKey))
        return platform::localizedString(QStringLiteral("cProblemDuringPrinting"));
    if (state.contains(GBPrintJobState::WarningMessageKey))
        return state.value(GBPrintJobState::WarningMessageKey).toString();
    if (state.contains(GBPrintJobState::ProgressMessageKey))
        return state.value(GBPrintJobState::ProgressMessageKey).toString();
    return platform::localizedString(QStringLiteral("cPrintingEllipsis"));
}

void KRPrintJobNotificationController::updateWithState(const QVariantMap &state)
{
    // Kept apart from the label, since update() writes it again and a state may come before the
    // label exists.
    m_printProgressMessage = messageForState(state);
    if (m_infoLabel)
        m_infoLabel->setText(m_printProgressMessage);
    layoutViews();
}

void KRPrintJobNotificationController::showHistory()
{
    if (!m_currentQueueItem || !m_delegate)
        return;
    const auto record = KRPrintQueueJobHistoryJob::printJobHistoryWithQueueItem(m_currentQueueItem);
    const auto info = KRPrintJobHistoryInfoViewController::screenForJob(record);
    if (!info)
        return;
    // The strip answers only the cancel and restart requests, so removal is not offered.
    info->setShowRemoveButton(false);
    info->setDelegate(this);
    // Held weakly, so the screen lives only as long as those who present it keep it.
    m_infoViewController = info;
    m_delegate->printJobNotificationControllerWantToShowController(this, info);
}

void KRPrintJobNotificationController::notifyDidUpdate()
{
    if (m_delegate)
        m_delegate->printJobNotificationControllerDidUpdate(this);
}

void KRPrintJobNotificationController::printJobQueueDidStartQueueItem(
    KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item)
{
    if (!item)
        return;
    // Otherwise later states of the previous job would overwrite the new job's message.
    if (m_currentQueueItem && m_currentQueueItem->job() && m_currentQueueItem != item)
        m_currentQueueItem->job()->removeDelegate(this);
    if (item->job())
        item->job()->addDelegate(this);
    m_currentQueueItem = item;
    updateWithState(item->jobState().value_or(QVariantMap()));
}

void KRPrintJobNotificationController::printJobQueueDidStopQueueItem(
    KRPrintJobQueue *, const KRPrintJobQueueItemPtr &item)
{
    if (!item)
        return;
    if (item->job())
        item->job()->removeDelegate(this);
    updateWithState(item->jobState().value_or(QVariantMap()));
    // A stop for another item must leave the current one in place, because showHistory() and
    // cancelling work on it.
    if (m_currentQueueItem == item)
        m_currentQueueItem.reset();
}

void KRPrintJobNotificationController::jobStateDidChange(GBPrintJob *, const QVariantMap &state)
{
    updateWithState(state);
}

void KRPrintJobNotificationController::jobDidComplete(GBPrintJob *)
{
    update();
}

void KRPrintJobNotificationController::printJobHistoryInfoViewControllerRequiresJobCanceling(
    KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &)
{
    if (m_queue && m_currentQueueItem)
        m_queue->removeJobForQueueItem(m_currentQueueItem);
}

void KRPrintJobNotificationController::printJobHistoryInfoViewControllerRequiresJobRestarting(
    KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &job)
{
    // A second tap while the photo is made again would queue the job twice.
    if (m_restartPending)
        return;
    const auto finish = [this] {
        m_restartPending = false;
        // After the new job is queued (or the restart failed and the old job was cancelled), so the
        // strip shows what the queue now holds before the detail screen closes.
        update();
        if (m_delegate)
            m_delegate->printJobNotificationControllerWantsToDismissController(this);
    };
    // With no record there is nothing to wait for, so the screen is dismissed at once.
    if (!job) {
        finish();
        return;
    }
    // Raised before the call, so that even a callback run from inside it would clear the flag
    // last.
    m_restartPending = true;
    const QPointer<KRPrintJobNotificationController> strip(this);
    // The finish closure holds a plain pointer to the strip, so it may run only while the guard is
    // set.
    job->restartWhenPrepared([strip, finish](const std::shared_ptr<GBPrintJob> &) {
        if (strip)
            finish();
    });
}
