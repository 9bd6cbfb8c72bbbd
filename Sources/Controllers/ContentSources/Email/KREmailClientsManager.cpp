/*
 * Keeps a list of clients in step with the accounts of an accounts manager. Starting joins the
 * manager's delegates and creates the clients; each later account change arrives as a callback,
 * alters the list or the client first and is then passed on to this object's own delegates.
 */
#include "KREmailClientsManager.h"

#include "platform/RunLoop.h"

std::unique_ptr<KREmailClientsManager> KREmailClientsManager::create(KREmailAccountsManager *emailAccountsManager)
{
    if (!emailAccountsManager)
        return nullptr;
    return std::make_unique<KREmailClientsManager>(*emailAccountsManager);
}

KREmailClientsManager::KREmailClientsManager(KREmailAccountsManager &emailAccountsManager)
    : m_emailAccountsManager(emailAccountsManager)
{
    start();
}

KREmailClientsManager::~KREmailClientsManager()
{
    stop();
}

void KREmailClientsManager::start()
{
    if (m_started)
        return;
    m_emailAccountsManager.addDelegate(this);
    for (const KREmailAccountBasePtr &account : m_emailAccountsManager.emailAccounts()) {
        // An account for which no client can be made is skipped, so the list may be shorter than
        // the account list.
        if (KREmailClientPtr client = KREmailClient::create(account))
            m_mutableEmailClients.append(client);
    }
    m_started = true;
}

void KREmailClientsManager::stop()
{
    if (!m_started)
        return;
    m_emailAccountsManager.removeDelegate(this);
    m_started = false;
    // The list is emptied before the clients are invalidated, so code called back from
    // invalidate() finds a stopped manager without clients, and the loop runs over a copy that
    // nobody else changes.
    const QList<KREmailClientPtr> clients = m_mutableEmailClients;
    m_mutableEmailClients.clear();
    for (const KREmailClientPtr &client : clients)
        client->invalidate();
}

KREmailClientPtr KREmailClientsManager::emailClientWithAccount(const KREmailAccountBasePtr &account) const
{
    if (!account)
        return nullptr;
    for (const KREmailClientPtr &client : m_mutableEmailClients) {
        if (client->emailAccount()->isEqual(*account))
            return client;
    }
    return nullptr;
}

void KREmailClientsManager::emailAccountsManagerDidAddEmailAccount(
    KREmailAccountsManager *, const KREmailAccountBasePtr &account)
{
    const KREmailClientPtr client = KREmailClient::create(account);
    if (!client)
        return;
    m_mutableEmailClients.append(client);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientsManagerDelegate::emailClientsManagerDidAddEmailClient, this, client);
}

void KREmailClientsManager::emailAccountsManagerDidRemoveEmailAccount(
    KREmailAccountsManager *, const KREmailAccountBasePtr &account)
{
    // Matched by account equality, so the account passed in may be another object than the one the
    // client holds.
    const KREmailClientPtr client = emailClientWithAccount(account);
    if (!client)
        return;
    // Kept alive until the current turn of the run loop ends.
    platform::RunLoop::current()->perform([client] {});
    // Delegates are told last: they receive a client already invalidated and gone from
    // emailClients().
    client->invalidate();
    m_mutableEmailClients.removeAll(client);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientsManagerDelegate::emailClientsManagerDidRemoveEmailClient, this, client);
}

void KREmailClientsManager::emailAccountsManagerDidUpdateEmailAccount(
    KREmailAccountsManager *, const KREmailAccountBasePtr &account)
{
    const KREmailClientPtr client = emailClientWithAccount(account);
    if (!client)
        return;
    // The client object is kept, so its place in the list and the delegates joined to it survive
    // the edit.
    client->setEmailAccount(account);
    m_delegatesHolder.makeDelegatesPerform(
        &KREmailClientsManagerDelegate::emailClientsManagerDidUpdateEmailClient, this, client);
}
