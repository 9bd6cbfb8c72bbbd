#pragma once

#include "platform/Error.h"
#include "platform/NoteStoreClient.h"

#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform {
class RestClient;
class RestRequest;
class Timer;
}

namespace platform::notes {

// The signed-in session with the notes service. Sign-in is OAuth 1.0a in the system browser: a
// temporary token from the service, the user's consent on the service's page, and the browser
// sent back to "en-<consumer key>://response" with a verifier, exchanged for the account's token,
// which also names the account's note store. Requests are signed in plain text (the secrets over
// TLS only). The token and note store address live in the keychain, never in the user defaults.
// Main thread only.
class NoteStoreSession
{
public:
    struct Settings
    {
        // The service's base address: https, or a loopback address for tests.
        QUrl serviceURL;
        QString consumerKey;
        QString consumerSecret;
    };

    using Completion = std::function<void(const ErrorPtr &)>;
    // Opens a page in the browser; false when it could not.
    using OpenURL = std::function<bool(const QUrl &)>;

    static inline const QString CallbackHost = QStringLiteral("response");
    // Paths below the service address.
    static inline const QString OAuthPath = QStringLiteral("/oauth");
    static inline const QString AuthorizePath = QStringLiteral("/OAuth.action");
    static inline const QString UserStorePath = QStringLiteral("/edam/user");
    // Where the keychain keeps the credentials (account: the service's host).
    static inline const QString KeychainService = QStringLiteral("orvio.notes-service");

    static NoteStoreSession &sharedSession();
    NoteStoreSession();
    ~NoteStoreSession();
    NoteStoreSession(const NoteStoreSession &) = delete;
    NoteStoreSession &operator=(const NoteStoreSession &) = delete;

    // Takes the settings and the credentials the keychain holds for that service.
    void setupSharedSession(const Settings &settings);
    const Settings &settings() const { return m_settings; }
    QString consumerKey() const { return m_settings.consumerKey; }
    // "en-" and the consumer key: the scheme of the sign-in callback.
    QString callbackScheme() const;

    // Starts a sign-in; the completion runs once: null when signed in, SignInCancelled when the
    // user turned it down, else why it failed. A sign-in already under way is ended as cancelled.
    void authenticate(const OpenURL &openURL, Completion completion);
    bool isAuthenticating() const { return static_cast<bool>(m_completion); }
    // The person gives up on the sign-in under way: it ends as SignInCancelled, and its callback
    // is refused.
    void cancelAuthentication();
    // The browser's return. Accepted only with our scheme, during a sign-in, and carrying the
    // temporary token this session asked for.
    bool handleOpenURL(const QUrl &url);
    // The browser's return arrives through handleOpenURL; a sign-in whose page gets no answer
    // within the browser sign-in time-out fails. Coming back to the application ends nothing: the
    // person may switch windows while signing in.
    void applicationDidBecomeActive() { }

    bool isAuthenticated() const { return !m_token.isEmpty() && m_noteStoreURL.isValid(); }
    QString authenticationToken() const { return m_token; }
    std::shared_ptr<NoteStore> noteStore() const;
    UserStore &userStore();
    // Forgets the credentials (here and in the keychain) and any sign-in under way.
    void logout();

    // The signature of a request: the consumer secret and the token secret, joined by "&".
    static QString plainTextSignature(const QString &consumerSecret, const QString &tokenSecret);

private:
    QUrl oauthURL(const QList<QPair<QString, QString>> &parameters, const QString &tokenSecret) const;
    void onTemporaryToken(const QByteArray &body, const ErrorPtr &error, const OpenURL &openURL);
    void onAccessToken(const QByteArray &body, const ErrorPtr &error);
    void finish(const ErrorPtr &error);
    bool acceptableNoteStoreURL(const QUrl &url) const;
    void loadCredentials();
    void storeCredentials();
    QVariantMap keychainQuery() const;

    Settings m_settings;
    std::unique_ptr<RestClient> m_client;
    std::shared_ptr<RestRequest> m_request;
    std::unique_ptr<UserStore> m_userStore;
    Completion m_completion;
    QString m_temporaryToken;
    // The sign-in page was handed to the browser and its answer has not come back.
    bool m_waitingForBrowser = false;
    std::unique_ptr<Timer> m_browserTimeout;
    QString m_temporarySecret;
    QString m_token;
    QUrl m_noteStoreURL;
};

} // namespace platform::notes
