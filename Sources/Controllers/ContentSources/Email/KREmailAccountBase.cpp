/*
 * Keeps one mail account's settings and derives from them the port, the mail domain and the login
 * names the account can use. The port follows from protocol and SSL while none is stored, and the
 * login forms follow from the address, with the default domain standing in for a missing one.
 * Equality comes in two kinds, by identifier and by settings. Copying runs through
 * makeEmptyAccount() and setupWithEmailAccount(); archiving runs through encodeWithCoder() and
 * decodeFields(), which have to agree on their keys.
 */
#include "KREmailAccountBase.h"

#include "EmailAdditions.h"

#include "foundation/StringExtension.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Exists for its initialiser, which runs during static initialisation and ties the archive class
// name to this class.
const bool registeredKREmailAccountBase = [] {
    platform::KeyedUnarchiver::registerClass<KREmailAccountBase>(KREmailAccountBase::ArchiveClassName);
    return true;
}();

// A missing text on either side never compares equal.
bool sameAccountText(const QString &a, const QString &b)
{
    return !a.isNull() && !b.isNull() && a == b;
}

} // namespace

KREmailAccountBasePtr KREmailAccountBase::emailAccount()
{
    return std::make_shared<KREmailAccountBase>(MPExtension::generateUUID());
}

QString KREmailAccountBase::emailNameFromHostName(const QString &hostname)
{
    // The dots on both sides make a label match a whole inner part of the host name:
    // imap.gmail.com matches, gmail.com alone does not. An outlook host counts as hotmail, so
    // imap-mail.outlook.com gives "hotmail".
    static const QList<std::pair<QString, QString>> labels {
        { QStringLiteral(".gmail."), QStringLiteral("gmail") },
        { QStringLiteral(".yahoo."), QStringLiteral("yahoo") },
        { QStringLiteral(".outlook."), QStringLiteral("hotmail") },
    };
    for (const auto &[label, name] : labels) {
        if (hostname.contains(label, Qt::CaseInsensitive))
            return name;
    }
    return {};
}

quint32 KREmailAccountBase::port() const
{
    return m_port != 0 ? m_port : defaultPort();
}

void KREmailAccountBase::setPort(quint32 port)
{
    // Skipping the port already in effect keeps m_port at 0 for an account on its default. With
    // IMAP and SSL, setPort(993) then stores nothing, and port() moves to 143 once SSL is turned
    // off. Passing 0 clears a stored port.
    if (port != this->port())
        m_port = port;
}

quint32 KREmailAccountBase::defaultPort() const
{
    if (m_protocol == POP3Protocol)
        return m_usingSSL ? 995 : 110;
    if (m_protocol == IMAPProtocol)
        return m_usingSSL ? 993 : 143;
    return 0;
}

void KREmailAccountBase::setProtocol(const QString &protocol)
{
    if (protocol != IMAPProtocol && protocol != POP3Protocol)
        return;
    // The first protocol is accepted whatever the flag says; the flag guards only later changes.
    if (m_protocol.isEmpty() || m_supportsProtocolChange)
        m_protocol = protocol;
}

QString KREmailAccountBase::emailName() const
{
    return emailNameFromHostName(m_hostname);
}

QString KREmailAccountBase::domain() const
{
    const QString fromAddress = EmailAdditions::domainFromEmailAddress(m_address);
    if (!fromAddress.isNull())
        return fromAddress;
    // An address without a domain borrows the default one, but only if isValidEmailID() accepts
    // the address; otherwise the result is null and the long login form drops out.
    if (MPExtension::isValidEmailID(m_address))
        return m_defaultDomain;
    return {};
}

QString KREmailAccountBase::account() const
{
    return EmailAdditions::accountFromEmailAddress(m_address);
}

QStringList KREmailAccountBase::accountForms() const
{
    QStringList forms;
    // Both checks go through the virtual accountWithForm(), so a subclass that overrides it also
    // decides which forms are offered here.
    if (EmailAdditions::domainFromEmailAddress(m_address).isNull() && !accountWithForm(ShortAccountForm).isNull())
        forms << ShortAccountForm;
    if (!accountWithForm(LongAccountForm).isNull())
        forms << LongAccountForm;
    return forms;
}

QString KREmailAccountBase::accountWithForm(const QString &form) const
{
    if (form == ShortAccountForm)
        return account();
    if (form == LongAccountForm) {
        const QString name = account();
        const QString mailDomain = domain();
        // Both halves are needed: "ann" and "yahoo.com" are joined by '@', while a missing half
        // gives null, which accountForms() takes as "not available".
        if (name.isNull() || mailDomain.isEmpty())
            return {};
        return name + QLatin1Char('@') + mailDomain;
    }
    return {};
}

QString KREmailAccountBase::defaultAccountForm() const
{
    QString form = m_defaultAccountForm;
    if (form.isEmpty()) {
        if (m_useDomain == 1)
            form = LongAccountForm;
        else if (m_useDomain == 2)
            form = ShortAccountForm;
    }
    // A form that does not suit the address is dropped, not replaced: a hint of 2 asks for the
    // short form, but an address with its own domain does not offer it, so the result is null.
    if (form.isEmpty() || !accountForms().contains(form))
        return {};
    return form;
}

