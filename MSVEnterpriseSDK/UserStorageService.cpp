/*
 * Keeps the users as one text in a keychain item and rebuilds the objects from it on each read, so
 * there is no list in memory to go stale. A change takes the lock, reads the whole list, alters it
 * and writes it all back. The helpers in the unnamed namespace do not lock, so their callers must.
 * The mutex is not recursive: a method that holds it must not call another that takes it.
 */
#include "UserStorageService.h"

#include "StringHelper.h"

#include "platform/Keychain.h"

#include <QtCore/QMutex>

namespace {

QMutex &userStorageLock()
{
    static QMutex lock;
    return lock;
}

// The item found by its identifier, carrying its account and service names once it is written.
std::shared_ptr<KRKeychainItemWrapper> makeUserStorageItem(const QString &identifier, const QString &name)
{
    auto item = KRKeychainItemWrapper::createWithIdentifier(identifier);
    QVariantMap data = item->keychainItemData();
    // Written only when a name differs, so an item that already carries both is left alone.
    if (data.value(platform::kSecAttrAccount).toString() != name
        || data.value(platform::kSecAttrService).toString() != name) {
        data.insert(platform::kSecAttrAccount, name);
        data.insert(platform::kSecAttrService, name);
        item->setKeychainItemData(data);
    }
    return item;
}

QString userStorageItemText(const std::shared_ptr<KRKeychainItemWrapper> &item)
{
    return QString::fromUtf8(item->objectForKey(platform::kSecValueData).toByteArray());
}

bool setUserStorageItemText(const std::shared_ptr<KRKeychainItemWrapper> &item, const QString &text)
{
    return item->setObject(text.toUtf8(), platform::kSecValueData);
}

QList<std::shared_ptr<OVUser>> readStoredUsers()
{
    QList<std::shared_ptr<OVUser>> users;
    const QString record = userStorageItemText(UserStorageService::keychainItem());
    // Splitting an empty text would give one empty part and so one blank user.
    if (record.isEmpty())
        return users;
    for (const QString &serialized : record.split(u'$')) {
        auto user = std::make_shared<OVUser>();
        user->populateUserWithSerializedString(serialized);
        users.append(user);
    }
    return users;
}

bool writeStoredUsers(const QList<std::shared_ptr<OVUser>> &users)
{
    QStringList records;
    for (const auto &user : users)
        records.append(user->serializedDescription());
    return setUserStorageItemText(UserStorageService::keychainItem(), records.join(u'$'));
}

} // namespace

std::shared_ptr<KRKeychainItemWrapper> UserStorageService::keychainItem()
{
    // A local static is built once, on first use, even when several threads arrive together.
    static const auto item = makeUserStorageItem(UsersItemIdentifier, UsersItemName);
    return item;
}

std::shared_ptr<KRKeychainItemWrapper> UserStorageService::keychainUniqueIdentifier()
{
    static const auto item = makeUserStorageItem(UniqueIdentifierItemIdentifier, UniqueIdentifierItemName);
    return item;
}

bool UserStorageService::storeUser(const std::shared_ptr<OVUser> &user)
{
    if (!user)
        return false;
    QMutexLocker lock(&userStorageLock());
    // This changes the caller's object as well, not just the stored record.
    if (user->userTag().isNull())
        user->setUserTag(QStringLiteral(""));
    if (user->authenticationHeader().isNull())
        user->setAuthenticationHeader(QStringLiteral(""));
    auto users = readStoredUsers();
    bool updated = false;
    for (const auto &stored : users) {
        // Only the first match is updated, in its place: with A$B stored, storing B keeps the
        // order, while storing an unknown C gives A$B$C.
        if (stored->isEqual(user.get())) {
            stored->setHostname(user->hostname());
            stored->setUserTag(user->userTag());
            stored->setIsActivated(user->isActivated());
            stored->setAuthenticationHeader(user->authenticationHeader());
            updated = true;
            break;
        }
    }
    if (!updated)
        users.append(user->copy());
    return writeStoredUsers(users);
}

bool UserStorageService::removeUser(const std::shared_ptr<const OVUser> &user)
{
    QMutexLocker lock(&userStorageLock());
    auto users = readStoredUsers();
    for (qsizetype i = 0; i < users.size(); ++i) {
        if (users.at(i)->isEqual(user.get())) {
            // Returning right after the removal means the loop never goes on with shifted indexes.
            users.removeAt(i);
            return writeStoredUsers(users);
        }
    }
    return false;
}

QList<std::shared_ptr<OVUser>> UserStorageService::getUsers()
{
    QMutexLocker lock(&userStorageLock());
    return readStoredUsers();
}

std::shared_ptr<OVUser> UserStorageService::getUser(const std::shared_ptr<const OVUser> &user)
{
    // The lock is held only inside getUsers(). The result is a snapshot, and changes to it reach
    // the keychain only through storeUser().
    for (const auto &stored : getUsers()) {
        if (stored->isEqual(user.get()))
            return stored;
    }
    return nullptr;
}

QString UserStorageService::getUniqueIdentifier()
{
    // One lock spans the read and the creation, so two first callers cannot each make an
    // identifier.
    QMutexLocker lock(&userStorageLock());
    const auto item = keychainUniqueIdentifier();
    const QString stored = userStorageItemText(item);
    if (!stored.isEmpty())
        return stored;
    const QString identifier = StringHelper::GetUUID();
    setUserStorageItemText(item, identifier);
    return identifier;
}

void UserStorageService::resetKeychain()
{
    QMutexLocker lock(&userStorageLock());
    // The items are emptied, not deleted. An empty text reads as no users, and the next
    // getUniqueIdentifier() makes a new identifier.
    setUserStorageItemText(keychainItem(), QStringLiteral(""));
    setUserStorageItemText(keychainUniqueIdentifier(), QStringLiteral(""));
}
