#pragma once

#include "MPCloudStorageProtocols.h"

#include <functional>

// The process-wide list of account providers the account screens offer. Main thread only.
class MPAccountProvidersRegistry
{
public:
    MPAccountProvidersRegistry() = delete;

    // A provider already registered is not added again; null is ignored.
    static void registerAccountProvider(MPAccountProvider *provider);
    // Registers the provider the function answers on the first read of the list, so that static
    // registration hooks do not make shared objects before the application runs.
    static void registerAccountProviderLater(std::function<MPAccountProvider *()> provider);
    static void unregisterAccountProvider(MPAccountProvider *provider);

    // By group ascending, then by name without regard to case; a provider without a name goes
    // after those with one.
    static QList<MPAccountProvider *> registeredAccountProviders();

    static void configureFavouriteProvidersWithIssuer(MPModalOperationIssuer *issuer)
    {
        configureFavouriteProvidersOfType(3, issuer);
    }
    static void configureFavouriteProvidersOfType(quint32, MPModalOperationIssuer *) { }
    static bool canPickAccountProvider() { return true; }
    static bool canPickAccountProviderOfType(quint32) { return true; }
};
