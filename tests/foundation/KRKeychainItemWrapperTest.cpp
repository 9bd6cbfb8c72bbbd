/*
 * Checks keychain items and the credentials store above them, from a plain store and read back to
 * writes made by a background thread. A ScopedKeychainBackend puts a chosen backend behind the
 * SecItem calls and the items, so each case builds the backend first, then the scope, then the
 * store and its items. Shared cases run on memory, file and Secret Service backends; the others
 * use one backend directly to count writes, make them fail or hold them. The background cases
 * steer the write thread with semaphores instead of sleeps, and one starts the test program again
 * as a child to see a write made during exit.
 */
#include "foundation/KRKeychainItemWrapper.h"
#include "foundation/KRCredentialsStoreManager.h"

#include "platform/FileKeychainBackend.h"
#include "platform/Keychain.h"
#include "platform/SecretServiceKeychainBackend.h"
#include "platform/StandardPaths.h"
#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using namespace platform;

namespace {

// The random part keeps runs apart where entries outlive the process, as in a keyring or the user
// defaults. Without braces the eight characters are all hex digits; with them the first would be a
// brace.
QString uniqueName(const QString &prefix)
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// Every case runs on each backend; the Secret Service one only inside the throwaway keyring
// session that tests/support/run-with-keyring.sh sets up.
class KeychainTestBase
{
protected:
    // Any kind other than Memory and File means the Secret Service. The assert and skip macros
    // return from this function only, so a caller must not do further set-up after it; on those
    // paths m_scope stays null and nothing is installed.
    void setUpBackend(const QString &kind)
    {
        if (kind == "Memory") {
            m_backend = std::make_unique<MemoryKeychainBackend>();
        } else if (kind == "File") {
            // The folder "k" is not made here: the file backend has to create it before its first
            // write.
            m_dir = std::make_unique<QTemporaryDir>(StandardPaths::temporaryDirectory() + "/keychain-XXXXXX");
            ASSERT_TRUE(m_dir->isValid());
            m_backend = std::make_unique<FileKeychainBackend>(
                m_dir->filePath("k/items.store"), m_dir->filePath("k/items.key"));
        } else {
            // Asked before the session bus is touched. On a desktop the service would be available
            // too, and the tests would then write into the user's own keyring.
            if (qgetenv("ORVIO_TEST_KEYRING") != "1")
                GTEST_SKIP() << "no throwaway keyring session (run under tests/support/run-with-keyring.sh)";
            if (!SecretServiceKeychainBackend::isAvailable())
                GTEST_SKIP() << "the session bus offers no Secret Service";
            m_backend = std::make_unique<SecretServiceKeychainBackend>();
        }
        // The scope gets a plain pointer; m_backend keeps the ownership and has to live longer
        // than the scope.
        m_scope = std::make_unique<ScopedKeychainBackend>(m_backend.get());
    }

    // The deletes go to whichever backend is installed, so they must come before the scope is
    // reset. Their status is ignored because a test may have stopped before storing anything under
    // an account. After a skip the list is empty and the reset does nothing.
    void tearDownBackend()
    {
        for (const QString &account : m_accounts)
            SecItemDelete({ { kSecClass, kSecClassGenericPassword }, { kSecAttrAccount, account } });
        m_scope.reset();
    }

    // The name is noted before it is handed out, so tearDownBackend() removes the entry even when
    // the test fails halfway.
    QString account()
    {
        m_accounts << uniqueName("orvio-test-");
        return m_accounts.last();
    }

    // Members are destroyed from the last to the first, which takes the scope away before its
    // backend, and the backend before the folder that holds its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<KeychainBackend> m_backend;
    std::unique_ptr<ScopedKeychainBackend> m_scope;
    QStringList m_accounts;
};

class KeychainOnEachBackend : public ::testing::TestWithParam<std::string>, protected KeychainTestBase
{
protected:
    void SetUp() override { setUpBackend(QString::fromStdString(GetParam())); }
    void TearDown() override { tearDownBackend(); }
};

// For cases that make sense only with the real service; outside the keyring session they are
// skipped by the same checks as the shared ones.
class SecretServiceKeychain : public ::testing::Test, protected KeychainTestBase
{
protected:
    void SetUp() override { setUpBackend("SecretService"); }
    void TearDown() override { tearDownBackend(); }
};

} // namespace

