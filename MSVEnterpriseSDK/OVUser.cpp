/*
 * Keeps a user's account data behind a mutex and converts it to and from two stored forms, a
 * "|"-separated text and a keyed archive. Methods that need several fields take one locked
 * snapshot and work on that, so their result cannot mix two states of the same user. Writers of
 * the whole record prepare the new values first and hold the lock just for the assignment. The
 * text form carries the user tag and authentication header; the archive leaves them out.
 */
#include "OVUser.h"

#include "StringHelper.h"

#include <QtCore/QStringDecoder>

#include <limits>

namespace {

// Initialising this constant runs the registration as the program loads. The class name is an
// inline variable defined earlier, in the header, so it is ready by then.
const bool registeredOVUserArchive = [] {
    platform::KeyedUnarchiver::registerClass<OVUser>(OVUser::ArchiveClassName);
    return true;
}();

// The store's fields were written as UTF-8; an invalid field reads as the empty text.
QString decodedUserField(const QString &field)
{
    // Escapes are turned into bytes before the text is decoded, because one character may span
    // several: "%C3%A9" is two bytes but one letter. The conversion to QString does the decoding,
    // so hasError() has to be asked after it.
    const QByteArray bytes = QByteArray::fromPercentEncoding(field.toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() || text.isNull() ? QStringLiteral("") : text;
}

qint32 userFieldNumber(const QString &field)
{
    const float value = StringHelper::numberFromTrimmedString(field).value_or(0.0f);
    // As a float the upper bound is 2147483648, one past the largest qint32. Values at or beyond
    // either bound read as 0 because the cast could not be relied on there; others lose their
    // fraction, so 1.9 becomes 1.
    if (value >= 2147483647.0f || value <= -2147483648.0f)
        return 0;
    return qint32(value);
}

QString maskedUserSecret(const QString &secret)
{
    return secret.isEmpty() ? QStringLiteral("(none)") : QStringLiteral("(set)");
}

} // namespace

// Written by hand because a mutex cannot be copied: the new user gets its own and takes just the
// fields.
OVUser::OVUser(const OVUser &other)
    : platform::Coding(other)
    , m_fields(other.fields())
{ }

// If both locks were held together, two threads running a = b and b = a could wait for each other
// forever.
OVUser &OVUser::operator=(const OVUser &other)
{
    if (this == &other)
        return *this;
    // Never both locks at once: the other user is read first.
    Fields taken = other.fields();
    QMutexLocker lock(&m_mutex);
    m_fields = std::move(taken);
    return *this;
}

// The mutex is not recursive, so this must not be called while the same user's lock is held.
OVUser::Fields OVUser::fields() const
{
    QMutexLocker lock(&m_mutex);
    return m_fields;
}

bool OVUser::isEqual(const OVUser *other) const
{
    if (!other)
        return false;
    const Fields mine = fields();
    const Fields theirs = other->fields();
    if (theirs.accountType != mine.accountType)
        return false;
    if (mine.emailAddress.compare(theirs.emailAddress, Qt::CaseInsensitive) != 0)
        return false;
    // The types are equal by now, so any type other than enterprise is settled by the address
    // alone.
    if (mine.accountType != EnterpriseAccount)
        return true;
    return mine.hostname.toString().compare(theirs.hostname.toString(), Qt::CaseInsensitive) == 0;
}

void OVUser::clearSDKOnlyInformation()
{
    QMutexLocker lock(&m_mutex);
    if (m_fields.accountType != EnterpriseAccount)
        m_fields.hostname = QUrl();
}

// The order of the fields is the format: populateUserWithSerializedString() reads them back by
// position, 0 to 5.
QString OVUser::serializedDescription() const
{
    const Fields user = fields();
    // Joined rather than formatted: encoded fields hold "%" followed by digits.
    return QStringList { StringHelper::stringUrlEncoded(user.emailAddress), QString::number(user.accountType),
        StringHelper::stringUrlEncoded(user.hostname.toString()), StringHelper::stringUrlEncoded(user.userTag),
        StringHelper::stringUrlEncoded(user.authenticationHeader),
        user.isActivated ? QStringLiteral("1") : QStringLiteral("0") }
        .join(u'|');
}

void OVUser::populateUserWithSerializedString(const QString &serialized)
{
    const QStringList fields = serialized.split(u'|');
    // A record with fewer fields reads the absent texts as empty; fields past the sixth are
    // ignored. Nothing of the user's earlier state survives the read.
    const auto field = [&fields](qsizetype index) { return index < fields.size() ? fields.at(index) : QString(); };
    Fields read;
    read.emailAddress = decodedUserField(field(0));
    read.accountType = userFieldNumber(field(1));
    const QString host = decodedUserField(field(2));
    read.hostname = host.isEmpty() ? QUrl() : QUrl(host);
    read.userTag = decodedUserField(field(3));
    read.authenticationHeader = decodedUserField(field(4));
    read.isActivated = userFieldNumber(field(5)) != 0;
    QMutexLocker lock(&m_mutex);
    m_fields = std::move(read);
}

QString OVUser::debugDescription() const
{
    const Fields user = fields();
    // The texts go in through a single arg() call, so a "%1" inside a value is not taken for a
    // placeholder.
    return QStringLiteral("OVUser(email: %1, accountType: %2, hostname: %3, userTag: %4, authenticationHeader: %5, "
                          "activated: %6)")
        .arg(user.emailAddress, QString::number(user.accountType), user.hostname.toString(),
            maskedUserSecret(user.userTag), maskedUserSecret(user.authenticationHeader),
            user.isActivated ? QStringLiteral("yes") : QStringLiteral("no"));
}

// Gives "ann|0" for a public user and "ann|1|host" for an enterprise one. Letter case is kept,
// whereas isEqual() ignores it.
QString OVUser::compositeIdentifier() const
{
    const Fields user = fields();
    if (user.accountType == EnterpriseAccount)
        return QStringLiteral("%1|%2|%3")
            .arg(user.emailAddress, QString::number(user.accountType), user.hostname.toString());
    return QStringLiteral("%1|%2").arg(user.emailAddress, QString::number(user.accountType));
}

void OVUser::encodeWithCoder(platform::KeyedArchiver &coder) const
{
    const Fields user = fields();
    // A null address is left out and so stays null after decoding; an empty one is written.
    if (!user.emailAddress.isNull())
        coder.encodeValue(user.emailAddress, EmailArchiveKey);
    coder.encodeBool(user.isActivated, ActiveArchiveKey);
    coder.encodeInteger(user.accountType, AccountTypeArchiveKey);
    if (!user.hostname.isEmpty())
        coder.encodeValue(user.hostname, HostnameArchiveKey);
}

std::shared_ptr<platform::Coding> OVUser::decode(platform::KeyedUnarchiver &coder)
{
    auto user = std::make_shared<OVUser>();
    // Filled without the lock, as no other thread can know the new user yet.
    Fields &read = user->m_fields;
    if (coder.containsValue(EmailArchiveKey))
        read.emailAddress = coder.decodeString(EmailArchiveKey);
    read.isActivated = coder.decodeBool(ActiveArchiveKey);
    const qint64 type = coder.decodeInteger(AccountTypeArchiveKey);
    // A stored number outside the qint32 range falls back to a public account instead of being cut
    // to some other type.
    read.accountType = type >= std::numeric_limits<qint32>::min() && type <= std::numeric_limits<qint32>::max()
        ? qint32(type)
        : PublicAccount;
    if (coder.containsValue(HostnameArchiveKey))
        read.hostname = coder.decodeURL(HostnameArchiveKey);
    return user;
}

QDebug operator<<(QDebug debug, const OVUser &user)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << user.debugDescription();
    return debug;
}
