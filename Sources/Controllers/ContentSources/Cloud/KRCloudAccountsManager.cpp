/*
 * Gathers the signed-in accounts from the provider registry on demand and tells delegates about
 * sign-ins and sign-outs. No account list is stored, so the providers stay the source of truth;
 * the account configured last is the one account remembered.
 */
#include "KRCloudAccountsManager.h"

#include "MPAccountProvidersRegistry.h"

#include "foundation/KRGATracker.h"

QList<std::shared_ptr<MPAccount>> KRCloudAccountsManager::favouriteAccounts()
{
    QList<std::shared_ptr<MPAccount>> accounts;
    for (MPAccountProvider *provider : MPAccountProvidersRegistry::registeredAccountProviders()) {
        if (!provider || !provider->isConfigured())
            continue;
        if (std::shared_ptr<MPAccount> account = provider->account())
            accounts.append(account);
    }
    return accounts;
}

std::shared_ptr<MPAccount> KRCloudAccountsManager::lastConfiguredAccount() const
{
    if (m_lastConfiguredAccount) {
        // Accounts are new objects on each call, so the match is by provider and not by pointer.
        for (const std::shared_ptr<MPAccount> &account : favouriteAccounts()) {
            if (account->accountProvider() == m_lastConfiguredAccount->accountProvider())
                return account;
        }
    }
    return m_lastConfiguredAccount;
}

void KRCloudAccountsManager::setConfiguredAccount(const std::shared_ptr<MPAccount> &account)
{
    if (!account)
        return;
    KRGATracker::trackScreen(QStringLiteral("/settings/cloud/add/%1/success").arg(account->name()));
    // Stored before the delegates run, so one that asks for lastConfiguredAccount() already gets
    // the new sign-in.
    m_lastConfiguredAccount = account;
    m_delegatesHolder.makeDelegatesPerform(
        &KRCloudAccountsManagerDelegate::cloudAccountsManagerDidConfigureAccount, this, account);
}

void KRCloudAccountsManager::setInvalidatedAccount(const std::shared_ptr<MPAccount> &account)
{
    if (!account)
        return;
    // Compares the accounts by value, as the caller may hold a different object for the same
    // account.
    if (m_lastConfiguredAccount && *m_lastConfiguredAccount == *account)
        m_lastConfiguredAccount.reset();
    m_delegatesHolder.makeDelegatesPerform(
        &KRCloudAccountsManagerDelegate::cloudAccountsManagerDidInvalidateAccount, this, account);
}

void KRCloudAccountsManager::invalidateAllAccounts()
{
    // The loop walks a list built beforehand, so signing a provider out does not change what is
    // being iterated.
    for (const std::shared_ptr<MPAccount> &account : favouriteAccounts()) {
        if (MPAccountProvider *provider = account->accountProvider())
            provider->invalidateConfiguration();
        m_delegatesHolder.makeDelegatesPerform(
            &KRCloudAccountsManagerDelegate::cloudAccountsManagerDidInvalidateAccount, this, account);
    }
}
