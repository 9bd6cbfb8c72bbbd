/*
 * Holds one process-wide maker behind a mutex and calls it to create print services; setting a
 * maker replaces the one before.
 */
#include "GBCPPrintServiceMaker.h"

#include <mutex>

namespace {

struct CloudPrintServiceMakerSlot
{
    std::mutex mutex;
    GBCPPrintServiceMaker::Maker maker;
};

CloudPrintServiceMakerSlot &cloudPrintServiceMakerSlot()
{
    static CloudPrintServiceMakerSlot slot;
    return slot;
}

} // namespace

void GBCPPrintServiceMaker::setMaker(Maker maker)
{
    auto &slot = cloudPrintServiceMakerSlot();
    std::lock_guard lock(slot.mutex);
    slot.maker = std::move(maker);
}

std::shared_ptr<GBPrintService> GBCPPrintServiceMaker::create(const QString &printerID, const QString &email)
{
    if (printerID.isEmpty() && email.isEmpty())
        return nullptr;
    // The maker runs on a copy, outside the lock, so it can take its time or set another maker
    // without a deadlock.
    Maker maker;
    {
        auto &slot = cloudPrintServiceMakerSlot();
        std::lock_guard lock(slot.mutex);
        maker = slot.maker;
    }
    return maker ? maker(printerID, email) : nullptr;
}
