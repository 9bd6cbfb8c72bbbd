/*
 * Checks how the selected email account and the mailbox chosen for an account are kept between
 * runs. The saver works through static calls and stores two keychain entries, the selection and a
 * list of account and mailbox pairs. Registering the credentials comes first and also moves values
 * left in the user defaults. Pairs are looked up by connection settings without the password,
 * while the accounts manager clears entries when an account's connection or password changes or
 * the account is removed. restart() reopens the keychain file to show that values were really
 * stored.
 */
#include "KREmailClientsStateSaver.h"
#include "KREmailAccountsManager.h"

#include "TestSupport.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/KRResetAppDataHandler.h"
#include "platform/FileKeychainBackend.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

KREmailAccountBasePtr savedSelectionAccount(
    const QString &address, const QString &host = QStringLiteral("imap.example.org"))
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAddress(address);
    account->setPassword(QStringLiteral("pw-") + address);
    account->setAccountDescription(QStringLiteral("Mail"));
    account->setHostname(host);
    account->setProtocol(KREmailAccountBase::IMAPProtocol);
    account->setUsingSSL(true);
    return account;
}

// Each test keeps the entries in a keychain file of its own.
class EmailClientsStateSaverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = testsupport::freshFolder(QStringLiteral("email-selection"));
        m_backend = std::make_unique<platform::FileKeychainBackend>(m_folder + "/items.store", m_folder + "/items.key");
        m_scope = std::make_unique<platform::ScopedKeychainBackend>(m_backend.get());
        // The user defaults are shared by the tests of this process. With the migration record and
        // both entries removed, registering the credentials starts from the same state in the next
        // test.
        platform::UserDefaults::standard().removeObjectForKey(KRCredentialsStoreManager::MigratedCredentialsInfoKey);
        for (const QString &key :
            { KREmailClientsStateSaver::SelectedEmailAccountKey, KREmailClientsStateSaver::SelectedEmailBoxItemsKey })
            platform::UserDefaults::standard().removeObjectForKey(key);
    }
    void TearDown() override
    {
        // The manager goes while the keychain is still installed, and the scope goes before the
        // backend it points to.
        m_manager.reset();
        m_scope.reset();
    }

    // Both credential stores registered, then an accounts manager that holds jane and joe.
    KREmailAccountsManager &managerOfJaneAndJoe()
    {
        KREmailClientsStateSaver::registerCredentials();
        KREmailAccountsManager::registerCredentials();
        m_manager.emplace();
        jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
        joe = savedSelectionAccount(QStringLiteral("joe@example.org"));
        m_manager->addEmailAccount(jane);
        m_manager->addEmailAccount(joe);
        return *m_manager;
    }

    // A new start of the application over the same keychain file.
    void restart()
    {
        // The old scope goes first: its end uninstalls whatever backend is installed.
        m_scope.reset();
        // The paths are read from the old backend before it is replaced, so the new one opens the
        // same store with the same key. What is found afterwards has come from the file.
        m_backend = std::make_unique<platform::FileKeychainBackend>(m_backend->storePath(), m_backend->keyPath());
        m_scope = std::make_unique<platform::ScopedKeychainBackend>(m_backend.get());
        // Registration is repeated as at a real start. The accounts manager is not rebuilt, so the
        // saver has to find its entries without it.
        KREmailClientsStateSaver::registerCredentials();
    }

    QString m_folder;
    std::unique_ptr<platform::FileKeychainBackend> m_backend;
    std::unique_ptr<platform::ScopedKeychainBackend> m_scope;
    std::optional<KREmailAccountsManager> m_manager;
    KREmailAccountBasePtr jane;
    KREmailAccountBasePtr joe;
};

} // namespace

TEST_F(EmailClientsStateSaverTest, SelectionSurvivesARestart)
{
    KREmailClientsStateSaver::registerCredentials();
    const auto jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
    const auto joe = savedSelectionAccount(QStringLiteral("joe@example.org"));
    KREmailClientsStateSaver::saveEmailAccount(jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
    // A mailbox can be saved for an account that is not the selected one; the two entries are
    // independent.
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Work"), joe);

    restart();
    const KREmailAccountBasePtr saved = KREmailClientsStateSaver::savedEmailAccount();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->isEqualToEmailAccountSettings(*jane));
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane), QStringLiteral("INBOX"));
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(joe), QStringLiteral("Work"));
    // Both entries hold passwords: none of it is in the user defaults.
    for (const QString &key :
        { KREmailClientsStateSaver::SelectedEmailAccountKey, KREmailClientsStateSaver::SelectedEmailBoxItemsKey })
        EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(key).isValid()) << key.toStdString();

    KREmailClientsStateSaver::saveEmailAccount(nullptr);
    EXPECT_FALSE(KREmailClientsStateSaver::savedEmailAccount());
}

