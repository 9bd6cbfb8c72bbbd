#pragma once

#include "KREmailBoxItem.h"

#include <QtCore/QList>

// The selection the e-mail screens reopen with: the account last chosen, and each account's last
// mailbox. Both hold passwords, so they live in the credentials store. Main thread only.
class KREmailClientsStateSaver
{
public:
    static inline const QString SelectedEmailAccountKey = QStringLiteral("KRSelectedEmailAccount");
    static inline const QString SelectedEmailBoxItemsKey = QStringLiteral("KRSelectedEmailBoxItems");
    static inline const QString MigratedKey = QStringLiteral("KREmailClientsStateSaverMigratedKey");

    KREmailClientsStateSaver() = delete;

    // Registers both entries with the shared credentials store and moves them once out of the
    // user defaults. Done on first use; a test calls it again after installing its own keychain.
    static void registerCredentials();
    static void migrateCredentialsIfNeeded();
    // Registers once per process; every operation below does it first.
    static void ensureRegistered();

    // Null when none is saved.
    static KREmailAccountBasePtr savedEmailAccount();
    // Null empties the entry.
    static void saveEmailAccount(const KREmailAccountPtr &account);
    // Forgets the selection when it is this account's (by identifier or connection), and the
    // account's mailbox.
    static void removeEmailAccount(const KREmailAccountPtr &account);
    // The account becomes the selected one and its mailbox is forgotten: removeEmailAccount, then
    // saveEmailAccount, without emptying the selection in between (a selection that stays the
    // same is not written again).
    static void selectEmailAccount(const KREmailAccountPtr &account);

    // Accounts match on their connection settings without the password.
    // Null when none is remembered for an account of the same connection settings.
    static QString savedEmailBoxIDForEmailAccount(const KREmailAccountPtr &account);
    static void saveEmailBoxID(const QString &boxID, const KREmailAccountPtr &account);

    // After an edit of the account: forgets what was saved with other connection settings (another
    // password, host, port, ...). The account's entries are found by its identifier, and by its
    // connection settings without the password.
    static void removeStaleEntriesForEmailAccount(const KREmailAccountPtr &account);
    // Forgets every selection (the reset of the application's data).
    static void resetData();
    // The stored item list; empty when absent or unreadable.
    static QList<KREmailBoxItemPtr> savedEmailBoxItems();

private:
    static void forgetEmailBoxOfEmailAccount(const KREmailAccountPtr &account);
    static void storeEmailBoxItems(const QList<KREmailBoxItemPtr> &items);
};
