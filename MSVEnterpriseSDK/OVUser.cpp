#include "OVUser.h"

#include "StringHelper.h"

#include <QtCore/QStringDecoder>

#include <limits>

namespace {

const bool registeredOVUserArchive = [] {
    platform::KeyedUnarchiver::registerClass<OVUser>(OVUser::ArchiveClassName);
    return true;
}();

// The store's fields were written as UTF-8; an invalid field reads as the empty text.
QString decodedUserField(const QString &field)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(field.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() || text.isNull() ? QStringLiteral("") : text;
}

qint32 userFieldNumber(const QString &field)
{
    const float value = StringHelper::numberFromTrimmedString(field).value_or(0.0f);
    if (value >= 2147483647.0f || value <= -2147483648.0f)
        return 0;
    return qint32(value);
}

QString maskedUserSecret(const QString &secret)
{
    return secret.isEmpty() ? QStringLiteral("(none)") : QStringLiteral("(set)");
}

} // namespace

bool OVUser::isEqual(const OVUser *other) const
{
    if (!other || other->m_accountType != m_accountType)
        return false;
    if (m_emailAddress.compare(other->m_emailAddress, Qt::CaseInsensitive) != 0)
        return false;
    if (m_accountType != EnterpriseAccount)
        return true;
    return m_hostname.toString().compare(other->m_hostname.toString(), Qt::CaseInsensitive) == 0;
}

void OVUser::clearSDKOnlyInformation()
{
    if (m_accountType != EnterpriseAccount)
        m_hostname = QUrl();
}

QString OVUser::serializedDescription() const
{
    // Joined rather than formatted: encoded fields hold "%" followed by digits.
    return QStringList { StringHelper::stringUrlEncoded(m_emailAddress), QString::number(m_accountType),
        StringHelper::stringUrlEncoded(m_hostname.toString()), StringHelper::stringUrlEncoded(m_userTag),
        StringHelper::stringUrlEncoded(m_authenticationHeader),
        m_isActivated ? QStringLiteral("1") : QStringLiteral("0") }
        .join(u'|');
}

void OVUser::populateUserWithSerializedString(const QString &serialized)
{
    const QStringList fields = serialized.split(u'|');
    const auto field = [&fields](qsizetype index) { return index < fields.size() ? fields.at(index) : QString(); };
    m_emailAddress = decodedUserField(field(0));
    m_accountType = userFieldNumber(field(1));
    const QString host = decodedUserField(field(2));
    m_hostname = host.isEmpty() ? QUrl() : QUrl(host);
    m_userTag = decodedUserField(field(3));
    m_authenticationHeader = decodedUserField(field(4));
    m_isActivated = userFieldNumber(field(5)) != 0;
}

QString OVUser::debugDescription() const
{
    return QStringLiteral("OVUser(email: %1, accountType: %2, hostname: %3, userTag: %4, authenticationHeader: %5, "
                          "activated: %6)")
        .arg(m_emailAddress, QString::number(m_accountType), m_hostname.toString(), maskedUserSecret(m_userTag),
            maskedUserSecret(m_authenticationHeader), m_isActivated ? QStringLiteral("yes") : QStringLiteral("no"));
}

QString OVUser::compositeIdentifier() const
{
    if (m_accountType == EnterpriseAccount)
        return QStringLiteral("%1|%2|%3").arg(m_emailAddress, QString::number(m_accountType), m_hostname.toString());
    return QStringLiteral("%1|%2").arg(m_emailAddress, QString::number(m_accountType));
}

void OVUser::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    if (!m_emailAddress.isNull())
        coder.encodeValue(m_emailAddress, EmailArchiveKey);
    coder.encodeBool(m_isActivated, ActiveArchiveKey);
    coder.encodeInteger(m_accountType, AccountTypeArchiveKey);
    if (!m_hostname.isEmpty())
        coder.encodeValue(m_hostname, HostnameArchiveKey);
}

std::shared_ptr<platform::Coding> OVUser::decode(platform::KeyedUnarchiver &coder)
{
    auto user = std::make_shared<OVUser>();
    if (coder.containsValue(EmailArchiveKey))
        user->m_emailAddress = coder.decodeString(EmailArchiveKey);
    user->m_isActivated = coder.decodeBool(ActiveArchiveKey);
    const qint64 type = coder.decodeInteger(AccountTypeArchiveKey);
    user->m_accountType = type >= std::numeric_limits<qint32>::min() && type <= std::numeric_limits<qint32>::max()
        ? qint32(type)
        : PublicAccount;
    if (coder.containsValue(HostnameArchiveKey))
        user->m_hostname = coder.decodeURL(HostnameArchiveKey);
    return user;
}

QDebug operator<<(QDebug debug, const OVUser &user)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << user.debugDescription();
    return debug;
}
