/*
 * Turns dictionary queries on generic-password items into calls on a replaceable store, and lets
 * callers hand writes to a background thread. A SecItem call first waits for queued writes, checks
 * the class, strips the dictionary down to item attributes and passes them to the current backend.
 * List backends then load the items, match or change them in memory and save the whole list back,
 * under one mutex. A queued write may use the SecItem functions itself, because the wait is
 * skipped on the writer's own thread.
 */
#include "Keychain.h"

#include "FileKeychainBackend.h"
#include "SecretServiceKeychainBackend.h"

#include <QtCore/QAtomicPointer>
#include <QtCore/QCoreApplication>

#include <openssl/crypto.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {
namespace {

QAtomicPointer<KeychainBackend> installedKeychainBackend;

// Picks the store once, on first use, so a Secret Service that appears later is not taken up by a
// running process.
KeychainBackend &defaultBackend()
{
    static std::unique_ptr<KeychainBackend> backend = []() -> std::unique_ptr<KeychainBackend> {
        if (SecretServiceKeychainBackend::isAvailable())
            return std::make_unique<SecretServiceKeychainBackend>();
        return std::make_unique<FileKeychainBackend>();
    }();
    return *backend;
}

// True just on the writer's thread, where waiting for the queue would block on the write that is
// itself running.
thread_local bool onKeychainWriteThread = false;
// Lets a wait return without building the writer, and with it the default backend, when nothing
// was ever queued.
std::atomic_bool keychainWriterMade { false };

// One thread that runs the queued writes in order; at exit it runs what is left, then ends.
class KeychainWriter
{
public:
    static KeychainWriter &shared()
    {
        static KeychainWriter writer;
        return writer;
    }

    void queue(std::function<void()> write)
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
        m_writes.push_back(std::move(write));
        ++m_queued;
        // The writer and the waiters share this condition variable, so waking just one could pick
        // a waiter and leave the writer asleep.
        m_changed.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        // The target is fixed on entry, so later writes do not prolong the wait: with 5 queued and
        // 3 done it returns once m_done is 5, even if a sixth has been queued.
        const quint64 target = m_queued;
        m_changed.wait(lock, [&] { return m_done >= target; });
    }

    ~KeychainWriter()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    KeychainWriter()
    {
        // What a write uses is made first, so that it is still there when the writer drains at exit:
        // the default backend, and the crypto library, whose exit handler is registered once, at its
        // first real initialisation (asking for no options initialises nothing).
        defaultBackend();
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
        // Set last: until then a wait made while the backend is being built returns at once
        // instead of re-entering shared(), whose static is still under construction.
        keychainWriterMade = true;
        if (QCoreApplication::instance())
            qAddPostRoutine(waitForKeychainWrites);
    }

    void run()
    {
        onKeychainWriteThread = true;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] { return !m_writes.empty() || m_stopping; });
            // Empty here means stopping was asked for; while writes remain the loop goes on, which
            // is how the queue is drained at exit.
            if (m_writes.empty())
                return;
            std::function<void()> write = std::move(m_writes.front());
            m_writes.pop_front();
            // The write runs unlocked, so others can queue meanwhile and the write itself may
            // queue more.
            lock.unlock();
            write();
            lock.lock();
            // Counted after the write has returned, so a waiter is not released while its write is
            // still under way.
            ++m_done;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_writes;
    quint64 m_queued = 0;
    quint64 m_done = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

bool isGenericPasswordQuery(const QVariantMap &query)
{
    return query.value(kSecClass).toString() == kSecClassGenericPassword;
}

// Keeps the item attributes as text and drops class, value and return keys, so they take no part
// in matching. An invalid value is dropped as well and therefore does not narrow a query.
QVariantMap attributesOf(const QVariantMap &dictionary)
{
    QVariantMap attributes;
    for (const QString &key : keychainAttributeKeys()) {
        auto it = dictionary.constFind(key);
        if (it != dictionary.constEnd() && it->isValid())
            attributes.insert(key, it->toString());
    }
    return attributes;
}

} // namespace

void queueKeychainWrite(std::function<void()> write)
{
    if (write)
        KeychainWriter::shared().queue(std::move(write));
}

void waitForKeychainWrites()
{
    if (keychainWriterMade && !onKeychainWriteThread)
        KeychainWriter::shared().wait();
}

ErrorPtr keychainError(OSStatus status)
{
    QString text;
    switch (status) {
    case errSecItemNotFound:
        text = QStringLiteral("The item could not be found in the keychain.");
        break;
    case errSecDuplicateItem:
        text = QStringLiteral("The item already exists in the keychain.");
        break;
    case errSecNotAvailable:
        text = QStringLiteral("No keychain is available.");
        break;
    case errSecDecode:
        text = QStringLiteral("The keychain could not be read.");
        break;
    case errSecParam:
        text = QStringLiteral("The keychain request is not valid.");
        break;
    default:
        text = QStringLiteral("The keychain could not be written.");
        break;
    }
    return makeError(OSStatusErrorDomain, status, text);
}

const QStringList &keychainAttributeKeys()
{
    static const QStringList keys { kSecAttrAccount, kSecAttrService, kSecAttrGeneric, kSecAttrAccessGroup,
        kSecAttrLabel, kSecAttrDescription };
    return keys;
}

