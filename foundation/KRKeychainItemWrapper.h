#pragma once

#include "platform/Error.h"

#include <QtCore/QVariantMap>

#include <memory>
#include <mutex>

// One generic-password keychain item: found at creation by its identifying attributes, held in
// memory, and written through on every change.
class KRKeychainItemWrapper
{
public:
    // The service every item of the application lives under.
    static inline const QString ServiceName = QStringLiteral("NQ Orvio app");

    // An item under ServiceName for the account; null for an empty account.
    static std::shared_ptr<KRKeychainItemWrapper> createWithAccount(
        const QString &account, const QString &accessGroup = {});
    // An item of an earlier version, found by its generic attribute; null for an empty identifier.
    static std::shared_ptr<KRKeychainItemWrapper> createWithIdentifier(
        const QString &identifier, const QString &accessGroup = {});

    KRKeychainItemWrapper();
    // Searches the keychain; an item that is not there starts empty with the identifying
    // attributes, so that the first write creates it. Nothing is written yet.
    void setupWithQuery(const QVariantMap &attributes);

    // The in-memory value of an attribute key or of platform::kSecValueData.
    QVariant objectForKey(const QString &key) const;
    // Nothing for an invalid value or one equal to what is held; otherwise the value is written
    // through. A failed write is reported and leaves the held value as it was, so a later call
    // with the same value tries again.
    bool setObject(const QVariant &value, const QString &key, platform::ErrorPtr *error = nullptr);
    // The same for a caller that need not wait for the keychain: the held value changes at once
    // (reads see it) and the item is written on the keychain's write thread, in order with the
    // other writes. A failed write is logged and kept (backgroundWriteError); the item's next
    // write, even of the same value, writes it again.
    void setObjectInBackground(const QVariant &value, const QString &key);
    // Why the latest background write failed; null when it succeeded or none ended yet.
    platform::ErrorPtr backgroundWriteError() const;

    // Deletes the keychain item matching the held one and empties the held item.
    bool resetKeychainItem(platform::ErrorPtr *error = nullptr);
    // Adds the held item to the keychain, or updates the item found by the search query.
    bool writeToKeychain(platform::ErrorPtr *error = nullptr);

    QVariantMap dictionaryToSecItemFormat(const QVariantMap &dictionary) const;
    QVariantMap secItemFormatToDictionary(const QVariantMap &attributes) const;

    QVariantMap keychainItemData() const;
    void setKeychainItemData(const QVariantMap &data);
    QVariantMap genericPasswordQuery() const;
    void setGenericPasswordQuery(const QVariantMap &query);

private:
    // What the write thread reports back; shared so that a write outliving the item has a place.
    struct BackgroundWrites
    {
        std::mutex mutex;
        quint64 queued = 0;
        platform::ErrorPtr failure;
    };
    bool isHeld(const QVariant &value, const QString &key) const;

    mutable std::recursive_mutex m_mutex;
    std::shared_ptr<BackgroundWrites> m_background = std::make_shared<BackgroundWrites>();
    QVariantMap m_keychainItemData;
    QVariantMap m_genericPasswordQuery;
};

using KRKeychainItemWrapperPtr = std::shared_ptr<KRKeychainItemWrapper>;
