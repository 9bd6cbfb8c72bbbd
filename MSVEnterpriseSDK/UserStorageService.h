#pragma once

#include "OVUser.h"

#include "foundation/KRKeychainItemWrapper.h"

#include <QtCore/QList>

// The SDK's users, kept in one keychain item as "$"-joined serialized records, and the SDK's
// device identifier in a second item. Every operation holds one lock, so tasks on different
// queues never interleave a read-modify-write of the list.
class UserStorageService
{
public:
    static inline const QString UsersItemIdentifier = QStringLiteral("CEBEFB8C-84CB-40EC-97D1-EB7C305C0F4C");
    static inline const QString UsersItemName = QStringLiteral("NQ Orvio SDK Users");
    static inline const QString UniqueIdentifierItemIdentifier = QStringLiteral("CEBEFB8C-84CB-40EC-97D1-DB6C413C0F3D");
    static inline const QString UniqueIdentifierItemName = QStringLiteral("NQ Orvio SDK UID");

    // Adds the user, or updates the stored user equal to it (host, tag, activation and header);
    // a missing tag or header of the given user becomes the empty text. False when the keychain
    // refused the write, which leaves the stored record as it was.
    static bool storeUser(const std::shared_ptr<OVUser> &user);
    // Removes the first stored user equal to it; false when none is (nothing is written then)
    // or the write failed.
    static bool removeUser(const std::shared_ptr<const OVUser> &user);
    // The stored users in stored order, as new objects.
    static QList<std::shared_ptr<OVUser>> getUsers();
    static std::shared_ptr<OVUser> getUser(const std::shared_ptr<const OVUser> &user);
    // The device identifier, made once per keychain (a 36-character upper-case UUID).
    static QString getUniqueIdentifier();
    // Empties both items.
    static void resetKeychain();

    static std::shared_ptr<KRKeychainItemWrapper> keychainItem();
    static std::shared_ptr<KRKeychainItemWrapper> keychainUniqueIdentifier();
};
