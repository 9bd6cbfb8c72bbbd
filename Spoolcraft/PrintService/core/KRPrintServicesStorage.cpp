/*
 * Merges the reports of several browsers into one stored service per storage identifier.
 * m_servicesHolder keeps the chosen object and m_servicesOwners the browsers that vouch for it,
 * both under the same key. Adding and updating pick which object to keep, rebuild its search
 * information from the owners and then tell the delegate. Removing takes away one owner and drops
 * the service once none is left.
 */
#include "KRPrintServicesStorage.h"

namespace {

bool containsOwner(const KRPrintServicesStorage::Owners &owners, const KRPrintServiceOwner &owner)
{
    return std::any_of(owners.cbegin(), owners.cend(), [&](const auto &held) { return held->isEqual(owner); });
}

} // namespace

void KRPrintServicesStorage::addPrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return;
    const QString key = service->storageIdentifier();
    if (key.isNull())
        return;
    const GBPrintService::Ptr stored = m_servicesHolder.value(key);
    // An available stored object is not replaced by an unavailable newcomer; in every other case
    // the newcomer wins. Stored available and new unavailable keeps the stored one, while both
    // unavailable takes the new one. The newcomer's owner is recorded either way.
    const GBPrintService::Ptr kept = stored && !service->isAvailable() && stored->isAvailable() ? stored : service;

    Owners owners = m_servicesOwners.value(key);
    // Owners are compared by isEqual(), so a browser that reports the same service twice is listed
    // once and a single removal is enough to release it.
    if (auto owner = service->owner(); owner && !containsOwner(owners, *owner))
        owners.append(owner);
    m_servicesHolder.insert(key, kept);
    m_servicesOwners.insert(key, owners);
    // Must follow the insertion of the owners, because the search information is built from
    // m_servicesOwners.
    setupPrintServiceSearchInfo(kept);

    if (!m_delegate)
        return;
    if (stored)
        m_delegate->printServicesStorageDidUpdateService(this, kept);
    else
        m_delegate->printServicesStorageDidAddService(this, kept);
}

void KRPrintServicesStorage::updatePrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return;
    const QString key = service->storageIdentifier();
    if (key.isNull())
        return;
    const GBPrintService::Ptr stored = m_servicesHolder.value(key);
    // A raster network service that lost its printer for a moment does not replace a working one.
    const bool keepStored = stored && !service->isAvailable() && stored->isAvailable()
        && service->printServiceType() == GBPrintService::TRAKPrintServiceType;
    const GBPrintService::Ptr kept = keepStored ? stored : service;
    m_servicesHolder.insert(key, kept);
    setupPrintServiceSearchInfo(kept);
    if (m_delegate)
        m_delegate->printServicesStorageDidUpdateService(this, kept);
}

void KRPrintServicesStorage::removePrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return;
    const QString key = service->storageIdentifier();
    const auto owner = service->owner();
    if (key.isNull() || !owner || !m_servicesHolder.contains(key))
        return;
    // Kept alive until the delegate has been told.
    const GBPrintService::Ptr stored = m_servicesHolder.value(key);
    // This reference points into the hash, so it must not be used after the key is removed below.
    Owners &owners = m_servicesOwners[key];
    owners.removeIf([&](const auto &held) { return held->isEqual(*owner); });
    setupPrintServiceSearchInfo(stored);

    // With owners A and B, removal by A leaves B and is reported as an update; removal by B then
    // empties the list and the service goes.
    if (!owners.isEmpty()) {
        if (m_delegate)
            m_delegate->printServicesStorageDidUpdateService(this, stored);
        return;
    }
    m_servicesHolder.remove(key);
    m_servicesOwners.remove(key);
    if (m_delegate)
        m_delegate->printServicesStorageDidRemoveService(this, stored);
}

void KRPrintServicesStorage::removeAllServices()
{
    m_servicesHolder.clear();
    m_servicesOwners.clear();
}

GBPrintService::Ptr KRPrintServicesStorage::containsPrintService(const GBPrintService::Ptr &service) const
{
    if (!service)
        return nullptr;
    const QString key = service->storageIdentifier();
    return key.isNull() ? nullptr : m_servicesHolder.value(key);
}

void KRPrintServicesStorage::setupPrintServiceSearchInfo(const GBPrintService::Ptr &service)
{
    if (!service)
        return;
    // A reference into the service itself: clearing it first drops what a departed owner had
    // contributed.
    QVariantMap &info = service->searchInfo();
    info.clear();
    const QString key = service->storageIdentifier();
    for (const auto &owner : m_servicesOwners.value(key))
        for (auto it = owner->searchInfo().cbegin(); it != owner->searchInfo().cend(); ++it)
            info.insert(it.key(), it.value());
}
