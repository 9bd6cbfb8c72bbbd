/*
 * Fetches page resources into one folder under numbered names and tells a delegate how they ended.
 * Web addresses go through a request scheduler: the response picks the file name, data is written
 * as it arrives, and the finished file is reported at once or, when gzip encoded, after an
 * operation has unpacked it. Local files are copied directly. Both ways share the running number
 * and the closing report, which waits until neither requests nor unpacking remain. The delegate
 * may destroy the downloader inside a callback, so code that goes on after a report checks for
 * that first.
 */
#include "documents/SavedPages/KRWebResourcesDownloader.h"

#include "foundation/MIMETypeStringExtension.h"
#include "platform/OperationQueue.h"
#include "platform/RunLoop.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr double DownloadTimeout = 10.0;
constexpr qsizetype MaximumExtensionLength = 10;

const QString TypeKey = QStringLiteral("type");
const QString CharsetKey = QStringLiteral("charset");

// An unknown type or charset is left out of the map rather than stored as an empty string.
QVariantMap infoOfResponse(const platform::HTTPURLResponse &response)
{
    QVariantMap info;
    if (!response.MIMEType().isEmpty())
        info.insert(TypeKey, response.MIMEType());
    if (!response.textEncodingName().isEmpty())
        info.insert(CharsetKey, response.textEncodingName());
    return info;
}

// Asked once when the file is named and again when it is finished. Both answers must agree,
// because the second step cuts off the suffix the first one added.
bool isGzipEncoded(const platform::HTTPURLResponse &response)
{
    return response.valueForHTTPHeaderField(QStringLiteral("Content-Encoding")) == QLatin1String("gzip");
}

} // namespace

void KRDownloadFileResponse::writeData(const QByteArray &data)
{
    if (m_localPath.isEmpty())
        return;
    // The file is opened with the first piece of data and the handle kept, so Truncate clears it
    // once and later pieces are appended.
    if (!m_fileHandle) {
        m_fileHandle = std::make_unique<QFile>(m_localPath);
        if (!m_fileHandle->open(QIODevice::WriteOnly | QIODevice::Truncate))
            return;
    }
    if (m_fileHandle->isOpen())
        m_fileHandle->write(data);
}

void KRDownloadFileResponse::closeFile()
{
    if (m_fileHandle)
        m_fileHandle->close();
}

GBHTTPRequest::ResponseClass KRDownloadFileRequest::responseClass() const
{
    // Makes the responses file-backed, which the dynamic casts in the scheduler callbacks below
    // depend on.
    return [](const platform::HTTPURLResponsePtr &original) -> GBHTTPResponsePtr {
        return std::make_shared<KRDownloadFileResponse>(original);
    };
}

std::unique_ptr<KRWebResourcesDownloader> KRWebResourcesDownloader::create(
    const QString &storagePath, const QString &resourceNamePrefix, const QVariantMap &requestHeader)
{
    const QFileInfo folder(storagePath);
    // Null when the path is empty, names something other than a folder, or cannot be created.
    // Missing parent folders are made too.
    if (storagePath.isEmpty() || (folder.exists() && !folder.isDir()) || (!folder.exists() && !QDir().mkpath(storagePath)))
        return nullptr;
    return std::unique_ptr<KRWebResourcesDownloader>(new KRWebResourcesDownloader(storagePath, resourceNamePrefix, requestHeader));
}

KRWebResourcesDownloader::KRWebResourcesDownloader(
    const QString &storagePath, const QString &resourceNamePrefix, const QVariantMap &requestHeader)
    : m_storagePath(storagePath), m_resourceNamePrefix(resourceNamePrefix), m_requestHeader(requestHeader)
{
}

KRWebResourcesDownloader::~KRWebResourcesDownloader()
{
    if (m_requestScheduler) {
        // Delegates are cleared before cancelling, so a cancel cannot call back into an object
        // being destroyed.
        m_requestScheduler->setDelegate(nullptr);
        m_requestScheduler->cancel();
    }
    for (const auto &operation : std::as_const(m_decompressOperations)) {
        operation->setDelegate(nullptr);
        operation->cancel();
    }
    m_decompressQueue.reset();
}

