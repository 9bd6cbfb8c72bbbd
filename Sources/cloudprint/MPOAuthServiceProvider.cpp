/*
 * Reads the sign-in endpoints, the realm, the signature method and the consumer credentials from
 * the user defaults. The default provider is built once and shared, while each call for the
 * configured consumer reads the settings again.
 */
#include "MPOAuthServiceProvider.h"

#include "MPOAuthConsumer.h"

#include "platform/UserDefaults.h"

#include <QtCore/QVariantMap>

MPOAuthServiceProvider::MPOAuthServiceProvider()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const QVariantMap settings = defaults.dictionaryForKey(OAuthDefaultsKey);
    const QString server = defaults.stringForKey(CloudPrintServiceURLDefaultsKey);
    // Both token URLs stay empty without a server address, since they are resolved against it.
    if (!server.isEmpty()) {
        m_onrampServerURL = QUrl(server);
        const auto resolve = [&](const QString &entry) {
            // Resolving an empty URL would give back the server address itself, so an empty entry
            // is caught first. With the server path "/a/b", the entry "c" becomes "/a/c".
            const QString value = settings.value(entry).toString();
            return value.isEmpty() ? QUrl() : m_onrampServerURL.resolved(QUrl(value));
        };
        m_requestTokenURL = resolve(QStringLiteral("requestTokenURL"));
        m_accessTokenURL = resolve(QStringLiteral("accessTokenURL"));
    }
    const QString realm = settings.value(QStringLiteral("realm")).toString();
    if (!realm.isEmpty())
        m_realm = QUrl(realm);
    m_signatureMethod = settings.value(QStringLiteral("signatureMethod")).toString();
}

const MPOAuthServiceProvider &MPOAuthServiceProvider::defaultProvider()
{
    static const MPOAuthServiceProvider provider;
    return provider;
}

std::shared_ptr<MPOAuthConsumer> MPOAuthConsumer::configuredConsumer()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    return std::make_shared<MPOAuthConsumer>(
        defaults.stringForKey(KeyDefaultsKey), defaults.stringForKey(SecretDefaultsKey));
}
