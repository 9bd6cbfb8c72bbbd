/*
 * Pins down the rules of the account settings: which port, protocol and login name take effect,
 * when two accounts count as equal, what copies and archives keep, and what kind of accounts the
 * presets generate. The tests work on objects in memory and need no server. One helper builds an
 * account from protocol, SSL and port alone, the other adds what a connection needs. Tables of
 * cases run in loops with a trace that names the failing case. Null and empty strings are told
 * apart where the difference matters.
 */
#include "KREmailAccountBase.h"
#include "KREmailAccountPreset.h"

#include "platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

// The port is set last because setPort() measures it against the default, which depends on the SSL
// flag and protocol set before it. A port of 0 leaves the default in force.
KREmailAccountBasePtr accountWith(const QString &protocol, bool ssl, quint32 port = 0)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setUsingSSL(ssl);
    account->setProtocol(protocol);
    account->setPort(port);
    return account;
}

// Each call yields a new identifier, so two results have equal settings without being the same
// account. The port is left at 0, which makes 993 the effective one.
KREmailAccountBasePtr connectableAccount()
{
    KREmailAccountBasePtr account = accountWith(QStringLiteral("IMAP"), true);
    account->setAddress(QStringLiteral("jane@example.org"));
    account->setPassword(QStringLiteral("secret"));
    account->setHostname(QStringLiteral("imap.example.org"));
    account->setAccountDescription(QStringLiteral("Work"));
    return account;
}

} // namespace

TEST(KREmailAccountBase, PortIsTheStoredOneElseTheProtocolsDefault)
{
    struct Case
    {
        QString protocol;
        bool ssl;
        quint32 stored;
        quint32 expected;
    };
    // A stored port wins over the default, so 1993 stays 1993 although IMAP with SSL would give
    // 993. Without a protocol there is no default to fall back on and the port is 0.
    const QList<Case> cases {
        { QStringLiteral("IMAP"), true, 0, 993 },
        { QStringLiteral("IMAP"), false, 0, 143 },
        { QStringLiteral("POP3"), true, 0, 995 },
        { QStringLiteral("POP3"), false, 0, 110 },
        { QString(), true, 0, 0 },
        { QStringLiteral("IMAP"), true, 1993, 1993 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol.toStdString() + (c.ssl ? " ssl " : " plain ") + std::to_string(c.stored));
        EXPECT_EQ(accountWith(c.protocol, c.ssl, c.stored)->port(), c.expected);
    }
}

TEST(KREmailAccountBase, SettingThePortStoresOnlyAChange)
{
    KREmailAccountBasePtr account = accountWith(QStringLiteral("IMAP"), true);
    account->setPort(993); // the default: stays unstored
    EXPECT_EQ(account->storedPort(), 0u);
    account->setPort(1143);
    // 1143 differs from the effective 993 and is therefore stored.
    EXPECT_EQ(account->storedPort(), 1143u);
    account->setPort(0); // back to the default
    EXPECT_EQ(account->storedPort(), 0u);
    EXPECT_EQ(account->port(), 993u);
}