// Claims a free name by creating an empty file under it. With prefix "p", a running number of 3
// and the name "logo.png", the result is p_resource_3.png and the number becomes 4; if that file
// exists, p_resource_4.png is tried and the number becomes 5. The number is left unchanged on
// failure, and a null index starts the search at 0.
QString KRWebResourcesDownloader::reservePathForFileName(
    const QString &folder, const QString &prefix, const QString &suggestedName, quint64 *index)
{
    // A server's name may carry anything after its last dot; only a plain short extension is kept.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    QString extension = QFileInfo(suggestedName).suffix();
    if (extension.size() > MaximumExtensionLength || !plain.match(extension).hasMatch())
        extension.clear();
    quint64 i = index ? *index : 0;
    for (int attempt = 0; attempt < 100000; ++attempt, ++i) {
        const QString name = extension.isEmpty() ? QStringLiteral("%1_resource_%2").arg(prefix).arg(i)
                                                 : QStringLiteral("%1_resource_%2.%3").arg(prefix).arg(i).arg(extension);
        const QString path = folder + QLatin1Char('/') + name;
        // O_EXCL makes the existence check and the creation one step, so two users of the folder
        // cannot claim the same name.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            if (index)
                *index = i + 1;
            return path;
        }
        // A taken name is worth another number; any other error, such as a missing folder, would
        // come back with the next one as well.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

GBRequestScheduler &KRWebResourcesDownloader::requestScheduler()
{
    if (!m_requestScheduler) {
        m_requestScheduler = std::make_unique<GBRequestScheduler>();
        m_requestScheduler->setDelegate(this);
        // Ties the scheduler to the run loop of the thread that schedules the first web request.
        m_requestScheduler->scheduleInRunLoop(platform::RunLoop::current(), QString());
    }
    return *m_requestScheduler;
}

platform::OperationQueue &KRWebResourcesDownloader::decompressQueue()
{
    if (!m_decompressQueue)
        m_decompressQueue = std::make_unique<platform::OperationQueue>();
    return *m_decompressQueue;
}

bool KRWebResourcesDownloader::isIdle() const
{
    return m_decompressOperationsCount == 0 && !(m_requestScheduler && m_requestScheduler->isLoading());
}

// Answers false when the delegate destroyed this object during the call. The weak pointer lives on
// the stack, so it can still be asked afterwards; after false, the caller must not touch any
// member.
bool KRWebResourcesDownloader::reportLoaded(const QUrl &URL, const QVariantMap &info, const QString &path)
{
    const std::weak_ptr<bool> alive = m_alive;
    if (m_delegate)
        m_delegate->resourcesDownloaderDidLoadResourceWithURL(this, URL, info, path);
    return !alive.expired();
}

bool KRWebResourcesDownloader::reportFailed(const QUrl &URL)
{
    const std::weak_ptr<bool> alive = m_alive;
    if (m_delegate)
        m_delegate->resourcesDownloaderDidFailLoadResourceWithURL(this, URL);
    return !alive.expired();
}

// Called when the scheduler finishes, when an unpacking ends and after local copies. While other
// work is still running it does nothing, leaving the report to whichever ends last.
void KRWebResourcesDownloader::reportFinishedIfIdle()
{
    if (isIdle() && m_delegate)
        m_delegate->resourcesDownloaderDidFinishLoading(this);
}

void KRWebResourcesDownloader::scheduleRequestWithURL(const QUrl &URL)
{
    // Dropped without a report, unlike an unsupported scheme, which is reported as failed before
    // this call returns.
    if (URL.isEmpty() || !URL.isValid())
        return;
    if (URL.isLocalFile()) {
        copyLocalFile(URL);
        return;
    }
    const QString scheme = URL.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        reportFailed(URL);
        return;
    }
    auto request = std::make_shared<KRDownloadFileRequest>(URL, QStringLiteral("GET"), DownloadTimeout);
    // Asked for by name, a compressed body is handed over as sent (the connection would otherwise
    // unpack it while the header still says gzip); it is unpacked here, off the main thread.
    request->setValue(QStringLiteral("gzip"), QStringLiteral("Accept-Encoding"));
    // Of the given header fields just this one is used, and its key must be in lower case.
    const QString agent = m_requestHeader.value(QStringLiteral("user-agent")).toString();
    if (!agent.isEmpty())
        request->setValue(agent, QStringLiteral("user-agent"));
    requestScheduler().scheduleRequest(request);
}

void KRWebResourcesDownloader::copyLocalFile(const QUrl &URL)
{
    const QString source = URL.toLocalFile();
    // Works on a copy of the running number, so a failed copy does not use one up.
    quint64 index = m_currentResourceIndex;
    const QString path = m_allowsFileURLs && QFileInfo(source).isFile()
        ? reservePathForFileName(m_storagePath, m_resourceNamePrefix, QFileInfo(source).fileName(), &index)
        : QString();
    // QFile::copy refuses to overwrite, so the empty file that reserved the name has to go first.
    // If the copy fails, whatever is left at the path is removed.
    if (path.isEmpty() || !QFile::remove(path) || !QFile::copy(source, path)) {
        if (!path.isEmpty())
            QFile::remove(path);
        reportFailed(URL);
        return;
    }
    m_currentResourceIndex = index;
    QVariantMap info;
    const QString type = MPMIMETypeStringExtension::MIMETypeFromPathExtension(source);
    if (!type.isEmpty())
        info.insert(TypeKey, type);
    if (!reportLoaded(URL, info, path))
        return;
    // The end is told on the next turn, so a caller still scheduling the rest of its list is
    // not told "finished" between two of its calls.
    if (m_finishPosted)
        return;
    // Several copies made in one turn share a single posted report.
    m_finishPosted = true;
    const std::weak_ptr<bool> alive = m_alive;
    platform::RunLoop::current()->perform([this, alive] {
        if (alive.expired())
            return;
        // Cleared before reporting, so a delegate that schedules more local files from the
        // callback can have another report posted.
        m_finishPosted = false;
        reportFinishedIfIdle();
    });
}

