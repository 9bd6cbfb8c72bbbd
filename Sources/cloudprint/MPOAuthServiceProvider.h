#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

// The sign-in endpoints and signature settings, read once from the settings "OAuth" and
// "CloudPrintServiceURL". Changes of the settings later on are not seen by the running process.
class MPOAuthServiceProvider
{
public:
    static inline const QString OAuthDefaultsKey = QStringLiteral("OAuth");
    static inline const QString CloudPrintServiceURLDefaultsKey = QStringLiteral("CloudPrintServiceURL");

    // Made on first use, after the bundle's defaults have been registered.
    static const MPOAuthServiceProvider &defaultProvider();

    // Reads the current settings; for tests and the shared provider.
    MPOAuthServiceProvider();

    const QUrl &realm() const { return m_realm; }
    const QUrl &requestTokenURL() const { return m_requestTokenURL; }
    const QUrl &accessTokenURL() const { return m_accessTokenURL; }
    const QString &signatureMethod() const { return m_signatureMethod; }
    const QUrl &onrampServerURL() const { return m_onrampServerURL; }

private:
    QUrl m_realm;
    QUrl m_requestTokenURL;
    QUrl m_accessTokenURL;
    QString m_signatureMethod;
    QUrl m_onrampServerURL;
};