TEST(KREmailAccountBase, ProtocolIsOneOfTwoAndLockedUnlessChangeIsSupported)
{
    struct Case
    {
        const char *name;
        QString initial;
        bool supportsChange;
        QString requested;
        QString expected;
    };
    // The lock only protects a protocol that is already set: a fresh account accepts POP3 even
    // though changes are not supported. An unknown name is refused either way and leaves the old
    // value, which for a fresh account means none.
    const QList<Case> cases {
        { "unknown protocol", QStringLiteral("IMAP"), true, QStringLiteral("SMTP"), QStringLiteral("IMAP") },
        { "locked protocol", QStringLiteral("IMAP"), false, QStringLiteral("POP3"), QStringLiteral("IMAP") },
        { "changeable protocol", QStringLiteral("IMAP"), true, QStringLiteral("POP3"), QStringLiteral("POP3") },
        { "fresh account", QString(), false, QStringLiteral("POP3"), QStringLiteral("POP3") },
        { "fresh account, unknown protocol", QString(), false, QStringLiteral("SMTP"), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
        // The first protocol goes in before the lock is configured, so the second call alone is
        // what the case tests.
        account->setProtocol(c.initial);
        account->setSupportsProtocolChange(c.supportsChange);
        account->setProtocol(c.requested);
        EXPECT_EQ(account->protocol(), c.expected);
    }
}

TEST(KREmailAccountBase, LoginFormsFollowTheAddressAndTheDefaultDomain)
{
    struct Case
    {
        const char *name;
        QString address;
        QString defaultDomain;
        QStringList forms;
        QString shortName;
        QString longName;
    };
    const QList<Case> cases {
        { "full address", QStringLiteral("jane@example.org"), QStringLiteral("other.org"), { QStringLiteral("long") },
            QStringLiteral("jane"), QStringLiteral("jane@example.org") },
        { "local part with default domain", QStringLiteral("jane"), QStringLiteral("example.org"),
            { QStringLiteral("short"), QStringLiteral("long") }, QStringLiteral("jane"),
            QStringLiteral("jane@example.org") },
        { "local part alone", QStringLiteral("jane"), QString(), { QStringLiteral("short") }, QStringLiteral("jane"),
            QString() },
        { "empty address", QStringLiteral(""), QString(), { QStringLiteral("short") }, QStringLiteral(""), QString() },
        { "no address", QString(), QStringLiteral("example.org"), {}, QString(), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
        account->setAddress(c.address);
        account->setDefaultDomain(c.defaultDomain);
        EXPECT_EQ(account->accountForms(), c.forms);
        EXPECT_EQ(account->accountWithForm(QStringLiteral("short")), c.shortName);
        // QString's == treats null and empty as equal, so nullness is compared on its own: an
        // empty address has an empty short name, a missing address has a null one.
        EXPECT_EQ(account->accountWithForm(QStringLiteral("short")).isNull(), c.shortName.isNull());
        EXPECT_EQ(account->accountWithForm(QStringLiteral("long")), c.longName);
        // An unknown form gives null instead of falling back to the address.
        EXPECT_TRUE(account->accountWithForm(QStringLiteral("medium")).isNull());
    }
}

TEST(KREmailAccountBase, DefaultAccountFormIsGivenOnlyWhileItIsOffered)
{
    KREmailAccountBasePtr account = KREmailAccountBase::emailAccount();
    account->setAddress(QStringLiteral("jane"));
    account->setDefaultDomain(QStringLiteral("example.org"));
    // Both forms are on offer here, but neither has been selected yet, so there is no default.
    EXPECT_TRUE(account->defaultAccountForm().isNull());
    // With no form stored, 2 selects the short form and 1 the long one.
    account->setUseDomain(2);
    EXPECT_EQ(account->defaultAccountForm(), QStringLiteral("short"));
    account->setUseDomain(1);
    EXPECT_EQ(account->defaultAccountForm(), QStringLiteral("long"));
    // The explicitly stored form decides from here on, although the last setUseDomain() call asked
    // for the long one.
    account->setDefaultAccountForm(QStringLiteral("short"));
    EXPECT_EQ(account->defaultAccountForm(), QStringLiteral("short"));
    // A full address offers only the long form: the stored short form is ignored.
    account->setAddress(QStringLiteral("jane@example.org"));
    // The answer is null; it does not switch to the long form that is still offered.
    EXPECT_TRUE(account->defaultAccountForm().isNull());
}

TEST(KREmailAccountBase, ServiceNameComesFromTheHostIgnoringCase)
{
    // The host needs more than the bare domain: imap.gmail.com is recognised and gmail.com is not.
    // The outlook.com host goes by the name hotmail.
    const QList<std::pair<QString, QString>> cases {
        { QStringLiteral("imap.gmail.com"), QStringLiteral("gmail") },
        { QStringLiteral("IMAP.GMAIL.COM"), QStringLiteral("gmail") },
        { QStringLiteral("imap.mail.yahoo.com"), QStringLiteral("yahoo") },
        { QStringLiteral("imap-mail.outlook.com"), QStringLiteral("hotmail") },
        { QStringLiteral("mail.example.org"), QString() },
        { QStringLiteral("gmail.com"), QString() },
    };
    for (const auto &[host, name] : cases) {
        SCOPED_TRACE(host.toStdString());
        EXPECT_EQ(KREmailAccountBase::emailNameFromHostName(host), name);
        // Comparing with == alone would also accept an empty string where null is expected for an
        // unknown host.
        EXPECT_EQ(KREmailAccountBase::emailNameFromHostName(host).isNull(), name.isNull());
    }
}

TEST(KREmailAccountBase, ConnectionSettingsAndSettingsEquality)
{
    KREmailAccountBasePtr account = connectableAccount();
    KREmailAccountBasePtr other = connectableAccount();
    EXPECT_TRUE(account->isEqualToEmailAccountConnectionSettings(*other));
    EXPECT_TRUE(account->isEqualToEmailAccountSettings(*other));
    EXPECT_FALSE(account->isEqual(*other)); // two identities

    // The description counts for settings equality but has no bearing on the connection.
    other->setAccountDescription(QStringLiteral("Home"));
    EXPECT_TRUE(account->isEqualToEmailAccountConnectionSettings(*other));
    EXPECT_FALSE(account->isEqualToEmailAccountSettings(*other));

    // Each entry alters a single field that matters for connecting. The port entry works because
    // 1993 differs from the effective 993.
    const QList<std::function<void(KREmailAccountBase &)>> connectionChanges {
        [](KREmailAccountBase &a) { a.setPassword(QStringLiteral("other")); },
        [](KREmailAccountBase &a) { a.setHostname(QStringLiteral("imap.example.net")); },
        [](KREmailAccountBase &a) { a.setUsingSSL(false); },
        [](KREmailAccountBase &a) { a.setPort(1993); },
        [](KREmailAccountBase &a) { a.setAddress(QStringLiteral("john@example.org")); },
    };
    for (qsizetype i = 0; i < connectionChanges.size(); ++i) {
        SCOPED_TRACE(i);
        // A fresh copy per round keeps the changes from adding up, so every single one must break
        // the equality by itself.
        KREmailAccountBasePtr changed = account->copy();
        connectionChanges[i](*changed);
        EXPECT_FALSE(account->isEqualToEmailAccountConnectionSettings(*changed));
    }

    KREmailAccountBasePtr withoutPassword = connectableAccount();
    withoutPassword->setPassword(QString());
    // A missing password makes the comparison fail even against an exact copy, so callers cannot
    // rely on an account being equal to itself here.
    EXPECT_FALSE(withoutPassword->isEqualToEmailAccountConnectionSettings(*withoutPassword->copy()));
}

TEST(KREmailAccountBase, CopyKeepsIdentityAndProtocolLock)
{
    KREmailAccountBasePtr account = connectableAccount();
    KREmailAccountBasePtr copied = account->copy();
    EXPECT_TRUE(copied->isEqual(*account));
    EXPECT_EQ(copied->identifier(), account->identifier());
    EXPECT_TRUE(copied->isEqualToEmailAccountSettings(*account));
    // Two fresh accounts are different even though their settings match, since identity goes by
    // the identifier.
    EXPECT_FALSE(KREmailAccountBase::emailAccount()->isEqual(*KREmailAccountBase::emailAccount()));

    // Settings copied into an account whose protocol is fixed keep its protocol.
    KREmailAccountBasePtr locked = accountWith(QStringLiteral("IMAP"), true);
    KREmailAccountBasePtr pop = accountWith(QStringLiteral("POP3"), true);
    // accountWith() never enables protocol changes, and the account already has IMAP, so the POP3
    // of the source is refused by the same lock as in setProtocol().
    locked->setupWithEmailAccount(*pop);
    EXPECT_EQ(locked->protocol(), QStringLiteral("IMAP"));
}

TEST(KREmailAccountBase, ArchiveKeepsEveryFieldAndWritesTheEffectivePort)
{
    KREmailAccountBasePtr account = connectableAccount();
    // Fills fields that connectableAccount() leaves alone, so that one lost in the archive would
    // show up below.
    account->setDefaultDomain(QStringLiteral("example.org"));
    account->setSupportsProtocolChange(true);
    account->setUseDomain(1);
    account->setDefaultAccountForm(QStringLiteral("long"));

    const QByteArray data = platform::KeyedArchiver::archivedData(*account);
    const auto read = platform::KeyedUnarchiver::unarchiveObjectOfClass<KREmailAccountBase>(data);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->identifier(), account->identifier());
    EXPECT_TRUE(read->isEqualToEmailAccountSettings(*account));
    // The original had no stored port. The archive carries the effective 993, which the account
    // read back then holds as a stored value, and settings equality is unaffected by that.
    EXPECT_EQ(read->storedPort(), 993u);
    EXPECT_EQ(read->defaultDomain(), QStringLiteral("example.org"));
    EXPECT_TRUE(read->supportsProtocolChange());
    EXPECT_EQ(read->useDomain(), 1);
    EXPECT_EQ(read->defaultAccountForm(), QStringLiteral("long"));

    // Bytes that are no archive give a null result.
    EXPECT_FALSE(platform::KeyedUnarchiver::unarchiveObjectOfClass<KREmailAccountBase>(QByteArray("not an archive")));
}

TEST(KREmailAccountBase, DescriptionNeverShowsThePassword)
{
    KREmailAccountBasePtr account = connectableAccount();
    // A distinctive string found in no other field, so a match in the text could only come from
    // the password.
    account->setPassword(QStringLiteral("pa55-w0rd"));
    const QString text = account->description();
    // Finding the identifier and the host shows that the text is filled in, which gives the
    // missing password its meaning.
    EXPECT_TRUE(text.contains(account->identifier()));
    EXPECT_TRUE(text.contains(QStringLiteral("imap.example.org")));
    EXPECT_FALSE(text.contains(QStringLiteral("pa55-w0rd")));
}

TEST(KREmailAccountPreset, FivePresetsInOrderMakeAccountsWithTheirServerSettings)
{
    const QList<KREmailAccountPresetPtr> presets = KREmailAccountPreset::defaultEmailAccountPresets();
    // Stops the test here on a wrong count, because the loops below index the list up to 4.
    ASSERT_EQ(presets.size(), 5);
    const QStringList descriptions { QStringLiteral("Yahoo"), QStringLiteral("Gmail"), QStringLiteral("Hotmail"),
        QStringLiteral("Exchange") };
    // Covers the four named services; the fifth preset's name is not compared.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(presets[i]->presetDescription(), descriptions[i]);
    EXPECT_NE(dynamic_cast<KRMSExchangeEmailAccountPreset *>(presets[3].get()), nullptr);

    struct Expected
    {
        QString protocol;
        bool ssl;
        bool supportsChange;
        QString emailName;
    };
    // In the order of the presets. The first three start with SSL and a fixed protocol, the last
    // two without SSL and with a protocol that may be changed.
    const QList<Expected> expected {
        { QStringLiteral("IMAP"), true, false, QStringLiteral("yahoo") },
        { QStringLiteral("IMAP"), true, false, QStringLiteral("gmail") },
        { QStringLiteral("IMAP"), true, false, QStringLiteral("hotmail") },
        // The Exchange preset makes an Exchange account, whatever its host.
        { QStringLiteral("IMAP"), false, true, QStringLiteral("exchange") },
        { QStringLiteral("POP3"), false, true, QString() },
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const KREmailAccountBasePtr account = presets[i]->generateEmailAccount();
        ASSERT_TRUE(account);
        EXPECT_FALSE(account->identifier().isEmpty());
        EXPECT_EQ(account->protocol(), expected[i].protocol);
        EXPECT_EQ(account->isUsingSSL(), expected[i].ssl);
        EXPECT_EQ(account->supportsProtocolChange(), expected[i].supportsChange);
        EXPECT_EQ(account->emailName(), expected[i].emailName);
        // Compared with the preset itself, so the test checks the handover and does not repeat the
        // texts.
        EXPECT_EQ(account->defaultDomain(), presets[i]->domain());
        EXPECT_EQ(account->accountDescription(), presets[i]->accountDescription());
        // Address and password belong to the person and start empty; a useDomain of 0 means that
        // no login form is preselected.
        EXPECT_TRUE(account->address().isEmpty());
        EXPECT_TRUE(account->password().isEmpty());
        EXPECT_EQ(account->useDomain(), 0);
    }
}
