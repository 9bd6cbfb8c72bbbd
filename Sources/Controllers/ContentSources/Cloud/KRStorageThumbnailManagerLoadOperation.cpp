/*
 * Fetches one thumbnail into a file made for this run and reports the outcome through the
 * completion handler. main() does the work in sequence: make the folder, reserve a file, download,
 * check the result, publish the path. The mutex guards the path and the pointer to the running
 * download, which cancel() uses from other threads. Once the file exists, each exit without a
 * thumbnail removes it first.
 */
#include "KRStorageThumbnailManagerLoadOperation.h"

#include "foundation/ExclusiveFileCreation.h"
#include "foundation/KRImageRetrievingOperation.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

constexpr qint64 ThumbnailFileError = 512;
constexpr qint64 ThumbnailEmptyAnswer = -1014; // the platform's "zero byte resource"

platform::ErrorPtr thumbnailError(const QString &domain, qint64 code, const QString &description, const QString &path = {})
{
    QVariantMap info;
    info.insert(platform::Error::LocalizedDescriptionKey, description);
    if (!path.isEmpty())
        info.insert(platform::Error::FilePathKey, path);
    return std::make_shared<platform::Error>(domain, code, info);
}

// Only a short alphanumeric extension from the address is kept.
QString thumbnailExtension(const QUrl &URL)
{
    // A path ending in photo.png keeps "png"; one ending in thumb, or with a suffix longer than
    // eight characters, gets "img".
    const QString suffix = QFileInfo(URL.path()).suffix();
    const bool plain = !suffix.isEmpty() && suffix.size() <= 8
        && std::all_of(suffix.cbegin(), suffix.cend(), [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
    return plain ? suffix : QStringLiteral("img");
}

} // namespace

KRStorageThumbnailManagerLoadOperation::KRStorageThumbnailManagerLoadOperation(
    const QUrl &URL, const void *sender, CompletionHandler completionHandler)
    : m_URL(URL)
    , m_sender(sender)
    , m_completionHandler(std::move(completionHandler))
{ }

KRStorageThumbnailManagerLoadOperation::~KRStorageThumbnailManagerLoadOperation() = default;

QString KRStorageThumbnailManagerLoadOperation::pathToThumbnail() const
{
    std::lock_guard lock(m_mutex);
    return m_pathToThumbnail;
}

QString KRStorageThumbnailManagerLoadOperation::thumbnailFolderForURL(const QUrl &URL)
{
    // The hash turns an address of any length or characters into a plain folder name. The same
    // address leads to the same folder; 32 of the 64 hex digits are kept.
    const QByteArray hash = QCryptographicHash::hash(URL.toEncoded(), QCryptographicHash::Sha256).toHex();
    return platform::StandardPaths::temporaryDirectory() + QStringLiteral("/StorageThumbnails/")
        + QString::fromLatin1(hash.left(32));
}

void KRStorageThumbnailManagerLoadOperation::main()
{
    if (isCancelled())
        return;
    const QString folder = thumbnailFolderForURL(m_URL);
    if (!platform::StandardPaths::makePrivateDirectory(folder)) {
        notifyDidComplete(thumbnailError(platform::Error::CocoaDomain, ThumbnailFileError,
            QStringLiteral("The thumbnail folder cannot be made."), folder));
        return;
    }
    platform::ErrorPtr error;
    const QString path
        = MPExtension::createUniqueFileInFolder(folder, QStringLiteral("thumbnail"), thumbnailExtension(m_URL), &error);
    if (path.isNull()) {
        notifyDidComplete(error);
        return;
    }

    KRImageRetrievingOperation retrieval(m_URL.toString(), m_URL);
    KRImageRetrievingOperationDelegate waiter;
    retrieval.addDelegate(&waiter);
    retrieval.setFilePath(path);
    {
        std::lock_guard lock(m_mutex);
        if (isCancelled()) {
            QFile::remove(path);
            return;
        }
        // The download lives on this stack, so cancel() can reach it only through this pointer.
        m_retrieval = &retrieval;
    }
    retrieval.start();
    {
        // Cleared under the lock before the download object goes out of scope, so cancel() cannot
        // call a destroyed one.
        std::lock_guard lock(m_mutex);
        m_retrieval = nullptr;
    }

    // Asked before the error, since a cancelled download may also report one and a cancelled
    // operation must stay silent.
    if (isCancelled()) {
        QFile::remove(path);
        return;
    }
    if (retrieval.error()) {
        QFile::remove(path);
        notifyDidComplete(retrieval.error());
        return;
    }
    // The file was created before the download, so its existence proves nothing; its size does.
    if (QFileInfo(path).size() <= 0) {
        QFile::remove(path);
        notifyDidComplete(thumbnailError(platform::Error::URLDomain, ThumbnailEmptyAnswer,
            QStringLiteral("The server sent an empty thumbnail.")));
        return;
    }
    {
        // Set before the notification, which reads the path back through pathToThumbnail(). The
        // lock ends first, as that getter takes the same mutex and std::mutex cannot be locked
        // twice by one thread.
        std::lock_guard lock(m_mutex);
        m_pathToThumbnail = path;
    }
    notifyDidComplete(nullptr);
}

void KRStorageThumbnailManagerLoadOperation::cancel()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_retrieval)
            m_retrieval->cancel();
    }
    platform::Operation::cancel();
}

void KRStorageThumbnailManagerLoadOperation::notifyDidComplete(const platform::ErrorPtr &error)
{
    if (!m_completionHandler)
        return;
    // The handler gets either a path or an error, not both.
    const QString path = error ? QString() : pathToThumbnail();
    platform::performOnMainThread(
        [this, path, error] {
            // Cancelled on the main thread meanwhile: nobody waits any more.
            if (!isCancelled() && m_completionHandler)
                m_completionHandler(path, error);
        },
        true);
}
