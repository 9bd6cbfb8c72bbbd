#pragma once

#include "platform/OAuth2CodeFlow.h"
#include "platform/RestClient.h"

#include <QtCore/QJsonObject>

#include <functional>
#include <memory>

// One request of the Box client; cancelling it also cancels a copy sent again after a token
// refresh.
class BoxAPIRequest
{
public:
    void cancel()
    {
        m_cancelled = true;
        if (m_current)
            m_current->cancel();
        if (m_next)
            m_next->cancel();
    }
    // A request that continues this one: cancelled with it.
    void follow(const std::shared_ptr<BoxAPIRequest> &next)
    {
        m_next = next;
        if (m_cancelled && next)
            next->cancel();
    }
    bool isCancelled() const { return m_cancelled; }

private:
    friend class BoxAPIClient;
    platform::RestRequestPtr m_current;
    std::shared_ptr<BoxAPIRequest> m_next;
    bool m_cancelled = false;
    bool m_sentAgain = false;
};

using BoxAPIRequestPtr = std::shared_ptr<BoxAPIRequest>;

// The Box API client: its OAuth 2 session and the calls the storage makes. Settings (user
// defaults): "BoxAPIBaseURL", "BoxAuthorizeURL", "BoxTokenURL", "BoxClientID", "BoxClientSecret".
// A call refused for an expired access token reports ExpiredTokenRequeued, refreshes the tokens
// and sends a copy that reports through the same handlers; a refresh that fails reports
// RefreshFailed, a copy refused again ExpiredAgain. Results come on the main thread.
class BoxAPIClient
{
public:
    static inline const QString ErrorDomain = QStringLiteral("BoxAPIErrorDomain");
    enum ErrorCode {
        ExpiredTokenRequeued = 20000,
        RefreshFailed = 20001,
        ExpiredAgain = 20002,
    };
    static inline const QString APIBaseURLKey = QStringLiteral("BoxAPIBaseURL");
    static inline const QString AuthorizeURLKey = QStringLiteral("BoxAuthorizeURL");
    static inline const QString TokenURLKey = QStringLiteral("BoxTokenURL");
    static inline const QString ClientIDKey = QStringLiteral("BoxClientID");
    static inline const QString ClientSecretKey = QStringLiteral("BoxClientSecret");

    using Success = std::function<void(const QJsonObject &)>;
    using Failure = std::function<void(const platform::ErrorPtr &)>;

    BoxAPIClient();
    // Reads the settings again (base URL, sign-in addresses, client).
    void reloadSettings();

    platform::OAuth2CodeFlow &session() { return m_session; }
    const platform::OAuth2CodeFlow &session() const { return m_session; }
    platform::RestClient &rest() { return m_rest; }
    QUrl apiBaseURL() const { return m_rest.baseURL(); }

    BoxAPIRequestPtr folderInfo(const QString &folderID, Success success, Failure failure);
    BoxAPIRequestPtr folderItems(const QString &folderID, const QUrlQuery &query, Success success, Failure failure);
    // Writes the content at the path (replacing what is there), following the service's redirect.
    BoxAPIRequestPtr downloadFile(const QString &fileID, const QString &path, std::function<void()> success,
        Failure failure);
    BoxAPIRequestPtr userMe(Success success, Failure failure);
    // GET of a resource path below the API base.
    BoxAPIRequestPtr get(const QString &path, const QUrlQuery &query, std::function<void(const platform::RestResponse &)> success,
        Failure failure);

    // The session's events: tokens came from a sign-in, a sign-in or refresh failed, tokens were
    // refreshed.
    std::function<void()> onAuthenticated;
    std::function<void(const platform::ErrorPtr &)> onAuthenticationFailed;
    std::function<void()> onTokensRefreshed;

private:
    void send(const BoxAPIRequestPtr &request, const QString &path, const QUrlQuery &query,
        std::function<void(const platform::RestResponse &)> success, Failure failure);
    void refreshThen(std::function<void(const platform::ErrorPtr &)> next);
    static platform::ErrorPtr clientError(int code, const QString &description);

    platform::OAuth2CodeFlow m_session;
    platform::RestClient m_rest;
};
