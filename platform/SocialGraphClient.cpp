/*
 * Signs a user in to the graph through a browser page and sends requests under the resulting
 * token. A session starts with the token found in the keychain; without one,
 * openWithLoginBehaviour() builds the page address with a random state and waits until
 * handleOpenURL() brings that state back or a timer gives up. Each outcome goes through
 * setState(), which tells the handler. A connection copies the session's token when a request is
 * queued, sends the queue on start() and drops answers that arrive after it was cancelled or
 * destroyed.
 */
#include "SocialGraphClient.h"

#include "platform/Application.h"
#include "platform/Keychain.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>

namespace platform {

namespace {

const QString socialGraphDefaultAppID = QStringLiteral("530118472964");
const QString socialGraphDefaultGraphURL = QStringLiteral("https://graph.facebook.example/");
const QString socialGraphDefaultDialogURL = QStringLiteral("https://www.facebook.example/dialog/oauth");

// Not owned. The destructor of the session it points to resets it, so it does not outlive that
// session.
SocialGraphSession *socialGraphActiveSession = nullptr;

// An unset key and one set to an empty string both give the fallback. The value is read anew on
// each call, so a changed setting takes effect at the next use.
QString socialGraphSetting(const QString &key, const QString &fallback)
{
    const QString value = UserDefaults::standard().stringForKey(key);
    return value.isEmpty() ? fallback : value;
}

// The item's identity, shared by lookup, deletion and adding. If these attributes differed between
// the three, a stored token could no longer be found or replaced.
QVariantMap socialGraphTokenQuery()
{
    return { { kSecClass, kSecClassGenericPassword }, { kSecAttrService, SocialGraph::KeychainService },
        { kSecAttrAccount, SocialGraph::KeychainAccount } };
}

// Any failed lookup, not only a missing item, gives an empty string, which the session's
// constructor treats as no stored sign-in.
QString socialGraphStoredToken()
{
    QVariantMap query = socialGraphTokenQuery();
    query.insert(kSecReturnData, true);
    query.insert(kSecMatchLimit, kSecMatchLimitOne);
    QVariant result;
    if (SecItemCopyMatching(query, &result) != errSecSuccess)
        return {};
    return QString::fromUtf8(result.toByteArray());
}

// Replaces the stored token by deleting before adding, since adding an item that already exists is
// refused as a duplicate. An empty token only deletes, which is how
// closeAndClearTokenInformation() forgets the sign-in.
void socialGraphStoreToken(const QString &token)
{
    const QVariantMap query = socialGraphTokenQuery();
    SecItemDelete(query);
    if (token.isEmpty())
        return;
    QVariantMap attributes = query;
    attributes.insert(kSecValueData, token.toUtf8());
    SecItemAdd(attributes);
}

// A token as the sign-in may hand it: printable, no spaces, of a sane length.
bool socialGraphIsWellFormedToken(const QString &token)
{
    if (token.isEmpty() || token.size() > 4096)
        return false;
    // Accepts 0x21 to 0x7e: a space, a line break or a non-ASCII letter rejects the whole token,
    // while '|' (0x7c) passes.
    for (const QChar c : token) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

ErrorPtr socialGraphError(qint64 code, const QString &description, QVariantMap info = {})
{
    info.insert(Error::LocalizedDescriptionKey, description);
    return std::make_shared<Error>(SocialGraph::ErrorDomain, code, info);
}

} // namespace

QString SocialGraph::appID()
{
    return socialGraphSetting(AppIDKey, socialGraphDefaultAppID);
}

QUrl SocialGraph::graphURL()
{
    return QUrl(socialGraphSetting(GraphURLKey, socialGraphDefaultGraphURL));
}

QUrl SocialGraph::dialogURL()
{
    return QUrl(socialGraphSetting(DialogURLKey, socialGraphDefaultDialogURL));
}

// Used both for the redirect address sent to the sign-in page and for recognising the return, so
// the two agree as long as the setting is unchanged. The default identifier gives
// "fb530118472964".
QString SocialGraph::returnURLScheme()
{
    return QStringLiteral("fb") + appID();
}

// Session ------------------------------------------------------------------------------------------

SocialGraphSession::SocialGraphSession(QStringList permissions)
    : m_permissions(std::move(permissions))
{
    const QString stored = socialGraphStoredToken();
    if (socialGraphIsWellFormedToken(stored)) {
        m_accessToken = stored;
        m_state = CreatedTokenLoaded;
    }
}

SocialGraphSession::~SocialGraphSession()
{
    if (socialGraphActiveSession == this)
        socialGraphActiveSession = nullptr;
}

SocialGraphSession *SocialGraphSession::activeSession()
{
    return socialGraphActiveSession;
}

void SocialGraphSession::setActiveSession(SocialGraphSession *session)
{
    socialGraphActiveSession = session;
}

// Callers make this their last step, so a handler that opens or closes the session again finds the
// fields settled, and nothing afterwards overwrites what it did.
void SocialGraphSession::setState(State state, const ErrorPtr &error)
{
    m_state = state;
    // The handler may replace it; keep this one alive for the call.
    const StateHandler handler = m_handler;
    if (handler)
        handler(this, state, error);
}

// Never shows a page: any state but CreatedTokenLoaded ends in ClosedLoginFailed, even that of a
// session closed earlier, because the keychain is read only in the constructor.
void SocialGraphSession::open(StateHandler handler)
{
    m_handler = std::move(handler);
    if (m_state != CreatedTokenLoaded) {
        setState(ClosedLoginFailed, socialGraphError(SocialGraph::LoginFailed, QStringLiteral("No stored sign-in.")));
        return;
    }
    setState(Open, nullptr);
}

void SocialGraphSession::openWithLoginBehaviour(int, const Opener &opener, StateHandler handler)
{
    m_handler = std::move(handler);
    if (m_state == CreatedTokenLoaded) {
        setState(Open, nullptr);
        return;
    }
    const quint64 high = QRandomGenerator::system()->generate64();
    const quint64 low = QRandomGenerator::system()->generate64();
    // Hex digits need no escaping in a URL. The halves are not padded, so 0x1f and 0xa give "1fa";
    // the string is only ever compared whole.
    m_pendingState = QString::number(high, 16) + QString::number(low, 16);

    QUrl page = SocialGraph::dialogURL();
    QUrlQuery query(page);
    query.addQueryItem(QStringLiteral("client_id"), SocialGraph::appID());
    query.addQueryItem(QStringLiteral("redirect_uri"), SocialGraph::returnURLScheme() + QStringLiteral("://authorize"));
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("scope"), m_permissions.join(QLatin1Char(',')));
    query.addQueryItem(QStringLiteral("state"), m_pendingState);
    page.setQuery(query);

