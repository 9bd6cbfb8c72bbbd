/*
 * Checks the user object and the keychain store that keeps a list of such users. The first tests
 * work on users alone: equality, copying, archiving, and the text form with its separators. The
 * fixture tests then send users through the static UserStorageService calls into an in-memory
 * keychain, and look both at what the service returns and at the raw item underneath. Because the
 * service is reached through static calls, the keychain is the state that tests could share, so it
 * is reset around each one. The last test puts one user object under several threads at once.
 */
#include "UserStorageService.h"
#include "OVUser.h"
#include "Task.h"

#include "platform/Keychain.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

using namespace platform;

namespace {

// With an empty host the hostname is never set, so a test can tell a user without a host from one
// with a host.
std::shared_ptr<OVUser> makeStoreUser(const QString &email, qint32 type, const QString &host = {})
{
    auto user = std::make_shared<OVUser>();
    user->setEmailAddress(email);
    user->setAccountType(type);
    if (!host.isEmpty())
        user->setHostname(QUrl(host));
    return user;
}

class UserStorageServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The backend has to be in place before the reset, so that the reset clears this in-memory
        // keychain.
        m_scope = std::make_unique<ScopedKeychainBackend>(&m_backend);
        UserStorageService::resetKeychain();
    }
    void TearDown() override
    {
        // The reset runs while the scope still exists; dropping the scope first would take the
        // test's backend away from under it.
        UserStorageService::resetKeychain();
        m_scope.reset();
    }

    // The users item as the keychain holds it.
    std::optional<KeychainBackend::Item> usersItem() const
    {
        // Searches the raw backend instead of asking the service, so tests can see the stored
        // bytes themselves. The result is a copy, and it is empty when no users item has been
        // written.
        for (const auto &item : m_backend.items()) {
            if (item.attributes.value(kSecAttrGeneric) == UserStorageService::UsersItemIdentifier)
                return item;
        }
        return std::nullopt;
    }

    // Declared before the scope, which is given its address: members are destroyed in reverse
    // order, so the backend outlives the scope.
    MemoryKeychainBackend m_backend;
    std::unique_ptr<ScopedKeychainBackend> m_scope;
};

} // namespace

TEST(OVUser, EqualityFollowsAccountTypeAddressAndEnterpriseHost)
{
    struct Case
    {
        std::shared_ptr<OVUser> a;
        std::shared_ptr<OVUser> b;
        bool equal;
    };
    // Addresses compare without regard to case. For type 0 the host plays no part, so a.example
    // and b.example are equal; for type 1 it decides, again ignoring case. A null user equals
    // nobody.
    const Case cases[] = {
        { makeStoreUser("Me@Example.org", 0, "https://a.example"),
            makeStoreUser("me@example.ORG", 0, "https://b.example"), true },
        { makeStoreUser("me@example.org", 0), makeStoreUser("me@example.org", 1, "https://a.example"), false },
        { makeStoreUser("me@example.org", 1, "https://A.example"),
            makeStoreUser("ME@example.org", 1, "https://a.EXAMPLE"), true },
        { makeStoreUser("me@example.org", 1, "https://a.example"),
            makeStoreUser("me@example.org", 1, "https://b.example"), false },
        { makeStoreUser("me@example.org", 0), nullptr, false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.a->isEqual(c.b.get()), c.equal) << c.a->compositeIdentifier().toStdString();
}

TEST(OVUser, CopyArchiveAndSdkOnlyInformation)
{
    auto user = makeStoreUser("me@example.org", 0, "https://msv.example/msv");
    user->setUserTag("tag-1");
    user->setAuthenticationHeader("Bearer secret");
    user->setIsActivated(true);

    // A copy carries everything the serialized form holds, tag and header included, unlike the
    // archive below.
    const auto copy = user->copy();
    EXPECT_EQ(copy->serializedDescription(), user->serializedDescription());
    EXPECT_EQ(user->compositeIdentifier(), QStringLiteral("me@example.org|0"));

    // The archive keeps address, type, host and activation but leaves out the tag and the
    // authentication header, so an unarchived user has to get those two from elsewhere.
    const auto read = KeyedUnarchiver::unarchiveObjectOfClass<OVUser>(KeyedArchiver::archivedData(*user));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->emailAddress(), user->emailAddress());
    EXPECT_TRUE(read->isActivated());
    EXPECT_EQ(read->accountType(), 0);
    EXPECT_EQ(read->hostname(), user->hostname());
    EXPECT_TRUE(read->userTag().isEmpty());
    EXPECT_FALSE(read->isAuthenticationHeaderSet());

    // Clearing depends on the account type: type 0 loses its host, while type 1 keeps it because
    // the host is part of that user's identity, as the three-part identifier below shows.
    user->clearSDKOnlyInformation();
    EXPECT_TRUE(user->hostname().isEmpty());
    auto enterprise = makeStoreUser("me@example.org", 1, "http://print.corp.example");
    enterprise->clearSDKOnlyInformation();
    EXPECT_EQ(enterprise->hostname(), QUrl("http://print.corp.example"));
    EXPECT_EQ(enterprise->compositeIdentifier(), QStringLiteral("me@example.org|1|http://print.corp.example"));
}