TEST_F(EmailClientsStateSaverTest, OneItemPerAccountConnection)
{
    KREmailClientsStateSaver::registerCredentials();
    const auto jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Archive"), jane);
    // Another account object with equal connection settings shares the item.
    const auto twin = savedSelectionAccount(QStringLiteral("jane@example.org"));
    twin->setAccountDescription(QStringLiteral("Other description"));
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(twin), QStringLiteral("Archive"));
    // Saving through the twin replaces the item and adds no second one, so the list stays at one
    // and a lookup with the first object sees the change.
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Sent"), twin);
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxItems().size(), 1);
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane), QStringLiteral("Sent"));

    // The password is not part of the match: the account with another password is still the same.
    const auto changed = savedSelectionAccount(QStringLiteral("jane@example.org"));
    changed->setPassword(QStringLiteral("new"));
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(changed), QStringLiteral("Sent"));
    // The item is replaced as a whole, account included: the count stays at one, but the stored
    // password is now the new one.
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Drafts"), changed);
    ASSERT_EQ(KREmailClientsStateSaver::savedEmailBoxItems().size(), 1);
    EXPECT_EQ(
        KREmailClientsStateSaver::savedEmailBoxItems().first()->emailAccount()->password(), QStringLiteral("new"));
    // Any other connection setting still tells accounts apart.
    const auto otherHost
        = savedSelectionAccount(QStringLiteral("jane@example.org"), QStringLiteral("mail.example.org"));
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(otherHost).isNull());
}

TEST_F(EmailClientsStateSaverTest, AccountsManagerDropsEntriesOfAnOldPasswordAndOfAnAccountThatGoes)
{
    KREmailAccountsManager &manager = managerOfJaneAndJoe();
    KREmailClientsStateSaver::saveEmailAccount(jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Work"), joe);

    // A new description keeps the entries; a new password drops those that hold the old one.
    auto edited = jane->copy();
    edited->setAccountDescription(QStringLiteral("Home"));
    manager.updateEmailAccount(edited);
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane), QStringLiteral("INBOX"));
    edited = jane->copy();
    edited->setPassword(QStringLiteral("changed"));
    manager.updateEmailAccount(edited);
    // The selection and the mailbox list are separate entries, and both have to go. The mailbox
    // lookup ignores passwords, so a null below means that the item is gone, not that it has
    // merely stopped matching.
    EXPECT_FALSE(KREmailClientsStateSaver::savedEmailAccount());
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane).isNull());
    for (const KREmailBoxItemPtr &item : KREmailClientsStateSaver::savedEmailBoxItems())
        EXPECT_NE(item->emailAccount()->password(), QStringLiteral("pw-jane@example.org"));
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(joe), QStringLiteral("Work"));

    // An account that goes takes its entries along.
    KREmailClientsStateSaver::saveEmailAccount(joe);
    manager.removeEmailAccount(joe);
    EXPECT_FALSE(KREmailClientsStateSaver::savedEmailAccount());
    // The first account's item went with its password change and the second's with this removal,
    // so nothing is left.
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxItems().isEmpty());
}

TEST_F(EmailClientsStateSaverTest, AnEditOfHostOrPortDropsTheAccountsEntries)
{
    KREmailAccountsManager &manager = managerOfJaneAndJoe();
    // Collects mailboxes by account identifier. A lookup by connection would also give nothing for
    // an item saved under the old host or port, so it could not tell a dropped item from one left
    // behind.
    const auto heldFor = [](const KREmailAccountBasePtr &account) {
        QStringList held;
        for (const KREmailBoxItemPtr &item : KREmailClientsStateSaver::savedEmailBoxItems()) {
            // The item hands out its account under another type, while the identifier is read from
            // KREmailAccountBase. An item whose account is not of that class is skipped.
            const auto saved = std::dynamic_pointer_cast<KREmailAccountBase>(item->emailAccount());
            if (saved && saved->identifier() == account->identifier())
                held << item->emailBoxID();
        }
        return held;
    };
    // One setting changes per edit, so the host alone and the port alone each have to be enough to
    // drop the entries.
    const std::function<void(KREmailAccountBase &)> edits[] = {
        [](KREmailAccountBase &account) { account.setHostname(QStringLiteral("mail.example.net")); },
        [](KREmailAccountBase &account) { account.setPort(1993); },
    };
    for (const auto &edit : edits) {
        KREmailClientsStateSaver::saveEmailAccount(jane);
        // In the second round the "Sent" item of the first is still stored for this account. This
        // save replaces it, which is why exactly one mailbox is held below.
        KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
        KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Work"), joe);
        ASSERT_EQ(heldFor(jane), QStringList { QStringLiteral("INBOX") });
        auto edited = jane->copy();
        edit(*edited);
        manager.updateEmailAccount(edited);
        ASSERT_TRUE(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane).isNull());
        // Nothing of the old connection stays behind; the other account keeps its own.
        EXPECT_TRUE(heldFor(jane).isEmpty());
        EXPECT_FALSE(KREmailClientsStateSaver::savedEmailAccount());
        // The one item left is the other account's.
        EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxItems().size(), 1);
        EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(joe), QStringLiteral("Work"));
        // What is saved after the edit holds.
        KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Sent"), jane);
        EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane), QStringLiteral("Sent"));
    }
    // An account that goes takes entries saved before an edit that did not reach the saver.
    KREmailClientsStateSaver::saveEmailAccount(jane);
    // The copy keeps the identifier, but with another host it gets an item of its own next to
    // "Sent". Both must be gone after the removal, so matching by the present connection would not
    // be enough.
    auto older = jane->copy();
    older->setHostname(QStringLiteral("old.example.net"));
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Old"), older);
    manager.removeEmailAccount(jane);
    EXPECT_TRUE(heldFor(jane).isEmpty());
    EXPECT_FALSE(KREmailClientsStateSaver::savedEmailAccount());
}

