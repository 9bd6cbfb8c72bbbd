/*
 * Runs the authorization code grant with PKCE through a small HTTP listener. startSignIn stores a
 * fresh state and verifier and builds the page's URL; the redirect arrives in serveConnection, is
 * checked by handleRedirect, and its code goes to exchangeCode, whose response passes through
 * takeTokens to the authentication handler. Refreshing shares takeTokens but answers a queue of
 * handlers instead. A non-empty m_state is what marks a sign-in as started, so accepting a
 * redirect or cancelling clears it.
 */
#include "OAuth2CodeFlow.h"

#include "Reachability.h"
#include "Scheduler.h"
#include "platform/Application.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace platform {

namespace {

// A request line and headers larger than this are not a browser's redirect.
constexpr qsizetype OAuthMaximumRedirectRequest = 16 * 1024;

// Unpadded base64url gives 4 characters per 3 bytes: 24 bytes become 32 characters and 48 become
// 64, within the 43 to 128 that PKCE allows a verifier. None of them needs escaping in a URL or
// form.
QString oauthRandomText(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(data.begin(), data.end());
    return QString::fromLatin1(data.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

ErrorPtr oauthError(int code, const QString &description, const QString &serviceError = {})
{
    QVariantMap info;
    info.insert(Error::LocalizedDescriptionKey, description);
    // Stored under RestClient's key, so a caller reads the service's error the same way from
    // either error domain.
    if (!serviceError.isEmpty())
        info.insert(RestClient::ErrorKey, serviceError);
    return std::make_shared<Error>(OAuth2CodeFlow::ErrorDomain, code, info);
}

} // namespace

OAuth2CodeFlow::OAuth2CodeFlow(Settings settings)
    : m_settings(std::move(settings))
{ }

OAuth2CodeFlow::~OAuth2CodeFlow()
{
    // These sockets have no parent, so destroying the listener would not free them.
    closeWaitingConnections();
}

QString OAuth2CodeFlow::codeChallenge(const QString &verifier)
{
    // The hash covers the verifier's characters, not the random bytes behind them. Its 32 bytes
    // become 43 characters without padding.
    return QString::fromLatin1(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QUrl OAuth2CodeFlow::redirectURI() const
{
    if (!m_listener || !m_listener->isListening())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_listener->serverPort());
    url.setPath(m_settings.redirectPath);
    return url;
}

QUrl OAuth2CodeFlow::startSignIn(ErrorPtr *error)
{
    // Comes before the checks, so a start that fails below has still ended the earlier sign-in.
    cancelSignIn();
    // Without a network the browser would only show its own error page while the application
    // waits: the sign-in ends here with a reason the caller can show.
    const QString host = m_settings.authorizeURL.host();
    if (host.isEmpty()
        || !(ReachabilitySource::current().flagsForHost(host) & ReachabilityFlag::Reachable)) {
        setError(error, oauthError(Unreachable, QStringLiteral("The sign-in service cannot be reached.")));
        return {};
    }
    listen(error);
    if (!m_listener)
        return {};
    m_signInTimeout = std::make_unique<Timer>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Application::BrowserSignInTimeout), false, [this] {
            // An accepted redirect has already cleared the state, and then there is nothing left
            // to time out.
            if (!isSignInStarted())
                return;
            // Cancelling comes first so that the handler finds the sign-in ended; cancelSignIn
            // itself reports nothing.
            cancelSignIn();
            report(oauthError(TimedOut, QStringLiteral("The sign-in got no answer in time.")));
        });
    m_signInTimeout->start();
    // Kept as text because exchangeCode must send the same value after the listener is gone, when
    // redirectURI() returns an empty URL.
    m_redirectURI = redirectURI().toString();
    m_state = oauthRandomText(24);
    m_verifier = oauthRandomText(48);
    QUrl url = m_settings.authorizeURL;
    // Starts from the configured URL's own query, so parameters it already carries are kept.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("client_id"), m_settings.clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), m_redirectURI);
    if (!m_settings.scopes.isEmpty())
        query.addQueryItem(QStringLiteral("scope"), m_settings.scopes.join(QLatin1Char(' ')));
    query.addQueryItem(QStringLiteral("state"), m_state);
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(m_verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // Reserved characters of the values stay encoded.
    QUrlQuery encoded;
    // Decoding first gives each value exactly one round of encoding: "/callback" goes out as
    // "%2Fcallback", and the space between scopes as "%20".
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        encoded.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(encoded);
    return url;
}

// Leaves the stored tokens and a refresh in flight alone; signOut ends those itself.
void OAuth2CodeFlow::cancelSignIn()
{
    if (m_signInTimeout)
        m_signInTimeout->invalidate();
    m_state.clear();
    m_verifier.clear();
    // The member is emptied before the call, so anything cancel() sets off finds no token request
    // under way.
    if (m_tokenRequest)
        std::exchange(m_tokenRequest, nullptr)->cancel();
    stopListening();
}

void OAuth2CodeFlow::listen(ErrorPtr *error)
{
    m_listener = std::make_unique<QTcpServer>();
    // Port 0 lets the system pick a free port, which redirectURI() then reads back from the
    // listener.
    if (!m_listener->listen(QHostAddress::LocalHost, 0)) {
        setError(error, oauthError(ListenFailed, m_listener->errorString()));
        // A null listener is how startSignIn learns of the failure.
        m_listener.reset();
        return;
    }
    QObject::connect(m_listener.get(), &QTcpServer::newConnection, m_listener.get(), [this] { serveConnection(); });
}

void OAuth2CodeFlow::stopListening()
{
    // Releasing makes m_listener null at once, while the object itself is deleted later from the
    // event loop.
    if (m_listener)
        m_listener.release()->deleteLater();
    closeWaitingConnections();
}

void OAuth2CodeFlow::closeWaitingConnections()
{
    const QList<QPointer<QTcpSocket>> waiting = std::exchange(m_waitingConnections, {});
    for (const QPointer<QTcpSocket> &socket : waiting) {
        // A browser that hung up early leaves a null entry here, since its socket deleted itself
        // on disconnecting.
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
}

void OAuth2CodeFlow::serveConnection()
{
    while (QTcpSocket *socket = m_listener ? m_listener->nextPendingConnection() : nullptr) {
        // The listener goes once the answer is taken; the socket stays to send the page.
        socket->setParent(nullptr);
        // Without a parent, the socket depends on this connection to be freed once its page is
        // sent.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        m_waitingConnections.append(socket);
        // An answered socket is off the waiting list and may outlive this object. The weak pointer
        // expires with m_alive, so the lambda must test it before it touches a member.
        std::weak_ptr<bool> alive = m_alive;
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, alive] {
            if (alive.expired()) {
                socket->abort();
                socket->deleteLater();
                return;
            }
            // A request may arrive in pieces, so the bytes so far are kept on the socket until the
            // blank line that ends the headers.
            QByteArray received = socket->property("received").toByteArray() + socket->readAll();
            const bool complete = received.contains("\r\n\r\n");
            // An answered connection is no longer waiting; the end of the sign-in leaves it open
            // to send its page.
            if (complete || received.size() > OAuthMaximumRedirectRequest)
                m_waitingConnections.removeAll(socket);
            if (received.size() > OAuthMaximumRedirectRequest) {
                socket->write("HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
                socket->disconnectFromHost();
                return;
            }
            if (!complete) {
                socket->setProperty("received", received);
                return;
            }
            // "GET /callback?code=a&state=b HTTP/1.1" splits into three parts, the middle one
            // being the target.
            const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
            QByteArray status = "404 Not Found";
            QByteArray text = "Not found.";
            if (requestLine.size() == 3 && requestLine[0] == "GET") {
                QUrl url = redirectURI().resolved(QUrl::fromEncoded(requestLine[1]));
                // The path is compared without its query. Other requests, such as a browser asking
                // for /favicon.ico, get the 404 and leave the sign-in running.
                if (url.path() == m_settings.redirectPath) {
                    ErrorPtr why;
                    if (handleRedirect(url, &why)) {
                        status = "200 OK";
                        text = "Signed in. You can return to the application.";
                    } else {
                        status = "400 Bad Request";
                        text = "This sign-in was not expected.";
                    }
                }
            }
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n"
                + "Content-Length: " + QByteArray::number(text.size()) + "\r\n\r\n" + text);
            // Closes only after the written bytes have gone out; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromHost();
        });
    }
}

bool OAuth2CodeFlow::handleRedirect(const QUrl &url, ErrorPtr *error)
{
    if (m_state.isEmpty()) {
        setError(error, oauthError(NotStarted, QStringLiteral("No sign-in was started.")));
        return false;
    }
    const QUrlQuery query(url);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // A refusal changes nothing, so the sign-in's own redirect can still arrive after a stray one.
    if (state.isEmpty() || state != m_state) {
        setError(error, oauthError(StateMismatch, QStringLiteral("The sign-in answer is not this sign-in's.")));
        return false;
    }
    // Copied before the members are cleared, because the exchange still needs it. Clearing the
    // state makes the redirect usable once: a repeat is answered with NotStarted.
    const QString verifier = m_verifier;
    m_state.clear();
    m_verifier.clear();
    if (m_signInTimeout)
        m_signInTimeout->invalidate();
    stopListening();
    const QString denial = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    // An error wins over a code if both are present. The result is true even so, because the
    // redirect did belong to this sign-in; the failure goes to the handler.
    if (!denial.isEmpty() || code.isEmpty()) {
        report(denial.isEmpty() ? oauthError(MissingCode, QStringLiteral("The sign-in answer has no code."))
                                : oauthError(Denied, QStringLiteral("The sign-in was refused."), denial));
        return true;
    }
    exchangeCode(code, verifier);
    return true;
}

void OAuth2CodeFlow::exchangeCode(const QString &code, const QString &verifier)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    // Encoded by hand because a form reader takes a bare "+" for a space: "a+b" is sent as
    // "a%2Bb".
    form.addQueryItem(QStringLiteral("code"), QString::fromLatin1(QUrl::toPercentEncoding(code)));
    // The redirect URI must be the one the page was opened with.
    form.addQueryItem(QStringLiteral("redirect_uri"), QString::fromLatin1(QUrl::toPercentEncoding(m_redirectURI)));
    form.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_settings.clientId)));
    // A client without a secret leaves the field out instead of sending it empty.
    if (!m_settings.clientSecret.isEmpty())
        form.addQueryItem(
            QStringLiteral("client_secret"), QString::fromLatin1(QUrl::toPercentEncoding(m_settings.clientSecret)));
    form.addQueryItem(QStringLiteral("code_verifier"), verifier);
    m_tokenRequest = m_client.postForm(m_settings.tokenURL, form, [this](const RestResponse &response) {
        m_tokenRequest.reset();
        // Stays null when takeTokens succeeds, which is how the handler recognises success.
        ErrorPtr error;
        takeTokens(response, &error);
        report(error);
    });
}