// Compares the ports in effect, so a stored 993 equals the default 993 of IMAP with SSL. An
// account whose password is null matches nothing here.
bool KREmailAccountBase::isEqualToEmailAccountConnectionSettings(const KREmailAccount &other) const
{
    return sameAccountText(account(), other.account()) && sameAccountText(m_password, other.password())
        && sameAccountText(m_hostname, other.hostname()) && m_usingSSL == other.isUsingSSL() && port() == other.port()
        && sameAccountText(m_protocol, other.protocol());
}

bool KREmailAccountBase::isEqualToEmailAccountSettings(const KREmailAccount &other) const
{
    return isEqualToEmailAccountConnectionSettings(other) && sameAccountText(m_address, other.address())
        && sameAccountText(m_accountDescription, other.accountDescription());
}

void KREmailAccountBase::setupWithEmailAccount(const KREmailAccount &other)
{
    const auto *base = dynamic_cast<const KREmailAccountBase *>(&other);
    if (base)
        m_identifier = base->identifier();
    // Through the setters: a protocol that may not change stays.
    setProtocol(other.protocol());
    // Replaced only after setProtocol(), which has to judge by the receiver's own flag.
    m_supportsProtocolChange = other.supportsProtocolChange();
    m_usingSSL = other.isUsingSSL();
    // Needs the new protocol and SSL flag in place, because setPort() compares with the default
    // they give: 993 taken from an IMAP account with SSL leaves an empty copy on its default.
    setPort(other.port());
    m_address = other.address();
    m_defaultDomain = other.defaultDomain();
    m_password = other.password();
    m_hostname = other.hostname();
    m_accountDescription = other.accountDescription();
    if (base) {
        m_useDomain = base->useDomain();
        m_defaultAccountForm = base->defaultAccountForm();
    }
}

KREmailAccountBasePtr KREmailAccountBase::copy() const
{
    // The empty account has no protocol yet, so it takes the source's protocol even where changes
    // are refused.
    KREmailAccountBasePtr copied = makeEmptyAccount();
    copied->setupWithEmailAccount(*this);
    return copied;
}

bool KREmailAccountBase::isEqual(const KREmailAccount &other) const
{
    // An account that is not a KREmailAccountBase has no identifier to compare and is never equal.
    const auto *base = dynamic_cast<const KREmailAccountBase *>(&other);
    return base && base->identifier() == m_identifier;
}

QString KREmailAccountBase::description() const
{
    return QStringLiteral("identifier: %1\ndescription: %2\nemail name: %3\naddress: %4\nprotocol: %5\nhost name: %6\n"
                          "port: %7\nSSL: %8")
        .arg(m_identifier, m_accountDescription, emailName(), m_address, m_protocol, m_hostname)
        .arg(port())
        .arg(m_usingSSL ? QStringLiteral("YES") : QStringLiteral("NO"));
}

void KREmailAccountBase::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    coder.encodeValue(m_identifier, QStringLiteral("identifier"));
    coder.encodeValue(m_accountDescription, QStringLiteral("accountDescription"));
    coder.encodeValue(m_defaultDomain, QStringLiteral("defaultDomain"));
    coder.encodeValue(m_address, QStringLiteral("address"));
    coder.encodeValue(m_password, QStringLiteral("password"));
    coder.encodeValue(m_hostname, QStringLiteral("hostname"));
    coder.encodeBool(m_usingSSL, QStringLiteral("usingSSL"));
    // Writes the port in effect, so a default of 993 comes back from decodeFields() as a stored
    // 993.
    coder.encodeInteger(port(), QStringLiteral("port"));
    coder.encodeValue(m_protocol, QStringLiteral("protocol"));
    coder.encodeBool(m_supportsProtocolChange, QStringLiteral("supportsProtocolChange"));
    coder.encodeInteger(m_useDomain, QStringLiteral("useDomain"));
    coder.encodeValue(defaultAccountForm(), QStringLiteral("defaultAccountForm"));
}

std::shared_ptr<KREmailAccountBase> KREmailAccountBase::decode(platform::KeyedUnarchiver &coder)
{
    auto account = std::make_shared<KREmailAccountBase>();
    account->decodeFields(coder);
    return account;
}

void KREmailAccountBase::decodeFields(platform::KeyedUnarchiver &coder)
{
    m_identifier = coder.decodeString(QStringLiteral("identifier"));
    m_accountDescription = coder.decodeString(QStringLiteral("accountDescription"));
    m_defaultDomain = coder.decodeString(QStringLiteral("defaultDomain"));
    m_address = coder.decodeString(QStringLiteral("address"));
    m_password = coder.decodeString(QStringLiteral("password"));
    m_hostname = coder.decodeString(QStringLiteral("hostname"));
    m_usingSSL = coder.decodeBool(QStringLiteral("usingSSL"));
    // The archive holds a small number; anything out of range is no stored port.
    const qint64 port = coder.decodeInteger(QStringLiteral("port"));
    m_port = (port > 0 && port <= 65535) ? quint32(port) : 0;
    // Assigned without setProtocol(), so the archived text is taken as it is.
    m_protocol = coder.decodeString(QStringLiteral("protocol"));
    m_supportsProtocolChange = coder.decodeBool(QStringLiteral("supportsProtocolChange"));
    const qint64 useDomain = coder.decodeInteger(QStringLiteral("useDomain"));
    // Checked before narrowing to 32 bits; 0 gives defaultAccountForm() no hint.
    m_useDomain = (useDomain >= INT32_MIN && useDomain <= INT32_MAX) ? qint32(useDomain) : 0;
    m_defaultAccountForm = coder.decodeString(QStringLiteral("defaultAccountForm"));
}