TEST(OVUser, DebugDescriptionMasksSecrets)
{
    auto user = makeStoreUser("me@example.org", 0);
    user->setUserTag("tag-secret");
    user->setAuthenticationHeader("Bearer header-secret");
    QString logged;
    // The temporary QDebug ends with this statement, so its output is complete in the string
    // before the loop reads it.
    QDebug(&logged) << *user;
    for (const QString &text : { user->debugDescription(), logged }) {
        EXPECT_TRUE(text.contains("me@example.org")) << text.toStdString();
        EXPECT_FALSE(text.contains("tag-secret")) << text.toStdString();
        EXPECT_FALSE(text.contains("header-secret")) << text.toStdString();
    }
    // Masking is for debug text alone. The serialized form must still carry the tag, or it could
    // not be restored from that string.
    EXPECT_TRUE(user->serializedDescription().contains("tag-secret"));
}

TEST(OVUser, SerializedFormHasSixEncodedFields)
{
    // The address holds both separators, '|' between fields and '$' between users. They become %7C
    // and %24, so splitting at '|' still gives exactly six fields.
    auto user = makeStoreUser("a|b$c@example.org", 1, "http://h.example/x y");
    user->setUserTag("t");
    user->setIsActivated(true);
    const QStringList fields = user->serializedDescription().split('|');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields.at(0), QStringLiteral("a%7Cb%24c%40example.org"));
    EXPECT_EQ(fields.at(1), QStringLiteral("1"));
    // The header was never set, yet its field is written empty so that the activation flag stays
    // at index 5.
    EXPECT_EQ(fields.at(4), QStringLiteral(""));
    EXPECT_EQ(fields.at(5), QStringLiteral("1"));

    OVUser read;
    // Reading is lenient: " 1.7 " gives type 1, the malformed escape in the third field does not
    // stop the later fields from being read, and a flag of 2 counts as activated.
    read.populateUserWithSerializedString(QStringLiteral("x%40y| 1.7 |%zz|tag||2"));
    EXPECT_EQ(read.emailAddress(), QStringLiteral("x@y"));
    EXPECT_EQ(read.accountType(), 1);
    EXPECT_EQ(read.userTag(), QStringLiteral("tag"));
    EXPECT_TRUE(read.isActivated());
}

