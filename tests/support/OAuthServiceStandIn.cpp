/*
 * Plays an OAuth 2 provider and a token-protected API in memory. An authorize request that passes
 * the checks yields a code bound to its redirect URI and PKCE challenge; the token endpoint trades
 * the code for an access and a refresh token; the access token then opens the API paths, which a
 * subclass answers through answerApi(). The test's thread and the server's share the tables and
 * logs, so the public functions that touch these take m_mutex, while answer() holds it for a whole
 * request and the private helpers expect it held.
 */
#include "OAuthServiceStandIn.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMutexLocker>
#include <QtNetwork/QHostAddress>

namespace testsupport {

namespace {

// The S256 challenge of PKCE: the verifier's SHA-256 digest in URL-safe Base64. The padding has to
// go, or the 43 characters would not equal those a conforming client sends.
QString oauthStandInChallenge(const QString &verifier)
{
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A missing item reads as an empty string, so the callers treat an absent field like an empty one.
// QUrlQuery leaves a "+" as it is; a space has to arrive as %20.
QString oauthStandInValue(const QUrlQuery &query, const QString &name)
{
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

OAuthServiceStandIn::OAuthServiceStandIn(QString serviceName, QString apiPrefix, QString clientId, QString clientSecret)
    : m_signInPage(std::move(serviceName), SignInPage::TestAccount)
    , m_apiPrefix(std::move(apiPrefix))
    , m_clientId(std::move(clientId))
    , m_clientSecret(std::move(clientSecret))
{
    m_server.setFallback([this](const HttpRequest &request) { return answer(request); });
}

OAuthServiceStandIn::~OAuthServiceStandIn() = default;

QUrl OAuthServiceStandIn::apiBaseURL() const
{
    return m_server.url(m_apiPrefix + QLatin1Char('/'));
}

HttpResponse OAuthServiceStandIn::json(int status, const QByteArray &body)
{
    return LocalHttpServer::text(status, body, "application/json");
}

HttpResponse OAuthServiceStandIn::unauthorized() const
{
    return json(401, R"({"error":"invalid_token"})");
}

HttpResponse OAuthServiceStandIn::refuse(int status, const QByteArray &body, const QString &reason)
{
    m_lastRefusal = reason;
    return json(status, body);
}

// Only takes the lock. The sign-in page's callback in answer() reaches redirectLocked() with the
// lock already held, and as QMutex is not recursive, locking there again would deadlock.
QUrl OAuthServiceStandIn::browserRedirectFor(const QUrl &authorizeURL, bool deny)
{
    QMutexLocker lock(&m_mutex);
    return redirectLocked(authorizeURL, deny);
}

QString OAuthServiceStandIn::authorizeProblemLocked(const QUrl &authorizeURL) const
{
    const QUrlQuery query(authorizeURL);
    if (authorizeURL.path() != QString::fromLatin1(AuthorizePath)
        || oauthStandInValue(query, QStringLiteral("client_id")) != m_clientId
        || oauthStandInValue(query, QStringLiteral("response_type")) != QLatin1String("code")
        || oauthStandInValue(query, QStringLiteral("code_challenge_method")) != QLatin1String("S256")
        || oauthStandInValue(query, QStringLiteral("code_challenge")).isEmpty())
        return QStringLiteral("authorize: bad request");
    const QUrl back(oauthStandInValue(query, QStringLiteral("redirect_uri")));
    if (!isRegisteredRedirect(back))
        return QStringLiteral("authorize: redirect URI not registered: ") + back.toString();
    return QString();
}

QUrl OAuthServiceStandIn::redirectLocked(const QUrl &authorizeURL, bool deny)
{
    const QUrlQuery query(authorizeURL);
    // Logged before the check, so refused requests appear in authorizeRequests() too.
    m_authorizeRequests.append(query);
    const QString problem = authorizeProblemLocked(authorizeURL);
    if (!problem.isEmpty()) {
        m_lastRefusal = problem;
        return {};
    }
    QUrl back(oauthStandInValue(query, QStringLiteral("redirect_uri")));
    // Starts from the redirect URI's own query, whose items are kept.
    QUrlQuery answer(back);
    if (deny) {
        answer.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    } else {
        // Codes and both kinds of token share one serial: a first sign-in gives code-1, then
        // access-2 and refresh-3.
        const QString code = QStringLiteral("code-%1").arg(++m_serial);
        m_codes.insert(code,
            { oauthStandInValue(query, QStringLiteral("redirect_uri")),
                oauthStandInValue(query, QStringLiteral("code_challenge")), false });
        answer.addQueryItem(QStringLiteral("code"), code);
    }
    // addQueryItem() expects percent-encoded text, so the decoded state is encoded again: "a&b"
    // goes out as "a%26b" and does not split into two items.
    if (query.hasQueryItem(QStringLiteral("state")))
        answer.addQueryItem(QStringLiteral("state"),
            QString::fromLatin1(QUrl::toPercentEncoding(oauthStandInValue(query, QStringLiteral("state")))));
    back.setQuery(answer);
    m_lastRefusal.clear();
    return back;
}

void OAuthServiceStandIn::setRegisteredRedirect(const QUrl &redirect)
{
    QMutexLocker lock(&m_mutex);
    m_registeredRedirect = redirect;
}

bool OAuthServiceStandIn::isRegisteredRedirect(const QUrl &redirect) const
{
    if (!redirect.isValid() || redirect.scheme() != m_registeredRedirect.scheme()
        || redirect.host() != m_registeredRedirect.host() || redirect.path() != m_registeredRedirect.path()
        || redirect.hasFragment())
        return false;
    const bool loopback = QHostAddress(redirect.host()).isLoopback();
    return loopback || redirect.port() == m_registeredRedirect.port();
}

// Failures queue up per path and each is used once: two for "me" answer the next two calls, the
// third is served normally. answer() looks here after the token check, so a call with a bad token
// uses none up.
void OAuthServiceStandIn::failNext(const QString &apiPath, const Failure &failure)
{
    QMutexLocker lock(&m_mutex);
    m_failures[apiPath].append(failure);
}

void OAuthServiceStandIn::expireAccessTokens()
{
    QMutexLocker lock(&m_mutex);
    // Refresh tokens stay valid, so a client can still get a new pair, and m_accessTokenOrder
    // keeps the expired tokens for issuedAccessTokens().
    m_accessTokens.clear();
}

void OAuthServiceStandIn::setRefreshRefused(bool refused)
{
    QMutexLocker lock(&m_mutex);
    m_refreshRefused = refused;
}

QString OAuthServiceStandIn::issueRefreshToken()
{
    QMutexLocker lock(&m_mutex);
    const QString token = QStringLiteral("refresh-%1").arg(++m_serial);
    m_refreshTokens.insert(token);
    return token;
}

QString OAuthServiceStandIn::issueAccessToken()
{
    QMutexLocker lock(&m_mutex);
    const QString token = QStringLiteral("access-%1").arg(++m_serial);
    m_accessTokens.insert(token);
    m_accessTokenOrder << token;
    return token;
}

QStringList OAuthServiceStandIn::issuedAccessTokens() const
{
    QMutexLocker lock(&m_mutex);
    return m_accessTokenOrder;
}

QList<QUrlQuery> OAuthServiceStandIn::authorizeRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_authorizeRequests;
}

QList<QUrlQuery> OAuthServiceStandIn::tokenRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_tokenRequests;
}

QStringList OAuthServiceStandIn::apiLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_apiLog;
}

QString OAuthServiceStandIn::lastRefusal() const
{
    QMutexLocker lock(&m_mutex);
    return m_lastRefusal;
}

void OAuthServiceStandIn::setDownload(const QString &key, const QByteArray &body)
{
    QMutexLocker lock(&m_mutex);
    m_downloads.insert(key, body);
}

QUrl OAuthServiceStandIn::downloadURL(const QString &key) const
{
    // The key is encoded whole, slashes included: "a/b" becomes "a%2Fb", and answer() decodes it
    // before the lookup.
    return m_server.url(QString::fromLatin1(DownloadPath) + QString::fromLatin1(QUrl::toPercentEncoding(key)));
}

// The lock is held until the answer is built, through the call to answerApi(), so an override must
// not call the public functions that lock. Downloads are served ahead of the token check and need
// no bearer token.
HttpResponse OAuthServiceStandIn::answer(const HttpRequest &request)
{
    QMutexLocker lock(&m_mutex);
    const QString path = QUrl::fromPercentEncoding(request.path());
    if (request.path() == TokenPath)
        return answerToken(request);
    // A browser at the sign-in page: the form, and once the account has signed in, back with the
    // code and state.
    if (request.path() == AuthorizePath) {
        const QUrl page = m_server.url(QString::fromUtf8(request.target));
        const QString problem = authorizeProblemLocked(page);
        if (!problem.isEmpty())
            m_lastRefusal = problem;
        return m_signInPage.answer(request, problem, [&] { return redirectLocked(page, false); });
    }
    if (request.path().startsWith(DownloadPath)) {
        const QString key = path.mid(DownloadPath.size());
        if (!m_downloads.contains(key))
            return refuse(404, R"({"error":"not_found"})", QStringLiteral("download: unknown ") + key);
        m_lastRefusal.clear();
        return LocalHttpServer::text(200, m_downloads.value(key), "application/octet-stream");
    }
    const QString prefix = m_apiPrefix + QLatin1Char('/');
    if (!path.startsWith(prefix))
        return refuse(404, R"({"error":"not_found"})", QStringLiteral("no such path: ") + path);
    const QByteArray target = request.target;
    const qsizetype mark = target.indexOf('?');
    const QUrlQuery query(mark < 0 ? QString() : QString::fromUtf8(target.mid(mark + 1)));
    const QString apiPath = path.mid(prefix.size());
    // Logged ahead of the token check, so refused calls appear as well; the path is decoded, the
    // query is as it came.
    m_apiLog << QString::fromLatin1(request.method) + QLatin1Char(' ') + apiPath
            + (mark < 0 ? QString() : QLatin1Char('?') + QString::fromUtf8(target.mid(mark + 1)));
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Bearer ")
        || !m_accessTokens.contains(QString::fromLatin1(authorization.mid(7)))) {
        m_lastRefusal = QStringLiteral("no valid bearer token for ") + apiPath;
        return unauthorized();
    }
    auto failures = m_failures.find(apiPath);
    if (failures != m_failures.end() && !failures->isEmpty()) {
        const Failure failure = failures->takeFirst();
        m_lastRefusal = QStringLiteral("scripted failure of ") + apiPath;
        return json(failure.status, failure.body);
    }
    // Cleared before the subclass answers, so a 404 from answerApi() leaves lastRefusal() empty.
    m_lastRefusal.clear();
    QStringList segments;
    // Split first, decode after: "a%2Fb/files" gives "a/b" and "files", where the decoded path
    // would fall into three. The prefix is cut off the raw path by length, so it must arrive
    // without escapes.
    const QStringList raw = QString::fromLatin1(request.path()).mid(prefix.size()).split(QLatin1Char('/'));
    for (const QString &segment : raw)
        segments << QUrl::fromPercentEncoding(segment.toLatin1());
    return answerApi(request, segments, query);
}