TEST_F(EmailClientsStateSaverTest, ResetForgetsEverySelection)
{
    KREmailClientsStateSaver::registerCredentials();
    // resetData() is called directly below; this checks that the saver's name is also on the list
    // of the application's reset handler.
    EXPECT_TRUE(KRResetAppDataHandler::resetConsumersClassList().contains(QStringLiteral("KREmailClientsStateSaver")));
    const auto jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
    // An account the accounts list no longer holds: the reset must not depend on it.
    const auto gone = savedSelectionAccount(QStringLiteral("gone@example.org"));
    KREmailClientsStateSaver::saveEmailAccount(jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Old"), gone);
    KREmailClientsStateSaver::resetData();
    // Reading after a restart shows that the entries are gone from the keychain file and not just
    // from memory.
    restart();
    EXPECT_FALSE(KREmailClientsStateSaver::savedEmailAccount());
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxItems().isEmpty());
}

TEST_F(EmailClientsStateSaverTest, RemovingAnAccountForgetsOnlyItsOwnState)
{
    KREmailClientsStateSaver::registerCredentials();
    const auto jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
    const auto joe = savedSelectionAccount(QStringLiteral("joe@example.org"));
    KREmailClientsStateSaver::saveEmailAccount(jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Work"), joe);

    // The account that goes is not the selected one, so its mailbox is dropped and the selection
    // stays. No accounts manager takes part; the saver itself has to tell the two accounts apart.
    KREmailClientsStateSaver::removeEmailAccount(joe);
    ASSERT_TRUE(KREmailClientsStateSaver::savedEmailAccount());
    EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane), QStringLiteral("INBOX"));
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(joe).isNull());

    // Now the selected account goes, which clears the selection as well as the last mailbox.
    KREmailClientsStateSaver::removeEmailAccount(jane);
    EXPECT_FALSE(KREmailClientsStateSaver::savedEmailAccount());
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxItems().isEmpty());
}

TEST_F(EmailClientsStateSaverTest, SelectingAnAccountWritesTheSelectionOnceAndForgetsItsMailbox)
{
    // A keychain that counts its writes.
    platform::MemoryKeychainBackend counted;
    m_scope.reset();
    m_scope = std::make_unique<platform::ScopedKeychainBackend>(&counted);
    KREmailClientsStateSaver::registerCredentials();
    const auto jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
    const auto joe = savedSelectionAccount(QStringLiteral("joe@example.org"));
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
    KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("Work"), joe);

    struct Case
    {
        const char *name;
        KREmailAccountBasePtr account;
        int writes; // the selection, and the mailbox list when the account had a mailbox
    };
    // The rows build on each other. The first writes the selection and the list without INBOX, 2
    // writes; repeating it changes nothing, 0. Moving to the other account writes the selection
    // and the list without Work, 2. Going back finds no mailbox left to forget, so just the
    // selection is written, 1.
    for (const Case &c : { Case { "a first selection", jane, 2 }, Case { "the same account again", jane, 0 },
             Case { "another account", joe, 2 }, Case { "back to the first", jane, 1 } }) {
        // Writes still under way from the saves above or from the row before have to finish before
        // the count is taken, or they would be charged to this row.
        platform::waitForKeychainWrites();
        const int before = counted.writeCount();
        KREmailClientsStateSaver::selectEmailAccount(c.account);
        // The selection is written on the keychain's write thread.
        platform::waitForKeychainWrites();
        EXPECT_EQ(counted.writeCount() - before, c.writes) << c.name;
        const KREmailAccountBasePtr saved = KREmailClientsStateSaver::savedEmailAccount();
        ASSERT_TRUE(saved) << c.name;
        EXPECT_TRUE(saved->isEqualToEmailAccountSettings(*c.account)) << c.name;
        EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(c.account).isNull()) << c.name;
    }
    EXPECT_TRUE(KREmailClientsStateSaver::savedEmailBoxItems().isEmpty());
    // The scope points to counted, a local of this test. It has to end here, because TearDown runs
    // after counted has been destroyed.
    m_scope.reset();
}

