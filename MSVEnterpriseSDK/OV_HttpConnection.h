#pragma once

#include "HttpResponse.h"

#include "platform/FormDataRequest.h"

#include <QtCore/QMap>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class TaskExecutor;

// Told of the bytes an upload has sent so far.
class HttpConnectionProtocol
{
public:
    virtual ~HttpConnectionProtocol() = default;
    virtual void totalBytesUploaded(quint64 bytes, const QString &fileId, const QString &name)
    {
        Q_UNUSED(bytes);
        Q_UNUSED(fileId);
        Q_UNUSED(name);
    }
};

// The SDK's connection of one executor run: a form-data request with a 40-second time-out, no
// cache and the shared cookie store. A 401 answer comes back with its body like any other; the
// SDK never offers credentials.
class OV_HttpConnection
{
public:
    explicit OV_HttpConnection(TaskExecutor *executor = nullptr);
    virtual ~OV_HttpConnection();
    OV_HttpConnection(const OV_HttpConnection &) = delete;
    OV_HttpConnection &operator=(const OV_HttpConnection &) = delete;

    // Not owned.
    TaskExecutor *executor() const { return m_executor; }
    void setExecutor(TaskExecutor *executor) { m_executor = executor; }
    HttpConnectionProtocol *progressDelegate() const { return m_progressDelegate; }

    virtual void setHttpRequestURL(const QUrl &url);
    virtual void setHttpRequestMethod(const QString &method);
    virtual void setHttpRequestPostBody(const QByteArray &body);
    // The path's last component is the file name, its extension's MIME type the content type.
    virtual void setHttpRequestFilePath(const QString &path, const QString &key);
    // The name is both the file name and the form field name; sent as "application/octet-stream".
    virtual void setHttpRequestFileData(const QByteArray &data, const QString &name);
    virtual void setHttpRequestUploadProgressDelegate(HttpConnectionProtocol *delegate);
    virtual void setHttpRequestStringEncoding(const QString &encoding);
    // The file part's "Content-Transfer-Encoding" and "cid" lines; an empty value leaves its line out.
    virtual void setHttpRequestFileTransferEncoding(const QString &encoding);
    virtual void setHttpRequestFileContentId(const QString &contentId);
    // A field added later replaces an earlier one of the same name.
    virtual void addHttpHeadersFromDictionary(const QMap<QString, QString> &fields);
    // Runs the exchange on the calling thread; the body, and the transport error through error.
    virtual QByteArray executeRequest(platform::ErrorPtr *error = nullptr);
    virtual HttpResponsePtr httpResponse();
    // From any thread.
    virtual void cancel();

    const platform::FormDataRequest &request() const { return m_request; }
    qint64 startTime() const { return m_startTime; }

private:
    void uploadProgressed(qint64 sent);
    // The file part is added when the exchange starts, with the part lines set by then.
    void addPendingFilePart();

    struct PendingFilePart
    {
        bool present = false;
        QString path;
        QByteArray data;
        QString key;
    };
    PendingFilePart m_pendingFile;
    QString m_stringEncoding;
    QString m_fileTransferEncoding;
    QString m_fileContentId;

    TaskExecutor *m_executor = nullptr;
    HttpConnectionProtocol *m_progressDelegate = nullptr;
    HttpResponsePtr m_httpResponse;
    platform::FormDataRequest m_request;
    qint64 m_startTime = 0;
};

using OV_HttpConnectionPtr = std::shared_ptr<OV_HttpConnection>;

// Makes the connection of each executor run.
class HttpConnectionFactory
{
public:
    using Maker = std::function<OV_HttpConnectionPtr(TaskExecutor *executor)>;

    static OV_HttpConnectionPtr createNewHttpConnectionWithExecutor(TaskExecutor *executor);
    // Test programs put their own connections here; null goes back to the real one.
    static void setConnectionMaker(Maker maker);
};
