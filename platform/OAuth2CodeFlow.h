#pragma once

#include "platform/Error.h"
#include "platform/RestClient.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace platform {

class Timer;

// OAuth 2 authorization code grant for an installed application: the sign-in page opens in the
// system browser, which comes back to a listener on the loopback address. Every sign-in carries a
// fresh "state" and a PKCE verifier (S256); a redirect is taken only while a sign-in is started and
// only with its own state. Holds the tokens in memory; keeping them is the caller's (in the
// keychain). Main thread only.
class OAuth2CodeFlow
{
public:
    static inline const QString ErrorDomain = QStringLiteral("OAuth2ErrorDomain");
    enum ErrorCode {
        NotStarted = 1,
        StateMismatch = 2,
        MissingCode = 3,
        Denied = 4,
        TokenRefused = 5,
        NoRefreshToken = 6,
        ListenFailed = 7,
        Unreachable = 8,
        // No redirect came within the browser sign-in time-out.
        TimedOut = 9,
        // Signed out while the request waited for new tokens.
        SignedOut = 10,
    };

    struct Settings
    {
        QUrl authorizeURL;
        QUrl tokenURL;
        QString clientId;
        QString clientSecret;
        QStringList scopes;
        // The path the loopback listener answers.
        QString redirectPath = QStringLiteral("/callback");
    };

    using Handler = std::function<void(const ErrorPtr &)>;

    explicit OAuth2CodeFlow(Settings settings);
    ~OAuth2CodeFlow();
    OAuth2CodeFlow(const OAuth2CodeFlow &) = delete;
    OAuth2CodeFlow &operator=(const OAuth2CodeFlow &) = delete;

    const Settings &settings() const { return m_settings; }
    void setSettings(const Settings &settings) { m_settings = settings; }

    // Starts a sign-in: listens on the loopback address and answers the page to open (null with
    // the reason when the sign-in page's host is not reachable now or the listener cannot start).
    // A sign-in already started is replaced. Without a redirect within the browser sign-in
    // time-out the sign-in ends, and the authentication handler hears TimedOut.
    QUrl startSignIn(ErrorPtr *error = nullptr);
    // Forgets the started sign-in; a late redirect is refused, and browser connections that sent
    // no full request yet are closed.
    void cancelSignIn();
    bool isSignInStarted() const { return !m_state.isEmpty(); }
    QUrl redirectURI() const;

    // The browser's redirect. Refused (false, with the reason) without a started sign-in, or with
    // a missing or different state; otherwise the sign-in ends, and an authorization code is
    // exchanged for tokens. Either way the sign-in's outcome goes to the authentication handler.
    bool handleRedirect(const QUrl &url, ErrorPtr *error = nullptr);

    // New tokens from the refresh token; the handler gets null on success.
    void refreshTokens(Handler handler);
    // Signing out: the sign-in under way and a refresh in flight end (its answer is dropped, so no
    // token comes back and the tokens handler is not called; those waiting for it hear SignedOut),
    // and the tokens are forgotten.
    void signOut();
    bool isRefreshing() const { return static_cast<bool>(m_refreshRequest); }

    const QString &accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }
    const QString &refreshToken() const { return m_refreshToken; }
    void setRefreshToken(const QString &token) { m_refreshToken = token; }

    // The sign-in's outcome: null when tokens came, else why not (the user's denial included).
    void setAuthenticationHandler(Handler handler) { m_authenticationHandler = std::move(handler); }
    // Every time new tokens arrive, by sign-in or refresh.
    void setTokensHandler(std::function<void()> handler) { m_tokensHandler = std::move(handler); }

    // The S256 challenge of a verifier.
    static QString codeChallenge(const QString &verifier);

private:
    void listen(ErrorPtr *error);
    void stopListening();
    void closeWaitingConnections();
    void serveConnection();
    void exchangeCode(const QString &code, const QString &verifier);
    bool takeTokens(const RestResponse &response, ErrorPtr *error);
    void report(const ErrorPtr &error);

    Settings m_settings;
    RestClient m_client;
    std::unique_ptr<QTcpServer> m_listener;
    std::unique_ptr<Timer> m_signInTimeout;
    // Accepted connections whose request has not fully arrived.
    QList<QPointer<QTcpSocket>> m_waitingConnections;
    QString m_state;
    QString m_verifier;
    QString m_redirectURI;
    QString m_accessToken;
    QString m_refreshToken;
    RestRequestPtr m_tokenRequest;
    RestRequestPtr m_refreshRequest;
    QList<Handler> m_refreshHandlers;
    Handler m_authenticationHandler;
    std::function<void()> m_tokensHandler;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
