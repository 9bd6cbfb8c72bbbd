/*
 * Tests the Exchange flavour of an e-mail account, which adds a domain to the settings of the base
 * account. The domain shows up in the long account name, takes part in comparing connection
 * settings, and has to survive copying and archiving. Accounts come from exchangeTestAccount, so
 * two of them differ only in address and domain unless a test changes more. The last test checks
 * that the Exchange preset creates this type and the preset for other servers does not.
 */
#include "KRMSExchangeEmailAccount.h"
#include "KREmailAccountPreset.h"

#include "platform/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace {

// Address and domain are the only inputs; the fixed host, protocol and password keep the other
// settings equal between accounts, so a comparison turns on the domain.
KRMSExchangeEmailAccountPtr exchangeTestAccount(const QString &address, const QString &domain)
{
    KRMSExchangeEmailAccountPtr account = KRMSExchangeEmailAccount::emailAccount();
    account->setAddress(address);
    account->setPassword(QStringLiteral("pw"));
    account->setAccountDescription(QStringLiteral("Corp"));
    account->setHostname(QStringLiteral("mail.corp.example"));
    account->setProtocol(KREmailAccountBase::IMAPProtocol);
    account->setExchangeDomain(domain);
    return account;
}

} // namespace

TEST(KRMSExchangeEmailAccount, LongFormIsDomainSlashName)
{
    struct Case
    {
        QString address;
        QString domain;
        QString shortForm;
        QString longForm;
        QStringList forms;
    };
    const QList<Case> cases {
        { "user", "corp", "user", "corp/user", { "short", "long" } },
        { "user@example.org", "corp", "user", "corp/user", { "long" } },
        { "user@example.org", "", "user", "user", { "long" } },
        { "user", QString(), "user", "user", { "short", "long" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " / " + c.domain.toStdString());
        const auto account = exchangeTestAccount(c.address, c.domain);
        EXPECT_EQ(account->accountWithForm(KREmailAccountBase::ShortAccountForm), c.shortForm);
        EXPECT_EQ(account->accountWithForm(KREmailAccountBase::LongAccountForm), c.longForm);
        // An unknown form name gives a null string, not one of the known forms as a fallback.
        EXPECT_TRUE(account->accountWithForm(QStringLiteral("other")).isNull());
        EXPECT_EQ(account->accountForms(), c.forms);
        EXPECT_EQ(account->emailName(), QStringLiteral("exchange"));
    }
}

TEST(KRMSExchangeEmailAccount, ConnectionEqualityComparesTheDomain)
{
    const auto plain = KREmailAccountBase::emailAccount();
    // Copies the shared settings into a base account, so that it differs from the Exchange
    // accounts below only in type and in having no domain.
    plain->setupWithEmailAccount(*exchangeTestAccount(QStringLiteral("user"), QString()));
    struct Case
    {
        const char *name;
        QString domain;
        std::optional<QString> otherDomain; // nothing: the other is a plain account
        bool equal;
    };
    // An empty and a null domain count as the same, while corp against no domain differs. Against
    // a plain account the domain is left out of the comparison, so corp still matches.
    const QList<Case> cases {
        { "same domain", "corp", QStringLiteral("corp"), true },
        { "different domains", "corp", QStringLiteral("sales"), false },
        { "empty and missing", "", QString(), true },
        { "missing and empty", QString(), QStringLiteral(""), true },
        { "domain and none", "corp", QString(), false },
        { "a plain account", "corp", std::nullopt, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto account = exchangeTestAccount(QStringLiteral("user"), c.domain);
        // Has to run before the optional is dereferenced below; the plain account is compared in
        // one direction only, from the Exchange side.
        if (!c.otherDomain) {
            EXPECT_EQ(account->isEqualToEmailAccountConnectionSettings(*plain), c.equal);
            continue;
        }
        const auto other = exchangeTestAccount(QStringLiteral("user"), *c.otherDomain);
        EXPECT_EQ(account->isEqualToEmailAccountConnectionSettings(*other), c.equal);
        // The comparison must give the same answer from either side, which matters most where one
        // domain is missing.
        EXPECT_EQ(other->isEqualToEmailAccountConnectionSettings(*account), c.equal);
    }
    // The base comparison still decides first.
    const auto otherHost = exchangeTestAccount(QStringLiteral("user"), QStringLiteral("corp"));
    // The domains match here, so the host alone makes the accounts unequal.
    otherHost->setHostname(QStringLiteral("other.example"));
    EXPECT_FALSE(exchangeTestAccount(QStringLiteral("user"), QStringLiteral("corp"))
                     ->isEqualToEmailAccountConnectionSettings(*otherHost));
}

TEST(KRMSExchangeEmailAccount, CopiesAndArchivesTheDomain)
{
    const auto account = exchangeTestAccount(QStringLiteral("user@example.org"), QStringLiteral("corp"));
    const KREmailAccountBasePtr copied = account->copy();
    // copy() returns a base pointer, so the cast proves that the copy kept its derived type. It is
    // fatal because the static cast on the next line relies on it.
    ASSERT_TRUE(std::dynamic_pointer_cast<KRMSExchangeEmailAccount>(copied));
    EXPECT_EQ(std::static_pointer_cast<KRMSExchangeEmailAccount>(copied)->exchangeDomain(), QStringLiteral("corp"));
    // A copy keeps the identifier of its source and does not get a new one.
    EXPECT_EQ(copied->identifier(), account->identifier());

    // A round trip through the archiver must bring back the domain as well as the base settings,
    // which the last check compares as a whole.
    const auto read = platform::KeyedUnarchiver::unarchiveObjectOfClass<KRMSExchangeEmailAccount>(
        platform::KeyedArchiver::archivedData(*account));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->exchangeDomain(), QStringLiteral("corp"));
    EXPECT_TRUE(read->isEqualToEmailAccountSettings(*account));

    // A plain account's settings leave the domain as it was.
    const auto target = exchangeTestAccount(QStringLiteral("user"), QStringLiteral("corp"));
    // The source has no domain to give, so corp must remain and not be overwritten with an empty
    // value.
    target->setupWithEmailAccount(*KREmailAccountBase::emailAccount());
    EXPECT_EQ(target->exchangeDomain(), QStringLiteral("corp"));
}

TEST(KRMSExchangeEmailAccount, ThePresetMakesExchangeAccounts)
{
    // The preset leaves the host name empty and allows the protocol to be changed, so both remain
    // to be filled in on the new account.
    const KREmailAccountBasePtr account = KREmailAccountPreset::MSExchangePreset()->generateEmailAccount();
    ASSERT_TRUE(std::dynamic_pointer_cast<KRMSExchangeEmailAccount>(account));
    EXPECT_EQ(account->emailName(), QStringLiteral("exchange"));
    EXPECT_TRUE(account->supportsProtocolChange());
    EXPECT_TRUE(account->hostname().isEmpty());
    EXPECT_FALSE(std::dynamic_pointer_cast<KRMSExchangeEmailAccount>(
        KREmailAccountPreset::otherServerPreset()->generateEmailAccount()));
}
