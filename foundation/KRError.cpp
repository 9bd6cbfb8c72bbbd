/*
 * Keeps the user info in a map of its own and returns it from the overridden userInfo(), so later
 * changes show to code that holds only the base type.
 */
#include "KRError.h"

KRError::KRError(const QString &domain, qint64 code, const QVariantMap &userInfo)
    : platform::Error(domain, code), m_mutableUserInfo(userInfo)
{
}

std::shared_ptr<KRError> KRError::errorWithDomain(const QString &domain, qint64 code, const QVariantMap &userInfo)
{
    return std::make_shared<KRError>(domain, code, userInfo);
}

std::shared_ptr<KRError> KRError::errorWithError(const platform::Error &other)
{
    return std::make_shared<KRError>(other.domain(), other.code(), other.userInfo());
}

void KRError::setUserInfoProperty(const QVariant &value, const QString &key)
{
    if (key.isEmpty())
        return;
    if (value.isValid())
        m_mutableUserInfo.insert(key, value);
    else
        m_mutableUserInfo.remove(key);
}

void KRError::setLocalizedDescription(const QString &description)
{
    // An empty text is turned into an invalid value because a QVariant holding an empty string is
    // still valid and would be stored.
    setUserInfoProperty(description.isEmpty() ? QVariant() : QVariant(description), LocalizedDescriptionKey);
}
