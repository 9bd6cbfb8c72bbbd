/*
 * Signs a user in to the notes service with OAuth and keeps the resulting account token and note
 * store address. Control runs through a chain of callbacks: authenticate asks for a temporary
 * token, onTemporaryToken opens the consent page, handleOpenURL takes the browser's return and
 * starts the exchange, and onAccessToken stores the outcome. The pending completion marks a
 * sign-in as under way, and finish is where it gets its result. The held request, the temporary
 * token and the waiting flag tell the steps apart, so their order of change matters. Settings must
 * be in place first, since the addresses, the callback scheme and the keychain entry derive from
 * them.
 */
#include "NoteStoreSession.h"

#include "Keychain.h"
#include "NoteStoreProtocol.h"
#include "RestClient.h"
#include "Scheduler.h"
#include "platform/Application.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUrlQuery>

namespace platform::notes {

namespace {

// The text goes under the localized description key, so the error can be shown as it is.
ErrorPtr signInError(ClientErrorCode code, const QString &text)
{
    return std::make_shared<Error>(ErrorDomain, code, QVariantMap { { Error::LocalizedDescriptionKey, text } });
}

QString randomNonce()
{
    // A 64-bit number in base 36 takes at most 13 characters, all digits or letters, so it goes
    // into the query without percent-encoding.
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

QString percentEncoded(const QString &text)
{
    // Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Plus signs are replaced before any percent-decoding, so "a+b%2Bc" reads as "a b+c": a real plus
// arrives as %2B and survives.
QUrlQuery formReply(const QByteArray &body)
{
    // Form bodies encode spaces as "+".
    return QUrlQuery(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
}

} // namespace

NoteStoreSession &NoteStoreSession::sharedSession()
{
    static NoteStoreSession session;
    return session;
}

NoteStoreSession::NoteStoreSession() : m_client(std::make_unique<RestClient>()) { }

// Defined here, where RestClient is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
NoteStoreSession::~NoteStoreSession() = default;

// Drops a sign-in under way without running its completion. The settings are assigned before the
// credentials load, because the keychain query uses the service's host and the address check uses
// its scheme. The user store is replaced, so references from an earlier userStore() call no longer
// hold.
void NoteStoreSession::setupSharedSession(const Settings &settings)
{
    m_request.reset();
    m_completion = nullptr;
    m_settings = settings;
    m_userStore = std::make_unique<UserStore>(m_settings.serviceURL.resolved(QUrl(UserStorePath)));
    loadCredentials();
}

QString NoteStoreSession::callbackScheme() const
{
    return QStringLiteral("en-%1").arg(m_settings.consumerKey);
}

QString NoteStoreSession::plainTextSignature(const QString &consumerSecret, const QString &tokenSecret)
{
    // Each secret is encoded on its own, so an "&" inside one cannot be taken for the separator.
    // With no token secret yet, the result still ends in "&".
    return percentEncoded(consumerSecret) + QLatin1Char('&') + percentEncoded(tokenSecret);
}

// Builds a signed request address; the caller's parameters follow the common OAuth ones. Values
// are encoded before they enter the query, which is then set as already encoded.
QUrl NoteStoreSession::oauthURL(const QList<QPair<QString, QString>> &parameters, const QString &tokenSecret) const
{
    QUrl url = m_settings.serviceURL.resolved(QUrl(OAuthPath));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("oauth_consumer_key"), percentEncoded(m_settings.consumerKey));
    query.addQueryItem(QStringLiteral("oauth_signature_method"), QStringLiteral("PLAINTEXT"));
    // The signature is encoded a second time as a query value: secrets "a b" and "c" give
    // "a%20b&c", which is sent as "a%2520b%26c".
    query.addQueryItem(QStringLiteral("oauth_signature"), percentEncoded(plainTextSignature(m_settings.consumerSecret, tokenSecret)));
    query.addQueryItem(QStringLiteral("oauth_timestamp"), QString::number(QDateTime::currentSecsSinceEpoch()));
    query.addQueryItem(QStringLiteral("oauth_nonce"), randomNonce());
    query.addQueryItem(QStringLiteral("oauth_version"), QStringLiteral("1.0"));
    for (const auto &[key, value] : parameters)
        query.addQueryItem(key, percentEncoded(value));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void NoteStoreSession::authenticate(const OpenURL &openURL, Completion completion)
{
    // The earlier sign-in must end before the new completion is stored, or finish would hand the
    // cancellation to the new caller.
    if (m_completion)
        finish(signInError(SignInCancelled, QStringLiteral("The sign-in was replaced.")));
    m_completion = std::move(completion);
    m_waitingForBrowser = false;
    m_temporaryToken.clear();
    m_temporarySecret.clear();
    const QString callback = QStringLiteral("%1://%2").arg(callbackScheme(), CallbackHost);
    // The first request has no token yet, so it is signed with an empty token secret.
    m_request = m_client->send("GET", oauthURL({ { QStringLiteral("oauth_callback"), callback } }, {}), {}, {}, false,
        [this, openURL](const RestResponse &response) { onTemporaryToken(response.body, response.error, openURL); });
}

void NoteStoreSession::onTemporaryToken(const QByteArray &body, const ErrorPtr &error, const OpenURL &openURL)
{
    // handleOpenURL refuses callbacks while a request is held, so the handle has to go before the
    // browser can answer.
    m_request.reset();
    if (error) {
        finish(error);
        return;
    }
    const QUrlQuery reply = formReply(body);
    m_temporaryToken = reply.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded);
    m_temporarySecret = reply.queryItemValue(QStringLiteral("oauth_token_secret"), QUrl::FullyDecoded);
    if (m_temporaryToken.isEmpty()) {
        finish(signInError(SignInFailed, QStringLiteral("The notes service gave no temporary token.")));
        return;
    }
    QUrl page = m_settings.serviceURL.resolved(QUrl(AuthorizePath));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("oauth_token"), percentEncoded(m_temporaryToken));
    page.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!openURL || !openURL(page)) {
        finish(signInError(SignInFailed, QStringLiteral("The sign-in page could not be opened.")));
        return;
    }
    m_waitingForBrowser = true;
    // Assigning a new timer replaces the one left from an earlier sign-in.
    m_browserTimeout = std::make_unique<Timer>(std::chrono::duration_cast<std::chrono::milliseconds>(Application::BrowserSignInTimeout),
        false, [this] {
            // Once the exchange has begun the flag is false, so a late timer does not end a
            // sign-in the user has already answered.
            if (m_waitingForBrowser && m_completion)
                finish(signInError(SignInFailed, QStringLiteral("The sign-in page got no answer in time.")));
        });
    m_browserTimeout->start();
}

void NoteStoreSession::cancelAuthentication()
{
    if (!m_completion)
        return;
    // Released before finish, because the completion may start another sign-in, whose request must
    // not be dropped here.
    m_request.reset();
    finish(signInError(SignInCancelled, QStringLiteral("The sign-in was cancelled.")));
}

bool NoteStoreSession::handleOpenURL(const QUrl &url)
{
    // Refuses a callback when no sign-in runs, before the temporary token has arrived, or during
    // the exchange. A refusal leaves the sign-in as it was.
    if (!m_completion || m_temporaryToken.isEmpty() || m_request)
        return false;
    // QUrl lowercases schemes, so with the consumer key "Abc" the callback arrives as "en-abc"
    // while callbackScheme() gives "en-Abc".
    if (url.scheme().compare(callbackScheme(), Qt::CaseInsensitive) != 0)
        return false;
    const QUrlQuery query(url);
    if (query.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded) != m_temporaryToken)
        return false;
    const QString verifier = query.queryItemValue(QStringLiteral("oauth_verifier"), QUrl::FullyDecoded);
    if (verifier.isEmpty()) {
        // The user declined on the service's page.
        finish(signInError(SignInCancelled, QStringLiteral("The sign-in was cancelled.")));
        return true;
    }
    const QString secret = m_temporarySecret;
    // The address is built while the temporary token is still set, and signed with that token's
    // secret.
    const QUrl exchange = oauthURL({ { QStringLiteral("oauth_token"), m_temporaryToken },
                                       { QStringLiteral("oauth_verifier"), verifier } },
        secret);
    // One exchange per temporary token.
    m_waitingForBrowser = false;
    m_temporaryToken.clear();
    m_temporarySecret.clear();
    m_request = m_client->send("GET", exchange, {}, {}, false,
        [this](const RestResponse &response) { onAccessToken(response.body, response.error); });
    return true;
}