bool OAuth2CodeFlow::takeTokens(const RestResponse &response, ErrorPtr *error)
{
    if (response.error) {
        const QString serviceError = response.error->userInfo().value(RestClient::ErrorKey).toString();
        // Only a RestClient error that carries the service's own error becomes TokenRefused.
        // Others, such as a failed connection, pass through unchanged so that the caller can tell
        // them apart.
        setError(error,
            serviceError.isEmpty() || response.error->domain() != RestClient::ErrorDomain
                ? response.error
                : oauthError(TokenRefused, QStringLiteral("The service refused the tokens."), serviceError));
        return false;
    }
    const QJsonObject object = response.json.object();
    const QString access = object.value(QStringLiteral("access_token")).toString();
    // Nothing has been stored yet, so a failed answer leaves the previous tokens in place.
    if (access.isEmpty()) {
        setError(error, oauthError(TokenRefused, QStringLiteral("The service answered no access token.")));
        return false;
    }
    m_accessToken = access;
    const QString refresh = object.value(QStringLiteral("refresh_token")).toString();
    // A service may omit the refresh token when it keeps the old one valid, so an absent one must
    // not erase it.
    if (!refresh.isEmpty())
        m_refreshToken = refresh;
    // Runs once both tokens are stored, and before the sign-in or refresh callers hear the
    // outcome.
    if (m_tokensHandler)
        m_tokensHandler();
    return true;
}

