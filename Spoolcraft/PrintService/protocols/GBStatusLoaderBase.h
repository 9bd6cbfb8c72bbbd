#pragma once

#include "GBSNMPService.h"
#include "GBStatusProvider.h"

#include <QtCore/QSet>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>

class GBPrinter;

// The printer's addresses and the asking thread's SNMP service, shared by every loader.
class GBBaseNetworkInfoLoader : public GBSNMPRequestDelegate
{
public:
    explicit GBBaseNetworkInfoLoader(const QList<KRIPAddressPtr> &IPAddresses);
    ~GBBaseNetworkInfoLoader() override;

    const QList<KRIPAddressPtr> &IPAddresses() const { return m_IPAddresses; }
    // The calling thread's service, scheduled in its current run loop on first use.
    std::shared_ptr<GBSNMPService> SNMPService();

private:
    QList<KRIPAddressPtr> m_IPAddresses;
    std::shared_ptr<GBSNMPService> m_SNMPService;
};

class GBPrintService;

// A loader that works on one key at a time and may keep values of some keys.
class GBStatusLoaderBase : public GBBaseNetworkInfoLoader, public GBStatusProvider
{
public:
    // The type of the network raster print service, the only one loaders are made for.
    static inline const QString RasterPrintServiceType = QStringLiteral("TRAKPrintServiceType");
    // The addresses of a raster print service; nothing for a service of another class. Filled
    // by the raster print path when it starts; until then no printer gets a loader.
    using RasterServiceAddresses = std::function<std::optional<QList<KRIPAddressPtr>>(const GBPrintService &)>;
    static void setRasterServiceAddresses(RasterServiceAddresses addresses);
    // The addresses of the printer's raster print service; nothing when it has none.
    static std::optional<QList<KRIPAddressPtr>> addressesForPrinter(const GBPrinter &printer);

    // A new loader of class T for the printer's raster print service; null for any other printer
    // (cloud printers, print locations, printers without that service).
    template <class T> static std::shared_ptr<T> statusProviderForPrinter(const GBPrinter &printer)
    {
        const auto addresses = addressesForPrinter(printer);
        return addresses ? std::make_shared<T>(*addresses) : nullptr;
    }

    explicit GBStatusLoaderBase(const QList<KRIPAddressPtr> &IPAddresses);
    ~GBStatusLoaderBase() override;

    void setDelegateQueue(platform::RunLoop *queue) override { m_delegateQueue = queue; }
    platform::RunLoop *delegateQueue() const { return m_delegateQueue; }
    // Ignored while a key is outstanding: callers ask for the next key from within the answer.
    void obtainStatusValueForKey(const QString &key) override;
    // A late answer is dropped afterwards.
    void cancelObtainingValues() override;
    GBStatusProviderDelegate *delegate() const override { return m_delegate; }
    void setDelegate(GBStatusProviderDelegate *delegate) override { m_delegate = delegate; }

    bool isLoading() const { return m_loading; }
    // The key being worked on; empty when idle.
    const QString &currentKey() const { return m_currentKey; }
    void setLoading(bool loading) { m_loading = loading; }
    const platform::ErrorPtr &lastError() const { return m_lastError; }
    void setLastError(const platform::ErrorPtr &error) { m_lastError = error; }
    virtual QSet<QString> cachableKeys() const { return {}; }
    const QVariantMap &cachedValues() const { return m_cachedValues; }

protected:
    virtual void scheduleRequestForKey(const QString &key) { Q_UNUSED(key); }
    // A value known without asking the printer: later requests for the key take it.
    void cacheValue(const QVariant &value, const QString &key) { m_cachedValues.insert(key, value); }
    // Ends the current key; dropped when not loading.
    void notifyObtainedValue(const QVariant &value, const QString &key, const platform::ErrorPtr &error);

private:
    // Hands an answer to the delegate, on the delegate queue when one is set.
    void deliver(const QVariant &value, const QString &key, const platform::ErrorPtr &error);

    bool m_loading = false;
    QString m_currentKey;
    GBStatusProviderDelegate *m_delegate = nullptr;
    platform::RunLoop *m_delegateQueue = nullptr;
    QVariantMap m_cachedValues;
    platform::ErrorPtr m_lastError;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A loader that answers each key with one SNMP GET of the key's object.
class GBStatusLoaderTVR : public GBStatusLoaderBase
{
public:
    using GBStatusLoaderBase::GBStatusLoaderBase;

    // Key -> OID to read for it.
    virtual QMap<QString, QString> requestsMap() const { return {}; }
    void cancelObtainingValues() override;

protected:
    void scheduleRequestForKey(const QString &key) override;
    // True when the GET is outstanding.
    bool scheduleGetRequest(const QString &OID);
};
