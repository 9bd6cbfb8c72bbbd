/*
 * Downloads one image on the calling thread by running a local event loop until the connection's
 * callbacks end the transfer. The open file or the memory buffer receives the data and also marks
 * the transfer as running: once both are cleared, transferring() is false and the loop in main()
 * ends. cancel() may come from another thread, so it works through an atomic flag and a wake-up
 * sent to the loop.
 */
#include "KRImageRetrievingOperation.h"

#include "platform/RunLoop.h"

#include <QtCore/QEventLoop>

namespace {

// File errors of the platform's Cocoa domain.
constexpr qint64 FileWriteUnknownError = 512;

// The code is the same whatever went wrong; the cause is in the description. Call this before the
// file is closed or dropped.
platform::ErrorPtr fileError(const QFile &file)
{
    QVariantMap info;
    info.insert(platform::Error::LocalizedDescriptionKey, file.errorString());
    info.insert(platform::Error::FilePathKey, file.fileName());
    return std::make_shared<platform::Error>(platform::Error::CocoaDomain, FileWriteUnknownError, info);
}

} // namespace

KRImageRetrievingOperation::KRImageRetrievingOperation(const QString &identifier, const QUrl &URL)
    : m_URL(URL)
    , m_identifier(identifier)
{ }

KRImageRetrievingOperation::~KRImageRetrievingOperation()
{
    if (m_URLConnection)
        m_URLConnection->cancel();
    if (m_fileHandle)
        m_fileHandle->close();
}

void KRImageRetrievingOperation::start()
{
    if (!m_cancelled.load()) {
        m_executing.store(true);
        main();
        m_executing.store(false);
    }
    // A cancelled operation also finishes and runs its completion work. The flag is set first so
    // that this work sees isFinished() as true.
    m_finished.store(true);
    if (m_completionBlock)
        m_completionBlock();
}

void KRImageRetrievingOperation::main()
{
    if (m_cancelled.load() || !isValid())
        return;

    if (!m_filePath.isEmpty()) {
        m_fileHandle = std::make_unique<QFile>(m_filePath);
        if (!m_fileHandle->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // The handle is dropped without discardFile(), so a file that could not be opened is
            // not deleted.
            m_error = fileError(*m_fileHandle);
            m_fileHandle.reset();
            return;
        }
    } else {
        m_URLConnectionData = QByteArray();
    }

    {
        QMutexLocker lock(&m_loopMutex);
        m_loop = platform::RunLoop::current();
    }
    m_URLConnection = std::make_unique<platform::URLConnection>(
        platform::URLRequest(m_URL), static_cast<platform::URLConnectionDelegate *>(this));
    m_URLConnection->start();

    // Catches a cancel() that came before m_loop was set and so had nothing to wake. A later one
    // finds the loop and wakes it.
    if (!m_cancelled.load()) {
        QEventLoop loop;
        while (transferring()) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            if (m_cancelled.load())
                break;
        }
    }
    {
        QMutexLocker lock(&m_loopMutex);
        m_loop.clear();
    }
    m_URLConnection->cancel();
    m_URLConnection.reset();
    // A cancelled download leaves no truncated file behind.
    if (m_fileHandle)
        discardFile();
    m_URLConnectionData.reset();
}

void KRImageRetrievingOperation::cancel()
{
    m_delegatesHolder.removeAllDelegates();
    m_cancelled.store(true);
    QMutexLocker lock(&m_loopMutex);
    // Wakes the download loop so that it sees the cancellation.
    if (m_loop)
        m_loop->perform([] {});
}

void KRImageRetrievingOperation::connectionDidReceiveResponse(
    platform::URLConnection *, const platform::HTTPURLResponsePtr &response)
{
    const int status = response->statusCode();
    // The error is only noted here; connectionDidFinishLoading() reports it when the transfer
    // ends. A later response below 400 clears it.
    if (status >= 400) {
        m_statusError = platform::makeError(
            platform::Error::URLDomain, status, QStringLiteral("The server answered with status %1.").arg(status));
    } else {
        m_statusError.reset();
    }
}

void KRImageRetrievingOperation::connectionDidReceiveData(platform::URLConnection *, const QByteArray &data)
{
    if (m_statusError)
        return; // an error page is neither stored nor decoded
    if (m_fileHandle) {
        if (m_fileHandle->write(data) != data.size())
            fail(fileError(*m_fileHandle));
    } else if (m_URLConnectionData) {
        m_URLConnectionData->append(data);
    }
}

void KRImageRetrievingOperation::connectionDidFinishLoading(platform::URLConnection *)
{
    if (m_statusError) {
        fail(m_statusError);
        return;
    }
    if (m_fileHandle) {
        // write() may only have filled the buffer, so a full disk can first show up here.
        if (!m_fileHandle->flush()) {
            fail(fileError(*m_fileHandle));
            return;
        }
        m_fileHandle->close();
    } else if (m_URLConnectionData && !m_URLConnectionData->isEmpty()) {
        // Bytes that do not decode give a null image and set no error.
        m_image = QImage::fromData(*m_URLConnectionData);
    }
    m_URLConnectionData.reset();
    m_fileHandle.reset();
}

void KRImageRetrievingOperation::connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &error)
{
    fail(error);
}

void KRImageRetrievingOperation::fail(const platform::ErrorPtr &error)
{
    // Cancelled but not destroyed, because this can run inside one of the connection's own
    // callbacks; main() destroys it after the loop.
    if (m_URLConnection)
        m_URLConnection->cancel();
    if (m_fileHandle)
        discardFile();
    m_URLConnectionData.reset();
    m_error = error;
}

void KRImageRetrievingOperation::discardFile()
{
    m_fileHandle->close();
    m_fileHandle->remove();
    m_fileHandle.reset();
}
