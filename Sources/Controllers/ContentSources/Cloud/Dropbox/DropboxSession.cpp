/*
 * Keeps the Dropbox sign-in state and the linked users' tokens. Linking builds the sign-in page's
 * address with a one-time state, tells the delegate and opens the browser; the callback is matched
 * against that state, and its user and token go into the credentials store. Users are not cached:
 * each lookup, link and unlink reads the stored JSON list again, and changes write the whole list
 * back. The pending state doubles as the flag that a sign-in is under way, so it is cleared as
 * soon as a callback matches or the browser fails to open.
 */
#include "DropboxSession.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "foundation/MPReachability.h"
#include "platform/RunLoop.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <mutex>

namespace {

// Returns a reference to the pointer, so that sharedSession and setSharedSession work on the same
// variable. The slot does not own the session.
DropboxSession *&dropboxSharedSessionSlot()
{
    static DropboxSession *session = nullptr;
    return session;
}

QString dropboxFreshState()
{
    // Four 32-bit words from the system's generator give 128 random bits, written as 32 hex digits
    // that need no escaping in a URL.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

} // namespace

void DropboxSession::load()
{
    static std::once_flag once;
    std::call_once(once, [] {
        KRCredentialsStoreManager::sharedCredentialsStoreManager().registerKeychainItem(
            KRKeychainItemWrapper::createWithAccount(CredentialsKey));
    });
}

DropboxSession *DropboxSession::sharedSession()
{
    return dropboxSharedSessionSlot();
}

void DropboxSession::setSharedSession(DropboxSession *session)
{
    dropboxSharedSessionSlot() = session;
}

DropboxSession::DropboxSession(QString root)
    : m_root(std::move(root))
{
    load();
    reloadSettings();
}

DropboxSession::~DropboxSession()
{
    *m_alive = false;
    // Another session may have taken the slot since; only this one's own entry is emptied, so the
    // slot never keeps a pointer to a destroyed session.
    if (sharedSession() == this)
        setSharedSession(nullptr);
}

void DropboxSession::reloadSettings()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    m_appKey = defaults.stringForKey(AppKeyKey);
    m_appSecret = defaults.stringForKey(AppSecretKey);
    m_apiBaseURL = QUrl(defaults.stringForKey(APIBaseURLKey));
    m_contentBaseURL = QUrl(defaults.stringForKey(ContentBaseURLKey));
    m_authorizeURL = QUrl(defaults.stringForKey(AuthorizeURLKey));
}

QString DropboxSession::callbackURL() const
{
    // As text: a URL would take the host "1" for an IPv4 address.
    return callbackScheme() + QStringLiteral("://") + CallbackHost + CallbackPath;
}

void DropboxSession::linkFromController(platform::ui::ViewController *)
{
    // The settings may point elsewhere since the session was made.
    reloadSettings();
    m_pendingState = dropboxFreshState();
    QUrl page = m_authorizeURL;
    // Starts from the query the configured address already has, so its own parameters survive
    // setQuery below.
    QUrlQuery query(page);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("client_id"), m_appKey);
    query.addQueryItem(QStringLiteral("redirect_uri"), callbackURL());
    query.addQueryItem(QStringLiteral("state"), m_pendingState);
    page.setQuery(query);
    m_pendingURL = page;

    if (m_delegate)
        m_delegate->sessionDidHandOverLinking(this);
    // The network state the system reports for the host: no name lookup on the main thread.
    const std::shared_ptr<MPReachability> reachability
        = m_authorizeURL.host().isEmpty() ? nullptr : MPReachability::createWithHostName(m_authorizeURL.host());
    // The conditions run from left to right: the browser is asked only when the address is valid,
    // has a host and that host is reachable.
    const bool opened = m_authorizeURL.isValid() && reachability && reachability->isReachable()
        && platform::ui::Application::shared().openURL(page);
    if (opened)
        return;
    m_pendingState.clear();
    m_pendingURL.clear();
    // Told after the caller has seen the hand-over, as a browser that failed would be.
    std::weak_ptr<bool> alive = m_alive;
    platform::RunLoop::main()->perform([this, alive] {
        if (!alive.expired() && m_delegate)
            m_delegate->sessionDidCancelLinking(this);
    });
}

