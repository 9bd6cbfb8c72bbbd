#pragma once

#include "KRKeychainItemWrapper.h"

#include <QtCore/QHash>

#include <mutex>

// The registry of the application's keychain items by account name, with data and text access
// to their secrets and the record of one-time migrations from older storage.
class KRCredentialsStoreManager
{
public:
    static inline const QString MigratedCredentialsInfoKey = QStringLiteral("KRMigratedCredentialsInfoKey");

    static KRCredentialsStoreManager &sharedCredentialsStoreManager();

    static bool credentialsMigratedForKey(const QString &key);
    // Records the migration and writes the user defaults at once.
    static void setDidMigrateForKey(const QString &key);

    KRCredentialsStoreManager();

    // Stores the item under its account name, replacing an earlier one; items without an
    // account are ignored. Registration happens before other threads use the store.
    void registerKeychainItem(const KRKeychainItemWrapperPtr &item);

    // The secret, or null when no item is registered under the name or the secret is empty.
    QByteArray objectForKeyedSubscript(const QString &name) const;
    // Empty data removes the secret. False, with the reason, when nothing is registered under
    // the name or the keychain refused the write.
    bool setObject(const QByteArray &data, const QString &name, platform::ErrorPtr *error = nullptr);
    // The same without waiting for the keychain (see KRKeychainItemWrapper::setObjectInBackground):
    // false only when nothing is registered under the name.
    bool setObjectInBackground(const QByteArray &data, const QString &name);
    // Why the latest background write under the name failed; null when it succeeded, none ended
    // yet or nothing is registered under the name.
    platform::ErrorPtr backgroundWriteError(const QString &name) const;
    // The secret as UTF-8 text; null when absent or not valid UTF-8.
    QString stringForKey(const QString &name) const;
    bool setString(const QString &string, const QString &name, platform::ErrorPtr *error = nullptr);

    QHash<QString, KRKeychainItemWrapperPtr> itemsStore() const;

private:
    mutable std::recursive_mutex m_mutex;
    QHash<QString, KRKeychainItemWrapperPtr> m_itemsStore;
};
