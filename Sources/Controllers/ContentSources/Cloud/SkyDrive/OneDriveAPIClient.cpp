/*
 * Runs sign-in, session keeping and REST calls for OneDrive on top of an OAuth2CodeFlow and a
 * RestClient. New tokens flow from the session into the REST client, and the refresh token goes on
 * to the credentials store. Each GET or download becomes an operation that send() carries through
 * a possible refresh and one repeat before its delegate hears the outcome. Sign-in is tracked
 * apart from operations, by a single pending delegate and tag.
 */
#include "OneDriveAPIClient.h"

#include "foundation/KRCredentialsStoreManager.h"
#include "platform/UserDefaults.h"

#include <mutex>

namespace {

void oneDriveRegisterKeychainItem()
{
    static std::once_flag once;
    // Several clients may be constructed, but the keychain item is registered once per process.
    std::call_once(once, [] {
        KRCredentialsStoreManager::sharedCredentialsStoreManager().registerKeychainItem(
            KRKeychainItemWrapper::createWithAccount(OneDriveAPIClient::RefreshTokenKey));
    });
}

} // namespace

OneDriveAPIClient::OneDriveAPIClient(
    const QString &clientId, const QStringList &scopes, OneDriveAPIClientDelegate *, const QString &)
    : m_session({})
{
    // The item is registered before the saved token is read under the same key below.
    oneDriveRegisterKeychainItem();
    reloadSettings(clientId, scopes);
    m_session.setRefreshToken(KRCredentialsStoreManager::sharedCredentialsStoreManager().stringForKey(RefreshTokenKey));
    // This handler and the next capture this, so the client must stay at its address: a copied or
    // moved one would carry handlers that point to the old object.
    m_session.setTokensHandler([this] {
        m_rest.setAccessToken(m_session.accessToken());
        keepSession();
    });
    m_session.setAuthenticationHandler([this](const platform::ErrorPtr &error) {
        // The pending delegate and tag are cleared before the call, so a delegate that starts
        // another login from its callback does not have the new state wiped afterwards.
        OneDriveAPIClientDelegate *delegate = std::exchange(m_loginDelegate, nullptr);
        const QString state = std::exchange(m_loginState, QString());
        if (!delegate)
            return;
        if (error)
            delegate->authFailed(error, state);
        else
            delegate->authCompleted(state);
    });
}

void OneDriveAPIClient::reloadSettings(const QString &clientId, const QStringList &scopes)
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    m_clientId = defaults.stringForKey(ClientIDKey);
    if (m_clientId.isEmpty())
        m_clientId = clientId;
    m_scopes = scopes;
    platform::OAuth2CodeFlow::Settings settings;
    settings.authorizeURL = QUrl(defaults.stringForKey(AuthorizeURLKey));
    settings.tokenURL = QUrl(defaults.stringForKey(TokenURLKey));
    settings.clientId = m_clientId;
    settings.scopes = scopes;
    m_session.setSettings(settings);
    m_rest.setBaseURL(QUrl(defaults.stringForKey(APIBaseURLKey)));
}

void OneDriveAPIClient::keepSession()
{
    // Only the refresh token is stored; the access token lives in memory. After a restart the
    // first call therefore finds no access token and begins with a refresh in send().
    KRCredentialsStoreManager::sharedCredentialsStoreManager().setString(m_session.refreshToken(), RefreshTokenKey);
}

// Builds errors made by this client in the REST client's domain, with the text under ErrorKey, so
// that delegates can read them like the service's own.
platform::ErrorPtr OneDriveAPIClient::serviceError(const QString &errorText, const QString &description)
{
    QVariantMap info;
    info.insert(platform::RestClient::ErrorKey, errorText);
    info.insert(platform::Error::LocalizedDescriptionKey, description);
    return std::make_shared<platform::Error>(platform::RestClient::ErrorDomain, 400, info);
}

void OneDriveAPIClient::login(const std::function<bool(const QUrl &)> &opener, const QStringList &scopes,
    OneDriveAPIClientDelegate *delegate, const QString &userState)
{
    reloadSettings(m_clientId, scopes);
    m_loginDelegate = delegate;
    m_loginState = userState;
    platform::ErrorPtr error;
    const QUrl page = m_session.startSignIn(&error);
    // A missing page, a missing opener and an opener that returns false all end the same way: the
    // attempt is cancelled and the delegate is told before login() returns. The session's own
    // error is preferred when there is one.
    if (page.isEmpty() || !opener || !opener(page)) {
        m_session.cancelSignIn();
        m_loginDelegate = nullptr;
        if (delegate)
            delegate->authFailed(error ? error : serviceError(QStringLiteral("server_error"), QStringLiteral("No browser.")),
                userState);
    }
}