// Adds a pair without revoking earlier access tokens. The lifetime of 3600 seconds is only
// announced; tokens stop working through expireAccessTokens(), not by time.
HttpResponse OAuthServiceStandIn::tokens()
{
    const QString access = QStringLiteral("access-%1").arg(++m_serial);
    const QString refresh = QStringLiteral("refresh-%1").arg(++m_serial);
    m_accessTokens.insert(access);
    m_accessTokenOrder << access;
    m_refreshTokens.insert(refresh);
    QJsonObject object;
    object.insert(QStringLiteral("access_token"), access);
    object.insert(QStringLiteral("refresh_token"), refresh);
    object.insert(QStringLiteral("token_type"), QStringLiteral("bearer"));
    object.insert(QStringLiteral("expires_in"), 3600);
    m_lastRefusal.clear();
    return json(200, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The first failed check answers. A request that is not a form-encoded POST is refused before it
// reaches m_tokenRequests; one with a wrong client is logged.
HttpResponse OAuthServiceStandIn::answerToken(const HttpRequest &request)
{
    if (request.method != "POST")
        return refuse(405, R"({"error":"invalid_request"})", QStringLiteral("token: not a POST"));
    // The token request's parameters come form-encoded in the body.
    const QByteArray contentType = request.header("Content-Type").split(';').constFirst().trimmed().toLower();
    if (contentType != "application/x-www-form-urlencoded")
        return refuse(400, R"({"error":"invalid_request"})",
            QStringLiteral("token: content type ") + QString::fromLatin1(request.header("Content-Type")));
    const QUrlQuery form(QString::fromUtf8(request.body));
    m_tokenRequests.append(form);
    if (oauthStandInValue(form, QStringLiteral("client_id")) != m_clientId
        || oauthStandInValue(form, QStringLiteral("client_secret")) != m_clientSecret)
        return refuse(401, R"({"error":"invalid_client"})", QStringLiteral("token: wrong client"));
    const QString grant = oauthStandInValue(form, QStringLiteral("grant_type"));
    if (grant == QLatin1String("authorization_code")) {
        auto code = m_codes.find(oauthStandInValue(form, QStringLiteral("code")));
        if (code == m_codes.end() || code->used)
            return refuse(400, R"({"error":"invalid_grant"})", QStringLiteral("token: unknown or used code"));
        // Marked before the remaining checks, so a failed exchange spends the code too: after a
        // wrong verifier, the same code with the right one is refused as used.
        code->used = true;
        if (code->redirectURI != oauthStandInValue(form, QStringLiteral("redirect_uri")))
            return refuse(400, R"({"error":"invalid_grant"})", QStringLiteral("token: another redirect URI"));
        if (code->challenge != oauthStandInChallenge(oauthStandInValue(form, QStringLiteral("code_verifier"))))
            return refuse(400, R"({"error":"invalid_grant"})", QStringLiteral("token: verifier does not match"));
        return tokens();
    }
    if (grant == QLatin1String("refresh_token")) {
        const QString token = oauthStandInValue(form, QStringLiteral("refresh_token"));
        // remove() both tests and spends the token, so a refresh token works once and the client
        // must store the new one. While refreshes are refused, the || stops before it and the
        // token is kept.
        if (m_refreshRefused || !m_refreshTokens.remove(token))
            return refuse(400, R"({"error":"invalid_grant"})", QStringLiteral("token: refresh refused"));
        return tokens();
    }
    return refuse(400, R"({"error":"unsupported_grant_type"})", QStringLiteral("token: grant ") + grant);
}

} // namespace testsupport
