/*
 * Supplies starting settings for known mail services and turns a preset into a new account. The
 * factory methods build on each other: a plain preset gains a protocol, and the web-mail presets
 * add server, domain, SSL and a fixed protocol. generateEmailAccount() then asks
 * makeEmailAccountOfClass() for an account and fills it through its setters. Exchange presets
 * share one replaceable maker function that decides which account class they create.
 */
#include "KREmailAccountPreset.h"

#include "platform/Bundle.h"
#include "platform/UserDefaults.h"

namespace {

// The three web-mail services' servers and mail domains are settings (registered defaults), so
// that a deployment can change them; these are the values when none is registered.
QString emailPresetSetting(const QString &key, const QString &fallback)
{
    const QString value = platform::UserDefaults::standard().stringForKey(key);
    // An empty setting counts as missing, so a host or domain cannot be blanked this way.
    return value.isEmpty() ? fallback : value;
}

KRMSExchangeEmailAccountPreset::AccountMaker &exchangeAccountMaker()
{
    // Created on first use, so a maker can be registered even from another file's static
    // initialiser.
    static KRMSExchangeEmailAccountPreset::AccountMaker maker;
    return maker;
}

KREmailAccountPresetPtr webMailPreset(const QString &name, const QString &hostKey, const QString &host,
    const QString &domainKey, const QString &domain, qint32 useDomain)
{
    KREmailAccountPresetPtr preset = KREmailAccountPreset::defaultIMAPEmailAccountPreset();
    preset->setPresetDescription(name);
    preset->setAccountDescription(name);
    preset->setUsingSSL(true);
    // Read again for each preset, so a changed setting reaches the presets made after it.
    preset->setHostname(emailPresetSetting(hostKey, host));
    preset->setDomain(emailPresetSetting(domainKey, domain));
    // Keeps the generated account on IMAP: its setProtocol() refuses a change, and the details
    // section shows no protocol switch.
    preset->setSupportsProtocolChange(false);
    preset->setUseDomain(useDomain);
    return preset;
}

} // namespace

KREmailAccountPresetPtr KREmailAccountPreset::defaultEmailAccountPreset()
{
    return std::make_shared<KREmailAccountPreset>();
}

KREmailAccountPresetPtr KREmailAccountPreset::defaultPOP3EmailAccountPreset()
{
    KREmailAccountPresetPtr preset = defaultEmailAccountPreset();
    preset->setProtocol(KREmailAccountBase::POP3Protocol);
    return preset;
}

KREmailAccountPresetPtr KREmailAccountPreset::defaultIMAPEmailAccountPreset()
{
    KREmailAccountPresetPtr preset = defaultEmailAccountPreset();
    preset->setProtocol(KREmailAccountBase::IMAPProtocol);
    return preset;
}

KREmailAccountPresetPtr KREmailAccountPreset::yahooServerPreset()
{
    return webMailPreset(QStringLiteral("Yahoo"), QStringLiteral("EmailPresetYahooHostname"),
        QStringLiteral("imap.mail.yahoo.com"), QStringLiteral("EmailPresetYahooDomain"), QStringLiteral("yahoo.com"),
        1);
}

KREmailAccountPresetPtr KREmailAccountPreset::GMailServerPreset()
{
    return webMailPreset(QStringLiteral("Gmail"), QStringLiteral("EmailPresetGmailHostname"),
        QStringLiteral("imap.gmail.com"), QStringLiteral("EmailPresetGmailDomain"), QStringLiteral("gmail.com"), 2);
}

KREmailAccountPresetPtr KREmailAccountPreset::hotmailServerPreset()
{
    return webMailPreset(QStringLiteral("Hotmail"), QStringLiteral("EmailPresetHotmailHostname"),
        QStringLiteral("imap-mail.outlook.com"), QStringLiteral("EmailPresetHotmailDomain"),
        QStringLiteral("hotmail.com"), 2);
}

KREmailAccountPresetPtr KREmailAccountPreset::MSExchangePreset()
{
    // Created directly, not through defaultIMAPEmailAccountPreset(), because only this class
    // consults the registered maker.
    auto preset = std::make_shared<KRMSExchangeEmailAccountPreset>();
    preset->setProtocol(KREmailAccountBase::IMAPProtocol);
    preset->setPresetDescription(QStringLiteral("Exchange"));
    preset->setAccountDescription(QStringLiteral("Exchange"));
    preset->setUsingSSL(false);
    preset->setSupportsProtocolChange(true);
    return preset;
}

KREmailAccountPresetPtr KREmailAccountPreset::otherServerPreset()
{
    // POP3 is just the starting point, since the protocol may be changed; no host name or domain
    // is set here.
    KREmailAccountPresetPtr preset = defaultPOP3EmailAccountPreset();
    preset->setPresetDescription(platform::localizedString(QStringLiteral("cOtherEllipsis")));
    preset->setSupportsProtocolChange(true);
    return preset;
}

QList<KREmailAccountPresetPtr> KREmailAccountPreset::defaultEmailAccountPresets()
{
    // Builds new presets on each call, so altering one does not touch a list handed out earlier.
    return { yahooServerPreset(), GMailServerPreset(), hotmailServerPreset(), MSExchangePreset(), otherServerPreset() };
}

KREmailAccountBasePtr KREmailAccountPreset::generateEmailAccount() const
{
    KREmailAccountBasePtr account = makeEmailAccountOfClass();
    // A registered maker may return null, and callers then get null too.
    if (!account)
        return nullptr;
    account->setHostname(m_hostname);
    account->setUsingSSL(m_usingSSL);
    // On an account that has no protocol yet, port() answers 0, so a preset port of 0 stores
    // nothing and the protocol's default applies later, such as 993 for IMAP with SSL.
    account->setPort(m_port);
    account->setAccountDescription(m_accountDescription);
    account->setDefaultDomain(m_domain);
    account->setProtocol(m_protocol);
    account->setSupportsProtocolChange(m_supportsProtocolChange);
    return account;
}

void KRMSExchangeEmailAccountPreset::setEmailAccountMaker(AccountMaker maker)
{
    // Takes effect for existing Exchange presets too, since the maker is looked up when an account
    // is generated. An empty maker brings back the base class's choice.
    exchangeAccountMaker() = std::move(maker);
}

KREmailAccountBasePtr KRMSExchangeEmailAccountPreset::makeEmailAccountOfClass() const
{
    const AccountMaker &maker = exchangeAccountMaker();
    return maker ? maker() : KREmailAccountPreset::makeEmailAccountOfClass();
}