    // Set directly, so the handler is not told of Opening. It must precede the opener, because
    // handleOpenURL() takes a return only in this state.
    m_state = Opening;
    if (!opener || !page.isValid() || !opener(page)) {
        m_pendingState.clear();
        setState(ClosedLoginFailed, socialGraphError(SocialGraph::LoginFailed, QStringLiteral("The sign-in page cannot be opened.")));
        return;
    }
    // The timer is not stopped when a sign-in ends, so its callback compares this copy with the
    // current state string and leaves a finished or newer attempt alone.
    const QString waitingFor = m_pendingState;
    m_browserTimeout = std::make_unique<Timer>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Application::BrowserSignInTimeout), false, [this, waitingFor] {
            if (m_state != Opening || m_pendingState != waitingFor)
                return;
            m_pendingState.clear();
            setState(ClosedLoginFailed, socialGraphError(SocialGraph::LoginFailed, QStringLiteral("The sign-in got no answer in time.")));
        });
    m_browserTimeout->start();
}

bool SocialGraphSession::handleOpenURL(const QUrl &url, const QString &)
{
    if (m_pendingState.isEmpty() || m_state != Opening)
        return false;
    if (url.scheme().compare(SocialGraph::returnURLScheme(), Qt::CaseInsensitive) != 0
        || url.host().compare(QLatin1String("authorize"), Qt::CaseInsensitive) != 0)
        return false;
    // The answer is split while still encoded and its values are decoded afterwards, so an escaped
    // "%26" inside a value is not mistaken for a separator. The fragment wins over the query when
    // both are present.
    const QUrlQuery answer(url.hasFragment() ? url.fragment(QUrl::FullyEncoded) : url.query(QUrl::FullyEncoded));
    const QString state = answer.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    if (state != m_pendingState)
        return false;
    // Each state string works once: the same URL delivered again is refused by the first check.
    m_pendingState.clear();
    const QString token = answer.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    // The URL is still taken (true) when the sign-in failed, since it belonged to this session.
    // With a malformed token and no "error" item, the info's "error" is empty.
    if (answer.hasQueryItem(QStringLiteral("error")) || !socialGraphIsWellFormedToken(token)) {
        QVariantMap info;
        info.insert(QStringLiteral("error"), answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));
        setState(ClosedLoginFailed, socialGraphError(SocialGraph::LoginFailed, QStringLiteral("The sign-in failed."), info));
        return true;
    }
    m_accessToken = token;
    socialGraphStoreToken(token);
    setState(Open, nullptr);
    return true;
}

