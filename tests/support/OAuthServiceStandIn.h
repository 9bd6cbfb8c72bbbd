#pragma once

#include "LocalHttpServer.h"
#include "SignInPage.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>

#include <optional>

namespace testsupport {

// The base of the online storage services' stand-ins, on a loopback port: an authorize page, a
// sign-in form for the test account, that sends the browser back to the registered redirect URI
// with a code and the state it was given (a request with another client or redirect URI is refused
// on the page, no form shown), a
// token endpoint that takes form-encoded requests only, exchanges a code (checking client, redirect
// URI and PKCE verifier) and refreshes tokens, a bearer check in front of every API call, scripted failures, and file bodies. The
// server logs every request. Handlers run on the server's thread, under the stand-in's lock.
class OAuthServiceStandIn
{
public:
    static inline const QByteArray AuthorizePath = "/oauth/authorize";
    static inline const QByteArray TokenPath = "/oauth/token";
    static inline const QByteArray DownloadPath = "/download/";

    struct Failure
    {
        int status = 500;
        QByteArray body;
    };

    OAuthServiceStandIn(QString serviceName, QString apiPrefix, QString clientId, QString clientSecret);
    virtual ~OAuthServiceStandIn();
    OAuthServiceStandIn(const OAuthServiceStandIn &) = delete;
    OAuthServiceStandIn &operator=(const OAuthServiceStandIn &) = delete;

    LocalHttpServer &server() { return m_server; }
    QUrl apiBaseURL() const;
    QUrl authorizeURL() const { return m_server.url(QString::fromLatin1(AuthorizePath)); }
    QUrl tokenURL() const { return m_server.url(QString::fromLatin1(TokenPath)); }

    // The sign-in form at the authorize page: its account and password.
    const SignInPage &signInPage() const { return m_signInPage; }

    // Where a browser is sent once the test account has signed in on the page (or, with deny set,
    // once the person refused: "error=access_denied"); null when the page refused the request.
    QUrl browserRedirectFor(const QUrl &authorizeURL, bool deny = false);

    // The redirect address registered for the application: the sign-in page sends the browser back
    // only there. A loopback address matches on any port, as a native application's listener
    // takes the port it gets. By default http://127.0.0.1/callback.
    void setRegisteredRedirect(const QUrl &redirect);

    // The next answers of the path (below the API prefix, without the query), in order.
    void failNext(const QString &apiPath, const Failure &failure);
    // Every access token issued so far answers 401 from now on.
    void expireAccessTokens();
    // Refresh grants answer "invalid_grant" from now on.
    void setRefreshRefused(bool refused);
    // A refresh token the stand-in accepts, as one left from an earlier sign-in.
    QString issueRefreshToken();
    // An access token the stand-in accepts, as a sign-in that hands the token over directly gives.
    QString issueAccessToken();
    QStringList issuedAccessTokens() const;
    // The authorize requests' parameters, in order.
    QList<QUrlQuery> authorizeRequests() const;
    // The token requests' form fields, in order.
    QList<QUrlQuery> tokenRequests() const;
    // Requests below the API prefix: "<METHOD> <path below the prefix>[?query]", in order.
    QStringList apiLog() const;
    // Why the last request was refused; empty when it was served.
    QString lastRefusal() const;

    // File bodies served at DownloadPath + key.
    void setDownload(const QString &key, const QByteArray &body);
    QUrl downloadURL(const QString &key) const;

protected:
    // A call below the API prefix, its bearer token checked. Path segments are percent-decoded.
    virtual HttpResponse answerApi(const HttpRequest &request, const QStringList &segments, const QUrlQuery &query) = 0;
    // The answer to a call without a valid token.
    virtual HttpResponse unauthorized() const;
    static HttpResponse json(int status, const QByteArray &body);

    mutable QMutex m_mutex;

private:
    HttpResponse answer(const HttpRequest &request);
    HttpResponse answerToken(const HttpRequest &request);
    QUrl redirectLocked(const QUrl &authorizeURL, bool deny);
    QString authorizeProblemLocked(const QUrl &authorizeURL) const;
    bool isRegisteredRedirect(const QUrl &redirect) const;
    HttpResponse tokens();
    HttpResponse refuse(int status, const QByteArray &body, const QString &reason);

    struct IssuedCode
    {
        QString redirectURI;
        QString challenge;
        bool used = false;
    };

    SignInPage m_signInPage;
    QString m_apiPrefix;
    QString m_clientId;
    QString m_clientSecret;
    QUrl m_registeredRedirect { QStringLiteral("http://127.0.0.1/callback") };
    QHash<QString, IssuedCode> m_codes;
    QSet<QString> m_accessTokens;
    QStringList m_accessTokenOrder;
    QSet<QString> m_refreshTokens;
    bool m_refreshRefused = false;
    QHash<QString, QList<Failure>> m_failures;
    QList<QUrlQuery> m_authorizeRequests;
    QList<QUrlQuery> m_tokenRequests;
    QStringList m_apiLog;
    QString m_lastRefusal;
    QHash<QString, QByteArray> m_downloads;
    quint64 m_serial = 0;
    LocalHttpServer m_server;
};

} // namespace testsupport
