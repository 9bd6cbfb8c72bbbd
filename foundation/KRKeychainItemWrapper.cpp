/*
 * Keeps one keychain item as an in-memory map and sends the whole map to the keychain when a value
 * changes. setupWithQuery stores the search query and loads the map; reads come from memory, and
 * both setters end in writeItem, which searches with that query. m_mutex guards the two maps and
 * is recursive because the methods call one another; the write thread takes only the mutex of
 * BackgroundWrites, through which it reports failures.
 */
#include "KRKeychainItemWrapper.h"

#include "platform/Keychain.h"

#include <QtCore/QtGlobal>

using namespace platform;

namespace {

// Adds the item, or updates the one the search query finds.
OSStatus writeItem(const QVariantMap &searchQuery, const QVariantMap &data)
{
    // The query must ask for attributes, since what it finds becomes the match of the update. Any
    // status other than found or not found is returned with nothing written.
    QVariant found;
    OSStatus status = SecItemCopyMatching(searchQuery, &found);
    if (status == errSecItemNotFound) {
        QVariantMap item = data;
        item.insert(kSecClass, kSecClassGenericPassword);
        status = SecItemAdd(item);
    } else if (status == errSecSuccess) {
        QVariantMap match = found.toMap();
        match.insert(kSecClass, searchQuery.value(kSecClass));
        QVariantMap changes = data;
        // The class selects the item to match and is not something an update can change, so it
        // stays out of the changes.
        changes.remove(kSecClass);
        status = SecItemUpdate(match, changes);
    }
    return status;
}

} // namespace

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
    // No service is given, so the search is not limited to ServiceName.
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
    // On a fresh wrapper the held map is empty, so this deletes nothing and only fills in blanks.
    // The identifying attributes go in afterwards because the reset blanks the account and
    // service.
    resetKeychainItem();
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        m_keychainItemData.insert(it.key(), it.value());
}

QVariant KRKeychainItemWrapper::objectForKey(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_keychainItemData.value(key);
}

// Callers hold m_mutex, which is taken before the mutex of BackgroundWrites; keep that order.
bool KRKeychainItemWrapper::isHeld(const QVariant &value, const QString &key) const
{
    const auto held = m_keychainItemData.constFind(key);
    if (held == m_keychainItemData.constEnd() || *held != value)
        return false;
    // After a failed background write the keychain may hold something else.
    std::lock_guard lock(m_background->mutex);
    return !m_background->failure;
}

bool KRKeychainItemWrapper::setObject(const QVariant &value, const QString &key, ErrorPtr *error)
{
    if (!value.isValid())
        return true;
    std::lock_guard lock(m_mutex);
    if (isHeld(value, key))
        return true;
    // The map changes before the write because writeToKeychain sends the whole map. The copy
    // undoes this on failure: with "a" held and a failed write of "b", "a" is held again.
    const QVariantMap before = m_keychainItemData;
    m_keychainItemData.insert(key, value);
    if (writeToKeychain(error))
        return true;
    m_keychainItemData = before;
    return false;
}

void KRKeychainItemWrapper::setObjectInBackground(const QVariant &value, const QString &key)
{
    if (!value.isValid())
        return;
    std::lock_guard lock(m_mutex);
    if (isHeld(value, key))
        return;
    m_keychainItemData.insert(key, value);
    const std::shared_ptr<BackgroundWrites> state = m_background;
    quint64 generation = 0;
    {
        std::lock_guard writes(state->mutex);
        // If writes 1, 2 and 3 are queued before the first one runs, 1 and 2 find queued at 3 and
        // return, and only 3 writes. Its copy is the whole map, earlier changes included, so
        // skipping them loses nothing.
        generation = ++state->queued;
    }
    // The task captures copies and the shared state, not this, so the wrapper can be destroyed
    // while the write waits.
    queueKeychainWrite([state, generation, query = m_genericPasswordQuery, data = m_keychainItemData] {
        {
            // A later write of the item holds newer data: it alone need be made.
            std::lock_guard writes(state->mutex);
            if (generation < state->queued)
                return;
        }
        const OSStatus status = writeItem(query, data);
        std::lock_guard writes(state->mutex);
        if (status == errSecSuccess) {
            state->failure.reset();
            return;
        }
        state->failure = keychainError(status);
        qWarning("keychain: the item \"%s\" could not be written: %s (%d)",
            qPrintable(query.value(kSecAttrAccount).toString()),
            qPrintable(state->failure->localizedDescription()), int(status));
    });
}

ErrorPtr KRKeychainItemWrapper::backgroundWriteError() const
{
    std::lock_guard lock(m_background->mutex);
    return m_background->failure;
}

// The held values are blanked even when the delete fails; only the result and the error tell of
// it. An item already absent counts as deleted.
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
    // Made after every background write queued before it (the keychain's calls wait for them).
    const OSStatus status = writeItem(m_genericPasswordQuery, m_keychainItemData);
    if (status != errSecSuccess) {
        setError(error, keychainError(status));
        return false;
    }
    // The whole map has just been written, so an earlier background failure is settled. m_mutex is
    // still held, which keeps setObjectInBackground from queuing a newer write whose failure this
    // would erase.
    std::lock_guard writes(m_background->mutex);
    m_background->failure.reset();
    return true;
}

QVariantMap KRKeychainItemWrapper::dictionaryToSecItemFormat(const QVariantMap &dictionary) const
{
    QVariantMap item = dictionary;
    item.insert(kSecClass, kSecClassGenericPassword);
    return item;
}

// Searches again with the attributes already found, this time asking for the data, and adds the
// secret to them. If that search fails, no secret is added and no error is reported.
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

// Changes memory only; the values reach the keychain with the next write.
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

// Later writes look for their item with this query. The held values are not reloaded, and writes
// already queued keep their copy of the old query.
void KRKeychainItemWrapper::setGenericPasswordQuery(const QVariantMap &query)
{
    std::lock_guard lock(m_mutex);
    m_genericPasswordQuery = query;
}
