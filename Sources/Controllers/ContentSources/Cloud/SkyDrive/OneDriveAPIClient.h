#pragma once

#include "platform/OAuth2CodeFlow.h"
#include "platform/RestClient.h"

#include <QtCore/QJsonObject>

#include <functional>
#include <memory>

class MPCloudStorageItem;

// One GET or download of the OneDrive client, with the tag it was started with.
class OneDriveOperation
{
public:
    const QString &path() const { return m_path; }
    const QString &userState() const { return m_userState; }
    bool isDownload() const { return m_download; }
    // The JSON reply of a GET; the bytes of a download.
    const QJsonObject &result() const { return m_result; }
    const QByteArray &data() const { return m_data; }
    void cancel()
    {
        m_cancelled = true;
        if (m_request)
            m_request->cancel();
    }
    bool isCancelled() const { return m_cancelled; }

    // The storage item the operation serves, when it serves one.
    std::weak_ptr<MPCloudStorageItem> item;
    // Where a download's bytes go.
    QString localPath;

private:
    friend class OneDriveAPIClient;
    QString m_path;
    QString m_userState;
    bool m_download = false;
    bool m_cancelled = false;
    bool m_sentAgain = false;
    QJsonObject m_result;
    QByteArray m_data;
    platform::RestRequestPtr m_request;
};

using OneDriveOperationPtr = std::shared_ptr<OneDriveOperation>;

class OneDriveAPIClientDelegate
{
public:
    virtual ~OneDriveAPIClientDelegate() = default;
    virtual void authCompleted(const QString &) { }
    virtual void authFailed(const platform::ErrorPtr &, const QString &) { }
    virtual void operationSucceeded(const OneDriveOperationPtr &) { }
    virtual void operationFailed(const platform::ErrorPtr &, const OneDriveOperationPtr &) { }
};

// The OneDrive API client: sign-in in the system browser (OAuth 2 code with state and PKCE, back
// to a loopback address), its own session kept in the credentials store, GET and download by
// REST path. Settings (user defaults): "SkyDriveAPIBaseURL", "SkyDriveAuthorizeURL",
// "SkyDriveTokenURL", "SkyDriveClientID". Errors carry the service's "error" text or "code" in
// their user info; a call refused for an expired token is sent again once after a refresh, and a
// refresh refused reports "invalid_grant". Main thread only.
class OneDriveAPIClient
{
public:
    static inline const QString APIBaseURLKey = QStringLiteral("SkyDriveAPIBaseURL");
    static inline const QString AuthorizeURLKey = QStringLiteral("SkyDriveAuthorizeURL");
    static inline const QString TokenURLKey = QStringLiteral("SkyDriveTokenURL");
    static inline const QString ClientIDKey = QStringLiteral("SkyDriveClientID");
    // The credentials store entry of the session.
    static inline const QString RefreshTokenKey = QStringLiteral("skydrive_api_refresh_token");

    // Restores a session saved earlier; the delegate hears nothing of that.
    OneDriveAPIClient(const QString &clientId, const QStringList &scopes, OneDriveAPIClientDelegate *delegate,
        const QString &userState);

    bool hasSession() const { return !m_session.refreshToken().isEmpty(); }
    platform::OAuth2CodeFlow &session() { return m_session; }
    platform::RestClient &rest() { return m_rest; }

    // Opens the sign-in page with the opener (the system browser); the outcome goes to the
    // delegate with the tag. A user cancel (cancelLogin) fails with "error" = "request_canceled".
    void login(const std::function<bool(const QUrl &)> &opener, const QStringList &scopes,
        OneDriveAPIClientDelegate *delegate, const QString &userState);
    void cancelLogin();
    bool isLoginStarted() const { return m_loginDelegate != nullptr; }
    void logout(OneDriveAPIClientDelegate *delegate, const QString &userState);

    OneDriveOperationPtr getWithPath(const QString &path, OneDriveAPIClientDelegate *delegate, const QString &userState);
    OneDriveOperationPtr downloadFromPath(const QString &path, OneDriveAPIClientDelegate *delegate, const QString &userState);

private:
    void reloadSettings(const QString &clientId, const QStringList &scopes);
    void send(const OneDriveOperationPtr &operation, OneDriveAPIClientDelegate *delegate);
    void keepSession();
    static platform::ErrorPtr serviceError(const QString &errorText, const QString &description);

    platform::OAuth2CodeFlow m_session;
    platform::RestClient m_rest;
    QString m_clientId;
    QStringList m_scopes;
    OneDriveAPIClientDelegate *m_loginDelegate = nullptr;
    QString m_loginState;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