// Follows one account through text, raw bytes and an empty value. After the first two stores a
// second item for the same account is created, so the value must come from the keychain and not
// from what the first item holds.
TEST_P(KeychainOnEachBackend, SecretsRoundTripThroughRegisteredItems)
{
    const QString name = account();
    auto item = KRKeychainItemWrapper::createWithAccount(name);
    ASSERT_TRUE(item);
    EXPECT_FALSE(KRKeychainItemWrapper::createWithAccount(QString()));

    KRCredentialsStoreManager store;
    store.registerKeychainItem(item);
    EXPECT_TRUE(store.objectForKeyedSubscript(name).isNull()); // not in the keychain yet

    platform::ErrorPtr error;
    // The letter outside ASCII shows that strings are kept as UTF-8: the 7 characters become 8
    // bytes, as the comparison with toUtf8() below expects.
    ASSERT_TRUE(store.setString(QStringLiteral("t\u00f6ken-1"), name, &error))
        << error->localizedDescription().toStdString();
    EXPECT_EQ(store.stringForKey(name), QStringLiteral("t\u00f6ken-1"));

    // A fresh item finds the stored entry under the account and the application's service.
    auto again = KRKeychainItemWrapper::createWithAccount(name);
    EXPECT_EQ(again->objectForKey(kSecValueData).toByteArray(), QStringLiteral("t\u00f6ken-1").toUtf8());
    EXPECT_EQ(again->objectForKey(kSecAttrService).toString(), "NQ Orvio app");
    EXPECT_EQ(again->objectForKey(kSecAttrAccount).toString(), name);

    // The length is given because the bytes are not text. 0xff occurs nowhere in valid UTF-8, so
    // the value can be read as bytes but not as a string.
    ASSERT_TRUE(store.setObject(QByteArray("\x01\x02\xff", 3), name));
    EXPECT_EQ(KRKeychainItemWrapper::createWithAccount(name)->objectForKey(kSecValueData).toByteArray(),
        QByteArray("\x01\x02\xff", 3));
    EXPECT_TRUE(store.stringForKey(name).isNull()); // not UTF-8

    // Storing nothing keeps the entry with an empty value, which reads as nothing.
    ASSERT_TRUE(store.setObject(QByteArray(), name));
    EXPECT_TRUE(store.objectForKeyedSubscript(name).isNull());
    QVariant stored;
    // Asks the keychain directly, because the store reads null both for an empty entry and for
    // none. Success with empty data proves that the entry is still there; a deleted one would give
    // errSecItemNotFound.
    EXPECT_EQ(
        SecItemCopyMatching(
            { { kSecClass, kSecClassGenericPassword }, { kSecAttrAccount, name }, { kSecReturnData, true } }, &stored),
        errSecSuccess);
    EXPECT_TRUE(stored.toByteArray().isEmpty());

    // Nothing registered under a name: nothing read, nothing written.
    EXPECT_TRUE(store.objectForKeyedSubscript("unregistered").isNull());
    EXPECT_FALSE(store.setString("x", "unregistered", &error));
}

// The entry is added under another service name, so an item made from its identifier has to find
// it by the generic attribute alone. A reset must both blank the fields held by the item and
// remove the entry, which is why the keychain is searched again at the end.
TEST_P(KeychainOnEachBackend, AnOlderItemFoundByItsGenericAttributeCanBeReadAndReset)
{
    // Taken from account() so that the entry is cleaned up even if the reset under test does not
    // remove it.
    const QString oldAccount = account();
    const QString identifier = uniqueName("legacy-");
    ASSERT_EQ(SecItemAdd({ { kSecClass, kSecClassGenericPassword }, { kSecAttrAccount, oldAccount },
                  { kSecAttrService, "older service" }, { kSecAttrGeneric, identifier },
                  { kSecValueData, QByteArray("old secret") } }),
        errSecSuccess);

    auto older = KRKeychainItemWrapper::createWithIdentifier(identifier);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->objectForKey(kSecValueData).toByteArray(), QByteArray("old secret"));
    EXPECT_EQ(older->objectForKey(kSecAttrAccount).toString(), oldAccount);

    EXPECT_TRUE(older->resetKeychainItem());
    // QString treats null and empty as equal in a comparison, so either one passes here.
    EXPECT_EQ(older->objectForKey(kSecAttrAccount).toString(), QString(""));
    EXPECT_TRUE(older->objectForKey(kSecValueData).toByteArray().isEmpty());
    QVariant found;
    EXPECT_EQ(SecItemCopyMatching({ { kSecClass, kSecClassGenericPassword }, { kSecAttrGeneric, identifier } }, &found),
        errSecItemNotFound);
}

