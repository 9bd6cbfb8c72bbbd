#pragma once

#include "MPAccount.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QList>

#include <memory>

class KRCloudAccountsManager;

// Told when an account is signed in or out through the account screens; every call is optional.
class KRCloudAccountsManagerDelegate
{
public:
    virtual ~KRCloudAccountsManagerDelegate() = default;
    virtual void cloudAccountsManagerDidConfigureAccount(KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &)
    { }
    virtual void cloudAccountsManagerDidInvalidateAccount(KRCloudAccountsManager *, const std::shared_ptr<MPAccount> &)
    { }
};

// The user's signed-in cloud accounts, as their providers report them, and the account signed in
// last in this run. Main thread only.
class KRCloudAccountsManager
{
public:
    KRCloudAccountsManager() = default;
    KRCloudAccountsManager(const KRCloudAccountsManager &) = delete;
    KRCloudAccountsManager &operator=(const KRCloudAccountsManager &) = delete;

    // The account of every registered provider that is signed in, in the registry's order; new
    // objects on every call.
    static QList<std::shared_ptr<MPAccount>> favouriteAccounts();

    // A fresh account of the provider of the stored one while it is signed in, else the stored one.
    std::shared_ptr<MPAccount> lastConfiguredAccount() const;
    void setLastConfiguredAccount(const std::shared_ptr<MPAccount> &account) { m_lastConfiguredAccount = account; }

    void setConfiguredAccount(const std::shared_ptr<MPAccount> &account);
    void setInvalidatedAccount(const std::shared_ptr<MPAccount> &account);
    // Signs every favourite account out, telling the listeners of each.
    void invalidateAllAccounts();

    void addDelegate(KRCloudAccountsManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KRCloudAccountsManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    const GBDelegateMultiplexer<KRCloudAccountsManagerDelegate> &delegatesHolder() const { return m_delegatesHolder; }

    bool shouldOpenConfiguredAccount() const { return m_shouldOpenConfiguredAccount; }
    void setShouldOpenConfiguredAccount(bool open) { m_shouldOpenConfiguredAccount = open; }

private:
    bool m_shouldOpenConfiguredAccount = false;
    GBDelegateMultiplexer<KRCloudAccountsManagerDelegate> m_delegatesHolder;
    std::shared_ptr<MPAccount> m_lastConfiguredAccount;
};