bool DropboxSession::handleOpenURL(const QUrl &url)
{
    if (m_pendingState.isEmpty() || url.scheme().compare(callbackScheme(), Qt::CaseInsensitive) != 0)
        return false;
    // The answer comes in the fragment, not in the query. It is split while still percent-encoded,
    // so an encoded "&" or "=" inside a value cannot break the pairs apart; each value is decoded
    // on reading.
    const QUrlQuery answer(url.fragment(QUrl::FullyEncoded));
    const auto value
        = [&answer](const char *name) { return answer.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
    // Another sign-in's callback, or a forged one, leaves this sign-in waiting for its own.
    if (value("state") != m_pendingState)
        return false;
    // Cleared before the token is looked at: a callback with the right state ends the sign-in even
    // when it carries an error, and a second delivery of it is refused.
    m_pendingState.clear();
    m_pendingURL.clear();
    const QString token = value("access_token");
    const QString userId = value("uid");
    if (answer.hasQueryItem(QStringLiteral("error")) || token.isEmpty() || userId.isEmpty())
        return false;
    QList<LinkedUser> users = linkedUsers();
    const auto same
        = std::find_if(users.begin(), users.end(), [&](const LinkedUser &user) { return user.userId == userId; });
    // A user linked before keeps the same place in the list and only gets the new token; a new
    // user goes to the end, where the storage looks for it.
    if (same != users.end())
        same->token = token;
    else
        users.append({ userId, token });
    return saveLinkedUsers(users);
}

QList<DropboxSession::LinkedUser> DropboxSession::linkedUsers() const
{
    // An absent or unreadable entry parses to an empty array and so gives no users. Records
    // without an id or a token are skipped, and the next save drops them.
    const QByteArray stored
        = KRCredentialsStoreManager::sharedCredentialsStoreManager().objectForKeyedSubscript(CredentialsKey);
    QList<LinkedUser> users;
    for (const QJsonValue &entry : QJsonDocument::fromJson(stored).array()) {
        const QString userId = entry.toObject().value(QStringLiteral("uid")).toString();
        const QString token = entry.toObject().value(QStringLiteral("token")).toString();
        if (!userId.isEmpty() && !token.isEmpty())
            users.append({ userId, token });
    }
    return users;
}

bool DropboxSession::saveLinkedUsers(const QList<LinkedUser> &users)
{
    QJsonArray entries;
    for (const LinkedUser &user : users)
        entries.append(QJsonObject { { QStringLiteral("uid"), user.userId }, { QStringLiteral("token"), user.token } });
    // No users are stored as empty bytes, not as "[]"; linkedUsers reads both as an empty list.
    return KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject(
        users.isEmpty() ? QByteArray() : QJsonDocument(entries).toJson(QJsonDocument::Compact), CredentialsKey);
}

QStringList DropboxSession::userIds() const
{
    QStringList ids;
    for (const LinkedUser &user : linkedUsers())
        ids << user.userId;
    return ids;
}

QString DropboxSession::accessTokenForUserId(const QString &userId) const
{
    for (const LinkedUser &user : linkedUsers()) {
        if (user.userId == userId)
            return user.token;
    }
    return {};
}

void DropboxSession::unlinkUserId(const QString &userId)
{
    QList<LinkedUser> users = linkedUsers();
    // removeIf returns how many users it removed; with none, the store is not written.
    const auto removed = users.removeIf([&](const LinkedUser &user) { return user.userId == userId; });
    if (removed)
        saveLinkedUsers(users);
}

void DropboxSession::unlinkAll()
{
    saveLinkedUsers({});
}

void DropboxSession::reportAuthorizationFailure(const QString &userId)
{
    if (m_delegate)
        m_delegate->sessionDidReceiveAuthorizationFailure(this, userId);
}