TEST_F(UserStorageServiceTest, SeparatorsSpacesAndNonAsciiSurviveTheStore)
{
    auto user
        = makeStoreUser(QStringLiteral("jürgen|$ x@exämple.org"), 1, QStringLiteral("https://print.exämple.org/gd"));
    user->setAuthenticationHeader(QStringLiteral("OAuth a=\"1|2\", b=\"$3 4\", ñ=ü"));
    user->setUserTag(QStringLiteral("tag $|"));
    user->setIsActivated(true);
    ASSERT_TRUE(UserStorageService::storeUser(user));
    ASSERT_TRUE(UserStorageService::storeUser(makeStoreUser("second@example.org", 0)));

    const auto users = UserStorageService::getUsers();
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.at(0)->emailAddress(), user->emailAddress());
    EXPECT_EQ(users.at(0)->authenticationHeader(), user->authenticationHeader());
    EXPECT_EQ(users.at(0)->userTag(), user->userTag());
    EXPECT_EQ(users.at(0)->hostname(), user->hostname());
    EXPECT_TRUE(users.at(0)->isActivated());
    EXPECT_EQ(users.at(1)->emailAddress(), QStringLiteral("second@example.org"));
    // A user without a tag or header is given empty ones.
    EXPECT_FALSE(users.at(1)->userTag().isNull());
    EXPECT_FALSE(users.at(1)->authenticationHeader().isNull());

    const auto item = usersItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->attributes.value(kSecAttrAccount).toString(), UserStorageService::UsersItemName);
    EXPECT_EQ(item->attributes.value(kSecAttrService).toString(), UserStorageService::UsersItemName);
    // Two users need one separating '$'. The first user has a '$' in the address, the header and
    // the tag, so if these were stored unencoded the count would be 4.
    EXPECT_EQ(QString::fromUtf8(item->data).count('$'), 1);
}

TEST_F(UserStorageServiceTest, EqualUsersUpdateOneEntryAndOthersAreAdded)
{
    auto first = makeStoreUser("me@example.org", 0, "https://msv.example");
    first->setUserTag("old");
    ASSERT_TRUE(UserStorageService::storeUser(first));
    // Equal to the first user, since type 0 ignores both letter case and host, so this store
    // updates the existing entry. The two type 1 users differ by host and are added: four stores,
    // three entries.
    auto again = makeStoreUser("ME@EXAMPLE.ORG", 0, "https://msv2.example");
    again->setUserTag("new");
    again->setIsActivated(true);
    ASSERT_TRUE(UserStorageService::storeUser(again));
    ASSERT_TRUE(UserStorageService::storeUser(makeStoreUser("me@example.org", 1, "http://a.corp")));
    ASSERT_TRUE(UserStorageService::storeUser(makeStoreUser("me@example.org", 1, "http://b.corp")));

    const auto users = UserStorageService::getUsers();
    ASSERT_EQ(users.size(), 3);
    // The entry keeps its place and the spelling of the address first stored, while tag,
    // activation and host come from the later store.
    EXPECT_EQ(users.at(0)->emailAddress(), QStringLiteral("me@example.org"));
    EXPECT_EQ(users.at(0)->userTag(), QStringLiteral("new"));
    EXPECT_TRUE(users.at(0)->isActivated());
    EXPECT_EQ(users.at(0)->hostname(), QUrl("https://msv2.example"));

    const auto found = UserStorageService::getUser(makeStoreUser("Me@Example.org", 1, "http://B.corp"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->hostname(), QUrl("http://b.corp"));
    EXPECT_FALSE(UserStorageService::getUser(makeStoreUser("other@example.org", 0)));
}

TEST_F(UserStorageServiceTest, RemovingAnUnknownUserLeavesTheRecord)
{
    ASSERT_TRUE(UserStorageService::storeUser(makeStoreUser("me@example.org", 0)));
    ASSERT_TRUE(UserStorageService::storeUser(makeStoreUser("you@example.org", 0)));
    const QByteArray before = usersItem()->data;
    // The write count is compared as well as the bytes, because rewriting an identical record
    // would pass a comparison of bytes alone.
    const int writes = m_backend.writeCount();
    // Same address but another account type, so nothing matches and the call returns false.
    EXPECT_FALSE(UserStorageService::removeUser(makeStoreUser("me@example.org", 1, "http://corp")));
    EXPECT_EQ(usersItem()->data, before);
    EXPECT_EQ(m_backend.writeCount(), writes);

    EXPECT_TRUE(UserStorageService::removeUser(makeStoreUser("ME@example.org", 0)));
    const auto users = UserStorageService::getUsers();
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users.first()->emailAddress(), QStringLiteral("you@example.org"));
}

