#pragma once

#include "Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// The keychain of generic-password items: each item has string attributes (account, service,
// generic identifier, access group, label, description) and one opaque value. Queries and
// attribute dictionaries use the keys below. Values never appear in logs.

inline const QString kSecClass = QStringLiteral("class");
inline const QString kSecClassGenericPassword = QStringLiteral("genericPassword");
inline const QString kSecAttrAccount = QStringLiteral("account");
inline const QString kSecAttrService = QStringLiteral("service");
inline const QString kSecAttrGeneric = QStringLiteral("generic");
inline const QString kSecAttrAccessGroup = QStringLiteral("accessGroup");
inline const QString kSecAttrLabel = QStringLiteral("label");
inline const QString kSecAttrDescription = QStringLiteral("description");
inline const QString kSecValueData = QStringLiteral("valueData");
inline const QString kSecMatchLimit = QStringLiteral("matchLimit");
inline const QString kSecMatchLimitOne = QStringLiteral("matchLimitOne");
inline const QString kSecReturnAttributes = QStringLiteral("returnAttributes");
inline const QString kSecReturnData = QStringLiteral("returnData");

using OSStatus = qint32;
constexpr OSStatus errSecSuccess = 0;
constexpr OSStatus errSecIO = -36;
constexpr OSStatus errSecParam = -50;
constexpr OSStatus errSecNotAvailable = -25291;
constexpr OSStatus errSecDuplicateItem = -25299;
constexpr OSStatus errSecItemNotFound = -25300;
constexpr OSStatus errSecDecode = -26275;

// Domain of keychain errors; the code is the status.
inline const QString OSStatusErrorDomain = QStringLiteral("NSOSStatusErrorDomain");
ErrorPtr keychainError(OSStatus status);

// The item attributes, as opposed to class, search and return keys.
const QStringList &keychainAttributeKeys();

// Finds the first item matching the query's attributes. With kSecReturnAttributes the result is
// a dictionary of its attributes (holding the value under kSecValueData when kSecReturnData is
// also set); with kSecReturnData alone it is the value.
OSStatus SecItemCopyMatching(const QVariantMap &query, QVariant *result);
// Adds an item from attributes and kSecValueData; an item with the same account, service and
// access group already there is a duplicate.
OSStatus SecItemAdd(const QVariantMap &attributes);
// Changes attributes and value (kSecValueData) of every item matching the query.
OSStatus SecItemUpdate(const QVariantMap &query, const QVariantMap &attributesToUpdate);
OSStatus SecItemDelete(const QVariantMap &query);

// Writes whose caller need not wait for them run one after another, in the order queued, on one
// background thread. Every SecItem call made elsewhere first waits for the writes queued before
// it, so it finds what they wrote; so do installing a backend and the process's exit.
void queueKeychainWrite(std::function<void()> write);
// Waits until every write queued so far has run (returns at once on the writing thread).
void waitForKeychainWrites();

// Where items are kept. The process uses the installed backend, else a default one: the Secret
// Service when the session bus offers one, else the encrypted file store.
class KeychainBackend
{
public:
    struct Item
    {
        QVariantMap attributes; // only keychainAttributeKeys(), string values
        QByteArray data;
    };

    virtual ~KeychainBackend();

    // Every item whose attributes equal all given ones.
    virtual OSStatus search(const QVariantMap &match, QList<Item> *items) = 0;
    virtual OSStatus add(const Item &item) = 0;
    // Sets the given attributes (and the value when given) on every matching item.
    virtual OSStatus update(
        const QVariantMap &match, const QVariantMap &attributes, const std::optional<QByteArray> &data)
        = 0;
    virtual OSStatus remove(const QVariantMap &match) = 0;

    static KeychainBackend &current();
    // Installs a backend for the whole process; null goes back to the default. The caller owns it.
    static void install(KeychainBackend *backend);

    static bool matches(const QVariantMap &attributes, const QVariantMap &match);
};

// Items kept as a list, loaded and saved whole; shared by the file and memory backends.
class ItemListKeychainBackend : public KeychainBackend
{
public:
    OSStatus search(const QVariantMap &match, QList<Item> *items) override;
    OSStatus add(const Item &item) override;
    OSStatus update(
        const QVariantMap &match, const QVariantMap &attributes, const std::optional<QByteArray> &data) override;
    OSStatus remove(const QVariantMap &match) override;

protected:
    virtual OSStatus load(QList<Item> *items) = 0;
    virtual OSStatus save(const QList<Item> &items) = 0;

private:
    QMutex m_mutex;
};

// Items in memory only, for tests; writes can be made to fail.
class MemoryKeychainBackend : public ItemListKeychainBackend
{
public:
    void setFailsWrites(bool fail) { m_failWrites = fail; }
    // Successful saves so far.
    int writeCount() const { return m_writes; }
    QList<Item> items() const { return m_items; }

protected:
    OSStatus load(QList<Item> *items) override;
    OSStatus save(const QList<Item> &items) override;

private:
    QList<Item> m_items;
    bool m_failWrites = false;
    int m_writes = 0;
};

// Installs a backend for the scope of a test.
class ScopedKeychainBackend
{
public:
    explicit ScopedKeychainBackend(KeychainBackend *backend) { KeychainBackend::install(backend); }
    ~ScopedKeychainBackend() { KeychainBackend::install(nullptr); }
};

} // namespace platform
