#pragma once

#include "KRJobNotificationsBinding.h"
#include "KRNotificationGadget.h"
#include "Spoolcraft/PrintService/core/KRPrintJobQueue.h"

#include <memory>

#include "platform/ui/Button.h"

// The job history panel: the embedded job list on the home page, the pending-jobs badge in the
// sidebar. Either opens the job history screen.
class KROrvioHistoryGadget : public KRNotificationGadget,
                             public KRJobNotificationsManagerDelegate,
                             public KRPrintJobQueueDelegate,
                             public KRPrintJobHistoryListDelegate
{
    Q_OBJECT

public:
    static constexpr int BadgeViewTag = 1;

    KROrvioHistoryGadget();
    ~KROrvioHistoryGadget() override;

    QString title() const override;
    void viewDidLoad() override;
    void update() override;

    // The embedded list, made on first use; null while the job history provides none.
    std::shared_ptr<platform::ui::ViewController> historyController();
    platform::ui::Button *pendingJobsBadgeButton() const { return m_pendingJobsBadgeButton.data(); }
    KRPendingJobsBadgeViewBinding *pendingJobsBadgeView() const;
    KRJobNotificationsManagerBinding *notificationsManager() const { return m_notificationsManager.get(); }

    void setupHistoryButton();
    bool hasQueuedJobs() const;
    qint64 numberOfPendingJobs() const;
    // Asks for the job history screen, opened at the job when there is one.
    void showHistoryForJob(const QVariant &job);
    void showHistory() { showHistoryForJob(QVariant()); }
    void updateHistoryController();

    void jobNotificationsManagerAvailabilityDidChange(KRJobNotificationsManagerBinding *, bool post) override;
    void jobNotificationsManagerDidUpdateNumberOfJobs(KRJobNotificationsManagerBinding *) override;
    void printJobQueueDidAddQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;
    void printJobQueueDidStopQueueItem(KRPrintJobQueue *queue, const KRPrintJobQueueItemPtr &item) override;
    void printJobHistoryViewControllerDidSelectJob(platform::ui::ViewController *list, const QVariant &job) override;

private:
    std::shared_ptr<platform::ui::ViewController> m_historyController;
    bool m_historyControllerMade = false;
    QPointer<platform::ui::Button> m_pendingJobsBadgeButton;
    std::unique_ptr<KRJobNotificationsManagerBinding> m_notificationsManager;
    std::shared_ptr<KRPrintJobQueue> m_queue;
};
