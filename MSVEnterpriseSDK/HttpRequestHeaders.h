#pragma once

#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

// The SDK's standard header fields of one request. "User-Agent" and, when the device's position
// is known, "X-Orvio-Location" are made at creation from the execution service's settings.
class HttpRequestHeaders
{
public:
    static inline const QString UserAgentField = QStringLiteral("User-Agent");
    static inline const QString LocationField = QStringLiteral("X-Orvio-Location");
    static inline const QString AuthorizationField = QStringLiteral("Authorization");
    static inline const QString UserTagField = QStringLiteral("X-Orvio-UserTag");
    static inline const QString AcceptLanguageField = QStringLiteral("Accept-Language");
    static inline const QString ApiVersionField = QStringLiteral("X-Orvio-ApiVersion");
    static inline const QString CookieField = QStringLiteral("Cookie");
    static inline const QString FromField = QStringLiteral("From");

    HttpRequestHeaders();

    const QMap<QString, QString> &headers() const { return m_headers; }

    QString userTag() const { return m_headers.value(UserTagField); }
    // A missing tag is sent as the empty text.
    void userTag(const QString &tag) { m_headers.insert(UserTagField, tag.isNull() ? QString("") : tag); }
    QString authentication() const { return m_headers.value(AuthorizationField); }
    void authentication(const QString &header)
    {
        m_headers.insert(AuthorizationField, header.isNull() ? QString("") : header);
    }
    QString userAgent() const { return m_headers.value(UserAgentField); }
    QString acceptLanguage() const { return m_headers.value(AcceptLanguageField); }
    void acceptLanguage(const QString &language) { m_headers.insert(AcceptLanguageField, language); }
    QString apiVersion() const { return m_headers.value(ApiVersionField); }
    void apiVersion(const QString &version) { m_headers.insert(ApiVersionField, version); }
    QString location() const { return m_headers.value(LocationField); }
    void location(const QString &location) { m_headers.insert(LocationField, location); }
    QString cookie() const { return m_headers.value(CookieField); }
    // An empty cookie is not stored.
    void cookie(const QString &cookie)
    {
        if (!cookie.isEmpty())
            m_headers.insert(CookieField, cookie);
    }
    QString from() const { return m_headers.value(FromField); }
    void from(const QString &from) { m_headers.insert(FromField, from); }

    // "latitude/longitude" with six decimals of their single-precision values, then "/accuracy"
    // in whole metres when an accuracy is given.
    static QString locationLatitude(double latitude, double longitude, std::optional<double> accuracy);
    // "appKey/profile/deviceId/version".
    static QString createUserAgentString();
    // "model;system;WxH", the screen in pixels.
    static QString createProfileString();

private:
    QMap<QString, QString> m_headers;
};
