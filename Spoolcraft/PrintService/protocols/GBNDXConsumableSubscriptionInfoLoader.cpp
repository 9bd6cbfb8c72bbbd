/*
 * Reads the supplies subscription from the printer and reduces it to one of two statuses. The NDX
 * loader pairs the key with a request and a handler, and the handler turns the response into the
 * general info object. The local loader creates that NDX loader when first needed, forwards
 * requests to it and relays its answers.
 */
#include "GBNDXConsumableSubscriptionInfoLoader.h"

#include "GBConsumableSubscriptionInfo.h"
#include "GBNDXConsumableSubscriptionInfo.h"

QMap<QString, MPNDXRequestPtr> GBNDXConsumableSubscriptionInfoLoader::requestsMap() const
{
    return { { GBStatusProviderKey::ConsumableSubscription,
        MPNDXRequest::requestToRetrieveObjectOfClass<GBNDXConsumableSubscriptionInfo>() } };
}

QMap<QString, GBStatusLoaderNDX::Handler> GBNDXConsumableSubscriptionInfoLoader::handlersMap()
{
    return { { GBStatusProviderKey::ConsumableSubscription,
        [this](const MPNDXResponsePtr &r) { didResolveInfo(r); } } };
}

void GBNDXConsumableSubscriptionInfoLoader::didResolveInfo(const MPNDXResponsePtr &response)
{
    const auto record = response ? response->objectAs<GBNDXConsumableSubscriptionInfo>() : nullptr;
    auto info = std::make_shared<GBConsumableSubscriptionInfo>();
    // The comparison is exact and case-sensitive: "Active" stays active, while "active", an empty
    // text or a missing record becomes "Other".
    info->setStatus(record && record->status() == GBConsumableSubscriptionInfo::StatusActive
            ? GBConsumableSubscriptionInfo::StatusActive
            : GBConsumableSubscriptionInfo::StatusOther);
    notifyObtainedValue(QVariant::fromValue(GBConsumableSubscriptionInfoPtr(info)),
        GBStatusProviderKey::ConsumableSubscription, lastError());
}

GBLocalConsumableSubscriptionInfoLoader::~GBLocalConsumableSubscriptionInfoLoader()
{
    // The inner loader exists only once something has asked for it, so it may still be null here.
    if (m_loader) {
        m_loader->setDelegate(nullptr);
        m_loader->cancelObtainingValues();
    }
}

GBNDXConsumableSubscriptionInfoLoader *GBLocalConsumableSubscriptionInfoLoader::loader()
{
    if (!m_loader) {
        m_loader = std::make_unique<GBNDXConsumableSubscriptionInfoLoader>(IPAddresses());
        m_loader->setDelegate(this);
        m_loader->setDelegateQueue(m_innerQueue);
    }
    return m_loader.get();
}

void GBLocalConsumableSubscriptionInfoLoader::setDelegateQueue(platform::RunLoop *queue)
{
    // Kept even when there is no inner loader yet, because loader() applies it on creation.
    m_innerQueue = queue;
    if (m_loader)
        m_loader->setDelegateQueue(queue);
}

void GBLocalConsumableSubscriptionInfoLoader::scheduleRequestForKey(const QString &key)
{
    loader()->obtainStatusValueForKey(key);
}

void GBLocalConsumableSubscriptionInfoLoader::statusProvider(
    GBStatusProvider *, const QVariant &value, const QString &key, const platform::ErrorPtr &error)
{
    // There is a single inner loader, so the provider need not be checked; only the key decides
    // whether the answer still belongs to the current request.
    if (key != currentKey())
        return;
    notifyObtainedValue(value, key, error);
}

void GBLocalConsumableSubscriptionInfoLoader::cancelObtainingValues()
{
    if (!isLoading())
        return;
    GBStatusLoaderBase::cancelObtainingValues();
    if (m_loader)
        m_loader->cancelObtainingValues();
}
