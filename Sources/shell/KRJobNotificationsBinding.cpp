/*
 * Stores the factories through which the home screens obtain job history objects, and calls them
 * on request. Each setter and creator passes through the same small templates, where the factory's
 * type selects the storage slot and one mutex guards all slots. Creators return null while their
 * slot is empty.
 */
#include "KRJobNotificationsBinding.h"

#include <mutex>

namespace {

std::mutex jobNotificationsMutex;

// One static exists per factory type, not per class. The types in use differ in signature; two
// with the same signature would share a slot and overwrite each other.
template <typename Factory> Factory &jobNotificationsFactory()
{
    static Factory factory;
    return factory;
}

template <typename Factory> void setJobNotificationsFactory(Factory factory)
{
    std::lock_guard lock(jobNotificationsMutex);
    jobNotificationsFactory<Factory>() = std::move(factory);
}

// Returns a copy, so the lock is released before the factory runs. A factory may therefore call
// back into these functions without deadlocking on the mutex.
template <typename Factory> Factory currentJobNotificationsFactory()
{
    std::lock_guard lock(jobNotificationsMutex);
    return jobNotificationsFactory<Factory>();
}

} // namespace

void KRJobNotificationsManagerBinding::setFactory(Factory factory)
{
    setJobNotificationsFactory(std::move(factory));
}

std::unique_ptr<KRJobNotificationsManagerBinding> KRJobNotificationsManagerBinding::create()
{
    const auto factory = currentJobNotificationsFactory<Factory>();
    // Calling an empty std::function throws, hence the test here and in the other creators.
    return factory ? factory() : nullptr;
}

void KRPendingJobsBadgeViewBinding::setFactory(Factory factory)
{
    setJobNotificationsFactory(std::move(factory));
}

KRPendingJobsBadgeViewBinding *KRPendingJobsBadgeViewBinding::create()
{
    const auto factory = currentJobNotificationsFactory<Factory>();
    return factory ? factory() : nullptr;
}

void KRPrintJobNotificationControllerBinding::setFactory(Factory factory)
{
    setJobNotificationsFactory(std::move(factory));
}

std::unique_ptr<KRPrintJobNotificationControllerBinding> KRPrintJobNotificationControllerBinding::create()
{
    const auto factory = currentJobNotificationsFactory<Factory>();
    return factory ? factory() : nullptr;
}

void KRPrintJobHistoryBinding::setFactory(Factory factory)
{
    setJobNotificationsFactory(std::move(factory));
}

std::shared_ptr<platform::ui::ViewController> KRPrintJobHistoryBinding::printJobHistoryViewController()
{
    const auto factory = currentJobNotificationsFactory<Factory>();
    return factory ? factory() : nullptr;
}

void KRPrintJobHistoryBinding::setSelectedJobFactory(SelectedJobFactory factory)
{
    setJobNotificationsFactory(std::move(factory));
}

std::shared_ptr<platform::ui::ViewController> KRPrintJobHistoryBinding::printJobHistoryViewController(
    const QVariant &job)
{
    const auto factory = currentJobNotificationsFactory<SelectedJobFactory>();
    // An invalid job or an empty slot falls through to the plain history screen, which can itself
    // be null.
    if (job.isValid() && factory)
        return factory(job);
    return printJobHistoryViewController();
}

void KRPrintJobHistoryBinding::setHomeScreenListFactory(ListFactory factory)
{
    setJobNotificationsFactory(std::move(factory));
}

std::shared_ptr<platform::ui::ViewController> KRPrintJobHistoryBinding::homeScreenPrintJobHistoryViewController(
    KRPrintJobHistoryListDelegate *delegate)
{
    const auto factory = currentJobNotificationsFactory<ListFactory>();
    // No fallback here: without a list factory the result is null even when a history screen
    // factory is installed.
    return factory ? factory(delegate) : nullptr;
}
