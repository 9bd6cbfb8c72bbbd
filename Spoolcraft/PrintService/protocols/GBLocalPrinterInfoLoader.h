#pragma once

#include "GBStatusLoaderBase.h"

// The printer-info loader the rest of the system uses: asks the XML management data first and
// SNMP second, key by key.
class GBLocalPrinterInfoLoader : public GBStatusLoaderBase, public GBStatusProviderDelegate, public GBPrinterInfoLoader
{
public:
    explicit GBLocalPrinterInfoLoader(const QList<KRIPAddressPtr> &IPAddresses);
    ~GBLocalPrinterInfoLoader() override;

    void obtainStatusValueForKey(const QString &key) override;
    void setDelegateQueue(platform::RunLoop *queue) override;
    void cancelObtainingValues() override;

    // Made on first use: XML management data, then SNMP.
    const QList<std::shared_ptr<GBStatusLoaderBase>> &printerInfoLoaders();
    // Replaces the inner loaders (tests).
    void setPrinterInfoLoaders(const QList<std::shared_ptr<GBStatusLoaderBase>> &loaders);

    void statusProvider(GBStatusProvider *provider, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error) override;

protected:
    void scheduleRequestForKey(const QString &key) override;

private:
    QList<std::shared_ptr<GBStatusLoaderBase>> m_loaders;
    bool m_loadersMade = false;
    platform::RunLoop *m_innerQueue = nullptr;
};
