#pragma once

#include "KRPrintJobHistoryInfoViewController.h"
#include "KRPrintJobHistoryManager.h"

#include "Sources/shell/KRJobNotificationsBinding.h"
#include "Sources/ui/KRViewController.h"

#include "platform/ui/TableView.h"

#include <QtCore/QPointer>

class KRActivityViewController;
class KRNoNotificationsViewController;

// Told which record was selected; the record travels as a KRPrintJobHistoryJobPtr in the value.
using KRPrintJobHistoryViewControllerDelegate = KRPrintJobHistoryListDelegate;

// The job history, newest first: a row per record, and the record's detail screen on a tap. It
// carries out the cancel, remove and restart requests of that screen. Main thread only.
class KRPrintJobHistoryViewController : public KRViewController,
                                        public platform::ui::TableViewDataSource,
                                        public platform::ui::TableViewDelegate,
                                        public KRPrintJobHistoryManagerDelegate,
                                        public KRPrintJobHistoryInfoViewControllerDelegate
{
    Q_OBJECT

public:
    // Follows the shared history.
    KRPrintJobHistoryViewController();
    explicit KRPrintJobHistoryViewController(KRPrintJobHistoryManager &manager);
    ~KRPrintJobHistoryViewController() override;

    // The record a value from the list's delegate carries; null for any other value.
    static KRPrintJobHistoryJobPtr jobFromValue(const QVariant &value);
    static QVariant valueForJob(const KRPrintJobHistoryJobPtr &job) { return QVariant::fromValue(job); }

    KRPrintJobHistoryManager &printJobHistoryManager() const { return m_manager; }
    const QList<KRPrintJobHistoryJobPtr> &jobs() const { return m_jobs; }
    platform::ui::TableView *tableView() const { return m_tableView; }
    KRPrintJobHistoryJobPtr selectedJob() const { return m_selectedJob; }
    void setSelectedJob(const KRPrintJobHistoryJobPtr &job) { m_selectedJob = job; }
    std::shared_ptr<KRPrintJobHistoryInfoViewController> infoViewController() const { return m_infoViewController; }
    std::shared_ptr<KRActivityViewController> activityViewController();
    KRNoNotificationsViewController *noNotificationsViewController() const
    {
        return m_noNotificationsViewController.get();
    }
    KRPrintJobHistoryViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintJobHistoryViewControllerDelegate *delegate) { m_delegate = delegate; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void update();
    QString historyTitle() const;

    int numberOfRowsInSection(platform::ui::TableView *tableView, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;

    void printJobHistoryManagerDidAddJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryManagerDidRemoveJob(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryManagerJobStatusDidChange(
        KRPrintJobHistoryManager *manager, const KRPrintJobHistoryJobPtr &job) override;

    void printJobHistoryInfoViewControllerRequiresJobCanceling(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryInfoViewControllerRequiresJobRemoving(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job) override;
    void printJobHistoryInfoViewControllerRequiresJobRestarting(
        KRPrintJobHistoryInfoViewController *controller, const KRPrintJobHistoryJobPtr &job) override;

protected:
    // The screen path the list reports counts under.
    static QString notificationsScreenPath();

private:
    void showNoNotificationsViewController();
    void hideNoNotificationsViewController();
    void openJob(const KRPrintJobHistoryJobPtr &job, bool animated);
    void detachInfoViewController();
    void popInfoViewController(bool animated);
    bool isRestarting(const KRPrintJobHistoryJobPtr &job) const;
    void openRestartedJob(const std::shared_ptr<GBPrintJob> &restarted);

    KRPrintJobHistoryManager &m_manager;
    QList<KRPrintJobHistoryJobPtr> m_jobs;
    QPointer<platform::ui::TableView> m_tableView;
    KRPrintJobHistoryJobPtr m_selectedJob;
    std::shared_ptr<KRPrintJobHistoryInfoViewController> m_infoViewController;
    std::shared_ptr<KRActivityViewController> m_activityViewController;
    std::shared_ptr<KRNoNotificationsViewController> m_noNotificationsViewController;
    KRPrintJobHistoryViewControllerDelegate *m_delegate = nullptr;
    // Records whose restart waits for its new job: asked again meanwhile, they are not queued twice.
    QList<KRPrintJobHistoryJobPtr> m_restartingJobs;
};

// The list inside the tablet home page's history gadget: taller rows and the gadget's look.
class KRHomeScreenPrintJobHistoryViewController : public KRPrintJobHistoryViewController
{
    Q_OBJECT

public:
    static constexpr qreal RowHeight = 67;

    KRHomeScreenPrintJobHistoryViewController();
    explicit KRHomeScreenPrintJobHistoryViewController(KRPrintJobHistoryManager &manager);

    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
};

Q_DECLARE_METATYPE(KRPrintJobHistoryJobPtr)
