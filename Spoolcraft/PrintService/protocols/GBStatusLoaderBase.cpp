/*
 * Runs the one-key-at-a-time cycle of a status loader: take a key, answer it from the cache or by
 * a request, and hand the result to the delegate. The loading flag ties this together:
 * obtainStatusValueForKey sets it, and notifyObtainedValue or a cancel clears it. Answers that
 * arrive while it is clear are dropped. The SNMP subclass turns a key into an OID and a GET, and
 * printer addresses come from a function registered for the whole process.
 */
#include "GBStatusLoaderBase.h"

#include "GBPrinter.h"

#include "platform/RunLoop.h"

#include <QtCore/QMutex>

namespace {

QMutex rasterAddressesMutex;

GBStatusLoaderBase::RasterServiceAddresses &rasterAddresses()
{
    static GBStatusLoaderBase::RasterServiceAddresses addresses;
    return addresses;
}

} // namespace

void GBStatusLoaderBase::setRasterServiceAddresses(RasterServiceAddresses addresses)
{
    QMutexLocker lock(&rasterAddressesMutex);
    rasterAddresses() = std::move(addresses);
}

std::optional<QList<KRIPAddressPtr>> GBStatusLoaderBase::addressesForPrinter(const GBPrinter &printer)
{
    const auto service = printer.printServiceWithType(RasterPrintServiceType);
    if (!service)
        return std::nullopt;
    // The function is copied under the lock and called after it is released, so a slow call holds
    // up no other thread and one that calls setRasterServiceAddresses does not deadlock.
    RasterServiceAddresses addresses;
    {
        QMutexLocker lock(&rasterAddressesMutex);
        addresses = rasterAddresses();
    }
    return addresses ? addresses(*service) : std::nullopt;
}

platform::ErrorPtr makeStatusProviderError(GBStatusProviderError code)
{
    return std::make_shared<platform::Error>(GBStatusProviderErrorDomain, code);
}

GBBaseNetworkInfoLoader::GBBaseNetworkInfoLoader(const QList<KRIPAddressPtr> &IPAddresses)
    : m_IPAddresses(IPAddresses)
{ }

GBBaseNetworkInfoLoader::~GBBaseNetworkInfoLoader()
{
    // Pending requests hold a plain pointer to this loader as their delegate, so they must be
    // removed before it goes away.
    if (m_SNMPService)
        m_SNMPService->removeRequestsWithDelegate(this);
}

std::shared_ptr<GBSNMPService> GBBaseNetworkInfoLoader::SNMPService()
{
    // The thread of the first call decides which service is used for the rest of the loader's
    // life.
    if (!m_SNMPService) {
        m_SNMPService = GBSNMPService::defaultService();
        m_SNMPService->scheduleInRunLoop(platform::RunLoop::current());
    }
    return m_SNMPService;
}

GBStatusLoaderBase::GBStatusLoaderBase(const QList<KRIPAddressPtr> &IPAddresses)
    : GBBaseNetworkInfoLoader(IPAddresses)
{ }

GBStatusLoaderBase::~GBStatusLoaderBase() = default;

void GBStatusLoaderBase::obtainStatusValueForKey(const QString &key)
{
    // One key at a time: a request while one is outstanding gets no answer of its own.
    if (m_loading)
        return;
    m_loading = true;
    m_currentKey = key;
    if (m_cachedValues.contains(key)) {
        // Loading is already set, since notifyObtainedValue would otherwise drop the value.
        // Without a delegate queue the delegate is called before this method returns.
        notifyObtainedValue(m_cachedValues.value(key), key, nullptr);
        return;
    }
    scheduleRequestForKey(key);
}

void GBStatusLoaderBase::cancelObtainingValues()
{
    m_loading = false;
    m_currentKey.clear();
}

void GBStatusLoaderBase::notifyObtainedValue(const QVariant &value, const QString &key, const platform::ErrorPtr &error)
{
    if (!m_loading)
        return;
    // The loader is idle before the delegate runs, so the delegate can ask for its next key from
    // within the answer.
    m_loading = false;
    m_currentKey.clear();
    // Failed reads are not cached, so the key is requested again next time.
    if (value.isValid() && cachableKeys().contains(key))
        m_cachedValues.insert(key, value);
    deliver(value, key, error);
}

void GBStatusLoaderBase::deliver(const QVariant &value, const QString &key, const platform::ErrorPtr &error)
{
    if (!m_delegate)
        return;
    if (m_delegateQueue) {
        // The queued call may run after the loader is destroyed; the expired weak pointer then
        // stops it before it touches any member. The delegate is read only at that point, so one
        // cleared in the meantime gets no call.
        std::weak_ptr<bool> alive = m_alive;
        m_delegateQueue->perform([this, alive, value, key, error] {
            if (alive.expired())
                return;
            if (auto *delegate = m_delegate)
                delegate->statusProvider(this, value, key, error);
        });
        return;
    }
    m_delegate->statusProvider(this, value, key, error);
}

void GBStatusLoaderTVR::scheduleRequestForKey(const QString &key)
{
    const QString OID = requestsMap().value(key);
    if (OID.isEmpty()) {
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNoRequest));
        return;
    }
    if (!scheduleGetRequest(OID))
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNotScheduled));
}

bool GBStatusLoaderTVR::scheduleGetRequest(const QString &OID)
{
    auto service = SNMPService();
    auto request = service->requestForIPAddresses(IPAddresses(), OID);
    if (!request)
        return false;
    request->setDelegate(this);
    if (service->scheduleRequest(request))
        return true;
    request->setDelegate(nullptr);
    return false;
}

void GBStatusLoaderTVR::cancelObtainingValues()
{
    if (!isLoading())
        return;
    // Skipped when idle, so that a cancel does not create an SNMP service just to remove nothing
    // from it.
    GBStatusLoaderBase::cancelObtainingValues();
    SNMPService()->removeRequestsWithDelegate(this);
}
