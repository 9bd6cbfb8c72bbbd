#pragma once

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

namespace platform::ui {
class ViewController;
}

class DropboxSession;

// The session's news for the storage; every call is optional.
class DropboxSessionDelegate
{
public:
    virtual ~DropboxSessionDelegate() = default;
    // The sign-in went on in the browser.
    virtual void sessionDidHandOverLinking(DropboxSession *) { }
    // The sign-in could not go on (the page is not reachable, or no browser took it).
    virtual void sessionDidCancelLinking(DropboxSession *) { }
    // The service refused a request of the user (401); the user id may be empty.
    virtual void sessionDidReceiveAuthorizationFailure(DropboxSession *, const QString &) { }
};

// The Dropbox client's session: the application's key and secret, the linking of users through
// the service's sign-in page in the browser, which comes back with the callback
// "db-<app key>://1/connect#access_token=…&uid=…&state=…", and the users linked so far with their
// tokens, kept in the credentials store only. A callback is taken only for a sign-in this session
// started, carrying that sign-in's own state, and only once. Settings (user defaults):
// "DropboxAppKey", "DropboxAppSecret", "DropboxAPIBaseURL", "DropboxContentBaseURL",
// "DropboxAuthorizeURL". Main thread only.
class DropboxSession
{
public:
    static inline const QString AppKeyKey = QStringLiteral("DropboxAppKey");
    static inline const QString AppSecretKey = QStringLiteral("DropboxAppSecret");
    static inline const QString APIBaseURLKey = QStringLiteral("DropboxAPIBaseURL");
    static inline const QString ContentBaseURLKey = QStringLiteral("DropboxContentBaseURL");
    static inline const QString AuthorizeURLKey = QStringLiteral("DropboxAuthorizeURL");
    // The credentials store entry of the linked users and their tokens.
    static inline const QString CredentialsKey = QStringLiteral("dropbox_api_credentials");
    static inline const QString CallbackHost = QStringLiteral("1");
    static inline const QString CallbackPath = QStringLiteral("/connect");

    // Reads the settings; root is the part of the service the session reaches ("dropbox").
    explicit DropboxSession(QString root);
    ~DropboxSession();
    DropboxSession(const DropboxSession &) = delete;
    DropboxSession &operator=(const DropboxSession &) = delete;

    // Registers the credentials store entry, once.
    static void load();
    // The session the client's objects use by default.
    static DropboxSession *sharedSession();
    static void setSharedSession(DropboxSession *session);

    void reloadSettings();
    const QString &appKey() const { return m_appKey; }
    const QString &appSecret() const { return m_appSecret; }
    const QString &root() const { return m_root; }
    const QUrl &apiBaseURL() const { return m_apiBaseURL; }
    const QUrl &contentBaseURL() const { return m_contentBaseURL; }
    // "db-" followed by the app key.
    QString callbackScheme() const { return QStringLiteral("db-") + m_appKey; }
    // "db-<app key>://1/connect".
    QString callbackURL() const;

    void setDelegate(DropboxSessionDelegate *delegate) { m_delegate = delegate; }
    DropboxSessionDelegate *delegate() const { return m_delegate; }

    // Starts a sign-in with a fresh state: the sign-in page opens in the browser. An earlier
    // sign-in that did not come back is replaced.
    void linkFromController(platform::ui::ViewController *controller);
    bool isLinkStarted() const { return !m_pendingState.isEmpty(); }
    // The page of the sign-in under way; null when none.
    const QUrl &pendingAuthorizeURL() const { return m_pendingURL; }
    // Takes the callback of the sign-in under way: the user is linked (last) with the token.
    // Refused without a sign-in started here, with another scheme or state, or with a refusal, a
    // missing token or user.
    bool handleOpenURL(const QUrl &url);

    QStringList userIds() const;
    bool isLinked() const { return !userIds().isEmpty(); }
    QString accessTokenForUserId(const QString &userId) const;
    void unlinkUserId(const QString &userId);
    void unlinkAll();

    // Called by the REST client when the service refuses a request of the user.
    void reportAuthorizationFailure(const QString &userId);

private:
    struct LinkedUser
    {
        QString userId;
        QString token;
    };
    QList<LinkedUser> linkedUsers() const;
    bool saveLinkedUsers(const QList<LinkedUser> &users);

    QString m_root;
    QString m_appKey;
    QString m_appSecret;
    QUrl m_apiBaseURL;
    QUrl m_contentBaseURL;
    QUrl m_authorizeURL;
    QString m_pendingState;
    QUrl m_pendingURL;
    DropboxSessionDelegate *m_delegate = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
