/*
 * Hands out the cloud print client and holds the maker of cloud print services, both in one slot
 * behind a mutex. Until a client is installed, callers get an instance of the base class, whose
 * requests send nothing and report a failure to the sender. Creating a print service needs just
 * the maker and works without a client.
 */
#include "GBCloudPrintServiceManager.h"

#include "GBCPPrintService.h"

#include <mutex>

namespace {

struct CloudPrintClientSlot
{
    std::mutex mutex;
    std::shared_ptr<GBCloudPrintServiceManager> installed;
    // Made together with the slot, so defaultServiceManager has a client to return even before one
    // is installed.
    std::shared_ptr<GBCloudPrintServiceManager> failing = std::make_shared<GBCloudPrintServiceManager>();
    GBCPPrintService::Maker serviceMaker;
};

CloudPrintClientSlot &cloudPrintClientSlot()
{
    static CloudPrintClientSlot slot;
    return slot;
}

} // namespace

std::shared_ptr<GBCloudPrintServiceManager> GBCloudPrintServiceManager::defaultServiceManager()
{
    auto &slot = cloudPrintClientSlot();
    std::lock_guard lock(slot.mutex);
    return slot.installed ? slot.installed : slot.failing;
}

void GBCloudPrintServiceManager::setDefaultServiceManager(std::shared_ptr<GBCloudPrintServiceManager> manager)
{
    auto &slot = cloudPrintClientSlot();
    std::lock_guard lock(slot.mutex);
    slot.installed = std::move(manager);
}

void GBCloudPrintServiceManager::resolveObject(
    const std::shared_ptr<GBCloudPrintObject> &object, GBCloudPrintServiceManagerSender *sender)
{
    Q_UNUSED(object);
    // The failure arrives before this call returns, so a sender must be ready for it while still
    // making its request.
    if (sender)
        sender->serviceManagerDidFailWithError(this, requestNotMadeError(), {});
}

void GBCloudPrintServiceManager::performAction(
    const std::shared_ptr<GBCloudPrintObject> &action, GBCloudPrintServiceManagerSender *sender)
{
    Q_UNUSED(action);
    if (sender)
        sender->serviceManagerDidFailWithError(this, requestNotMadeError(), {});
}

platform::ErrorPtr GBCloudPrintServiceManager::requestNotMadeError()
{
    return platform::makeError(CloudPrintDomain, -1);
}

void GBCPPrintService::setMaker(Maker maker)
{
    auto &slot = cloudPrintClientSlot();
    std::lock_guard lock(slot.mutex);
    slot.serviceMaker = std::move(maker);
}

std::shared_ptr<GBPrintService> GBCPPrintService::create(const QString &printerID, const QString &email)
{
    if (printerID.isEmpty() && email.isEmpty())
        return nullptr;
    // Copied out so that the lock is free again while the maker runs.
    Maker maker;
    {
        auto &slot = cloudPrintClientSlot();
        std::lock_guard lock(slot.mutex);
        maker = slot.serviceMaker;
    }
    return maker ? maker(printerID, email) : nullptr;
}