bool NoteStoreSession::acceptableNoteStoreURL(const QUrl &url) const
{
    // The address comes from a reply or the keychain, and the account token is used with it, so
    // both callers check it here first.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain HTTP only where the service itself is reached that way, on the same host (tests).
    return url.scheme() == QLatin1String("http") && m_settings.serviceURL.scheme() == QLatin1String("http")
        && url.host() == m_settings.serviceURL.host();
}

void NoteStoreSession::onAccessToken(const QByteArray &body, const ErrorPtr &error)
{
    m_request.reset();
    if (error) {
        finish(error);
        return;
    }
    const QUrlQuery reply = formReply(body);
    const QString token = reply.queryItemValue(QStringLiteral("oauth_token"), QUrl::FullyDecoded);
    const QUrl noteStore(reply.queryItemValue(QStringLiteral("edam_noteStoreUrl"), QUrl::FullyDecoded), QUrl::StrictMode);
    // Failing here leaves the credentials of an earlier sign-in untouched.
    if (token.isEmpty() || !acceptableNoteStoreURL(noteStore)) {
        finish(signInError(SignInFailed, QStringLiteral("The notes service gave no usable account token.")));
        return;
    }
    m_token = token;
    m_noteStoreURL = noteStore;
    // Credentials are set and stored before finish, so the completion already finds the session
    // authenticated.
    storeCredentials();
    finish(nullptr);
}

