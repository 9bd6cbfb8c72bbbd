/*
 * Keeps one process-wide callback behind a mutex, so installing it and calling it may happen on
 * different threads.
 */
#include "KRCloudPrintJobHistoryBinding.h"

#include <mutex>

namespace {

struct CloudPrintJobHistorySlot
{
    std::mutex mutex;
    KRCloudPrintJobHistoryBinding::Remover remover;
};

CloudPrintJobHistorySlot &cloudPrintJobHistorySlot()
{
    static CloudPrintJobHistorySlot slot;
    return slot;
}

} // namespace

void KRCloudPrintJobHistoryBinding::setRemover(Remover remover)
{
    auto &slot = cloudPrintJobHistorySlot();
    std::lock_guard lock(slot.mutex);
    slot.remover = std::move(remover);
}

void KRCloudPrintJobHistoryBinding::removeJobWithID(const QString &jobID)
{
    // The callback is copied under the lock and called after its release, so a remover that itself
    // calls setRemover does not deadlock.
    Remover remover;
    {
        auto &slot = cloudPrintJobHistorySlot();
        std::lock_guard lock(slot.mutex);
        remover = slot.remover;
    }
    if (remover)
        remover(jobID);
}
