#pragma once

#include "KRPrintJobHistoryInfoViewController.h"

#include "GBPrintJob.h"
#include "KRPrintJobQueue.h"

#include "Sources/shell/KRJobNotificationsBinding.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QtCore/QPointer>

// The green strip over the home screen's current printer while the print job queue holds jobs: a
// spinner and how the running job is doing. A tap opens the running job's detail screen.
class KRPrintJobNotificationController : public KRViewController,
                                         public KRPrintJobNotificationControllerBinding,
                                         public KRPrintJobQueueDelegate,
                                         public KRPrintJobHistoryInfoViewControllerDelegate,
                                         public GBPrintJobDelegate
{
    Q_OBJECT

public:
    static constexpr qreal Height = 45;
    static constexpr qreal ButtonHeight = 35;

    // Follows the shared queue.
    KRPrintJobNotificationController();
    explicit KRPrintJobNotificationController(std::shared_ptr<KRPrintJobQueue> queue);
    ~KRPrintJobNotificationController() override;

    KRPrintJobNotificationControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintJobNotificationControllerDelegate *delegate) override { m_delegate = delegate; }
    bool isActive() const override;
    platform::ui::View *view() override { return KRViewController::view(); }

    const KRPrintJobQueueItemPtr &currentQueueItem() const { return m_currentQueueItem; }
    QString printProgressMessage() const { return m_printProgressMessage; }
    KRActivityIndicatorView *activityView() const { return m_activityView; }
    platform::ui::Label *infoLabel() const { return m_infoLabel; }
    platform::ui::Button *button() const { return m_button; }

    void viewDidLoad() override;
    void update() override;
    void layoutViews() override;
    void updateWithState(const QVariantMap &state);
    // The strip's tap.
    void showHistory();
    void notifyDidUpdate();

    // The text a job state gives the strip.
    static QString messageForState(const QVariantMap &state);

    void printJobQueueDidStartQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;
    void printJobQueueDidStopQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;
    void jobStateDidChange(GBPrintJob *job, const QVariantMap &state) override;
    void jobDidComplete(GBPrintJob *job) override;

    void printJobHistoryInfoViewControllerRequiresJobCanceling(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryInfoViewControllerRequiresJobRestarting(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job) override;

private:
    std::shared_ptr<KRPrintJobQueue> m_queue;
    KRPrintJobNotificationControllerDelegate *m_delegate = nullptr;
    KRPrintJobQueueItemPtr m_currentQueueItem;
    QString m_printProgressMessage;
    QPointer<platform::ui::Button> m_button;
    QPointer<KRActivityIndicatorView> m_activityView;
    QPointer<platform::ui::Label> m_infoLabel;
    // The detail screen opened last; this strip is its delegate.
    std::weak_ptr<KRPrintJobHistoryInfoViewController> m_infoViewController;
    // A restart waits for its new job; the detail screen stays up meanwhile.
    bool m_restartPending = false;
};
