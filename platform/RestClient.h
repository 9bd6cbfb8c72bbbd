#pragma once

#include "platform/Error.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

// What one REST call ended with. A status outside 200-299 or a transport failure is an error;
// a cancelled call ends with URLDomain -999 and "error" = "request_canceled" in its user info.
struct RestResponse
{
    int status = 0;
    QByteArray body;
    QJsonDocument json;
    QUrl url; // the last URL asked, after redirects
    QByteArray contentType; // the answer's "Content-Type" as sent
    ErrorPtr error;
};

// One running call, alive while the caller holds it (dropping it drops the call unreported);
// cancel() aborts it and its completion then reports the cancellation once.
class RestRequest : public std::enable_shared_from_this<RestRequest>
{
public:
    using Completion = std::function<void(const RestResponse &)>;

    ~RestRequest();
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    bool isFinished() const { return m_finished; }
    const QUrl &url() const { return m_url; }

private:
    friend class RestClient;
    RestRequest() = default;
    void countFinished();

    QUrl m_url;
    QPointer<QNetworkReply> m_reply;
    Completion m_completion;
    bool m_cancelled = false;
    bool m_finished = false;
    int m_redirects = 0;
    std::shared_ptr<qsizetype> m_counter;
};

using RestRequestPtr = std::shared_ptr<RestRequest>;

// A small JSON REST client on QtNetwork, for the main thread. Paths are resolved against the base
// URL; calls carry the bearer token when one is set, and only to the base URL's origin (a redirect
// to another host goes without it). TLS is verified as QtNetwork does by default; nothing here
// lowers it. Redirects are followed up to five times, never from https to http.
class RestClient
{
public:
    static inline const QString ErrorDomain = QStringLiteral("RestClientErrorDomain");
    // User-info keys of the errors: the service's "error" text or the "code" of its error object,
    // its message, and the HTTP status.
    static inline const QString ErrorKey = QStringLiteral("error");
    static inline const QString CodeKey = QStringLiteral("code");
    static inline const QString MessageKey = QStringLiteral("message");
    static inline const QString StatusKey = QStringLiteral("HTTPStatus");
    static inline const QString CanceledText = QStringLiteral("request_canceled");

    explicit RestClient(QUrl baseURL = {});
    ~RestClient();
    RestClient(const RestClient &) = delete;
    RestClient &operator=(const RestClient &) = delete;

    const QUrl &baseURL() const { return m_baseURL; }
    void setBaseURL(const QUrl &url) { m_baseURL = url; }
    const QString &accessToken() const { return m_accessToken; }
    void setAccessToken(const QString &token) { m_accessToken = token; }
    // A call that moves no byte for this long ends with URLDomain -1001 (timed out).
    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }
    void setTransferTimeout(std::chrono::milliseconds timeout) { m_transferTimeout = timeout; }

    // The base URL with the path appended (a leading "/" is dropped, so paths stay below the base)
    // and the query set.
    // Calls started and not yet reported.
    qsizetype runningRequestCount() const { return *m_running; }

    QUrl urlForPath(const QString &path, const QUrlQuery &query = {}) const;

    RestRequestPtr get(const QString &path, const QUrlQuery &query, RestRequest::Completion completion);
    // A form POST to an absolute URL, without the bearer token (token endpoints).
    RestRequestPtr postForm(const QUrl &url, const QUrlQuery &form, RestRequest::Completion completion);
    RestRequestPtr send(const QByteArray &method, const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
        const QByteArray &body, bool withToken, RestRequest::Completion completion);

    // The error a finished exchange stands for; null for a success.
    static ErrorPtr errorForResponse(int status, const QByteArray &body, int networkError, const QString &text);

private:
    void start(const RestRequestPtr &request, const QByteArray &method, const QUrl &url,
        const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, bool withToken);
    void finish(const RestRequestPtr &request, QNetworkReply *reply, const QByteArray &method,
        const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &body, bool withToken);
    bool sameOrigin(const QUrl &url) const;

    QUrl m_baseURL;
    QString m_accessToken;
    std::chrono::milliseconds m_transferTimeout { std::chrono::seconds(60) };
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::shared_ptr<qsizetype> m_running = std::make_shared<qsizetype>(0);
};

} // namespace platform
