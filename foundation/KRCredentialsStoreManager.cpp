/*
 * Finds keychain items by account name and reads or writes their secrets through them. The text
 * accessors convert to and from UTF-8 and go through the data accessors, which look the item up
 * under the mutex and keep it locked during the call on the item. Items must be registered first,
 * since a write under an unknown name fails. The migration record is separate: it lives in the
 * user defaults and does not use the registry.
 */
#include "KRCredentialsStoreManager.h"

#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

#include <QtCore/QStringDecoder>

using namespace platform;

KRCredentialsStoreManager &KRCredentialsStoreManager::sharedCredentialsStoreManager()
{
    static KRCredentialsStoreManager manager;
    return manager;
}

bool KRCredentialsStoreManager::credentialsMigratedForKey(const QString &key)
{
    const QVariant flag = UserDefaults::standard().dictionaryForKey(MigratedCredentialsInfoKey).value(key);
    bool ok = false;
    // The flag counts only if it converts to the number 1; ok is read last because the conversion
    // sets it.
    return flag.isValid() && flag.toULongLong(&ok) == 1 && ok;
}

void KRCredentialsStoreManager::setDidMigrateForKey(const QString &key)
{
    UserDefaults &defaults = UserDefaults::standard();
    // The whole dictionary is read, extended and written back, so the records of other keys are
    // kept.
    QVariantMap record = defaults.dictionaryForKey(MigratedCredentialsInfoKey);
    record.insert(key, quint64(1));
    defaults.setObject(record, MigratedCredentialsInfoKey);
    defaults.synchronize();
}

KRCredentialsStoreManager::KRCredentialsStoreManager() = default;

void KRCredentialsStoreManager::registerKeychainItem(const KRKeychainItemWrapperPtr &item)
{
    if (!item)
        return;
    // The account is read once, here, so it must be set on the item before registration.
    const QString account = item->objectForKey(kSecAttrAccount).toString();
    if (account.isEmpty())
        return;
    m_itemsStore.insert(account, item);
}

QByteArray KRCredentialsStoreManager::objectForKeyedSubscript(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    const KRKeychainItemWrapperPtr item = m_itemsStore.value(name);
    if (!item)
        return {};
    const QByteArray data = item->objectForKey(kSecValueData).toByteArray();
    // Empty and missing secrets both come back as null, so callers cannot tell them apart.
    return data.isEmpty() ? QByteArray() : data;
}

bool KRCredentialsStoreManager::setObject(const QByteArray &data, const QString &name, ErrorPtr *error)
{
    std::lock_guard lock(m_mutex);
    const KRKeychainItemWrapperPtr item = m_itemsStore.value(name);
    if (!item) {
        setError(error, keychainError(errSecItemNotFound));
        return false;
    }
    // An empty value is stored as empty, not null, data so that it compares equal next time.
    return item->setObject(data.isNull() ? QByteArray("") : data, kSecValueData, error);
}

bool KRCredentialsStoreManager::setObjectInBackground(const QByteArray &data, const QString &name)
{
    std::lock_guard lock(m_mutex);
    const KRKeychainItemWrapperPtr item = m_itemsStore.value(name);
    if (!item)
        return false;
    // The result only tells that the write was handed to the item; its outcome shows up later in
    // backgroundWriteError.
    item->setObjectInBackground(data.isNull() ? QByteArray("") : data, kSecValueData);
    return true;
}

ErrorPtr KRCredentialsStoreManager::backgroundWriteError(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    const KRKeychainItemWrapperPtr item = m_itemsStore.value(name);
    return item ? item->backgroundWriteError() : nullptr;
}

QString KRCredentialsStoreManager::stringForKey(const QString &name) const
{
    const QByteArray data = objectForKeyedSubscript(name);
    if (data.isEmpty())
        return {};
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString runs the decoding, so hasError means something only after
    // this line.
    const QString text = decoder.decode(data);
    return decoder.hasError() ? QString() : text;
}

bool KRCredentialsStoreManager::setString(const QString &string, const QString &name, ErrorPtr *error)
{
    return setObject(string.toUtf8(), name, error);
}

QHash<QString, KRKeychainItemWrapperPtr> KRCredentialsStoreManager::itemsStore() const
{
    std::lock_guard lock(m_mutex);
    return m_itemsStore;
}
