#pragma once

#include <QtCore/QString>

#include <memory>

// The application's OAuth consumer credentials, fixed at creation.
class MPOAuthConsumer
{
public:
    // Settings holding the sign-in center's credentials. They stand apart from the "OAuth"
    // dictionary, which older storage may have replaced as a whole.
    static inline const QString KeyDefaultsKey = QStringLiteral("OAuthConsumerKey");
    static inline const QString SecretDefaultsKey = QStringLiteral("OAuthConsumerSecret");

    MPOAuthConsumer(QString key, QString secret)
        : m_key(std::move(key))
        , m_secret(std::move(secret))
    { }

    // The consumer configured in the settings.
    static std::shared_ptr<MPOAuthConsumer> configuredConsumer();

    const QString &key() const { return m_key; }
    const QString &secret() const { return m_secret; }

private:
    QString m_key;
    QString m_secret;
};

using MPOAuthConsumerPtr = std::shared_ptr<MPOAuthConsumer>;
