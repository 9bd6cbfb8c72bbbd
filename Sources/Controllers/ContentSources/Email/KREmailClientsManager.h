#pragma once

#include "KREmailAccountsManager.h"
#include "KREmailClient.h"

class KREmailClientsManager;

// Every call is optional; the second argument is the client.
class KREmailClientsManagerDelegate
{
public:
    virtual ~KREmailClientsManagerDelegate() = default;
    virtual void emailClientsManagerDidAddEmailClient(KREmailClientsManager *, const KREmailClientPtr &) { }
    virtual void emailClientsManagerDidRemoveEmailClient(KREmailClientsManager *, const KREmailClientPtr &) { }
    virtual void emailClientsManagerDidUpdateEmailClient(KREmailClientsManager *, const KREmailClientPtr &) { }
};

// One e-mail client for every account of an accounts manager, following the manager's changes
// while started. Main thread only.
class KREmailClientsManager : public KREmailAccountsManagerDelegate
{
public:
    // Null for a null accounts manager. Started at once.
    static std::unique_ptr<KREmailClientsManager> create(KREmailAccountsManager *emailAccountsManager);
    explicit KREmailClientsManager(KREmailAccountsManager &emailAccountsManager);
    ~KREmailClientsManager() override;
    KREmailClientsManager(const KREmailClientsManager &) = delete;
    KREmailClientsManager &operator=(const KREmailClientsManager &) = delete;

    void start();
    // Invalidates and drops every client; account changes are no longer followed.
    void stop();
    bool isStarted() const { return m_started; }

    QList<KREmailClientPtr> emailClients() const { return m_mutableEmailClients; }
    // The first client whose account has the account's identifier.
    KREmailClientPtr emailClientWithAccount(const KREmailAccountBasePtr &account) const;
    KREmailAccountsManager &emailAccountsManager() const { return m_emailAccountsManager; }

    void addDelegate(KREmailClientsManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KREmailClientsManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    void emailAccountsManagerDidAddEmailAccount(
        KREmailAccountsManager *, const KREmailAccountBasePtr &account) override;
    void emailAccountsManagerDidRemoveEmailAccount(
        KREmailAccountsManager *, const KREmailAccountBasePtr &account) override;
    void emailAccountsManagerDidUpdateEmailAccount(
        KREmailAccountsManager *, const KREmailAccountBasePtr &account) override;

private:
    KREmailAccountsManager &m_emailAccountsManager;
    QList<KREmailClientPtr> m_mutableEmailClients;
    bool m_started = false;
    GBDelegateMultiplexer<KREmailClientsManagerDelegate> m_delegatesHolder;
};
