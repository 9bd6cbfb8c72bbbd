#pragma once

#include "platform/ui/View.h"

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

class KRPrintJobHistoryBinding
{
public:
    using Factory = std::function<std::shared_ptr<platform::ui::ViewController>()>;

    KRPrintJobHistoryBinding() = delete;

    static void setFactory(Factory factory);
    // A new job history screen; null while none is installed.
    static std::shared_ptr<platform::ui::ViewController> printJobHistoryViewController();
};
