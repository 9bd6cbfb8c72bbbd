#pragma once

#include "platform/Error.h"
#include "platform/RestClient.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform {

class Timer;

// Our client of the social network's graph: a session signed in through the system browser,
// which comes back to "fb<app id>://authorize#access_token=...&state=...", and graph requests made
// with the session's token. The token is kept only in the keychain. Settings (user defaults):
// "FacebookAppID", "FacebookGraphURL", "FacebookDialogURL". Main thread only.
namespace SocialGraph {

inline const QString ErrorDomain = QStringLiteral("SocialGraphErrorDomain");
enum ErrorCode {
    // An answer that is not a JSON object.
    InvalidAnswer = 1,
    LoginFailed = 2,
    HTTPError = 5,
    Cancelled = 6,
};
// User-info keys of the client's errors.
inline const QString HTTPStatusCodeKey = QStringLiteral("HTTPStatusCode");
inline const QString ParsedJSONResponseKey = QStringLiteral("ParsedJSONResponse");

inline const QString AppIDKey = QStringLiteral("FacebookAppID");
inline const QString GraphURLKey = QStringLiteral("FacebookGraphURL");
inline const QString DialogURLKey = QStringLiteral("FacebookDialogURL");
// The keychain item of the token.
inline const QString KeychainService = QStringLiteral("orvio.socialgraph");
inline const QString KeychainAccount = QStringLiteral("access_token");

QString appID();
QUrl graphURL();
QUrl dialogURL();
// "fb" followed by the app identifier.
QString returnURLScheme();

} // namespace SocialGraph

class SocialGraphSession
{
public:
    enum State {
        Created = 0,
        CreatedTokenLoaded = 1,
        Opening = 2,
        Open = 512,
        ClosedLoginFailed = 257,
        Closed = 258,
    };
    // The only login behaviour: the sign-in page in the system browser.
    static constexpr int LoginBehaviourBrowser = 1;

    using StateHandler = std::function<void(SocialGraphSession *, State, const ErrorPtr &)>;
    using Opener = std::function<bool(const QUrl &)>;

    // Loads a stored token: the state is then CreatedTokenLoaded.
    explicit SocialGraphSession(QStringList permissions);
    ~SocialGraphSession();
    SocialGraphSession(const SocialGraphSession &) = delete;
    SocialGraphSession &operator=(const SocialGraphSession &) = delete;

    static SocialGraphSession *activeSession();
    static void setActiveSession(SocialGraphSession *session);

    State state() const { return m_state; }
    bool isOpen() const { return m_state == Open; }
    const QStringList &permissions() const { return m_permissions; }
    const QString &accessToken() const { return m_accessToken; }
    // The state of the sign-in the browser must bring back; empty without one.
    const QString &pendingState() const { return m_pendingState; }

    // Opens with the stored token; the handler hears every later change of state.
    void open(StateHandler handler);
    // Opens the sign-in page with the opener; the outcome comes with the return URL.
    void openWithLoginBehaviour(int behaviour, const Opener &opener, StateHandler handler);
    void close();
    void closeAndClearTokenInformation();

    // The browser's return. Taken (true) only for a sign-in of this session with its own state.
    bool handleOpenURL(const QUrl &url, const QString &sourceApplication);
    // A sign-in left for the browser ends with its return URL, or fails when none came within the
    // browser sign-in time-out. Coming back to the application, or leaving it, ends nothing: the
    // person may switch windows while signing in.
    void handleDidBecomeActive() { }
    void applicationDidEnterBackground() { }

private:
    void setState(State state, const ErrorPtr &error);

    QStringList m_permissions;
    State m_state = Created;
    QString m_accessToken;
    QString m_pendingState;
    StateHandler m_handler;
    std::unique_ptr<Timer> m_browserTimeout;
};

class SocialGraphRequestConnection
{
public:
    using Completion = std::function<void(SocialGraphRequestConnection *, const QJsonValue &result, const ErrorPtr &)>;

    SocialGraphRequestConnection();
    ~SocialGraphRequestConnection();
    SocialGraphRequestConnection(const SocialGraphRequestConnection &) = delete;
    SocialGraphRequestConnection &operator=(const SocialGraphRequestConnection &) = delete;

    // A graph path ("/me/albums", "/<id>/photos?offset=25") with the session's token.
    void addRequest(SocialGraphSession *session, const QString &graphPath, Completion completion);
    void start();
    // Drops the answers still due; their completions are never called.
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // The signed-in user's own record ("/me") of the active session.
    static std::shared_ptr<SocialGraphRequestConnection> startForMe(Completion completion);

    // The error a graph answer stands for; null for a good one.
    static ErrorPtr errorForResponse(const RestResponse &response);

private:
    struct Pending
    {
        QString token;
        QString graphPath;
        Completion completion;
    };
    QList<Pending> m_pending;
    QList<RestRequestPtr> m_requests;
    std::unique_ptr<RestClient> m_client;
    bool m_cancelled = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
