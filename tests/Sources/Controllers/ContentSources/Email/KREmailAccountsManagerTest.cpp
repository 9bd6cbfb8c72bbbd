/*
 * Checks how the accounts manager keeps its list, informs its delegates, stores the accounts in
 * the keychain and takes over an item of the earlier format. Each test runs on a file-backed
 * keychain of its own, installed before the credentials are registered. Results are read back in
 * two ways: storedAccounts() starts a second manager over the same files, and storedValue()
 * returns the raw bytes of the item. The migration mark lives in the user defaults and not in the
 * keychain, so it has to be cleared separately.
 */
#include "KREmailAccountsManager.h"

#include "EmailAdditions.h"
#include "TestSupport.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/FileKeychainBackend.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Adds to both lists at each call, so the same index gives an event and its account. The accounts
// are kept as the pointers received, which lets a test tell the manager's own object from a copy.
struct AccountsManagerEvents : KREmailAccountsManagerDelegate
{
    QStringList events;
    QList<KREmailAccountBasePtr> accounts;
    void emailAccountsManagerDidAddEmailAccount(KREmailAccountsManager *, const KREmailAccountBasePtr &account) override
    {
        events << QStringLiteral("add");
        accounts << account;
    }
    void emailAccountsManagerDidRemoveEmailAccount(
        KREmailAccountsManager *, const KREmailAccountBasePtr &account) override
    {
        events << QStringLiteral("remove");
        accounts << account;
    }
    void emailAccountsManagerDidUpdateEmailAccount(
        KREmailAccountsManager *, const KREmailAccountBasePtr &account) override
    {
        events << QStringLiteral("update");
        accounts << account;
    }
};

// Builds an account whose address and password follow from the description, so different
// descriptions give different accounts. The "pw-" prefix makes the password easy to search for in
// the stored files.
KREmailAccountBasePtr namedAccount(const QString &description)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAccountDescription(description);
    account->setAddress(description.toLower() + QStringLiteral("@example.org"));
    account->setPassword(QStringLiteral("pw-") + description);
    account->setHostname(QStringLiteral("imap.example.org"));
    account->setProtocol(QStringLiteral("IMAP"));
    return account;
}

// Each test keeps the accounts in a keychain file of its own.
class EmailAccountsManagerTest : public ::testing::Test
{
protected:
    // The order matters: the backend is installed and the migration mark cleared before
    // registerCredentials(), which reads both.
    void SetUp() override
    {
        m_folder = testsupport::freshFolder(QStringLiteral("email-accounts"));
        m_backend = std::make_unique<platform::FileKeychainBackend>(m_folder + "/items.store", m_folder + "/items.key");
        m_scope = std::make_unique<platform::ScopedKeychainBackend>(m_backend.get());
        platform::UserDefaults::standard().removeObjectForKey(KRCredentialsStoreManager::MigratedCredentialsInfoKey);
        KREmailAccountsManager::registerCredentials();
    }

    // The scope refers to the backend, so it goes first, while the backend still exists.
    void TearDown() override { m_scope.reset(); }

    // What a fresh start of the application reads from the keychain file.
    QList<KREmailAccountBasePtr> storedAccounts()
    {
        QList<KREmailAccountBasePtr> accounts;
        {
            // A new backend on the same two paths sees just what was written to disk, not what
            // m_backend may hold in memory.
            platform::FileKeychainBackend reader(m_backend->storePath(), m_backend->keyPath());
            platform::KeychainBackend::install(&reader);
            KREmailAccountsManager::registerCredentials();
            // Declared after the reader and so destroyed before it. The accounts leave the block
            // as shared pointers and outlive both.
            KREmailAccountsManager restarted;
            accounts = restarted.emailAccounts();
        }
        // Back to the test's own keychain.
        platform::KeychainBackend::install(m_backend.get());
        // The keychain has been swapped back, so the credentials are registered once more, as
        // after the first swap.
        KREmailAccountsManager::registerCredentials();
        return accounts;
    }

    // The query's result code is not looked at: without a matching item the variant stays empty,
    // so a missing item comes out as an empty byte array.
    QByteArray storedValue()
    {
        QVariant value;
        platform::SecItemCopyMatching(
            { { platform::kSecClass, platform::kSecClassGenericPassword },
                { platform::kSecAttrAccount, KREmailAccountsManager::AccountsKey },
                { platform::kSecAttrService, KRKeychainItemWrapper::ServiceName }, { platform::kSecReturnData, true } },
            &value);
        return value.toByteArray();
    }