// Checks both directions: secret-tool finds what the application stored, and the application reads
// what the tool stored. The attribute names "service" and "account" are therefore part of the
// stored form, and renaming them would hide existing entries.
TEST_F(SecretServiceKeychain, TheServicesOwnToolSeesTheItems)
{
    ASSERT_TRUE(testsupport::haveProgram("secret-tool"));
    const QString name = account();
    KRCredentialsStoreManager store;
    store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount(name));
    ASSERT_TRUE(store.setString("from the application", name));
    auto lookup = testsupport::runProcess("secret-tool", { "lookup", "service", "NQ Orvio app", "account", name });
    ASSERT_TRUE(lookup.ok) << lookup.err.constData();
    EXPECT_EQ(lookup.out, QByteArray("from the application"));

    const QString other = account();
    ASSERT_TRUE(testsupport::runProcess(
        "secret-tool", { "store", "--label=test", "service", "NQ Orvio app", "account", other }, "from the tool")
                    .ok);
    auto item = KRKeychainItemWrapper::createWithAccount(other);
    EXPECT_EQ(item->objectForKey(kSecValueData).toByteArray(), QByteArray("from the tool"));
}

// The same string picks the backend in setUpBackend() and ends the test's name, as in
// "SecretsRoundTripThroughRegisteredItems/File". GoogleTest allows only letters, digits and
// underscores in that suffix.
INSTANTIATE_TEST_SUITE_P(Backends, KeychainOnEachBackend, ::testing::Values("Memory", "File", "SecretService"),
    [](const auto &info) { return info.param; });

TEST(KRKeychainItemWrapper, SameDataTwiceWritesOnceAndAFailedWriteIsReportedAndCanBeRetried)
{
    MemoryKeychainBackend backend;
    ScopedKeychainBackend scope(&backend);
    KRCredentialsStoreManager store;
    store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount("accessToken"));
    EXPECT_EQ(backend.writeCount(), 0); // registration only searches

    ASSERT_TRUE(store.setObject("token", "accessToken"));
    ASSERT_TRUE(store.setObject("token", "accessToken"));
    // The count goes from 0 to 1 with the first store and stays there with the second, since equal
    // data is not sent to the keychain again.
    EXPECT_EQ(backend.writeCount(), 1);
    ASSERT_EQ(backend.items().size(), 1);
    EXPECT_EQ(backend.items().first().attributes.value(kSecAttrService).toString(), "NQ Orvio app");

    backend.setFailsWrites(true);
    platform::ErrorPtr error;
    EXPECT_FALSE(store.setObject("newer", "accessToken", &error));
    ASSERT_TRUE(error);
    // The keychain status is the error's code under the OSStatus domain, so a caller can compare
    // it with the errSec constants.
    EXPECT_EQ(error->domain(), OSStatusErrorDomain);
    EXPECT_EQ(error->code(), errSecIO);
    // The held value stays what the keychain holds, and the same write is tried again later.
    EXPECT_EQ(store.objectForKeyedSubscript("accessToken"), QByteArray("token"));
    backend.setFailsWrites(false);
    // Had the failed store left "newer" as the held value, this one would pass for a repetition
    // and succeed without writing. The look at the backend's own data below rules that out.
    EXPECT_TRUE(store.setObject("newer", "accessToken"));
    EXPECT_EQ(backend.items().first().data, QByteArray("newer"));
}

