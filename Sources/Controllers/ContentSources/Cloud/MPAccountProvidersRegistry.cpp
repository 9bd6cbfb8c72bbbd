/*
 * Keeps the providers in registration order and hands out a sorted copy. Providers given as
 * functions wait in a second list, and the functions run on the first read or removal, whichever
 * comes first.
 */
#include "MPAccountProvidersRegistry.h"

#include <algorithm>

namespace {

struct AccountProvidersList
{
    QList<MPAccountProvider *> providers;
    QList<std::function<MPAccountProvider *()>> pending;
};

AccountProvidersList &accountProvidersList()
{
    // Built on first use, since registration may happen during static initialisation.
    static AccountProvidersList list;
    return list;
}

void resolvePendingAccountProviders()
{
    AccountProvidersList &list = accountProvidersList();
    // The list is emptied before the functions run, so one that reads the providers again does not
    // run them twice.
    const auto pending = std::exchange(list.pending, {});
    for (const auto &make : pending)
        MPAccountProvidersRegistry::registerAccountProvider(make ? make() : nullptr);
}

} // namespace

void MPAccountProvidersRegistry::registerAccountProvider(MPAccountProvider *provider)
{
    if (provider && !accountProvidersList().providers.contains(provider))
        accountProvidersList().providers.append(provider);
}

void MPAccountProvidersRegistry::registerAccountProviderLater(std::function<MPAccountProvider *()> provider)
{
    if (provider)
        accountProvidersList().pending.append(std::move(provider));
}

void MPAccountProvidersRegistry::unregisterAccountProvider(MPAccountProvider *provider)
{
    // Waiting providers are made first; otherwise one removed now would turn up on the next read.
    resolvePendingAccountProviders();
    accountProvidersList().providers.removeAll(provider);
}

QList<MPAccountProvider *> MPAccountProvidersRegistry::registeredAccountProviders()
{
    resolvePendingAccountProviders();
    QList<MPAccountProvider *> sorted = accountProvidersList().providers;
    std::stable_sort(sorted.begin(), sorted.end(), [](MPAccountProvider *a, MPAccountProvider *b) {
        if (a->providerGroup() != b->providerGroup())
            return a->providerGroup() < b->providerGroup();
        const QString nameA = a->providerName();
        const QString nameB = b->providerName();
        // Exactly one name is empty here, and the provider that has a name goes first.
        if (nameA.isEmpty() != nameB.isEmpty())
            return !nameA.isEmpty();
        return nameA.compare(nameB, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}
