/*
 * Shows the print jobs in one of two forms, chosen by the representation style: in the sidebar a
 * button with a badge covers the view, otherwise the title and an embedded list are shown.
 * update() switches between the forms. Changes reported by the notifications manager and the job
 * queue all lead to setupHistoryButton(), which rereads both sources instead of trusting the
 * event. A tap on the button, or on a job in the list, ends in showHistoryForJob(), which asks for
 * the history screen to be presented.
 */
#include "KROrvioHistoryGadget.h"

#include "KRHomeScreenNotificationUIBuilder.h"
#include "Sources/ui/KRNavigationController.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

KROrvioHistoryGadget::KROrvioHistoryGadget() = default;

KROrvioHistoryGadget::~KROrvioHistoryGadget()
{
    // The queue is shared and can outlive this gadget, so it must not keep a pointer to it. Both
    // members are still null if the view never loaded.
    if (m_queue)
        m_queue->removeDelegate(this);
    if (m_notificationsManager)
        m_notificationsManager->setDelegate(nullptr);
}

QString KROrvioHistoryGadget::title() const
{
    return platform::localizedString(QStringLiteral("cNotifications"));
}

void KROrvioHistoryGadget::viewDidLoad()
{
    m_notificationsManager = KRJobNotificationsManagerBinding::create();
    if (m_notificationsManager)
        m_notificationsManager->setDelegate(this);
    m_queue = KRPrintJobQueue::sharedQueue();
    if (m_queue)
        m_queue->addDelegate(this);
    KRNotificationGadget::viewDidLoad();
}

void KROrvioHistoryGadget::update()
{
    KRNotificationGadget::update();
    // The steps below work on the loaded view; an earlier call stops after the base class's part.
    if (!isViewLoaded())
        return;
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        if (titleLabel())
            titleLabel()->setHidden(true);
        setupHistoryButton();
    } else {
        if (titleLabel())
            titleLabel()->setHidden(false);
        if (m_pendingJobsBadgeButton) {
            m_pendingJobsBadgeButton->removeFromSuperview();
            // Deleting the button also clears the QPointer, and that null is what lets
            // setupHistoryButton() build a new one on a return to the sidebar.
            delete m_pendingJobsBadgeButton.data();
        }
    }
    updateHistoryController();
}

std::shared_ptr<ViewController> KROrvioHistoryGadget::historyController()
{
    // The flag, not the pointer, records the attempt, so a null result is kept too and the list is
    // not asked for again.
    if (!m_historyControllerMade) {
        m_historyControllerMade = true;
        KRHomeScreenNotificationUIBuilder::registerForEmbeddedScreens();
        m_historyController = KRPrintJobHistoryBinding::homeScreenPrintJobHistoryViewController(this);
    }
    return m_historyController;
}

void KROrvioHistoryGadget::updateHistoryController()
{
    if (const auto list = historyController()) {
        // The member keeps the list alive while it is out of the sidebar form, so the full style
        // gets the same one back. The contains() test stops repeated updates from adding it twice.
        if (representationStyle() == KRGadgetRepresentationStyleSidebar)
            removeSubController(list);
        else if (!subControllers().contains(list))
            addSubController(list);
    }
    // Needed even without a list, since update() may just have added or removed the button.
    layoutContent();
}

KRPendingJobsBadgeViewBinding *KROrvioHistoryGadget::pendingJobsBadgeView() const
{
    if (!m_pendingJobsBadgeButton)
        return nullptr;
    return qobject_cast<KRPendingJobsBadgeViewBinding *>(m_pendingJobsBadgeButton->viewWithTag(BadgeViewTag));
}

bool KROrvioHistoryGadget::hasQueuedJobs() const
{
    return m_queue && m_queue->hasJobs();
}

qint64 KROrvioHistoryGadget::numberOfPendingJobs() const
{
    return m_notificationsManager ? m_notificationsManager->numberOfPendingJobs() : 0;
}

// Serves both as set-up and as refresh: the button is made at most once per stay in the sidebar,
// and the badge is brought up to date on each call.
void KROrvioHistoryGadget::setupHistoryButton()
{
    if (!isViewLoaded())
        return;
    if (representationStyle() == KRGadgetRepresentationStyleSidebar && !m_pendingJobsBadgeButton) {
        const QRectF bounds = view()->bounds();
        m_pendingJobsBadgeButton = new Button(Button::Type::Custom);
        // The handler holds a guarded pointer, so a tap delivered after the gadget is gone does
        // nothing.
        QPointer<KROrvioHistoryGadget> guard(this);
        m_pendingJobsBadgeButton->addTarget(
            [guard](Control *) {
                if (guard)
                    guard->showHistory();
            },
            Control::TouchUpInside);
        m_pendingJobsBadgeButton->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        m_pendingJobsBadgeButton->setFrame(bounds);
        if (KRPendingJobsBadgeViewBinding *badge = KRPendingJobsBadgeViewBinding::create()) {
            badge->setFrame(bounds);
            badge->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
            badge->setTag(BadgeViewTag);
            // Taps go to the button.
            badge->setUserInteractionEnabled(false);
            m_pendingJobsBadgeButton->addSubview(badge);
        }
        view()->addSubview(m_pendingJobsBadgeButton);
    }
    KRPendingJobsBadgeViewBinding *badge = pendingJobsBadgeView();
    // The old values must be read before the new ones are written, or no change could be detected.
    // A badge going from 2 to 3 asks for a new layout; another call with 3 and the same activity
    // does not.
    const qint64 shownCount = badge ? badge->numberOfPendingJobs() : 0;
    const bool shownActivity = badge ? badge->isActive() : false;
    const qint64 count = numberOfPendingJobs();
    const bool activity = hasQueuedJobs();
    if (badge) {
        badge->setNumberOfPendingJobs(count);
        badge->setActive(activity);
    }
    if (count != shownCount || activity != shownActivity)
        notifyGadgetShouldRelayoutContent(this, false);
}

void KROrvioHistoryGadget::showHistoryForJob(const QVariant &job)
{
    // showHistory() passes an invalid QVariant, meaning no particular job. If no history screen is
    // provided, the tap has no effect.
    const auto history = KRPrintJobHistoryBinding::printJobHistoryViewController(job);
    if (!history)
        return;
    auto navigation = std::make_shared<KRNavigationController>(history);
    navigation->setModalPresentationStyle(ViewController::ModalPresentationStyle::FormSheet);
    notifyGadgetWantToPresentModalViewController(this, navigation);
}

void KROrvioHistoryGadget::jobNotificationsManagerAvailabilityDidChange(KRJobNotificationsManagerBinding *, bool)
{
    setupHistoryButton();
}

void KROrvioHistoryGadget::jobNotificationsManagerDidUpdateNumberOfJobs(KRJobNotificationsManagerBinding *)
{
    setupHistoryButton();
}

void KROrvioHistoryGadget::printJobQueueDidAddQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &)
{
    setupHistoryButton();
}

void KROrvioHistoryGadget::printJobQueueDidStopQueueItem(KRPrintJobQueue *, const KRPrintJobQueueItemPtr &)
{
    setupHistoryButton();
}

void KROrvioHistoryGadget::printJobHistoryViewControllerDidSelectJob(ViewController *, const QVariant &job)
{
    showHistoryForJob(job);
}