// The store keeps one item for each account and the last one registered wins. A null item and an
// item without an account are passed over, so four calls leave one entry.
TEST(KRKeychainItemWrapper, RegisteringTheSameAccountReplacesTheItem)
{
    MemoryKeychainBackend backend;
    ScopedKeychainBackend scope(&backend);
    KRCredentialsStoreManager store;
    auto first = KRKeychainItemWrapper::createWithAccount("box_api_refresh_token");
    auto second = KRKeychainItemWrapper::createWithAccount("box_api_refresh_token");
    store.registerKeychainItem(first);
    store.registerKeychainItem(second);
    store.registerKeychainItem(nullptr);
    store.registerKeychainItem(KRKeychainItemWrapper::createWithIdentifier("legacy")); // no account
    ASSERT_EQ(store.itemsStore().size(), 1);
    // Both items have the same account and content, so only comparing the pointers tells which one
    // was kept.
    EXPECT_EQ(store.itemsStore().value("box_api_refresh_token"), second);
}

TEST(KRCredentialsStoreManager, MigrationFlagsPersistPerKey)
{
    // A fresh key for each run: a flag saved by an earlier run would otherwise make the first
    // expectation fail.
    const QString key = uniqueName("MPOAuth1CenterMigratedKey-");
    EXPECT_FALSE(KRCredentialsStoreManager::credentialsMigratedForKey(key));
    KRCredentialsStoreManager::setDidMigrateForKey(key);
    EXPECT_TRUE(KRCredentialsStoreManager::credentialsMigratedForKey(key));
    EXPECT_FALSE(KRCredentialsStoreManager::credentialsMigratedForKey(key + "-other"));
    // A new process reads the same file.
    UserDefaults restarted(UserDefaults::standard().filePath());
    // Fixes the saved layout as well: one dictionary under this name, with the value 1 for each
    // migrated key. A second UserDefaults on the same path shows that the flag reached the file
    // and is not merely held in memory.
    EXPECT_EQ(restarted.dictionaryForKey("KRMigratedCredentialsInfoKey").value(key).toInt(), 1);
    EXPECT_EQ(&KRCredentialsStoreManager::sharedCredentialsStoreManager(),
        &KRCredentialsStoreManager::sharedCredentialsStoreManager());
}

// Works on the files themselves: their mode, what can be read in them, and what happens when
// either the store or its key is damaged or gone. An unreadable store must give an error and stay
// as it is, because replacing it would lose every secret in it.
TEST(FileKeychainBackend, StoreIsEncryptedPrivateAndNeverReplacedWhenItCannotBeRead)
{
    QTemporaryDir dir(StandardPaths::temporaryDirectory() + "/keychain-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    const QString storePath = dir.filePath("k/items.store"), keyPath = dir.filePath("k/items.key");
    const QByteArray secret("correct horse battery staple");
    {
        // The block ends this instance before the files are examined, so what is read later comes
        // from the disk.
        FileKeychainBackend backend(storePath, keyPath);
        ASSERT_EQ(
            backend.add({ { { kSecAttrAccount, "a" }, { kSecAttrService, "NQ Orvio app" } }, secret }), errSecSuccess);
        // Account and service identify an entry and the data does not count: a different secret
        // under the same pair is still a duplicate.
        EXPECT_EQ(backend.add({ { { kSecAttrAccount, "a" }, { kSecAttrService, "NQ Orvio app" } }, "x" }),
            errSecDuplicateItem);
    }
    for (const QString &path : { storePath, keyPath }) {
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the file type bits and leaves the permissions; 0600 lets the owner read
        // and write and gives others nothing.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path.toStdString();
    }
    EXPECT_EQ(QFileInfo(keyPath).size(), 32);
    QFile store(storePath);
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray sealed = store.readAll();
    store.close();
    EXPECT_FALSE(sealed.contains(secret));
    // The attributes are encrypted along with the secret, so the file does not show which services
    // have entries.
    EXPECT_FALSE(sealed.contains("NQ Orvio app"));

    // A new instance reads it back.
    {
        FileKeychainBackend backend(storePath, keyPath);
        QList<KeychainBackend::Item> items;
        // The query names only the account although the entry has a service too: an entry matches
        // when it has the attributes asked for.
        ASSERT_EQ(backend.search({ { kSecAttrAccount, "a" } }, &items), errSecSuccess);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first().data, secret);
    }

    // A flipped bit fails authentication; a missing key makes the store unreadable. Neither
    // state lets a write replace the store.
    QByteArray tampered = sealed;
    // Flipping one bit leaves the file's length unchanged, so only a check over the content can
    // notice it.
    tampered[tampered.size() - 20] = char(tampered.at(tampered.size() - 20) ^ 0x01);
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write(tampered);
    store.close();
    FileKeychainBackend damaged(storePath, keyPath);
    QList<KeychainBackend::Item> items;
    // An empty query would match everything. The error, instead of an empty list, lets a caller
    // tell an unreadable store from one without entries.
    EXPECT_EQ(damaged.search({}, &items), errSecDecode);
    EXPECT_EQ(damaged.add({ { { kSecAttrAccount, "b" } }, "y" }), errSecDecode);

    // The intact bytes go back first, so that the missing key is the only thing wrong in this
    // part.
    ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
    store.write(sealed);
    store.close();
    ASSERT_TRUE(QFile::remove(keyPath));
    FileKeychainBackend keyless(storePath, keyPath);
    EXPECT_EQ(keyless.add({ { { kSecAttrAccount, "b" } }, "y" }), errSecDecode);
    // No new key may appear either: it could not open the old store, and it would take the place
    // where the right key might be put back.
    EXPECT_FALSE(QFileInfo::exists(keyPath));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_EQ(store.readAll(), sealed);
}

