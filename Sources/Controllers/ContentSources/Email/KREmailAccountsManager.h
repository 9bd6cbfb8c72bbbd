#pragma once

#include "KREmailAccountBase.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QList>

#include <optional>

class KREmailAccountsManager;

// Told after the list was stored. Every call is optional.
class KREmailAccountsManagerDelegate
{
public:
    virtual ~KREmailAccountsManagerDelegate() = default;
    virtual void emailAccountsManagerDidAddEmailAccount(KREmailAccountsManager *, const KREmailAccountBasePtr &) { }
    virtual void emailAccountsManagerDidRemoveEmailAccount(KREmailAccountsManager *, const KREmailAccountBasePtr &) { }
    virtual void emailAccountsManagerDidUpdateEmailAccount(KREmailAccountsManager *, const KREmailAccountBasePtr &) { }
};

// The user's e-mail accounts, in the order they were added, kept as one keyed archive in the
// credentials store and written back whole after every change. Main thread only.
class KREmailAccountsManager
{
public:
    // The account name of the credentials-store item that holds the list.
    static inline const QString AccountsKey = QStringLiteral("A0696D4B-14C0-45C9-825C-68023A6F53E9");
    static inline const QString AccountsMigratedKey = QStringLiteral("KREmailAccountsManagerAccountsMigratedKey");

    static KREmailAccountsManager &sharedEmailAccountsManager();

    // Registers the list's item with the shared credentials store and moves the list once from
    // the storage of earlier versions. Done before the shared manager is first made; a test calls
    // it again after installing its own keychain.
    static void registerCredentials();
    static void migrateCredentialsIfNeeded();
    // Removes every account of the shared manager, one by one (reset of application data).
    static void resetData();

    KREmailAccountsManager() = default;
    KREmailAccountsManager(const KREmailAccountsManager &) = delete;
    KREmailAccountsManager &operator=(const KREmailAccountsManager &) = delete;

    // The manager's own account objects, in order.
    QList<KREmailAccountBasePtr> emailAccounts();
    // Ignored for null and for an account whose identifier is already listed.
    void addEmailAccount(const KREmailAccountBasePtr &account);
    // Ignored for null and for an account not listed.
    void removeEmailAccount(const KREmailAccountBasePtr &account);
    // Copies the settings into the listed account with the same identifier.
    void updateEmailAccount(const KREmailAccountBasePtr &account);
    // Stores the whole list.
    void synchronize();

    void addDelegate(KREmailAccountsManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(KREmailAccountsManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }

    // The archive of a list of accounts and its reading; an unreadable archive gives nothing.
    static QByteArray archivedAccounts(const QList<KREmailAccountBasePtr> &accounts);
    static std::optional<QList<KREmailAccountBasePtr>> unarchivedAccounts(const QByteArray &data);

private:
    QList<KREmailAccountBasePtr> &mutableEmailAccounts();
    qsizetype indexOfAccount(const KREmailAccountBasePtr &account);

    std::optional<QList<KREmailAccountBasePtr>> m_mutableEmailAccounts;
    GBDelegateMultiplexer<KREmailAccountsManagerDelegate> m_delegatesHolder;
};
