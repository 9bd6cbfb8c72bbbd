#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QtCore/QString>

#include <memory>

class MPOAuthToken;
using MPOAuthTokenPtr = std::shared_ptr<MPOAuthToken>;

// An OAuth 1.0 token and its secret. Archived with both values sealed under the sealing key, so
// an archive never holds them in the clear.
class MPOAuthToken : public platform::Coding
{
public:
    // The user default holding the 8-byte sealing key.
    static inline const QString SealingKeyDefaultsKey = QStringLiteral("OAuthTokenSealingKey");

    MPOAuthToken(QString token, QString secret, bool callbackConfirmed = false);

    // The token of a response body "oauth_token=...&oauth_token_secret=..."; null unless the body
    // is UTF-8 text with a non-empty token and secret.
    static MPOAuthTokenPtr createWithData(const QByteArray &data);

    const QString &token() const { return m_token; }
    const QString &secret() const { return m_secret; }
    bool isCallbackConfirmed() const { return m_callbackConfirmed; }

    // The key both values are sealed with; read from the settings, never stored elsewhere.
    static QByteArray cryptKey();

    QString archiveClassName() const override { return QStringLiteral("MPOAuthToken"); }
    void encodeWithCoder(platform::KeyedArchiver &coder) const override;
    // Null when either value is missing or cannot be unsealed.
    static std::shared_ptr<MPOAuthToken> decode(platform::KeyedUnarchiver &coder);

    // The archive, or empty when a value cannot be sealed (no key, or longer than the limit).
    QByteArray archivedData() const;
    // Null for empty or damaged archives.
    static MPOAuthTokenPtr unarchive(const QByteArray &data);

private:
    QString m_token;
    QString m_secret;
    bool m_callbackConfirmed = false;
};