    QString m_folder;
    std::unique_ptr<platform::FileKeychainBackend> m_backend;
    std::unique_ptr<platform::ScopedKeychainBackend> m_scope;
};

} // namespace

TEST_F(EmailAccountsManagerTest, NoStoredValueIsAnEmptyList)
{
    KREmailAccountsManager manager;
    EXPECT_TRUE(manager.emailAccounts().isEmpty());
}

TEST_F(EmailAccountsManagerTest, AddingTwiceKeepsOneEntryAndTheListIsReadBackFromTheKeychainFile)
{
    KREmailAccountsManager manager;
    AccountsManagerEvents events;
    manager.addDelegate(&events);
    const KREmailAccountBasePtr work = namedAccount(QStringLiteral("Work"));
    const KREmailAccountBasePtr home = namedAccount(QStringLiteral("Home"));
    manager.addEmailAccount(work);
    // A different object that counts as the same account, so it is dropped. With the null below,
    // four calls leave two entries and two events.
    manager.addEmailAccount(work->copy());
    manager.addEmailAccount(home);
    manager.addEmailAccount(nullptr);
    EXPECT_EQ(events.events, QStringList({ "add", "add" }));
    ASSERT_EQ(manager.emailAccounts().size(), 2);
    // Compares pointers: the manager keeps the object it was given first.
    EXPECT_EQ(manager.emailAccounts().first(), work);

    const QList<KREmailAccountBasePtr> stored = storedAccounts();
    ASSERT_EQ(stored.size(), 2);
    // isEqual() is what tells accounts apart; the settings are compared separately, because equal
    // accounts can still differ in them.
    EXPECT_TRUE(stored[0]->isEqual(*work));
    EXPECT_TRUE(stored[0]->isEqualToEmailAccountSettings(*work));
    EXPECT_TRUE(stored[1]->isEqual(*home));

    // The secret never lands in the user defaults in the clear.
    platform::UserDefaults::standard().synchronize();
    EXPECT_FALSE(testsupport::readFile(platform::UserDefaults::standard().filePath()).contains("pw-Work"));
    // The keychain's own file must not show the password in the clear either.
    EXPECT_FALSE(testsupport::readFile(m_backend->storePath()).contains("pw-Work"));
    manager.removeDelegate(&events);
}

TEST_F(EmailAccountsManagerTest, UpdateChangesTheStoredObjectInPlaceAndAbsentAccountsAreIgnored)
{
    KREmailAccountsManager manager;
    const KREmailAccountBasePtr work = namedAccount(QStringLiteral("Work"));
    manager.addEmailAccount(work);
    // Attached after the account was added, so the record starts with the update.
    AccountsManagerEvents events;
    manager.addDelegate(&events);

    // The copy gets a new description and is still matched to the original, so the description
    // plays no part in finding the account.
    const KREmailAccountBasePtr edited = work->copy();
    edited->setAccountDescription(QStringLiteral("Office"));
    manager.updateEmailAccount(edited);
    ASSERT_EQ(events.accounts.size(), 1);
    EXPECT_EQ(events.accounts.first(), work); // the list's own object, not the copy
    EXPECT_NE(events.accounts.first(), edited);
    EXPECT_EQ(work->accountDescription(), QStringLiteral("Office"));

    // Comparing the raw bytes later shows that the four ignored calls left the stored item as it
    // was.
    const QByteArray before = storedValue();
    const KREmailAccountBasePtr stranger = namedAccount(QStringLiteral("Stranger"));
    manager.updateEmailAccount(stranger);
    manager.removeEmailAccount(stranger);
    manager.updateEmailAccount(nullptr);
    manager.removeEmailAccount(nullptr);
    EXPECT_EQ(events.events, QStringList({ "update" }));
    EXPECT_EQ(storedValue(), before);
    EXPECT_EQ(storedAccounts().first()->accountDescription(), QStringLiteral("Office"));
    manager.removeDelegate(&events);
}

