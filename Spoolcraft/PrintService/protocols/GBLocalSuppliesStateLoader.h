#pragma once

#include "GBStatusLoaderBase.h"

#include <functional>

// The supplies loader the rest of the system uses: asks its inner loaders in turn until one
// delivers supplies, and asks that one first the next time. Always answers without an error.
class GBLocalSuppliesStateLoader : public GBStatusLoaderBase,
                                   public GBStatusProviderDelegate,
                                   public GBSuppliesStateLoader
{
public:
    using LoaderFactory = std::function<std::shared_ptr<GBStatusLoaderBase>(const QList<KRIPAddressPtr> &)>;

    explicit GBLocalSuppliesStateLoader(const QList<KRIPAddressPtr> &IPAddresses);
    ~GBLocalSuppliesStateLoader() override;

    // The XML management-data loader comes first once its client registers it; until then the
    // order starts with the management-language loader.
    static void setNDXSuppliesStateLoaderFactory(LoaderFactory factory);

    void obtainSuppliesState() override { obtainStatusValueForKey(GBStatusProviderKey::SuppliesState); }
    void setDelegateQueue(platform::RunLoop *queue) override;
    void cancelObtainingValues() override;

    // Made on first use: XML (when registered), management language, Printer MIB.
    const QList<std::shared_ptr<GBStatusLoaderBase>> &suppliesStateLoaders();
    // Replaces the inner loaders (tests).
    void setSuppliesStateLoaders(const QList<std::shared_ptr<GBStatusLoaderBase>> &loaders);

    void statusProvider(GBStatusProvider *provider, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error) override;

protected:
    void scheduleRequestForKey(const QString &key) override;

private:
    void requestSuppliesState(qsizetype index);

    QList<std::shared_ptr<GBStatusLoaderBase>> m_loaders;
    bool m_loadersMade = false;
    platform::RunLoop *m_innerQueue = nullptr;
};
