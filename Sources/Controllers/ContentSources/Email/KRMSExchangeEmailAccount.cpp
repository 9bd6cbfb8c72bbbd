/*
 * Adds a domain to the common email account and carries it through naming, comparison, copying and
 * archiving. Each of those operations except naming pairs its own step for the domain with the
 * base class's work on the other settings. Registration at start-up lets the unarchiver and the
 * account preset create this type.
 */
#include "KRMSExchangeEmailAccount.h"

#include "KREmailAccountPreset.h"

#include "foundation/StringExtension.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Names the domain in saved archives; after a change, domains saved under the old key would no
// longer be found.
const QString ExchangeDomainArchiveKey = QStringLiteral("exchangeDomain");

// The flag exists so that its initializer runs during static initialization, before the registered
// class or the preset maker is used from main.
const bool registeredKRMSExchangeEmailAccount = [] {
    platform::KeyedUnarchiver::registerClass<KRMSExchangeEmailAccount>(KRMSExchangeEmailAccount::ArchiveClassName);
    KRMSExchangeEmailAccountPreset::setEmailAccountMaker([] { return KRMSExchangeEmailAccount::emailAccount(); });
    return true;
}();

} // namespace

KRMSExchangeEmailAccountPtr KRMSExchangeEmailAccount::emailAccount()
{
    return std::make_shared<KRMSExchangeEmailAccount>(MPExtension::generateUUID());
}

QString KRMSExchangeEmailAccount::accountWithForm(const QString &form) const
{
    if (form == ShortAccountForm)
        return account();
    // Domain "CORP" and account "user" give "CORP/user"; without a domain the result is just
    // "user". A null account name gives null even if a domain is set.
    if (form == LongAccountForm) {
        const QString name = account();
        if (name.isNull())
            return {};
        return m_exchangeDomain.isEmpty() ? name : m_exchangeDomain + QLatin1Char('/') + name;
    }
    return {};
}

bool KRMSExchangeEmailAccount::isEqualToEmailAccountConnectionSettings(const KREmailAccount &other) const
{
    if (!KREmailAccountBase::isEqualToEmailAccountConnectionSettings(other))
        return false;
    const auto *exchange = dynamic_cast<const KRMSExchangeEmailAccount *>(&other);
    // Against an account of another kind there is no domain to compare, so the result of the base
    // comparison stands.
    if (!exchange)
        return true;
    // A missing and an empty domain are the same.
    return m_exchangeDomain.isEmpty() ? exchange->exchangeDomain().isEmpty()
                                      : m_exchangeDomain == exchange->exchangeDomain();
}

void KRMSExchangeEmailAccount::setupWithEmailAccount(const KREmailAccount &other)
{
    KREmailAccountBase::setupWithEmailAccount(other);
    // Copying from an account of another kind leaves the present domain unchanged.
    if (const auto *exchange = dynamic_cast<const KRMSExchangeEmailAccount *>(&other))
        m_exchangeDomain = exchange->exchangeDomain();
}

void KRMSExchangeEmailAccount::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_exchangeDomain, ExchangeDomainArchiveKey);
    KREmailAccountBase::encodeWithCoder(coder);
}

std::shared_ptr<KRMSExchangeEmailAccount> KRMSExchangeEmailAccount::decode(platform::KeyedUnarchiver &coder)
{
    auto account = std::make_shared<KRMSExchangeEmailAccount>();
    account->decodeFields(coder);
    // Must use the same key as encodeWithCoder, or the domain is lost between saving and loading.
    account->m_exchangeDomain = coder.decodeString(ExchangeDomainArchiveKey);
    return account;
}
