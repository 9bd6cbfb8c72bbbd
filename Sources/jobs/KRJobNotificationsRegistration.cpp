// Puts the job history's count, badge, list and running-job strip behind the interfaces the home
// screens consult.
#include "KRJobNotificationsManager.h"
#include "KRPendingJobsBadgeView.h"
#include "KRPrintJobHistoryViewController.h"
#include "KRPrintJobNotificationController.h"

namespace {

// Initialising this constant runs the lambda, which registers the list's type and installs the
// factories before any screen asks for them.
const bool jobNotificationsBindingsRegistered = [] {
    // The tablet gadget's builder finds the embedded list by its class name.
    qRegisterMetaType<KRHomeScreenPrintJobHistoryViewController *>();
    // Making a manager has effects at once: its constructor joins the shared history as a
    // delegate, starts it and takes a first count.
    KRJobNotificationsManagerBinding::setFactory([]() -> std::unique_ptr<KRJobNotificationsManagerBinding> {
        return std::make_unique<KRJobNotificationsManager>();
    });
    // The badge is handed out as a plain pointer and nothing here keeps it, unlike the smart
    // pointers of the other factories.
    KRPendingJobsBadgeViewBinding::setFactory(
        []() -> KRPendingJobsBadgeViewBinding * { return new KRPendingJobsBadgeView(); });
    KRPrintJobNotificationControllerBinding::setFactory(
        []() -> std::unique_ptr<KRPrintJobNotificationControllerBinding> {
            return std::make_unique<KRPrintJobNotificationController>();
        });
    KRPrintJobHistoryBinding::setFactory([]() -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<KRPrintJobHistoryViewController>();
    });
    // The record travels as a QVariant, so the caller needs no knowledge of its type;
    // jobFromValue() turns it back. The selection is made before the list is handed over.
    KRPrintJobHistoryBinding::setSelectedJobFactory(
        [](const QVariant &job) -> std::shared_ptr<platform::ui::ViewController> {
            auto list = std::make_shared<KRPrintJobHistoryViewController>();
            list->setSelectedJob(KRPrintJobHistoryViewController::jobFromValue(job));
            return list;
        });
    // The delegate is set before the caller receives the list.
    KRPrintJobHistoryBinding::setHomeScreenListFactory(
        [](KRPrintJobHistoryListDelegate *delegate) -> std::shared_ptr<platform::ui::ViewController> {
            auto list = std::make_shared<KRHomeScreenPrintJobHistoryViewController>();
            list->setDelegate(delegate);
            return list;
        });
    return true;
}();

} // namespace
