#pragma once

#include "platform/ui/View.h"

#include <QtCore/QVariant>

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}

// The job history's count of pending jobs, the badge that shows it, the job history screen and the
// running job's progress view, as the home screens use them. The job history subsystem installs
// them at start-up; until then the count is 0, there is no badge and no history screen, and no
// progress view shows above the current printer.

class KRJobNotificationsManagerBinding;

class KRJobNotificationsManagerDelegate
{
public:
    virtual ~KRJobNotificationsManagerDelegate() = default;
    // The count went from zero to non-zero or back.
    virtual void jobNotificationsManagerAvailabilityDidChange(KRJobNotificationsManagerBinding *, bool /*post*/) { }
    // After every recount, also when the count is unchanged.
    virtual void jobNotificationsManagerDidUpdateNumberOfJobs(KRJobNotificationsManagerBinding *) { }
};

class KRJobNotificationsManagerBinding
{
public:
    using Factory = std::function<std::unique_ptr<KRJobNotificationsManagerBinding>()>;

    virtual ~KRJobNotificationsManagerBinding() = default;

    static void setFactory(Factory factory);
    // A new manager following the job history; null while none is installed.
    static std::unique_ptr<KRJobNotificationsManagerBinding> create();

    // Pending jobs plus those that ended in an error.
    virtual qint64 numberOfPendingJobs() const = 0;
    virtual bool isActive() const { return numberOfPendingJobs() > 0; }
    // One delegate, unretained.
    virtual void setDelegate(KRJobNotificationsManagerDelegate *delegate) = 0;
};

// The bar's badge of pending jobs: a view that sizes itself to what it shows.
class KRPendingJobsBadgeViewBinding : public platform::ui::View
{
    Q_OBJECT

public:
    using Factory = std::function<KRPendingJobsBadgeViewBinding *()>;
    using platform::ui::View::View;

    static void setFactory(Factory factory);
    // A new badge the caller owns; null while none is installed.
    static KRPendingJobsBadgeViewBinding *create();

    virtual qint64 numberOfPendingJobs() const = 0;
    virtual void setNumberOfPendingJobs(qint64 number) = 0;
    // Whether it shows that jobs are being printed; a badge that cannot show it answers false.
    virtual bool isActive() const { return false; }
    virtual void setActive(bool) { }
};

class KRPrintJobNotificationControllerBinding;

class KRPrintJobNotificationControllerDelegate
{
public:
    virtual ~KRPrintJobNotificationControllerDelegate() = default;
    virtual void printJobNotificationControllerDidUpdate(KRPrintJobNotificationControllerBinding *) { }
    // The user tapped the view: show the running job's details.
    virtual void printJobNotificationControllerWantToShowController(
        KRPrintJobNotificationControllerBinding *, const std::shared_ptr<platform::ui::ViewController> &)
    { }
    virtual void printJobNotificationControllerWantsToDismissController(KRPrintJobNotificationControllerBinding *) { }
};

// The running job's progress view.
class KRPrintJobNotificationControllerBinding
{
public:
    using Factory = std::function<std::unique_ptr<KRPrintJobNotificationControllerBinding>()>;

    virtual ~KRPrintJobNotificationControllerBinding() = default;

    static void setFactory(Factory factory);
    // Null while none is installed.
    static std::unique_ptr<KRPrintJobNotificationControllerBinding> create();

    // While the print job queue has jobs.
    virtual bool isActive() const = 0;
    virtual void update() = 0;
    virtual platform::ui::View *view() = 0;
    // Unretained.
    virtual void setDelegate(KRPrintJobNotificationControllerDelegate *delegate) = 0;
};

// Told by the tablet home's embedded job list which job was tapped; the job is the history's own
// value, passed back to the history screen as it is.
class KRPrintJobHistoryListDelegate
{
public:
    virtual ~KRPrintJobHistoryListDelegate() = default;
    virtual void printJobHistoryViewControllerDidSelectJob(platform::ui::ViewController *list, const QVariant &job) = 0;
};

class KRPrintJobHistoryBinding
{
public:
    using Factory = std::function<std::shared_ptr<platform::ui::ViewController>()>;
    using SelectedJobFactory = std::function<std::shared_ptr<platform::ui::ViewController>(const QVariant &job)>;
    using ListFactory
        = std::function<std::shared_ptr<platform::ui::ViewController>(KRPrintJobHistoryListDelegate *delegate)>;

    KRPrintJobHistoryBinding() = delete;

    static void setFactory(Factory factory);
    // A new job history screen; null while none is installed.
    static std::shared_ptr<platform::ui::ViewController> printJobHistoryViewController();

    static void setSelectedJobFactory(SelectedJobFactory factory);
    // A new job history screen showing the job; without a job, or while no such factory is
    // installed, the plain history screen.
    static std::shared_ptr<platform::ui::ViewController> printJobHistoryViewController(const QVariant &job);

    static void setHomeScreenListFactory(ListFactory factory);
    // The job list embedded in the tablet home page, telling the delegate (unretained); null while
    // none is installed.
    static std::shared_ptr<platform::ui::ViewController> homeScreenPrintJobHistoryViewController(
        KRPrintJobHistoryListDelegate *delegate);
};