TEST(FileKeychainBackend, AWriteThatCannotReachTheDiskIsReportedToTheCaller)
{
    QTemporaryDir dir(StandardPaths::temporaryDirectory() + "/keychain-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    // A plain file stands where the folder should be, so nothing can be created below it whatever
    // the user's rights. Taking away write permission would not stop root.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    FileKeychainBackend backend(dir.filePath("not-a-folder/items.store"), dir.filePath("not-a-folder/items.key"));
    ScopedKeychainBackend scope(&backend);

    KRCredentialsStoreManager store;
    store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount("OAuth2RefreshToken"));
    platform::ErrorPtr error;
    EXPECT_FALSE(store.setString("refresh", "OAuth2RefreshToken", &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), OSStatusErrorDomain);
    EXPECT_EQ(error->code(), errSecIO);
    // After a failed direct write the store does not hold the refused value. A failed background
    // write differs: there the new value stays readable.
    EXPECT_TRUE(store.stringForKey("OAuth2RefreshToken").isNull());
}

namespace {

// A memory keychain whose saves can be held at a gate; each save is recorded as the items it
// wrote ("account=value ...").
class GatedKeychainBackend : public MemoryKeychainBackend
{
public:
    void close()
    {
        // Takes back what open() left over. After one held save 99 of its 100 permits remain, and
        // the next save would walk through the closed gate. Call this only while no save is under
        // way, since another thread taking a permit between the two calls would make tryAcquire()
        // take none.
        m_gate.tryAcquire(m_gate.available());
        m_closed = true;
    }
    void open()
    {
        // The flag goes first so that later saves pass by the gate; the permits then free a save
        // that is already waiting or has just seen the gate closed.
        m_closed = false;
        m_gate.release(100);
    }
    // Returns once a save is held at the closed gate.
    void waitForHeldSave() { m_held.acquire(); }
    // Saves are recorded on whichever thread writes, so the list is copied out under the lock.
    QStringList saves() const
    {
        std::lock_guard lock(m_mutex);
        return m_saves;
    }

protected:
    // Gets the whole list of items, not just the changed one, so each record is a picture of the
    // entire keychain. It is added after the gate, which means that a held save does not show in
    // saves() yet.
    OSStatus save(const QList<Item> &items) override
    {
        if (m_closed) {
            // Announced before waiting, or waitForHeldSave() would not return until the gate was
            // open.
            m_held.release();
            m_gate.acquire();
        }
        QStringList written;
        for (const Item &item : items)
            written << item.attributes.value(kSecAttrAccount).toString() + "=" + QString::fromUtf8(item.data);
        {
            std::lock_guard lock(m_mutex);
            m_saves << written.join(' ');
        }
        return MemoryKeychainBackend::save(items);
    }

private:
    std::atomic_bool m_closed { false };
    QSemaphore m_gate;
    QSemaphore m_held;
    mutable std::mutex m_mutex;
    QStringList m_saves;
};

} // namespace

