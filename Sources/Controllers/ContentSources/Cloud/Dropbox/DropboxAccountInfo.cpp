/*
 * Converts the account record between the service's dictionary and typed fields. Reading insists
 * on a usable user id and tolerates the absence of everything else; writing leaves out what was
 * absent, so a round trip adds no keys. Both directions use the same key names, and incoming
 * numbers pass through one checked conversion.
 */
#include "DropboxAccountInfo.h"

#include <cmath>

namespace {

std::optional<qint64> dropboxAccountNumber(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number) || value.typeId() == QMetaType::QString)
        return std::nullopt;
    // A number past what a 64-bit integer holds is no account number.
    if (number < -0x1p63 || number >= 0x1p63)
        return std::nullopt;
    // Fractions are cut toward zero: 12.9 gives 12. The range checks must stay ahead of this cast,
    // because converting a double outside the 64-bit range is undefined behaviour.
    return static_cast<qint64>(number);
}

} // namespace

DropboxAccountInfoPtr DropboxAccountInfo::fromDictionary(const QVariantMap &dictionary)
{
    const QVariant uid = dictionary.value(QStringLiteral("uid"));
    QString userId;
    // A text id is kept as it came; a numeric one becomes its decimal text, so 42 is held as "42".
    if (uid.typeId() == QMetaType::QString)
        userId = uid.toString();
    else if (const std::optional<qint64> number = dropboxAccountNumber(uid))
        userId = QString::number(*number);
    if (userId.isEmpty())
        return nullptr;
    auto info = std::make_shared<DropboxAccountInfo>();
    info->m_userId = userId;
    info->m_displayName = dictionary.value(QStringLiteral("display_name")).toString();
    info->m_country = dictionary.value(QStringLiteral("country")).toString();
    info->m_referralLink = dictionary.value(QStringLiteral("referral_link")).toString();
    const QVariant quota = dictionary.value(QStringLiteral("quota_info"));
    // Without a map the quota stays unset. A map with no usable numbers still sets it, with three
    // empty values, and is written back as an empty map.
    if (quota.typeId() == QMetaType::QVariantMap) {
        const QVariantMap values = quota.toMap();
        info->m_quota = Quota { dropboxAccountNumber(values.value(QStringLiteral("normal"))),
            dropboxAccountNumber(values.value(QStringLiteral("shared"))),
            dropboxAccountNumber(values.value(QStringLiteral("quota"))) };
    }
    return info;
}

QVariantMap DropboxAccountInfo::Quota::dictionaryRepresentation() const
{
    QVariantMap map;
    if (normalConsumedBytes)
        map.insert(QStringLiteral("normal"), *normalConsumedBytes);
    if (sharedConsumedBytes)
        map.insert(QStringLiteral("shared"), *sharedConsumedBytes);
    if (totalBytes)
        map.insert(QStringLiteral("quota"), *totalBytes);
    return map;
}

QVariantMap DropboxAccountInfo::dictionaryRepresentation() const
{
    QVariantMap map;
    // Tests for null rather than empty, so a string that is empty but present is still written.
    if (!m_country.isNull())
        map.insert(QStringLiteral("country"), m_country);
    if (!m_displayName.isNull())
        map.insert(QStringLiteral("display_name"), m_displayName);
    if (m_quota)
        map.insert(QStringLiteral("quota_info"), m_quota->dictionaryRepresentation());
    if (!m_userId.isEmpty()) {
        // The wire form's user id is a number; one that is not stays as it came.
        bool numeric = false;
        // An id of "42" leaves as the number 42, while "a42" fails the conversion and leaves as
        // text.
        const qint64 number = m_userId.toLongLong(&numeric);
        map.insert(QStringLiteral("uid"), numeric ? QVariant(number) : QVariant(m_userId));
    }
    if (!m_referralLink.isNull())
        map.insert(QStringLiteral("referral_link"), m_referralLink);
    return map;
}
