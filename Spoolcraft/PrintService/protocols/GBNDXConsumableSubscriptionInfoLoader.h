#pragma once

#include "GBStatusLoaderNDX.h"

// Reads the supplies subscription from the printer's XML management data. Always answers a
// record: "Other" when the read failed, together with the error.
class GBNDXConsumableSubscriptionInfoLoader : public GBStatusLoaderNDX, public GBConsumableSubscriptionInfoLoader
{
public:
    using GBStatusLoaderNDX::GBStatusLoaderNDX;

    void obtainConsumableSubscriptionInfo() override
    {
        obtainStatusValueForKey(GBStatusProviderKey::ConsumableSubscription);
    }
    QMap<QString, MPNDXRequestPtr> requestsMap() const override;
    QMap<QString, Handler> handlersMap() override;

    void didResolveInfo(const MPNDXResponsePtr &response);
};

// The supplies-subscription loader the rest of the system uses; its only source is the XML
// management data.
class GBLocalConsumableSubscriptionInfoLoader : public GBStatusLoaderBase,
                                                public GBStatusProviderDelegate,
                                                public GBConsumableSubscriptionInfoLoader
{
public:
    using GBStatusLoaderBase::GBStatusLoaderBase;
    ~GBLocalConsumableSubscriptionInfoLoader() override;

    void obtainConsumableSubscriptionInfo() override
    {
        obtainStatusValueForKey(GBStatusProviderKey::ConsumableSubscription);
    }
    void setDelegateQueue(platform::RunLoop *queue) override;
    void cancelObtainingValues() override;

    // Made on first use.
    GBNDXConsumableSubscriptionInfoLoader *loader();

    void statusProvider(GBStatusProvider *provider, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error) override;

protected:
    void scheduleRequestForKey(const QString &key) override;

private:
    std::unique_ptr<GBNDXConsumableSubscriptionInfoLoader> m_loader;
    platform::RunLoop *m_innerQueue = nullptr;
};