TEST(KRKeychainItemWrapper, BackgroundWritesAreReadAtOnceAndMadeInTheirOrder)
{
    GatedKeychainBackend backend;
    ScopedKeychainBackend scope(&backend);
    KRCredentialsStoreManager store;
    store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount("first"));
    store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount("second"));

    // The write thread is held inside the first write while more are queued behind it.
    backend.close();
    ASSERT_TRUE(store.setObjectInBackground("1", "first"));
    backend.waitForHeldSave();
    ASSERT_TRUE(store.setObjectInBackground("1", "second"));
    // This value and the next are queued for the same item while the first save is held. When the
    // turn of "2" comes it is already out of date, so the four accepted calls end in three saves
    // and "first=2" is in none of them.
    ASSERT_TRUE(store.setObjectInBackground("2", "first"));
    ASSERT_TRUE(store.setObjectInBackground("3", "first"));
    EXPECT_FALSE(store.setObjectInBackground("x", "not registered"));
    // Served from the held values: a read that waited for the queue would hang here, because the
    // gate is still closed.
    EXPECT_EQ(store.objectForKeyedSubscript("first"), QByteArray("3"));
    EXPECT_EQ(store.objectForKeyedSubscript("second"), QByteArray("1"));
    EXPECT_TRUE(backend.saves().isEmpty());

    // A reader of the keychain itself (another item for the same account) waits for the writes
    // queued before it.
    QByteArray readElsewhere;
    // On a thread of its own because it may have to wait for the queue; on this thread it would
    // block before open() could be reached.
    std::thread reader([&] {
        readElsewhere = KRKeychainItemWrapper::createWithAccount("first")->objectForKey(kSecValueData).toByteArray();
    });
    backend.open();
    reader.join();
    EXPECT_EQ(readElsewhere, QByteArray("3"));
    waitForKeychainWrites();
    // In the order queued; the value overtaken before its turn came is not written.
    EXPECT_EQ(backend.saves(), QStringList({ "first=1", "first=1 second=1", "first=3 second=1" }));

    // A write made the usual way after background ones comes after them.
    backend.close();
    ASSERT_TRUE(store.setObjectInBackground("4", "second"));
    backend.waitForHeldSave();
    // A direct write waits for those queued before it, so it too needs its own thread. Whether it
    // starts before or after open(), "4" was queued first and the order is the same.
    std::thread writer([&] { EXPECT_TRUE(store.setObject("5", "first")); });
    backend.open();
    writer.join();
    // Skips the three saves already checked above.
    EXPECT_EQ(backend.saves().mid(3), QStringList({ "first=3 second=4", "first=5 second=4" }));
}

TEST(KRKeychainItemWrapper, AFailedBackgroundWriteIsReportedAndTheNextWriteMakesItAgain)
{
    MemoryKeychainBackend backend;
    ScopedKeychainBackend scope(&backend);
    KRCredentialsStoreManager store;
    store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount("accounts"));
    // Kept at hand because a background failure comes after the call has returned; it can be asked
    // for only from the item.
    const KRKeychainItemWrapperPtr item = store.itemsStore().value("accounts");
    ASSERT_TRUE(item);

    struct Case
    {
        const char *name;
        bool inBackground; // the retry's way; the failed write is always a background one
    };
    for (const Case &c : { Case { "retried in the background", true }, Case { "retried the usual way", false } }) {
        // Each round has its own value. With the first round's value, the second would find it
        // already kept and its failing write would not be tried.
        const QByteArray value = QByteArray("list of ") + c.name;
        backend.setFailsWrites(true);
        // True says that the write was accepted, not that it was made: the backend refuses it
        // later.
        ASSERT_TRUE(store.setObjectInBackground(value, "accounts"));
        waitForKeychainWrites();
        ASSERT_TRUE(item->backgroundWriteError()) << c.name;
        EXPECT_EQ(item->backgroundWriteError()->domain(), OSStatusErrorDomain);
        EXPECT_EQ(item->backgroundWriteError()->code(), errSecIO);
        // The process goes on with the value it chose.
        EXPECT_EQ(store.objectForKeyedSubscript("accounts"), value) << c.name;

        // The same value again is written, not taken as already kept.
        backend.setFailsWrites(false);
        // Taken after the failed attempt, so the count does not depend on whether refused writes
        // are included.
        const int before = backend.writeCount();
        if (c.inBackground)
            ASSERT_TRUE(store.setObjectInBackground(value, "accounts"));
        else
            ASSERT_TRUE(store.setObject(value, "accounts"));
        waitForKeychainWrites();
        EXPECT_EQ(backend.writeCount(), before + 1) << c.name;
        EXPECT_FALSE(item->backgroundWriteError()) << c.name;
        ASSERT_EQ(backend.items().size(), 1);
        EXPECT_EQ(backend.items().first().data, value) << c.name;

        // Once kept, the same value is not written again.
        ASSERT_TRUE(store.setObjectInBackground(value, "accounts"));
        waitForKeychainWrites();
        EXPECT_EQ(backend.writeCount(), before + 1) << c.name;
    }
}