OSStatus SecItemCopyMatching(const QVariantMap &query, QVariant *result)
{
    waitForKeychainWrites();
    if (!isGenericPasswordQuery(query))
        return errSecParam;
    QList<KeychainBackend::Item> items;
    const OSStatus status = KeychainBackend::current().search(attributesOf(query), &items);
    if (status != errSecSuccess)
        return status;
    if (items.isEmpty())
        return errSecItemNotFound;
    const KeychainBackend::Item &item = items.first();
    const bool wantAttributes = query.value(kSecReturnAttributes).toBool();
    const bool wantData = query.value(kSecReturnData).toBool();
    // With neither return flag set the result stays untouched and the status alone says whether an
    // item exists; a null result does the same.
    if (result) {
        if (wantAttributes) {
            QVariantMap attributes = item.attributes;
            if (wantData)
                attributes.insert(kSecValueData, item.data);
            *result = attributes;
        } else if (wantData) {
            *result = item.data;
        }
    }
    return errSecSuccess;
}

OSStatus SecItemAdd(const QVariantMap &attributes)
{
    waitForKeychainWrites();
    if (!isGenericPasswordQuery(attributes))
        return errSecParam;
    KeychainBackend::Item item { attributesOf(attributes), attributes.value(kSecValueData).toByteArray() };
    return KeychainBackend::current().add(item);
}

OSStatus SecItemUpdate(const QVariantMap &query, const QVariantMap &attributesToUpdate)
{
    waitForKeychainWrites();
    if (!isGenericPasswordQuery(query))
        return errSecParam;
    std::optional<QByteArray> data;
    // A present key replaces the value, even with empty bytes; without it the stored values stay
    // as they are.
    if (attributesToUpdate.contains(kSecValueData))
        data = attributesToUpdate.value(kSecValueData).toByteArray();
    return KeychainBackend::current().update(attributesOf(query), attributesOf(attributesToUpdate), data);
}

OSStatus SecItemDelete(const QVariantMap &query)
{
    waitForKeychainWrites();
    if (!isGenericPasswordQuery(query))
        return errSecParam;
    return KeychainBackend::current().remove(attributesOf(query));
}

KeychainBackend::~KeychainBackend() = default;

KeychainBackend &KeychainBackend::current()
{
    // Acquire pairs with the release in install(), so a thread that sees the pointer also sees the
    // backend as it was when installed.
    KeychainBackend *backend = installedKeychainBackend.loadAcquire();
    return backend ? *backend : defaultBackend();
}

void KeychainBackend::install(KeychainBackend *backend)
{
    // What was queued goes where it was meant to.
    waitForKeychainWrites();
    installedKeychainBackend.storeRelease(backend);
}

// An empty match is met by every item, so in the list backends a query holding just the class
// finds, changes or deletes all of them.
bool KeychainBackend::matches(const QVariantMap &attributes, const QVariantMap &match)
{
    for (auto it = match.constBegin(); it != match.constEnd(); ++it) {
        // An attribute the item lacks reads as empty text.
        if (attributes.value(it.key()).toString() != it.value().toString())
            return false;
    }
    return true;
}

OSStatus ItemListKeychainBackend::search(const QVariantMap &match, QList<Item> *items)
{
    QMutexLocker lock(&m_mutex);
    QList<Item> all;
    const OSStatus status = load(&all);
    if (status != errSecSuccess)
        return status;
    items->clear();
    for (const Item &item : all) {
        if (matches(item.attributes, match))
            items->append(item);
    }
    return errSecSuccess;
}

OSStatus ItemListKeychainBackend::add(const Item &item)
{
    // The lock spans both load and save; otherwise two changes could start from the same list and
    // the later save would undo the earlier one.
    QMutexLocker lock(&m_mutex);
    QList<Item> all;
    OSStatus status = load(&all);
    if (status != errSecSuccess)
        return status;
    for (const Item &existing : all) {
        bool same = true;
        // Label, description and generic identifier are not compared: two items differing just in
        // label are duplicates. A missing attribute equals an empty one.
        for (const QString &key : { kSecAttrAccount, kSecAttrService, kSecAttrAccessGroup })
            same = same && existing.attributes.value(key).toString() == item.attributes.value(key).toString();
        if (same)
            return errSecDuplicateItem;
    }
    all.append(item);
    return save(all);
}

OSStatus ItemListKeychainBackend::update(
    const QVariantMap &match, const QVariantMap &attributes, const std::optional<QByteArray> &data)
{
    QMutexLocker lock(&m_mutex);
    QList<Item> all;
    OSStatus status = load(&all);
    if (status != errSecSuccess)
        return status;
    bool found = false;
    for (Item &item : all) {
        if (!matches(item.attributes, match))
            continue;
        found = true;
        for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
            item.attributes.insert(it.key(), it.value());
        if (data)
            item.data = *data;
    }
    if (!found)
        return errSecItemNotFound;
    return save(all);
}

OSStatus ItemListKeychainBackend::remove(const QVariantMap &match)
{
    QMutexLocker lock(&m_mutex);
    QList<Item> all;
    OSStatus status = load(&all);
    if (status != errSecSuccess)
        return status;
    const auto removed = all.removeIf([&](const Item &item) { return matches(item.attributes, match); });
    if (removed == 0)
        return errSecItemNotFound;
    return save(all);
}

OSStatus MemoryKeychainBackend::load(QList<Item> *items)
{
    *items = m_items;
    return errSecSuccess;
}

OSStatus MemoryKeychainBackend::save(const QList<Item> &items)
{
    // A refused save leaves the items and the count as they were.
    if (m_failWrites)
        return errSecIO;
    m_items = items;
    ++m_writes;
    return errSecSuccess;
}

} // namespace platform
