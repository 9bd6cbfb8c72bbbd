#pragma once

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>
#include <optional>

// The Dropbox client's account record and its quota, read from and written to the service's
// wire form ("uid", "display_name", "country", "referral_link", "quota_info").
class DropboxAccountInfo
{
public:
    struct Quota
    {
        std::optional<qint64> normalConsumedBytes;
        std::optional<qint64> sharedConsumedBytes;
        std::optional<qint64> totalBytes;

        QVariantMap dictionaryRepresentation() const;
    };

    // Null when the dictionary names no user.
    static std::shared_ptr<DropboxAccountInfo> fromDictionary(const QVariantMap &dictionary);

    const QString &userId() const { return m_userId; }
    const QString &displayName() const { return m_displayName; }
    const QString &country() const { return m_country; }
    const QString &referralLink() const { return m_referralLink; }
    const std::optional<Quota> &quota() const { return m_quota; }

    // The wire form; a property with no value is left out.
    QVariantMap dictionaryRepresentation() const;

private:
    QString m_userId;
    QString m_displayName;
    QString m_country;
    QString m_referralLink;
    std::optional<Quota> m_quota;
};

using DropboxAccountInfoPtr = std::shared_ptr<DropboxAccountInfo>;
