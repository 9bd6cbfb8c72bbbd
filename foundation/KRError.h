#pragma once

#include "platform/Error.h"

#include <memory>

// The system's own error: a platform error whose user info can still change after it is made,
// so a component can attach its own entries before passing on an error it received.
class KRError : public platform::Error
{
public:
    KRError(const QString &domain, qint64 code, const QVariantMap &userInfo = {});

    static std::shared_ptr<KRError> errorWithDomain(const QString &domain, qint64 code, const QVariantMap &userInfo = {});
    // A KRError with the other error's domain, code and user info; the other error is unchanged.
    static std::shared_ptr<KRError> errorWithError(const platform::Error &other);

    QVariantMap userInfo() const override { return m_mutableUserInfo; }
    QVariantMap &mutableUserInfo() { return m_mutableUserInfo; }
    void setMutableUserInfo(const QVariantMap &userInfo) { m_mutableUserInfo = userInfo; }

    // An empty key does nothing; an invalid value removes the key.
    void setUserInfoProperty(const QVariant &value, const QString &key);
    QVariant userInfoPropertyForKey(const QString &key) const { return m_mutableUserInfo.value(key); }

    // An empty text removes the description, bringing back the default one.
    void setLocalizedDescription(const QString &description);

private:
    QVariantMap m_mutableUserInfo;
};

using KRErrorPtr = std::shared_ptr<KRError>;