namespace {

constexpr const char *ExitingWriterVariable = "ORVIO_TEST_KEYCHAIN_WRITE_AT_EXIT";
// Global because the exit handler is a lambda without captures. It is set up before the test runs,
// so it is also destroyed after the handlers registered during the test have run.
QSemaphore exitGate;

} // namespace

// The process ends (exit, as at the end of main) while a background write waits its turn: the
// write is made before the process goes.
TEST(KRKeychainItemWrapper, ABackgroundWriteStillQueuedAtExitIsMade)
{
    // The same test is both parent and child. The variable tells the child which role it has and
    // where to keep its files.
    const QString folder = qEnvironmentVariable(ExitingWriterVariable);
    if (!folder.isEmpty()) {
        // The child: a file keychain whose saves are held until exit has begun.
        class HeldFileBackend : public FileKeychainBackend
        {
        public:
            using FileKeychainBackend::FileKeychainBackend;

        protected:
            OSStatus save(const QList<Item> &items) override
            {
                // Waits for the single permit that the exit handler gives, so the save cannot
                // finish before exit() has begun.
                exitGate.acquire();
                return FileKeychainBackend::save(items);
            }
        };
        // Not deleted: the write made during exit still calls it.
        auto *backend = new HeldFileBackend(folder + "/items.store", folder + "/items.key");
        KeychainBackend::install(backend);
        KRCredentialsStoreManager store;
        store.registerKeychainItem(KRKeychainItemWrapper::createWithAccount("accounts"));
        store.setObjectInBackground("written at exit", "accounts");
        // Registered after the write thread began, so it runs before that thread is drained.
        std::atexit([] { exitGate.release(); });
        // Other code's first use of the crypto library comes later still: a library that registered
        // its exit handler only now would be torn down before the held write runs.
        FileKeychainBackend other(folder + "/other.store", folder + "/other.key");
        // Used directly and not through the installed backend, so this save neither waits at the
        // gate nor joins the queue.
        ASSERT_EQ(other.add({ { { kSecAttrAccount, "other" } }, "other" }), errSecSuccess);
        // exit() leaves the test program's private home behind: it goes first.
        QDir privateRoot = QFileInfo(qEnvironmentVariable("HOME")).absoluteDir();
        // Removes the folder above HOME, for instance /tmp/orvio-test-ab for
        // /tmp/orvio-test-ab/home. The name check keeps a run with an ordinary HOME from deleting
        // the folder that contains it.
        if (privateRoot.dirName().startsWith("orvio-test-"))
            privateRoot.removeRecursively();
        std::exit(0);
    }

    const QString keychainFolder = testsupport::freshFolder(QStringLiteral("keychain-at-exit"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ExitingWriterVariable), keychainFolder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter keeps the child to this one test; without it the child would run the whole suite
    // with the variable set.
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=KRKeychainItemWrapper.ABackgroundWriteStillQueuedAtExitIsMade") });
    // The limit of two minutes turns a write that is never released into a failure instead of a
    // test run that hangs.
    ASSERT_TRUE(child.waitForFinished(120000));
    SCOPED_TRACE(child.readAll().toStdString());
    // Checked before the code, which means nothing after a crash.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);

    // A plain backend in the parent has nothing in memory from the child, so both the store and
    // its key must have reached the disk.
    FileKeychainBackend reader(keychainFolder + "/items.store", keychainFolder + "/items.key");
    QList<KeychainBackend::Item> items;
    ASSERT_EQ(reader.search({ { kSecAttrAccount, "accounts" } }, &items), errSecSuccess);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().data, QByteArray("written at exit"));
}
