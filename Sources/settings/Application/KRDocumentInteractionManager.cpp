#include "KRDocumentInteractionManager.h"

#include "Spoolcraft/PrintService/core/KRPrinterSearchCriteriaManager.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <algorithm>
#include <utility>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Copies are made one after another, so the listeners are told of documents in the order they came.
platform::Dispatch::SerialQueue &copier()
{
    static auto *const queue = new platform::Dispatch::SerialQueue;
    return *queue;
}

// The rest of one open file into another; both are closed. Only a temporary copy: it is not
// waited for on the disk.
bool copyContents(int from, int to)
{
    char buffer[1 << 16];
    bool copied = true;
    for (;;) {
        const ssize_t count = ::read(from, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            copied = count == 0;
            break;
        }
        for (ssize_t written = 0; copied && written < count;) {
            const ssize_t step = ::write(to, buffer + written, size_t(count - written));
            if (step < 0 && errno == EINTR)
                continue;
            copied = step > 0;
            written += std::max<ssize_t>(step, 0);
        }
        if (!copied)
            break;
    }
    ::close(from);
    return ::close(to) == 0 && copied;
}

} // namespace

KRDocumentInteractionManager &KRDocumentInteractionManager::sharedInstance()
{
    // Never destroyed: listeners may still remove themselves while the process ends.
    static auto *instance = [] {
        auto *made = new KRDocumentInteractionManager;
        // Copies of what was handed over are not kept past the run, whichever way it ends.
        platform::NotificationCenter::defaultCenter().addObserver(made,
            KRPrinterSearchCriteriaManager::WillTerminateNotification,
            [made](const platform::Notification &) { made->removeCopies(); });
        return made;
    }();
    return *instance;
}

QString KRDocumentInteractionManager::folder() const
{
    return m_folder.isEmpty() ? platform::StandardPaths::temporaryDirectory() : m_folder;
}

QString KRDocumentInteractionManager::copiesFolder() const
{
    return folder() + QLatin1Char('/') + CopiesFolderName;
}

QString KRDocumentInteractionManager::makeCopyPath(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    // The folder the copies go under is not made here: where it is missing, nothing is copied.
    if (name.isEmpty() || !QFileInfo(folder()).isDir())
        return {};
    const QString run = m_runFolder.path(copiesFolder());
    if (run.isEmpty())
        return {};
    QByteArray folderTemplate = QFile::encodeName(run + QStringLiteral("/XXXXXX"));
    if (!::mkdtemp(folderTemplate.data()))
        return {};
    return QFile::decodeName(folderTemplate) + QLatin1Char('/') + name;
}

void KRDocumentInteractionManager::removeCopies()
{
    // Only this run's: another run's copies (a screenshot run beside the running one) stay.
    m_runFolder.remove();
    QDir().rmdir(copiesFolder());
}

void KRDocumentInteractionManager::removeEarlierCopies()
{
    platform::Dispatch::asyncBackground([copies = copiesFolder()] { KRRunFolder::removeEndedRuns(copies); });
}

void KRDocumentInteractionManager::handleDocument(const QUrl &url)
{
    if (!url.isLocalFile())
        return;
    const QString delivered = url.toLocalFile();
    if (delivered.isEmpty())
        return;
    // A copy, not a move: the original stays where the user keeps it. Both files are opened here:
    // the copy's name is taken, so that a document handed over meanwhile gets another, and the
    // original is held even if its sender removes it at once. The bytes are copied on a worker,
    // off the interface thread (a document may be large), and the listeners told once they are.
    const QString copy = QFileInfo(delivered).isFile() ? makeCopyPath(delivered) : QString();
    int from = -1;
    int to = -1;
    if (!copy.isEmpty()) {
        from = ::open(QFile::encodeName(delivered).constData(), O_RDONLY | O_CLOEXEC);
        if (from >= 0)
            to = ::open(QFile::encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (to < 0 && from >= 0)
            ::close(std::exchange(from, -1));
    }
    ++m_copying;
    copier().async([this, delivered, copy, from, to] {
        const bool copied = from >= 0 && copyContents(from, to);
        if (from >= 0 && !copied)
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