TEST_F(EmailClientsStateSaverTest, MovesTheEntriesOutOfTheUserDefaultsOnce)
{
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    struct Case
    {
        const char *name;
        bool earlierValues;
    };
    // The rows differ in whether the user defaults hold values to move. The move has to be
    // recorded in both, even when there was nothing to move.
    for (const Case c : { Case { "values of an earlier version", true }, Case { "a first launch", false } }) {
        SCOPED_TRACE(c.name);
        SetUp();
        const auto jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
        if (c.earlierValues) {
            // Written as the earlier version did, then read back through the saver.
            KREmailClientsStateSaver::registerCredentials();
            KREmailClientsStateSaver::saveEmailAccount(jane);
            KREmailClientsStateSaver::saveEmailBoxID(QStringLiteral("INBOX"), jane);
            // The saver has produced the stored form itself; here the values are copied to the
            // user defaults and the keychain entries overwritten with empty ones. An account read
            // later can therefore only have come from the defaults.
            for (const QString &key : { KREmailClientsStateSaver::SelectedEmailAccountKey,
                     KREmailClientsStateSaver::SelectedEmailBoxItemsKey }) {
                defaults.setObject(
                    KRCredentialsStoreManager::sharedCredentialsStoreManager().objectForKeyedSubscript(key), key);
                KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject(QByteArray(), key);
            }
            // The registration above has already recorded a move. Unless that record goes, the
            // next registration leaves the defaults alone.
            defaults.removeObjectForKey(KRCredentialsStoreManager::MigratedCredentialsInfoKey);
        }
        KREmailClientsStateSaver::registerCredentials();
        EXPECT_TRUE(KRCredentialsStoreManager::credentialsMigratedForKey(KREmailClientsStateSaver::MigratedKey));
        // The values are moved, not copied: they hold passwords and must not stay behind in the
        // defaults.
        for (const QString &key :
            { KREmailClientsStateSaver::SelectedEmailAccountKey, KREmailClientsStateSaver::SelectedEmailBoxItemsKey })
            EXPECT_FALSE(defaults.objectForKey(key).isValid()) << key.toStdString();
        const KREmailAccountBasePtr saved = KREmailClientsStateSaver::savedEmailAccount();
        EXPECT_EQ(bool(saved), c.earlierValues);
        EXPECT_EQ(KREmailClientsStateSaver::savedEmailBoxIDForEmailAccount(jane),
            c.earlierValues ? QStringLiteral("INBOX") : QString());

        // The defaults are never read again once the move is recorded.
        defaults.setObject(QByteArray("stale"), KREmailClientsStateSaver::SelectedEmailAccountKey);
        KREmailClientsStateSaver::registerCredentials();
        // The stale value is neither taken over nor removed. The saved account stays as it was:
        // present in the first row, missing in the second.
        EXPECT_TRUE(defaults.objectForKey(KREmailClientsStateSaver::SelectedEmailAccountKey).isValid());
        EXPECT_EQ(bool(KREmailClientsStateSaver::savedEmailAccount()), c.earlierValues);
        defaults.removeObjectForKey(KREmailClientsStateSaver::SelectedEmailAccountKey);
        TearDown();
    }
}

// Equality follows the rule of one item per connection: the same account with another mailbox is
// equal, the same mailbox with another address is not. An item without an account does not equal
// one that has an account.
TEST(KREmailBoxItem, EqualByConnectionNotByMailbox)
{
    const auto jane = savedSelectionAccount(QStringLiteral("jane@example.org"));
    const KREmailBoxItem item(jane, QStringLiteral("INBOX"));
    EXPECT_TRUE(item.isEqual(item));
    EXPECT_TRUE(item.isEqual(KREmailBoxItem(jane->copy(), QStringLiteral("Other"))));
    EXPECT_FALSE(item.isEqual(KREmailBoxItem(savedSelectionAccount(QStringLiteral("joe@example.org")), "INBOX")));
    EXPECT_FALSE(item.isEqual(KREmailBoxItem(nullptr, QStringLiteral("INBOX"))));
}
