/*
 * Answers status keys from records fetched through an MPNDXProvider. For each key the subclass
 * supplies a request and a handler; the handler travels in the request's context and is taken out
 * again when the response or failure arrives. The handler must end the key through
 * notifyObtainedValue, or the loader stays busy and ignores further keys.
 */
#include "GBStatusLoaderNDX.h"

namespace {

GBStatusLoaderNDX::Handler takeHandler(const MPNDXRequestPtr &request)
{
    if (!request)
        return {};
    GBStatusLoaderNDX::Handler handler;
    // The pointer form of any_cast gives null for an empty context or another type, so such a
    // request yields an empty handler instead of an exception.
    if (const auto *stored = std::any_cast<GBStatusLoaderNDX::Handler>(&request->context()))
        handler = *stored;
    request->setContext({});
    return handler;
}

} // namespace

GBStatusLoaderNDX::~GBStatusLoaderNDX()
{
    if (m_NDXProvider) {
        // The delegate is cleared first so that cancelling cannot call back into a loader being
        // destroyed.
        m_NDXProvider->setDelegate(nullptr);
        m_NDXProvider->cancel();
    }
}

QString GBStatusLoaderNDX::IPv4Address() const
{
    for (const auto &address : IPAddresses()) {
        if (address && address->isIPv4Address())
            return address->addressString();
    }
    return {};
}

MPNDXProvider *GBStatusLoaderNDX::NDXProvider()
{
    if (!m_NDXProvider) {
        m_NDXProvider = MPNDXProvider::create(IPv4Address());
        if (m_NDXProvider) {
            m_NDXProvider->setDelegate(this);
            m_NDXProvider->setTimeoutInterval(RequestTimeoutInterval);
        }
    }
    return m_NDXProvider.get();
}

void GBStatusLoaderNDX::scheduleRequestForKey(const QString &key)
{
    const MPNDXRequestPtr request = requestsMap().value(key);
    const Handler handler = handlersMap().value(key);
    // The provider is created only when the key has both a request and a handler; a missing IPv4
    // address ends in the same error.
    MPNDXProvider *provider = request && handler ? NDXProvider() : nullptr;
    if (!provider) {
        notifyObtainedValue({}, key, makeStatusProviderError(GBStatusProviderErrorNoRequest));
        return;
    }
    request->setContext(handler);
    provider->scheduleRequest(request);
}

void GBStatusLoaderNDX::NDXProviderDidReceiveResponse(
    MPNDXProvider *, const MPNDXResponsePtr &response, const MPNDXRequestPtr &request)
{
    const Handler handler = takeHandler(request);
    setLastError(nullptr);
    if (handler)
        handler(response);
}

void GBStatusLoaderNDX::NDXProviderDidFailWithError(
    MPNDXProvider *provider, const platform::ErrorPtr &error, const MPNDXRequestPtr &request)
{
    const Handler handler = takeHandler(request);
    setLastError(error);
    if (provider)
        provider->cancel();
    // The error is stored before this call, so a handler given null can read the reason from
    // lastError().
    if (handler)
        handler(nullptr);
}

void GBStatusLoaderNDX::cancelObtainingValues()
{
    if (!isLoading())
        return;
    GBStatusLoaderBase::cancelObtainingValues();
    if (m_NDXProvider)
        m_NDXProvider->cancel();
}
