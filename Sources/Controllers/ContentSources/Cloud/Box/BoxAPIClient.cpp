/*
 * Issues GET requests to the Box service and renews the access token when it is absent or refused.
 * The public calls build a path and go through get(), which either sends at once or waits for a
 * refresh; send() handles the reply and may repeat the request once. refreshThen() lets several
 * waiting requests share one refresh. The session owns the tokens, and m_rest holds a copy of the
 * access token that the handlers here keep current.
 */
#include "BoxAPIClient.h"

#include "platform/UserDefaults.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

BoxAPIClient::BoxAPIClient()
    : m_session({})
{
    // The session is constructed with empty settings, so the real ones are loaded before any
    // request can be made.
    reloadSettings();
    m_session.setAuthenticationHandler([this](const platform::ErrorPtr &error) {
        if (!error) {
            // The token is handed over before onAuthenticated runs, so requests started from that
            // callback already carry it.
            m_rest.setAccessToken(m_session.accessToken());
            if (onAuthenticated)
                onAuthenticated();
        } else if (onAuthenticationFailed) {
            onAuthenticationFailed(error);
        }
    });
    m_session.setTokensHandler([this] { m_rest.setAccessToken(m_session.accessToken()); });
}

void BoxAPIClient::reloadSettings()
{
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    platform::OAuth2CodeFlow::Settings settings;
    settings.authorizeURL = QUrl(defaults.stringForKey(AuthorizeURLKey));
    settings.tokenURL = QUrl(defaults.stringForKey(TokenURLKey));
    settings.clientId = defaults.stringForKey(ClientIDKey);
    settings.clientSecret = defaults.stringForKey(ClientSecretKey);
    m_session.setSettings(settings);
    m_rest.setBaseURL(QUrl(defaults.stringForKey(APIBaseURLKey)));
}

platform::ErrorPtr BoxAPIClient::clientError(int code, const QString &description)
{
    return platform::makeError(ErrorDomain, code, description);
}

BoxAPIRequestPtr BoxAPIClient::folderInfo(const QString &folderID, Success success, Failure failure)
{
    // Encoding keeps the ID within one path segment: "a/b" becomes "a%2Fb" instead of adding a
    // level.
    return get(QStringLiteral("folders/") + QString::fromLatin1(QUrl::toPercentEncoding(folderID)), {},
        [success](const platform::RestResponse &response) {
            if (success)
                success(response.json.object());
        },
        std::move(failure));
}

BoxAPIRequestPtr BoxAPIClient::folderItems(const QString &folderID, const QUrlQuery &query, Success success, Failure failure)
{
    return get(QStringLiteral("folders/") + QString::fromLatin1(QUrl::toPercentEncoding(folderID)) + QStringLiteral("/items"),
        query,
        [success](const platform::RestResponse &response) {
            if (success)
                success(response.json.object());
        },
        std::move(failure));
}

BoxAPIRequestPtr BoxAPIClient::userMe(Success success, Failure failure)
{
    return get(QStringLiteral("users/me"), {},
        [success](const platform::RestResponse &response) {
            if (success)
                success(response.json.object());
        },
        std::move(failure));
}

BoxAPIRequestPtr BoxAPIClient::downloadFile(
    const QString &fileID, const QString &path, std::function<void()> success, Failure failure)
{
    return get(QStringLiteral("files/") + QString::fromLatin1(QUrl::toPercentEncoding(fileID)) + QStringLiteral("/content"), {},
        [path, success, failure](const platform::RestResponse &response) {
            QSaveFile out(path);
            // QSaveFile writes to a temporary file and replaces the target in commit(), so a
            // failed or short write leaves an existing file untouched. The conditions run in
            // order, and commit() is reached only after the whole body was written.
            if (!out.open(QIODevice::WriteOnly) || out.write(response.body) != response.body.size() || !out.commit()) {
                QVariantMap info;
                info.insert(platform::Error::LocalizedDescriptionKey, out.errorString());
                info.insert(platform::Error::FilePathKey, path);
                if (failure)
                    failure(std::make_shared<platform::Error>(platform::Error::CocoaDomain, 512, info));
                return;
            }
            if (success)
                success();
        },
        std::move(failure));
}

