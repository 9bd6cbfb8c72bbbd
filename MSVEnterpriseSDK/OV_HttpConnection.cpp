/*
 * Wraps one form-data request: setters pass values on or keep them, and executeRequest() adds the
 * file part, blocks until the exchange ends and copies the outcome into a response object. Upload
 * progress goes to a delegate, together with the file ID and name of the executor's task. A
 * factory creates the connections, through a replaceable maker if one is set.
 */
#include "OV_HttpConnection.h"

#include "Task.h"
#include "TaskExecutor.h"

#include "platform/Scheduler.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>

OV_HttpConnection::OV_HttpConnection(TaskExecutor *executor)
    : m_executor(executor)
{
    m_request.setTimeOut(platform::FormDataRequest::DefaultTimeout);
}

OV_HttpConnection::~OV_HttpConnection() = default;

void OV_HttpConnection::setHttpRequestURL(const QUrl &url)
{
    m_request.setURL(url);
}

void OV_HttpConnection::setHttpRequestMethod(const QString &method)
{
    m_request.setRequestMethod(method.toLatin1());
}

void OV_HttpConnection::setHttpRequestPostBody(const QByteArray &body)
{
    m_request.setPostBody(body);
}

// There is one pending file: a later call, with a path or with data, replaces it. The flag tells
// "no file" from a file with empty data.
void OV_HttpConnection::setHttpRequestFilePath(const QString &path, const QString &key)
{
    m_pendingFile = { true, path, {}, key };
}

void OV_HttpConnection::setHttpRequestFileData(const QByteArray &data, const QString &name)
{
    m_pendingFile = { true, {}, data, name };
}

void OV_HttpConnection::setHttpRequestStringEncoding(const QString &encoding)
{
    m_stringEncoding = encoding;
    // Named in the Content-Type of a multipart request.
    if (!encoding.isEmpty())
        m_request.setStringEncodingName(encoding.toLatin1());
}

void OV_HttpConnection::setHttpRequestFileTransferEncoding(const QString &encoding)
{
    m_fileTransferEncoding = encoding;
}

void OV_HttpConnection::setHttpRequestFileContentId(const QString &contentId)
{
    m_fileContentId = contentId;
}

void OV_HttpConnection::addPendingFilePart()
{
    if (!m_pendingFile.present)
        return;
    platform::HeaderList lines;
    if (!m_fileTransferEncoding.isEmpty())
        lines.append({ "Content-Transfer-Encoding", m_fileTransferEncoding.toLatin1() });
    if (!m_fileContentId.isEmpty())
        lines.append({ "cid", m_fileContentId.toUtf8() });
    // A non-empty path wins; otherwise the bytes are sent, even when there are none.
    if (!m_pendingFile.path.isEmpty())
        m_request.addFile(m_pendingFile.path, m_pendingFile.key, {}, {}, lines);
    else
        m_request.addData(m_pendingFile.data, m_pendingFile.key, QStringLiteral("application/octet-stream"),
            m_pendingFile.key, lines);
    // Cleared so that a second run does not add the same part again.
    m_pendingFile = {};
}

void OV_HttpConnection::setHttpRequestUploadProgressDelegate(HttpConnectionProtocol *delegate)
{
    m_progressDelegate = delegate;
    // Capturing this is sound because the request is a member and the connection cannot be copied.
    m_request.setUploadProgressHandler([this](qint64 sent, qint64) { uploadProgressed(sent); });
}

void OV_HttpConnection::addHttpHeadersFromDictionary(const QMap<QString, QString> &fields)
{
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_request.addRequestHeader(it.key().toLatin1(), it.value().toUtf8());
}

QByteArray OV_HttpConnection::executeRequest(platform::ErrorPtr *error)
{
    m_startTime = platform::Scheduler::current().monotonicMilliseconds();
    addPendingFilePart();
    m_request.startSynchronous();
    const HttpResponsePtr response = httpResponse();
    // The error is the request's own; an HTTP status is not turned into one here, so callers read
    // it from httpResponse().
    platform::setError(error, response->error());
    return response->rawData();
}

// One response object is reused and refreshed from the request on each call, so a pointer handed
// out earlier shows the new values too.
HttpResponsePtr OV_HttpConnection::httpResponse()
{
    if (!m_httpResponse)
        m_httpResponse = std::make_shared<HttpResponse>();
    m_httpResponse->setStatusCode(m_request.responseStatusCode());
    m_httpResponse->setError(m_request.error());
    m_httpResponse->setRawData(m_request.responseData());
    return m_httpResponse;
}

void OV_HttpConnection::cancel()
{
    m_request.cancel();
}

void OV_HttpConnection::uploadProgressed(qint64 sent)
{
    // A negative count would wrap when made unsigned: -1 would become 18446744073709551615.
    if (!m_progressDelegate || sent < 0)
        return;
    QString fileId;
    QString fileName;
    // Without an executor or a task the bytes are still reported, with an empty ID and name.
    if (m_executor) {
        if (const auto task = m_executor->task()) {
            fileId = task->uploadFileId();
            fileName = task->uploadFileName();
        }
    }
    m_progressDelegate->totalBytesUploaded(quint64(sent), fileId, fileName);
}

namespace {

struct ConnectionMakerSlot
{
    QMutex mutex;
    HttpConnectionFactory::Maker maker;
};

// A local static is created on first use, so a maker can be set even while other statics are being
// initialised.
ConnectionMakerSlot &connectionMakerSlot()
{
    static ConnectionMakerSlot slot;
    return slot;
}

} // namespace

OV_HttpConnectionPtr HttpConnectionFactory::createNewHttpConnectionWithExecutor(TaskExecutor *executor)
{
    Maker maker;
    {
        // The maker is copied under the lock and called after its release, so a slow maker holds
        // up nobody and one that calls setConnectionMaker() does not deadlock.
        QMutexLocker lock(&connectionMakerSlot().mutex);
        maker = connectionMakerSlot().maker;
    }
    OV_HttpConnectionPtr connection = maker ? maker(executor) : std::make_shared<OV_HttpConnection>(executor);
    // A maker may return null, which goes to the caller as it is; otherwise the executor is set
    // even if the maker ignored it.
    if (connection)
        connection->setExecutor(executor);
    return connection;
}

void HttpConnectionFactory::setConnectionMaker(Maker maker)
{
    QMutexLocker lock(&connectionMakerSlot().mutex);
    connectionMakerSlot().maker = std::move(maker);
}
