/*
 * Keeps one process-wide account manager behind a mutex, so threads can install and fetch it.
 */
#include "KRPrintServicesAccountManagerBinding.h"

#include <mutex>

namespace {
std::mutex mutex;
std::shared_ptr<KRPrintServicesAccountManagerBinding> &installed()
{
    static std::shared_ptr<KRPrintServicesAccountManagerBinding> manager;
    return manager;
}
} // namespace

void KRPrintServicesAccountManagerBinding::setDefaultManager(
    std::shared_ptr<KRPrintServicesAccountManagerBinding> manager)
{
    std::lock_guard lock(mutex);
    installed() = std::move(manager);
}

// Returns shared ownership taken under the lock; null until a manager is installed, so callers
// must check.
std::shared_ptr<KRPrintServicesAccountManagerBinding> KRPrintServicesAccountManagerBinding::defaultManager()
{
    std::lock_guard lock(mutex);
    return installed();
}