// Stops web requests; unpacking already queued goes on and still reports.
void KRWebResourcesDownloader::cancel()
{
    if (m_requestScheduler)
        m_requestScheduler->cancel();
}

// The name is chosen here because the suggested file name and the encoding come with the response.
// For a gzip body the reserved name, say p_resource_0.css, stays as an empty file for the unpacked
// result, and the data goes to p_resource_0.css.gz. When no name could be reserved the path stays
// empty: writeData then drops the data, and the finish step reports a failure.
void KRWebResourcesDownloader::requestSchedulerDidReceiveResponse(
    GBRequestScheduler *, const GBHTTPResponsePtr &response, const GBHTTPRequestPtr &)
{
    auto file = std::dynamic_pointer_cast<KRDownloadFileResponse>(response);
    if (!file)
        return;
    QString path = reservePathForFileName(m_storagePath, m_resourceNamePrefix, response->suggestedFilename(), &m_currentResourceIndex);
    if (!path.isEmpty() && isGzipEncoded(*response))
        path += QStringLiteral(".gz");
    file->setLocalPath(path);
}

bool KRWebResourcesDownloader::requestSchedulerDidReceiveData(
    GBRequestScheduler *, const QByteArray &data, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &response)
{
    auto file = std::dynamic_pointer_cast<KRDownloadFileResponse>(response);
    if (!file)
        return false;
    file->writeData(data);
    return true;
}

void KRWebResourcesDownloader::requestSchedulerDidFinishLoadingRequest(
    GBRequestScheduler *, const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response, const platform::ErrorPtr &error)
{
    const QUrl URL = request->requestedURL();
    auto file = std::dynamic_pointer_cast<KRDownloadFileResponse>(response);
    if (error || !file || file->localPath().isEmpty()) {
        reportFailed(URL);
        return;
    }
    // Closing flushes buffered bytes, so the file is complete before the unpacking reads it or the
    // delegate is told.
    file->closeFile();
    if (isGzipEncoded(*file)) {
        const QString compressed = file->localPath();
        // Cutting three characters removes ".gz" and gives back the reserved name. The response
        // travels in the context, since its type and charset are needed for the report once
        // unpacking ends.
        auto operation = MPGzipDecompressOperation::create(compressed, compressed.left(compressed.size() - 3),
            { { QStringLiteral("response"), QVariant::fromValue(std::static_pointer_cast<void>(response)) },
                { QStringLiteral("URL"), URL } });
        m_decompressOperations.append(operation);
        operation->setDelegate(this);
        // Counted before the operation is queued, so isIdle cannot answer true between the two
        // steps.
        ++m_decompressOperationsCount;
        decompressQueue().addOperation(operation);
        return;
    }
    reportLoaded(URL, infoOfResponse(*file), file->localPath());
}

void KRWebResourcesDownloader::requestSchedulerDidFinish(GBRequestScheduler *)
{
    // Unpacking may still be running at this point; the last operation to end then gives the
    // report.
    reportFinishedIfIdle();
}

void KRWebResourcesDownloader::gzipDecompressOperationDidFinish(MPGzipDecompressOperation *operation, const platform::ErrorPtr &error)
{
    // Taking the operation off the list may drop the last other reference, so this one keeps it
    // alive while its paths and context are read below.
    std::shared_ptr<MPGzipDecompressOperation> held;
    for (qsizetype i = 0; i < m_decompressOperations.size(); ++i) {
        if (m_decompressOperations.at(i).get() == operation) {
            held = m_decompressOperations.takeAt(i);
            break;
        }
    }
    // The compressed file goes whether or not unpacking succeeded.
    QFile::remove(operation->inputFilePath());
    // Lowered before the delegate is called, so this operation no longer counts as running when
    // idleness is checked.
    if (m_decompressOperationsCount > 0)
        --m_decompressOperationsCount;
    const QUrl URL = operation->context().value(QStringLiteral("URL")).toUrl();
    const auto response = std::static_pointer_cast<GBHTTPResponse>(
        operation->context().value(QStringLiteral("response")).value<std::shared_ptr<void>>());
    const bool alive = error ? reportFailed(URL)
                             : reportLoaded(URL, response ? infoOfResponse(*response) : QVariantMap(), operation->outputFilePath());
    // After a report that destroyed this object, even the idle check would read freed members.
    if (alive)
        reportFinishedIfIdle();
}
