#pragma once

#include "Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkCookie>

#include <chrono>
#include <functional>
#include <memory>

class QEventLoop;

namespace platform {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// The process's one cookie store for form-data requests; safe from any thread.
class HTTPCookieStorage
{
public:
    static HTTPCookieStorage &sharedStorage();

    QList<QNetworkCookie> cookiesForURL(const QUrl &url) const;
    // Cookies the server at the address set; a cookie for another domain is refused.
    void setCookiesFromURL(const QList<QNetworkCookie> &cookies, const QUrl &url);
    void deleteAllCookies();

private:
    HTTPCookieStorage();
    ~HTTPCookieStorage();
    struct Jar;
    mutable QMutex m_mutex;
    std::unique_ptr<Jar> m_jar;
};

// One HTTP exchange run synchronously on the calling thread (on that thread's engine, whose kept
// connections it may share): a plain body, or multipart form data with file parts from a path or
// from memory, labelled "multipart/form-data; charset=...; boundary=...". It goes with the fields
// set here and nothing the HTTP layer would add (no language or agent). Only a GET, HEAD or
// OPTIONS may be sent again (on a kept connection found dead); any other request reaches the
// server at most once: a connection lost after it went out is a failure. Certificates are always verified; answers are
// never cached; redirects are handed back, not followed; a 401 answer comes back with its body and
// no credentials are ever offered. The cookies of the shared store go out with the request and
// the answer's cookies go into it.
class FormDataRequest
{
public:
    static constexpr std::chrono::milliseconds DefaultTimeout { 40000 };

    struct FilePart
    {
        QString key;
        QString fileName;
        QString contentType;
        // Either a file to read or the bytes themselves.
        QString path;
        QByteArray data;
        HeaderList headers;
    };

    FormDataRequest();
    ~FormDataRequest();
    FormDataRequest(const FormDataRequest &) = delete;
    FormDataRequest &operator=(const FormDataRequest &) = delete;

    const QUrl &url() const { return m_url; }
    void setURL(const QUrl &url) { m_url = url; }
    // "GET" unless set, or "POST" when there is a body or a file part.
    QByteArray requestMethod() const;
    void setRequestMethod(const QByteArray &method) { m_method = method; }
    const QByteArray &postBody() const { return m_postBody; }
    // With file parts the request is multipart form data and this body is not sent.
    void setPostBody(const QByteArray &body) { m_postBody = body; }
    // A field of the same name (in any case) is replaced.
    void addRequestHeader(const QByteArray &name, const QByteArray &value);
    const HeaderList &requestHeaders() const { return m_requestHeaders; }
    QByteArray requestHeader(const QByteArray &name) const;

    // The file name defaults to the path's last component and the type to that of its extension.
    void addFile(const QString &path, const QString &key, const QString &fileName = {}, const QString &contentType = {},
        const HeaderList &partHeaders = {});
    void addData(const QByteArray &data, const QString &fileName, const QString &contentType, const QString &key,
        const HeaderList &partHeaders = {});
    const QList<FilePart> &fileParts() const { return m_files; }

    // Bytes of the request sent so far and the total, on the calling thread of startSynchronous().
    void setUploadProgressHandler(std::function<void(qint64 sent, qint64 total)> handler)
    {
        m_progress = std::move(handler);
    }
    // The charset named in a multipart request's Content-Type; "utf-8" unless set.
    void setStringEncodingName(const QByteArray &name) { m_stringEncodingName = name; }
    std::chrono::milliseconds timeOutSeconds() const { return m_timeout; }
    void setTimeOut(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    // Runs the exchange; returns when it has ended. Runs once.
    void startSynchronous();
    // From any thread: ends a running exchange at once, or the next one before it starts.
    void cancel();
    bool isCancelled() const;

    // 0 when no answer came.
    int responseStatusCode() const { return m_status; }
    const HeaderList &responseHeaders() const { return m_responseHeaders; }
    const QByteArray &responseData() const { return m_responseData; }
    // A transport failure (URL error domain), null when an answer came.
    const ErrorPtr &error() const { return m_error; }

    // The MIME type of a file name's extension; "application/octet-stream" when it has none.
    static QString mimeTypeForFileName(const QString &fileName);

private:
    void fail(qint64 code, const QString &description, const QVariantMap &more = {});

    QUrl m_url;
    QByteArray m_method;
    QByteArray m_postBody;
    HeaderList m_requestHeaders;
    QList<FilePart> m_files;
    std::function<void(qint64, qint64)> m_progress;
    std::chrono::milliseconds m_timeout = DefaultTimeout;
    QByteArray m_stringEncodingName = "utf-8";

    mutable QMutex m_mutex;
    QObject *m_exchange = nullptr;
    QEventLoop *m_loop = nullptr;
    bool m_cancelled = false;
    bool m_started = false;

    int m_status = 0;
    HeaderList m_responseHeaders;
    QByteArray m_responseData;
    ErrorPtr m_error;
};

} // namespace platform