void NoteStoreSession::finish(const ErrorPtr &error)
{
    m_waitingForBrowser = false;
    if (m_browserTimeout)
        m_browserTimeout->invalidate();
    m_temporaryToken.clear();
    m_temporarySecret.clear();
    // The completion is taken out before it runs, so it is called once and may itself call
    // authenticate.
    const Completion completion = std::exchange(m_completion, nullptr);
    if (completion)
        completion(error);
}

std::shared_ptr<NoteStore> NoteStoreSession::noteStore() const
{
    // Each call makes a new client for the current address, and gives null when signed out.
    return isAuthenticated() ? std::make_shared<NoteStore>(m_noteStoreURL) : nullptr;
}

UserStore &NoteStoreSession::userStore()
{
    // Covers use before setupSharedSession; the address then comes from whatever settings are
    // present.
    if (!m_userStore)
        m_userStore = std::make_unique<UserStore>(m_settings.serviceURL.resolved(QUrl(UserStorePath)));
    return *m_userStore;
}

// Ends a sign-in silently, without running its completion. The settings stay, so the keychain
// entry for the current host can still be found and a new sign-in can follow.
void NoteStoreSession::logout()
{
    m_request.reset();
    m_completion = nullptr;
    m_waitingForBrowser = false;
    m_temporaryToken.clear();
    m_temporarySecret.clear();
    m_token.clear();
    m_noteStoreURL.clear();
    SecItemDelete(keychainQuery());
}

QVariantMap NoteStoreSession::keychainQuery() const
{
    // One entry per service host, so sessions for different hosts keep separate credentials.
    return { { kSecClass, kSecClassGenericPassword }, { kSecAttrService, KeychainService },
        { kSecAttrAccount, m_settings.serviceURL.host() } };
}

void NoteStoreSession::loadCredentials()
{
    // Cleared first, so a missing or unusable entry leaves the session signed out rather than on
    // the previous service's token.
    m_token.clear();
    m_noteStoreURL.clear();
    QVariantMap query = keychainQuery();
    query.insert(kSecReturnData, true);
    QVariant result;
    if (SecItemCopyMatching(query, &result) != errSecSuccess)
        return;
    // Malformed JSON yields an empty object, hence an empty token, which is turned down below.
    const QJsonObject stored = QJsonDocument::fromJson(result.toByteArray()).object();
    const QUrl noteStore(stored.value(QStringLiteral("noteStoreUrl")).toString(), QUrl::StrictMode);
    const QString token = stored.value(QStringLiteral("token")).toString();
    if (!token.isEmpty() && acceptableNoteStoreURL(noteStore)) {
        m_token = token;
        m_noteStoreURL = noteStore;
    }
}

void NoteStoreSession::storeCredentials()
{
    const QByteArray value = QJsonDocument(QJsonObject { { QStringLiteral("token"), m_token },
                                                { QStringLiteral("noteStoreUrl"), m_noteStoreURL.toString() } })
                                 .toJson(QJsonDocument::Compact);
    // The old entry is removed first, so the new one takes its place under the same service and
    // host.
    SecItemDelete(keychainQuery());
    QVariantMap item = keychainQuery();
    item.insert(kSecValueData, value);
    SecItemAdd(item);
}

} // namespace platform::notes