TEST_F(EmailAccountsManagerTest, ResetRemovesEveryAccountOneByOneAndStoresAnEmptyList)
{
    KREmailAccountsManager &shared = KREmailAccountsManager::sharedEmailAccountsManager();
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains(QStringLiteral("KREmailAccountsManager")));
    // The shared manager may have read another keychain before this test: start it from this one.
    for (const KREmailAccountBasePtr &account : shared.emailAccounts())
        shared.removeEmailAccount(account);
    // Added before the recorder is attached, so just the removals made by the reset are recorded.
    shared.addEmailAccount(namedAccount(QStringLiteral("One")));
    shared.addEmailAccount(namedAccount(QStringLiteral("Two")));
    AccountsManagerEvents events;
    shared.addDelegate(&events);

    KREmailAccountsManager::resetData();
    // The shared manager outlives this test's recorder and must not keep a pointer to it.
    shared.removeDelegate(&events);
    EXPECT_EQ(events.events, QStringList({ "remove", "remove" }));
    EXPECT_TRUE(shared.emailAccounts().isEmpty());
    // The fallback list holds one null entry, so an archive that cannot be read gives size 1 and
    // fails, while a properly stored empty list gives 0.
    EXPECT_EQ(KREmailAccountsManager::unarchivedAccounts(storedValue())
                  .value_or(QList<KREmailAccountBasePtr> { nullptr })
                  .size(),
        0);
    EXPECT_TRUE(storedAccounts().isEmpty());
}

TEST_F(EmailAccountsManagerTest, UnreadableStoredValueCountsAsNoAccounts)
{
    // Planted before the manager is made, so this value is what the manager finds when it reads
    // its accounts.
    KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject(
        "garbage", KREmailAccountsManager::AccountsKey);
    KREmailAccountsManager manager;
    EXPECT_TRUE(manager.emailAccounts().isEmpty());
}

TEST_F(EmailAccountsManagerTest, EarlierBase64ItemMovesOnceToTheNewItem)
{
    // SetUp has registered the credentials once already, which marks the migration as done;
    // without clearing the mark again the item below would never be moved.
    platform::UserDefaults::standard().removeObjectForKey(KRCredentialsStoreManager::MigratedCredentialsInfoKey);
    const KREmailAccountBasePtr old = namedAccount(QStringLiteral("Old"));
    // The earlier item carries this archive as base64 text and has the accounts key in its generic
    // attribute. The new item keeps the key as its account name and the archive as plain bytes.
    const QByteArray archive = KREmailAccountsManager::archivedAccounts({ old });
    const QVariantMap earlierItem { { platform::kSecClass, platform::kSecClassGenericPassword },
        { platform::kSecAttrGeneric, KREmailAccountsManager::AccountsKey },
        { platform::kSecAttrService, KRKeychainItemWrapper::ServiceName },
        { platform::kSecAttrAccount, QStringLiteral("earlier") },
        { platform::kSecValueData, EmailAdditions::base64StringFromData(archive).toUtf8() } };
    ASSERT_EQ(platform::SecItemAdd(earlierItem), platform::errSecSuccess);

    KREmailAccountsManager::registerCredentials();
    EXPECT_TRUE(KRCredentialsStoreManager::credentialsMigratedForKey(KREmailAccountsManager::AccountsMigratedKey));
    // Equal to the archive itself, so the base64 layer was removed on the way.
    EXPECT_EQ(storedValue(), archive);
    QVariant found;
    const QVariantMap earlierQuery { { platform::kSecClass, platform::kSecClassGenericPassword },
        { platform::kSecAttrGeneric, KREmailAccountsManager::AccountsKey } };
    // The earlier item is deleted once it has been moved; the value is not kept twice.
    EXPECT_EQ(platform::SecItemCopyMatching(earlierQuery, &found), platform::errSecItemNotFound);
    KREmailAccountsManager manager;
    ASSERT_EQ(manager.emailAccounts().size(), 1);
    EXPECT_TRUE(manager.emailAccounts().first()->isEqualToEmailAccountSettings(*old));

    // A second start leaves an earlier item alone.
    ASSERT_EQ(platform::SecItemAdd(earlierItem), platform::errSecSuccess);
    // The mark is set by now, so registering again does not touch the item just put back, and the
    // query finds it.
    KREmailAccountsManager::registerCredentials();
    EXPECT_EQ(platform::SecItemCopyMatching(earlierQuery, &found), platform::errSecSuccess);
}

TEST_F(EmailAccountsManagerTest, MissingEarlierItemStillMarksTheMigrationDone)
{
    platform::UserDefaults::standard().removeObjectForKey(KRCredentialsStoreManager::MigratedCredentialsInfoKey);
    // With nothing to move, the mark is still set and no item is written, so later starts do not
    // search again.
    KREmailAccountsManager::migrateCredentialsIfNeeded();
    EXPECT_TRUE(KRCredentialsStoreManager::credentialsMigratedForKey(KREmailAccountsManager::AccountsMigratedKey));
    EXPECT_TRUE(storedValue().isEmpty());
}