TEST_F(UserStorageServiceTest, AFailedWriteIsReportedAndKeepsTheOldRecord)
{
    ASSERT_TRUE(UserStorageService::storeUser(makeStoreUser("me@example.org", 0)));
    const QByteArray before = usersItem()->data;
    // From here the backend refuses writes, so adding and removing must both return false and
    // leave the stored bytes as they were.
    m_backend.setFailsWrites(true);
    EXPECT_FALSE(UserStorageService::storeUser(makeStoreUser("you@example.org", 0)));
    EXPECT_FALSE(UserStorageService::removeUser(makeStoreUser("me@example.org", 0)));
    m_backend.setFailsWrites(false);
    EXPECT_EQ(usersItem()->data, before);
    EXPECT_EQ(UserStorageService::getUsers().size(), 1);
}

TEST_F(UserStorageServiceTest, DeviceIdentifierIsMadeOnceAndKept)
{
    const QString identifier = UserStorageService::getUniqueIdentifier();
    // 36 characters is the length of a UUID written with hyphens and without braces.
    EXPECT_EQ(identifier.size(), 36);
    EXPECT_EQ(identifier, identifier.toUpper());
    EXPECT_EQ(UserStorageService::getUniqueIdentifier(), identifier);
    bool stored = false;
    for (const auto &item : m_backend.items()) {
        if (item.attributes.value(kSecAttrGeneric) == UserStorageService::UniqueIdentifierItemIdentifier) {
            stored = QString::fromUtf8(item.data) == identifier
                && item.attributes.value(kSecAttrAccount) == UserStorageService::UniqueIdentifierItemName;
        }
    }
    EXPECT_TRUE(stored);
    UserStorageService::resetKeychain();
    EXPECT_NE(UserStorageService::getUniqueIdentifier(), identifier);
}

// The uploads of one print check the user they share on their own threads at once, while others
// read it: every check copies the stored fields into that one user. Unguarded, the URLs and texts
// it swaps are freed twice or lost (the sanitizer's leak check reports the lost ones).
TEST_F(UserStorageServiceTest, TasksSharingAUserCheckItOnTheirThreadsAtOnce)
{
    const QUrl host(QStringLiteral("http://127.0.0.1:8080/msv"));
    auto shared = makeStoreUser("me@example.org", 0, host.toString());
    shared->setUserTag("TAG-1");
    shared->setAuthenticationHeader("");
    shared->setIsActivated(true);
    // The stored fields equal those already in the shared user, so each check writes back the same
    // values and a reader that sees anything else has caught a half-done update.
    ASSERT_TRUE(UserStorageService::storeUser(shared));

    constexpr int checkers = 4;
    constexpr int readers = 2;
    constexpr int rounds = 1000;
    // Counts all six threads, four checkers and two readers; none starts its loop until the last
    // has arrived, so the loops overlap.
    std::latch start(checkers + readers);
    std::atomic<int> unchecked { 0 };
    std::atomic<int> misread { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < checkers; ++i) {
        threads.emplace_back([&] {
            // Each thread has its own task; only the user behind it is shared.
            Task task;
            task.setUser(shared);
            start.arrive_and_wait();
            for (int round = 0; round < rounds; ++round) {
                task.checkUserTag();
                if (task.errorStatus() != 0)
                    ++unchecked;
            }
        });
    }
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < rounds * 4; ++round) {
                // Reads the user both ways, through a whole copy and through a single getter,
                // since both can run in the middle of a check.
                const auto copy = shared->copy();
                if (copy->hostname() != host || copy->userTag() != QLatin1String("TAG-1")
                    || shared->hostname().toString() != host.toString())
                    ++misread;
            }
        });
    }
    // The threads capture locals by reference, so they must be joined before the counters are read
    // and before those locals go away.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(unchecked.load(), 0);
    EXPECT_EQ(misread.load(), 0);
    EXPECT_EQ(shared->hostname(), host);
    EXPECT_EQ(shared->serializedDescription(), UserStorageService::getUser(shared)->serializedDescription());
}
