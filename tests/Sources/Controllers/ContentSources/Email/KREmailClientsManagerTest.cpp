/*
 * Checks that a manager keeps one email client per stored account, in the accounts' order, while
 * accounts are added, removed and changed. Tests change the accounts manager and then look at the
 * clients and at what the delegate heard, without waiting, because such changes are passed on
 * within the call. What a client does on its worker, such as verifying, does need a wait. Accounts
 * live in an in-memory keychain, and a scripted engine answers in place of a mail server.
 */
#include "EmailClientRecorder.h"

#include "KREmailClientsManager.h"
#include "ScriptedEmailClientProvider.h"
#include "TestSupport.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "platform/Keychain.h"

#include <gtest/gtest.h>

using testsupport::EmailProviderScript;
using testsupport::ScriptedEmailClientProvider;

namespace {

struct ClientsManagerEvents : KREmailClientsManagerDelegate
{
    QStringList events;
    QList<KREmailClientPtr> clients;
    void emailClientsManagerDidAddEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override
    {
        events << QStringLiteral("add");
        clients << client;
    }
    void emailClientsManagerDidRemoveEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override
    {
        // Records whether the client is still valid at the moment of the callback, so the order of
        // invalidation and notice can be checked.
        events << (client->isValid() ? QStringLiteral("remove:valid") : QStringLiteral("remove:invalid"));
        clients << client;
    }
    void emailClientsManagerDidUpdateEmailClient(KREmailClientsManager *, const KREmailClientPtr &client) override
    {
        events << QStringLiteral("update");
        clients << client;
    }
};

KREmailAccountBasePtr managedAccount(const QString &description)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAccountDescription(description);
    account->setAddress(description.toLower() + QStringLiteral("@example.org"));
    account->setPassword(QStringLiteral("secret"));
    account->setHostname(QStringLiteral("imap.example.org"));
    account->setProtocol(QStringLiteral("IMAP"));
    return account;
}

class EmailClientsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The keychain goes in first, so that registering the credentials and adding the accounts
        // use it and not the platform's own store.
        m_scope = std::make_unique<platform::ScopedKeychainBackend>(&m_keychain);
        KREmailAccountsManager::registerCredentials();
        script = std::make_shared<EmailProviderScript>();
        ScriptedEmailClientProvider::install(script);
        accounts = std::make_unique<KREmailAccountsManager>();
        for (const QString &name : { QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three") })
            accounts->addEmailAccount(managedAccount(name));
    }

    void TearDown() override
    {
        // The managers made in the test bodies are gone by now, and their clients with them; the
        // engines end on their workers, hence the wait. The keychain scope outlives the accounts
        // manager that stores into it.
        accounts.reset();
        EXPECT_TRUE(testsupport::waitUntil([this] { return script->providersAlive() == 0; }));
        ScriptedEmailClientProvider::install(nullptr);
        m_scope.reset();
    }

    platform::MemoryKeychainBackend m_keychain;
    std::unique_ptr<platform::ScopedKeychainBackend> m_scope;
    std::shared_ptr<EmailProviderScript> script;
    std::unique_ptr<KREmailAccountsManager> accounts;
};

} // namespace

TEST_F(EmailClientsManagerTest, StartsWithOneClientPerAccountInOrderWithoutTellingDelegates)
{
    EXPECT_FALSE(KREmailClientsManager::create(nullptr));
    auto manager = KREmailClientsManager::create(accounts.get());
    ASSERT_TRUE(manager);
    EXPECT_TRUE(manager->isStarted());
    const QList<KREmailClientPtr> clients = manager->emailClients();
    ASSERT_EQ(clients.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(clients[i]->emailAccount()->isEqual(*accounts->emailAccounts()[i]));
    // An account that is not in the list gives null; the lookup does not make a client for it.
    EXPECT_EQ(manager->emailClientWithAccount(accounts->emailAccounts()[1]), clients[1]);
    EXPECT_FALSE(manager->emailClientWithAccount(managedAccount(QStringLiteral("Stranger"))));
}

TEST_F(EmailClientsManagerTest, FollowsAdditionsRemovalsAndUpdates)
{
    KREmailClientsManager manager(*accounts);
    ClientsManagerEvents events;
    manager.addDelegate(&events);

    const KREmailAccountBasePtr four = managedAccount(QStringLiteral("Four"));
    accounts->addEmailAccount(four);
    ASSERT_EQ(manager.emailClients().size(), 4);
    EXPECT_TRUE(manager.emailClients().last()->emailAccount()->isEqual(*four));

    // Index 1 is the same account in both lists because the clients keep the accounts' order.
    // Holding the pointer keeps the client alive after its removal.
    const KREmailClientPtr second = manager.emailClients()[1];
    EmailClientRecorder recorder;
    second->addDelegate(&recorder);
    accounts->removeEmailAccount(accounts->emailAccounts()[1]);
    EXPECT_FALSE(second->isValid());
    EXPECT_EQ(recorder.events, QStringList({ "invalid" }));
    EXPECT_FALSE(manager.emailClients().contains(second));
    // The recorder is destroyed before second, which was given a plain pointer to it.
    second->removeDelegate(&recorder);

    // A description change reaches the client without a new connection.
    const KREmailClientPtr first = manager.emailClients().first();
    first->verifyAccount();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first->isVerificationRequired(); }));
    KREmailAccountBasePtr renamed = accounts->emailAccounts().first()->copy();
    renamed->setAccountDescription(QStringLiteral("Renamed"));
    accounts->updateEmailAccount(renamed);
    EXPECT_EQ(first->emailAccount()->accountDescription(), QStringLiteral("Renamed"));
    EXPECT_FALSE(first->isVerificationRequired());
    // Up to four clients existed, but only first made a request, so there is a single engine, and
    // the renaming did not add another.
    EXPECT_EQ(script->providersMade(), 1);

    // The removed client is already invalid when the delegate hears of it.
    EXPECT_EQ(events.events, QStringList({ "add", "remove:invalid", "update" }));
    manager.removeDelegate(&events);
}

TEST_F(EmailClientsManagerTest, StoppedManagerInvalidatesItsClientsAndFollowsNothingUntilStartedAgain)
{
    KREmailClientsManager manager(*accounts);
    ClientsManagerEvents events;
    manager.addDelegate(&events);
    // Kept so that the clients can still be asked after the manager has dropped them.
    const QList<KREmailClientPtr> former = manager.emailClients();
    manager.stop();
    EXPECT_FALSE(manager.isStarted());
    EXPECT_TRUE(manager.emailClients().isEmpty());
    for (const KREmailClientPtr &client : former)
        EXPECT_FALSE(client->isValid());

    const KREmailAccountBasePtr removed = accounts->emailAccounts().first();
    accounts->removeEmailAccount(removed);
    accounts->addEmailAccount(managedAccount(QStringLiteral("Four")));
    EXPECT_TRUE(events.events.isEmpty());

    manager.start();
    // Three accounts, less the one removed and plus the one added while stopped, make three again.
    // start() takes the accounts as they are now and tells the delegate nothing.
    ASSERT_EQ(manager.emailClients().size(), 3);
    EXPECT_FALSE(manager.emailClientWithAccount(removed));
    EXPECT_TRUE(events.events.isEmpty());
    // events is destroyed before the manager, so it has to be taken off first.
    manager.removeDelegate(&events);
}
