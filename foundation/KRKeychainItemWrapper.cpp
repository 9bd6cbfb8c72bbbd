#include "KRKeychainItemWrapper.h"

#include "platform/Keychain.h"

using namespace platform;

std::shared_ptr<KRKeychainItemWrapper> KRKeychainItemWrapper::createWithAccount(
    const QString &account, const QString &accessGroup)
{
    if (account.isEmpty())
        return nullptr;
    QVariantMap attributes { { kSecAttrAccount, account }, { kSecAttrService, ServiceName } };
    if (!accessGroup.isEmpty())
        attributes.insert(kSecAttrAccessGroup, accessGroup);
    auto item = std::make_shared<KRKeychainItemWrapper>();
    item->setupWithQuery(attributes);
    return item;
}

std::shared_ptr<KRKeychainItemWrapper> KRKeychainItemWrapper::createWithIdentifier(
    const QString &identifier, const QString &accessGroup)
{
    if (identifier.isEmpty())
        return nullptr;
    QVariantMap attributes { { kSecAttrGeneric, identifier } };
    if (!accessGroup.isEmpty())
        attributes.insert(kSecAttrAccessGroup, accessGroup);
    auto item = std::make_shared<KRKeychainItemWrapper>();
    item->setupWithQuery(attributes);
    return item;
}

KRKeychainItemWrapper::KRKeychainItemWrapper() = default;

void KRKeychainItemWrapper::setupWithQuery(const QVariantMap &attributes)
{
    std::lock_guard lock(m_mutex);
    QVariantMap query { { kSecClass, kSecClassGenericPassword } };
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        query.insert(it.key(), it.value());
    query.insert(kSecMatchLimit, kSecMatchLimitOne);
    query.insert(kSecReturnAttributes, true);
    m_genericPasswordQuery = query;

    QVariant found;
    if (SecItemCopyMatching(query, &found) == errSecSuccess) {
        m_keychainItemData = secItemFormatToDictionary(found.toMap());
        return;
    }
    resetKeychainItem();
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        m_keychainItemData.insert(it.key(), it.value());
}

QVariant KRKeychainItemWrapper::objectForKey(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_keychainItemData.value(key);
}

bool KRKeychainItemWrapper::setObject(const QVariant &value, const QString &key, ErrorPtr *error)
{
    if (!value.isValid())
        return true;
    std::lock_guard lock(m_mutex);
    const auto held = m_keychainItemData.constFind(key);
    if (held != m_keychainItemData.constEnd() && *held == value)
        return true;
    const QVariantMap before = m_keychainItemData;
    m_keychainItemData.insert(key, value);
    if (writeToKeychain(error))
        return true;
    m_keychainItemData = before;
    return false;
}

bool KRKeychainItemWrapper::resetKeychainItem(ErrorPtr *error)
{
    std::lock_guard lock(m_mutex);
    bool ok = true;
    if (!m_keychainItemData.isEmpty()) {
        const OSStatus status = SecItemDelete(dictionaryToSecItemFormat(m_keychainItemData));
        if (status != errSecSuccess && status != errSecItemNotFound) {
            setError(error, keychainError(status));
            ok = false;
        }
    }
    m_keychainItemData.insert(kSecAttrAccount, QString(""));
    m_keychainItemData.insert(kSecAttrLabel, QString(""));
    m_keychainItemData.insert(kSecAttrDescription, QString(""));
    m_keychainItemData.insert(kSecAttrService, QString(""));
    m_keychainItemData.insert(kSecValueData, QByteArray(""));
    return ok;
}

bool KRKeychainItemWrapper::writeToKeychain(ErrorPtr *error)
{
    std::lock_guard lock(m_mutex);
    QVariant found;
    OSStatus status = SecItemCopyMatching(m_genericPasswordQuery, &found);
    if (status == errSecItemNotFound) {
        status = SecItemAdd(dictionaryToSecItemFormat(m_keychainItemData));
    } else if (status == errSecSuccess) {
        QVariantMap match = found.toMap();
        match.insert(kSecClass, m_genericPasswordQuery.value(kSecClass));
        QVariantMap changes = m_keychainItemData;
        changes.remove(kSecClass);
        status = SecItemUpdate(match, changes);
    }
    if (status != errSecSuccess) {
        setError(error, keychainError(status));
        return false;
    }
    return true;
}

QVariantMap KRKeychainItemWrapper::dictionaryToSecItemFormat(const QVariantMap &dictionary) const
{
    QVariantMap item = dictionary;
    item.insert(kSecClass, kSecClassGenericPassword);
    return item;
}

QVariantMap KRKeychainItemWrapper::secItemFormatToDictionary(const QVariantMap &attributes) const
{
    QVariantMap query = attributes;
    query.insert(kSecReturnData, true);
    query.insert(kSecClass, kSecClassGenericPassword);
    QVariant data;
    QVariantMap result = attributes;
    if (SecItemCopyMatching(query, &data) == errSecSuccess)
        result.insert(kSecValueData, data.toByteArray());
    result.remove(kSecReturnData);
    return result;
}

QVariantMap KRKeychainItemWrapper::keychainItemData() const
{
    std::lock_guard lock(m_mutex);
    return m_keychainItemData;
}

void KRKeychainItemWrapper::setKeychainItemData(const QVariantMap &data)
{
    std::lock_guard lock(m_mutex);
    m_keychainItemData = data;
}

QVariantMap KRKeychainItemWrapper::genericPasswordQuery() const
{
    std::lock_guard lock(m_mutex);
    return m_genericPasswordQuery;
}

void KRKeychainItemWrapper::setGenericPasswordQuery(const QVariantMap &query)
{
    std::lock_guard lock(m_mutex);
    m_genericPasswordQuery = query;
}
