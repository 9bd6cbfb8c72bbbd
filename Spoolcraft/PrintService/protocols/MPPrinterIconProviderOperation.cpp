/*
 * Gets one icon in two stages: settle on an address, then stream the body to disk. An acceptable
 * address from the print service goes straight to the download; otherwise a retriever asks the
 * printer and its callback supplies the address. Failed connections end in cancel() and completed
 * ones in finish(), and the completion runs once either way. The outcome is read from the
 * cancelled flag and the file at iconFilePath().
 */
#include "MPPrinterIconProviderOperation.h"

#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>

MPPrinterIconProviderOperation::MPPrinterIconProviderOperation(MPPrinterIconPrinterPtr printer, int iconSize)
    : m_printer(std::move(printer))
    , m_iconSize(iconSize)
{ }

MPPrinterIconProviderOperation::~MPPrinterIconProviderOperation()
{
    // The retriever holds a raw pointer to this object, so it is cleared before cancelling; a late
    // report would otherwise reach a destroyed delegate.
    for (const auto &retriever : m_iconURLRetrivers) {
        retriever->setDelegate(nullptr);
        retriever->cancel();
    }
    stopDownload();
}

QString MPPrinterIconProviderOperation::pathToIconsFolder()
{
    static const QString folder = [] {
        const QString path = platform::StandardPaths::temporaryDirectory() + QStringLiteral("/PrinterIcons");
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

QString MPPrinterIconProviderOperation::safeFileName(const QString &printerName)
{
    // Percent escapes keep "/" out of the name; the suffix added to it means "." and ".." never
    // stand alone. Long names give their digest instead, within the file system's name limit.
    QByteArray name = printerName.toUtf8().toPercentEncoding(" ()");
    // The limit counts encoded bytes: 70 characters of three UTF-8 bytes each become 630, so 64
    // hex digits take their place. An empty name gets a digest too.
    if (name.isEmpty() || name.size() > 200)
        name = QCryptographicHash::hash(printerName.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(name);
}

QString MPPrinterIconProviderOperation::iconFilePath() const
{
    // One arg() call with three values fills the placeholders in a single pass. Chained calls
    // would take the "%2" of an escaped slash, "%2F", for a placeholder. A printer named "Lab/2"
    // at size 0 gives "Lab%2F2_icon".
    return QStringLiteral("%1/%2_%3")
        .arg(pathToIconsFolder(), safeFileName(m_printer ? m_printer->name() : QString()),
            m_iconSize == 0 ? QStringLiteral("icon") : QStringLiteral("icon_small"));
}

MPPrinterIconRetriever *MPPrinterIconProviderOperation::currentRetriver() const
{
    // value() gives an empty pointer for an index past the end, which startNextRetriever() takes
    // to mean that no retriever is left. The list keeps ownership.
    return m_iconURLRetrivers.value(m_currentRetriverIndex).get();
}

void MPPrinterIconProviderOperation::main()
{
    if (m_cancelled || m_finished)
        return;
    const QUrl serviceIcon = m_printer ? (m_iconSize == 0 ? m_printer->iconURL() : m_printer->smallIconURL()) : QUrl();
    if (!serviceIcon.isEmpty() && m_printer && MPPrinterIconRetriever::isAcceptableIconURL(serviceIcon, *m_printer)) {
        // This choice is final: if the download fails, the operation ends without asking the
        // printer.
        downloadImageAtURL(serviceIcon);
        return;
    }
    if (m_iconURLRetrivers.isEmpty()) {
        auto retriever = std::make_shared<MPIPPPrinterIconRetriever>(m_printer);
        retriever->setDelegate(this);
        m_iconURLRetrivers << retriever;
    }
    m_currentRetriverIndex = 0;
    currentRetriver()->start();
}

void MPPrinterIconProviderOperation::startNextRetriever()
{
    // With the single retriever added by main(), the first failure moves the index from 0 to 1,
    // finds nothing and cancels, so the completion still runs.
    ++m_currentRetriverIndex;
    if (MPPrinterIconRetriever *next = currentRetriver())
        next->start();
    else
        cancel();
}

void MPPrinterIconProviderOperation::printerIconRetriverDidObtainIconURL(MPPrinterIconRetriever *, const QUrl &url)
{
    if (!m_cancelled)
        downloadImageAtURL(url);
}

void MPPrinterIconProviderOperation::printerIconRetriverFailedWithError(
    MPPrinterIconRetriever *, const platform::ErrorPtr &)
{
    if (m_cancelled)
        return;
    // The finder may report from inside start(): move on from the loop.
    std::weak_ptr<MPPrinterIconProviderOperation> weak = weak_from_this();
    platform::RunLoop::current()->perform([weak] {
        if (auto self = weak.lock(); self && !self->m_cancelled)
            self->startNextRetriever();
    });
}

void MPPrinterIconProviderOperation::downloadImageAtURL(const QUrl &url)
{
    stopDownload();
    m_connection = std::make_unique<platform::URLConnection>(platform::URLRequest(url), this);
    m_connection->start();
}

void MPPrinterIconProviderOperation::stopDownload()
{
    if (m_connection) {
        m_connection->cancel();
        m_connection.reset();
    }
    if (m_iconFileStream) {
        m_iconFileStream->close();
        m_iconFileStream.reset();
    }
}

void MPPrinterIconProviderOperation::connectionDidReceiveResponse(
    platform::URLConnection *, const platform::HTTPURLResponsePtr &response)
{
    // A further response starts the file and the count afresh, so bytes of an earlier body are
    // neither kept nor counted.
    if (m_iconFileStream) {
        m_iconFileStream->close();
        m_iconFileStream.reset();
    }
    m_written = 0;
    if (!response || response->statusCode() != 200)
        return; // the body is dropped; an earlier file of that name stays
    auto file = std::make_unique<QFile>(iconFilePath());
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        m_iconFileStream = std::move(file);
}

void MPPrinterIconProviderOperation::connectionDidReceiveData(platform::URLConnection *, const QByteArray &data)
{
    if (!m_iconFileStream)
        return;
    // Counted before writing, so exactly 8388608 bytes are accepted, and one more deletes the file
    // and cancels the operation.
    m_written += data.size();
    if (m_written > MaxIconBytes) {
        m_iconFileStream->close();
        m_iconFileStream->remove();
        m_iconFileStream.reset();
        stopDownload();
        cancel();
        return;
    }
    m_iconFileStream->write(data);
}

void MPPrinterIconProviderOperation::connectionDidFinishLoading(platform::URLConnection *)
{
    if (m_iconFileStream) {
        // Closing flushes buffered bytes, so it must come before finish(), whose completion leads
        // to the file being read.
        m_iconFileStream->close();
        m_iconFileStream.reset();
    }
    m_didFinishLoading = true;
    // The connection may not be destroyed from inside its callback's caller chain here: drop it
    // from the loop.
    std::shared_ptr<platform::URLConnection> done(m_connection.release());
    platform::RunLoop::current()->perform([done] {});
    finish();
}

void MPPrinterIconProviderOperation::connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &)
{
    stopDownload();
    cancel();
}

void MPPrinterIconProviderOperation::cancel()
{
    if (m_cancelled || m_finished)
        return;
    // Set before finish(), so whoever handles the completion sees a cancelled operation. The
    // return above keeps a normal finish from turning into a cancellation later.
    m_cancelled = true;
    if (MPPrinterIconRetriever *retriever = currentRetriver())
        retriever->cancel();
    stopDownload();
    finish();
}

void MPPrinterIconProviderOperation::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_completion) {
        // Moved out before the call, so the callback can set or clear the completion without
        // destroying the function that is running.
        auto completion = std::move(m_completion);
        m_completion = nullptr;
        completion(this);
    }
}
