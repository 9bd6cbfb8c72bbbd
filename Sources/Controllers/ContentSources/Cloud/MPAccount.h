#pragma once

#include "MPCloudStorageProtocols.h"

#include <QtGui/QImage>

// A user name and password for a storage. No backend uses one at present; the password is never
// archived (secrets live in the keychain only).
struct MPCloudStorageCredential
{
    static inline const QString UsernameKey = QStringLiteral("username");
    static inline const QString PasswordKey = QStringLiteral("password");

    QString username;
    QString password;
};

// One account of an account provider: the storage's name and the signed-in user.
class MPAccount
{
public:
    explicit MPAccount(MPAccountProvider *accountProvider) : m_accountProvider(accountProvider) { }

    MPAccountProvider *accountProvider() const { return m_accountProvider; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QString &accountIdentifier() const { return m_accountIdentifier; }
    void setAccountIdentifier(const QString &identifier) { m_accountIdentifier = identifier; }
    const QImage &logo() const { return m_logo; }
    void setLogo(const QImage &logo) { m_logo = logo; }
    const QImage &smallLogo() const { return m_smallLogo; }
    void setSmallLogo(const QImage &logo) { m_smallLogo = logo; }
    const QString &displayName() const { return m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }
    const std::optional<MPCloudStorageCredential> &credential() const { return m_credential; }
    void setCredential(const std::optional<MPCloudStorageCredential> &credential) { m_credential = credential; }

    // "<name>/<accountIdentifier>".
    QString accountUUID() const { return m_name + QLatin1Char('/') + m_accountIdentifier; }
    bool isEqual(const MPAccount &other) const { return accountUUID() == other.accountUUID(); }
    size_t hash() const { return qHash(m_accountIdentifier); }

private:
    MPAccountProvider *m_accountProvider;
    QString m_name;
    QString m_accountIdentifier;
    QImage m_logo;
    QImage m_smallLogo;
    QString m_displayName;
    std::optional<MPCloudStorageCredential> m_credential;
};

inline bool operator==(const MPAccount &a, const MPAccount &b)
{
    return a.isEqual(b);
}