void OneDriveAPIClient::cancelLogin()
{
    m_session.cancelSignIn();
    // If the handler has already reported the end of this sign-in, the delegate is null here and
    // nothing is reported twice.
    OneDriveAPIClientDelegate *delegate = std::exchange(m_loginDelegate, nullptr);
    const QString state = std::exchange(m_loginState, QString());
    if (delegate)
        delegate->authFailed(serviceError(platform::RestClient::CanceledText, QStringLiteral("Sign-in cancelled.")), state);
}

void OneDriveAPIClient::logout(OneDriveAPIClientDelegate *, const QString &)
{
    // A refresh in flight is dropped with the sign-in: its token would sign the account back in.
    m_session.signOut();
    // A sign-in still pending is dropped without a callback, unlike in cancelLogin().
    m_loginDelegate = nullptr;
    m_rest.setAccessToken(QString());
    KRCredentialsStoreManager::sharedCredentialsStoreManager().setObject({}, RefreshTokenKey);
}

OneDriveOperationPtr OneDriveAPIClient::getWithPath(
    const QString &path, OneDriveAPIClientDelegate *delegate, const QString &userState)
{
    // The operation's item and localPath are not set here; they are left for the caller to fill in
    // on the returned object.
    auto operation = std::make_shared<OneDriveOperation>();
    operation->m_path = path;
    operation->m_userState = userState;
    send(operation, delegate);
    return operation;
}

OneDriveOperationPtr OneDriveAPIClient::downloadFromPath(
    const QString &path, OneDriveAPIClientDelegate *delegate, const QString &userState)
{
    auto operation = std::make_shared<OneDriveOperation>();
    operation->m_path = path;
    operation->m_userState = userState;
    operation->m_download = true;
    send(operation, delegate);
    return operation;
}

// Sends the operation, or refreshes the tokens first and then calls itself again. m_sentAgain is
// set before either refresh, so an operation gets at most one, whichever check asked for it.
void OneDriveAPIClient::send(const OneDriveOperationPtr &operation, OneDriveAPIClientDelegate *delegate)
{
    // The callbacks hold this flag weakly, and it expires when the client is destroyed. They must
    // test it before touching this. It says nothing about the delegate, a raw pointer that has to
    // outlive the operation.
    std::weak_ptr<bool> alive = m_alive;
    const auto deliver = [alive, operation, delegate](const platform::ErrorPtr &error) {
        if (alive.expired() || !delegate)
            return;
        if (error)
            delegate->operationFailed(error, operation);
        else
            delegate->operationSucceeded(operation);
    };
    const auto retry = [this, alive, operation, delegate, deliver] {
        m_session.refreshTokens([this, alive, operation, delegate, deliver](const platform::ErrorPtr &error) {
            if (alive.expired())
                return;
            // Tested before the refresh error, so a cancelled operation reports the cancel even
            // when the refresh failed too.
            if (operation->isCancelled()) {
                deliver(serviceError(platform::RestClient::CanceledText, QStringLiteral("Cancelled.")));
                return;
            }
            if (error) {
                deliver(serviceError(QStringLiteral("invalid_grant"), QStringLiteral("The session has ended.")));
                return;
            }
            send(operation, delegate);
        });
    };
    // With a saved session but no access token, a request would go out without one, so the refresh
    // comes first. If the repeated request then gets a 401, that error goes to the delegate,
    // because the one repeat is spent.
    if (m_rest.accessToken().isEmpty() && hasSession() && !operation->m_sentAgain) {
        operation->m_sentAgain = true;
        retry();
        return;
    }
    operation->m_request = m_rest.get(operation->m_path, {}, [alive, operation, deliver, retry, this](const platform::RestResponse &response) {
        if (alive.expired())
            return;
        // The request is finished; after this, cancel() only sets the flag until a repeat stores a
        // new request.
        operation->m_request.reset();
        // Only a 401 from the REST client's own domain counts as an expired token. Without a
        // session there is nothing to refresh with, and a cancelled operation must not be sent
        // again.
        if (response.error && response.error->domain() == platform::RestClient::ErrorDomain
            && response.error->code() == 401 && hasSession() && !operation->m_sentAgain && !operation->isCancelled()) {
            operation->m_sentAgain = true;
            retry();
            return;
        }
        // On failure both result() and data() stay empty, so the delegate has just the error to go
        // by.
        if (!response.error) {
            if (operation->m_download)
                operation->m_data = response.body;
            else
                operation->m_result = response.json.object();
        }
        deliver(response.error);
    });
}