BoxAPIRequestPtr BoxAPIClient::get(const QString &path, const QUrlQuery &query,
    std::function<void(const platform::RestResponse &)> success, Failure failure)
{
    auto request = std::make_shared<BoxAPIRequest>();
    // With neither token present the request goes out as it is, and the service's refusal reaches
    // the caller through send().
    if (m_rest.accessToken().isEmpty() && !m_session.refreshToken().isEmpty()) {
        // No access token yet (a session restored from its refresh token): refresh first. The
        // request lives until it has reported, held or not.
        refreshThen([this, strong = request, path, query, success, failure](const platform::ErrorPtr &error) {
            // Until the refresh ends there is no network request to cancel, so cancel() merely
            // sets the flag. A request cancelled during this wait calls neither handler.
            if (strong->isCancelled())
                return;
            if (error) {
                if (failure)
                    failure(clientError(RefreshFailed, QStringLiteral("The session could not be renewed.")));
                return;
            }
            send(strong, path, query, success, failure);
        });
        return request;
    }
    send(request, path, query, std::move(success), std::move(failure));
    return request;
}

void BoxAPIClient::send(const BoxAPIRequestPtr &request, const QString &path, const QUrlQuery &query,
    std::function<void(const platform::RestResponse &)> success, Failure failure)
{
    // The completion holds the request until it has reported (the reply lets go of it then).
    request->m_current = m_rest.get(path, query, [this, strong = request, path, query, success, failure](const platform::RestResponse &response) {
        if (!response.error) {
            if (success)
                success(response);
            return;
        }
        // The domain is compared as well, because the same number in another domain would not mean
        // an HTTP 401.
        const bool expired = response.error->domain() == platform::RestClient::ErrorDomain && response.error->code() == 401;
        // A cancelled request is not repeated; its error is passed on unchanged.
        if (!expired || strong->isCancelled()) {
            if (failure)
                failure(response.error);
            return;
        }
        // Each request is repeated at most once, which prevents an endless cycle of refresh and
        // refusal. Without a refresh token the original 401 is passed on.
        if (strong->m_sentAgain || m_session.refreshToken().isEmpty()) {
            if (failure)
                failure(strong->m_sentAgain ? clientError(ExpiredAgain, QStringLiteral("The access token expired again."))
                                            : response.error);
            return;
        }
        strong->m_sentAgain = true;
        // An interim report, not the end: the failure handler can be followed by success or by a
        // second failure. A 401, a refresh and a good reply give ExpiredTokenRequeued and then
        // success; a second 401 gives ExpiredTokenRequeued and then ExpiredAgain. Callers must not
        // discard their state on the first code.
        if (failure)
            failure(clientError(ExpiredTokenRequeued, QStringLiteral("The access token expired; the request waits.")));
        refreshThen([this, again = strong, path, query, success, failure](const platform::ErrorPtr &error) {
            // Checked again because the request may have been cancelled during the refresh, or by
            // the failure handler just called.
            if (again->isCancelled())
                return;
            if (error) {
                if (failure)
                    failure(clientError(RefreshFailed, QStringLiteral("The session could not be renewed.")));
                return;
            }
            send(again, path, query, success, failure);
        });
    });
}

void BoxAPIClient::refreshThen(std::function<void(const platform::ErrorPtr &)> next)
{
    // The session's events are told once per refresh, however many requests wait for it.
    if (!m_session.isRefreshing()) {
        // Registered ahead of next, since it gives m_rest the new access token that a waiting
        // request needs when it is sent.
        m_session.refreshTokens([this](const platform::ErrorPtr &error) {
            if (!error) {
                m_rest.setAccessToken(m_session.accessToken());
                if (onTokensRefreshed)
                    onTokensRefreshed();
            } else if (onAuthenticationFailed
                && !(error->domain() == platform::OAuth2CodeFlow::ErrorDomain
                    && error->code() == platform::OAuth2CodeFlow::SignedOut)) {
                // A sign-out that ended the refresh is no failure of the sign-in.
                onAuthenticationFailed(error);
            }
        });
    }
    // Runs whether or not a refresh was already under way. A sign-out is withheld from
    // onAuthenticationFailed above, but next still receives the error, so a waiting request can
    // report RefreshFailed.
    m_session.refreshTokens(std::move(next));
}