void OAuth2CodeFlow::report(const ErrorPtr &error)
{
    if (m_authenticationHandler)
        m_authenticationHandler(error);
}

void OAuth2CodeFlow::signOut()
{
    cancelSignIn();
    // Dropped unreported: a refreshed token must not come back after the sign-out.
    m_refreshRequest.reset();
    m_accessToken.clear();
    m_refreshToken.clear();
    // The list is emptied before the handlers run. One that calls refreshTokens again joins a new
    // list and, with the tokens already cleared, gets NoRefreshToken.
    const QList<Handler> handlers = std::exchange(m_refreshHandlers, {});
    for (const Handler &waiting : handlers)
        waiting(oauthError(SignedOut, QStringLiteral("Signed out.")));
}

void OAuth2CodeFlow::refreshTokens(Handler handler)
{
    if (handler)
        m_refreshHandlers.append(std::move(handler));
    // One request serves all who ask meanwhile: three calls during a refresh share its single
    // answer.
    if (m_refreshRequest)
        return;
    if (m_refreshToken.isEmpty()) {
        const QList<Handler> handlers = std::exchange(m_refreshHandlers, {});
        // Carries the standard OAuth code for a refused grant, so callers can treat a missing
        // token like one the service rejected.
        for (const Handler &waiting : handlers)
            waiting(oauthError(NoRefreshToken, QStringLiteral("No refresh token."), QStringLiteral("invalid_grant")));
        return;
    }
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), QString::fromLatin1(QUrl::toPercentEncoding(m_refreshToken)));
    form.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_settings.clientId)));
    if (!m_settings.clientSecret.isEmpty())
        form.addQueryItem(
            QStringLiteral("client_secret"), QString::fromLatin1(QUrl::toPercentEncoding(m_settings.clientSecret)));
    m_refreshRequest = m_client.postForm(m_settings.tokenURL, form, [this](const RestResponse &response) {
        // Reset before the handlers run, so that one asking for another refresh starts a new
        // request instead of waiting on this finished one.
        m_refreshRequest.reset();
        ErrorPtr error;
        takeTokens(response, &error);
        const QList<Handler> handlers = std::exchange(m_refreshHandlers, {});
        for (const Handler &waiting : handlers)
            waiting(error);
    });
}

} // namespace platform
