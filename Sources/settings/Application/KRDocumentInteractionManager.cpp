#include "KRDocumentInteractionManager.h"

#include "foundation/FileManagerExtension.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThreadPool>

namespace {

// Copies are made one after another, so the listeners are told of documents in the order they came.
QThreadPool &copier()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return *pool;
}

// The delivered file's bytes into the copy made for them. Only a temporary copy: it is not
// waited for on the disk.
bool copyContents(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.flush() && in.error() == QFileDevice::NoError;
}

} // namespace

KRDocumentInteractionManager &KRDocumentInteractionManager::sharedInstance()
{
    // Never destroyed: listeners may still remove themselves while the process ends.
    static auto *instance = new KRDocumentInteractionManager;
    return *instance;
}

QString KRDocumentInteractionManager::folder() const
{
    return m_folder.isEmpty() ? platform::StandardPaths::temporaryDirectory() : m_folder;
}

QString KRDocumentInteractionManager::uniqueCopyPath(const QString &folder, const QString &fileName)
{
    const QFileInfo info(fileName);
    return MPExtension::uniquePathInFolder(folder, info.completeBaseName(), nullptr, info.suffix());
}

void KRDocumentInteractionManager::handleDocument(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    const QString delivered = url.toLocalFile();
    if (delivered.isEmpty())
        return;
    // A copy, not a move: the original stays where the user keeps it. Its name is taken here, so
    // that a document handed over meanwhile gets another; the bytes are copied on a worker, off
    // the interface thread (a document may be large), and the listeners told once they are.
    const QString copy = uniqueCopyPath(folder(), QFileInfo(delivered).fileName());
    QFile reserved(copy);
    const bool named = QFileInfo(delivered).isFile()
        && reserved.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    reserved.close();
    ++m_copying;
    copier().start([this, delivered, copy, named] {
        const bool copied = named && copyContents(delivered, copy);
        if (named && !copied)
            QFile::remove(copy);
        platform::performOnMainThread([this, path = copied ? copy : delivered] {
            --m_copying;
            notifyDelegateWantsToOpenFileAtPath(path);
        });
    });
}

void KRDocumentInteractionManager::addDelegate(KRDocumentInteractionManagerDelegate *delegate)
{
    m_delegatesHolder.addDelegate(delegate);
    // A turn later: the listener is usually a screen still being made.
    if (!m_waitingPaths.isEmpty())
        platform::performOnMainThread([this] { handOnWaitingDocuments(); });
}

void KRDocumentInteractionManager::handOnWaitingDocuments()
{
    if (!hasDelegates())
        return;
    const QStringList waiting = std::exchange(m_waitingPaths, {});
    for (const QString &path : waiting)
        notifyDelegateWantsToOpenFileAtPath(path);
}

void KRDocumentInteractionManager::notifyDelegateWantsToOpenFileAtPath(const QString &path)
{
    // Nobody shows documents yet: kept, not lost.
    if (!hasDelegates()) {
        m_waitingPaths << path;
        return;
    }
    m_delegatesHolder.makeDelegatesPerform(
        &KRDocumentInteractionManagerDelegate::documentInteractionManager, this, path);
}
