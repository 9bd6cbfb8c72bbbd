/*
 * Keeps one process-wide table of factories by signature method name and makes signature providers
 * from it. Registration and lookup share a mutex, and the lookup without a method name takes the
 * name from the default service provider.
 */
#include "MPOAuthSignatureProvider.h"

#include "MPOAuthServiceProvider.h"

#include <QtCore/QHash>

#include <mutex>

namespace {

struct MPOAuthSignatureRegistry
{
    std::mutex mutex;
    QHash<QString, MPOAuthSignatureProvider::Factory> factories;
};

MPOAuthSignatureRegistry &mpOAuthSignatureRegistry()
{
    // Built on the first call, so a registration that runs during static initialisation of another
    // source file finds the table ready.
    static MPOAuthSignatureRegistry registry;
    return registry;
}

} // namespace

MPOAuthSignatureProvider::MPOAuthSignatureProvider(MPOAuthConsumerPtr consumer, GBHTTPRequestPtr request)
    : m_consumer(std::move(consumer))
    , m_request(std::move(request))
{ }

MPOAuthSignatureProvider::~MPOAuthSignatureProvider() = default;

void MPOAuthSignatureProvider::registerProvider(Factory factory, const QString &signatureMethod)
{
    if (!factory || signatureMethod.isEmpty())
        return;
    MPOAuthSignatureRegistry &registry = mpOAuthSignatureRegistry();
    std::lock_guard lock(registry.mutex);
    registry.factories.insert(signatureMethod, std::move(factory));
}

MPOAuthSignatureProviderPtr MPOAuthSignatureProvider::signatureProviderForConsumer(
    const MPOAuthConsumerPtr &consumer, const GBHTTPRequestPtr &request, const QString &signatureMethod)
{
    // The factory is copied under the lock and called after its release, so it may use the
    // registry itself without a deadlock. An unknown name yields an empty function and hence null.
    Factory factory;
    {
        MPOAuthSignatureRegistry &registry = mpOAuthSignatureRegistry();
        std::lock_guard lock(registry.mutex);
        factory = registry.factories.value(signatureMethod);
    }
    return factory ? factory(consumer, request) : nullptr;
}

MPOAuthSignatureProviderPtr MPOAuthSignatureProvider::signatureProviderForConsumer(
    const MPOAuthConsumerPtr &consumer, const GBHTTPRequestPtr &request)
{
    return signatureProviderForConsumer(consumer, request, MPOAuthServiceProvider::defaultProvider().signatureMethod());
}