// Leaves the keychain item in place, so a session created later can still load the token.
void SocialGraphSession::close()
{
    m_pendingState.clear();
    m_accessToken.clear();
    setState(Closed, nullptr);
}

void SocialGraphSession::closeAndClearTokenInformation()
{
    socialGraphStoreToken(QString());
    close();
}

// Requests -----------------------------------------------------------------------------------------

SocialGraphRequestConnection::SocialGraphRequestConnection() = default;

// The flag falls before cancel(), so an answer delivered while the requests are being cancelled no
// longer reaches a completion.
SocialGraphRequestConnection::~SocialGraphRequestConnection()
{
    *m_alive = false;
    cancel();
}

// The token is copied now and the session is not kept, so the session may close or go away before
// start(). A null session queues the request with an empty token.
void SocialGraphRequestConnection::addRequest(SocialGraphSession *session, const QString &graphPath, Completion completion)
{
    m_pending.append({ session ? session->accessToken() : QString(), graphPath, std::move(completion) });
}

void SocialGraphRequestConnection::start()
{
    if (!m_client)
        m_client = std::make_unique<RestClient>(SocialGraph::graphURL());
    // Emptying the queue first means a second start() sends only what was added since.
    const QList<Pending> pending = std::exchange(m_pending, {});
    std::weak_ptr<bool> alive = m_alive;
    for (const Pending &request : pending) {
        // For "/7/photos?offset=25" the mark is 9, giving the path "/7/photos" and the query
        // "offset=25".
        const qsizetype mark = request.graphPath.indexOf(QLatin1Char('?'));
        const QString path = mark < 0 ? request.graphPath : request.graphPath.left(mark);
        const QUrlQuery query(mark < 0 ? QString() : request.graphPath.mid(mark + 1));
        // Queued requests may come from different sessions, so the token is set again before each
        // one.
        m_client->setAccessToken(request.token);
        const Completion completion = request.completion;
        m_requests.append(m_client->get(path, query, [this, alive, completion](const RestResponse &response) {
            const auto living = alive.lock();
            if (!living || !*living || m_cancelled)
                return;
            const ErrorPtr error = errorForResponse(response);
            if (completion)
                completion(this, error ? QJsonValue() : QJsonValue(response.json.object()), error);
        }));
    }
    m_client->setAccessToken(QString());
}

// Final for this connection: the flag is never lowered, so answers to anything started later are
// dropped too.
void SocialGraphRequestConnection::cancel()
{
    m_cancelled = true;
    m_pending.clear();
    const QList<RestRequestPtr> requests = std::exchange(m_requests, {});
    for (const RestRequestPtr &request : requests)
        request->cancel();
}

// The callbacks do not keep the connection alive. The caller must hold the returned pointer until
// the completion runs, or the destructor cancels the request.
std::shared_ptr<SocialGraphRequestConnection> SocialGraphRequestConnection::startForMe(Completion completion)
{
    auto connection = std::make_shared<SocialGraphRequestConnection>();
    connection->addRequest(SocialGraphSession::activeSession(), QStringLiteral("/me"), std::move(completion));
    connection->start();
    return connection;
}

ErrorPtr SocialGraphRequestConnection::errorForResponse(const RestResponse &response)
{
    if (response.error && response.status <= 0)
        return response.error; // the transport's own error
    // A 404 with {"error":{"message":"Unknown path"}} yields that message. A body of another shape
    // falls through to an empty string, and the status text is used instead.
    if (response.error || (response.status >= 300)) {
        QVariantMap info;
        info.insert(SocialGraph::HTTPStatusCodeKey, response.status);
        if (response.json.isObject())
            info.insert(SocialGraph::ParsedJSONResponseKey, response.json.object().toVariantMap());
        const QString message = response.json.object().value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
        return socialGraphError(SocialGraph::HTTPError,
            message.isEmpty() ? QStringLiteral("The graph answered with status %1.").arg(response.status) : message, info);
    }
    if (!response.json.isObject())
        return socialGraphError(SocialGraph::InvalidAnswer, QStringLiteral("The graph's answer is not an object."));
    return nullptr;
}

} // namespace platform
