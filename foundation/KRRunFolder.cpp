#include "KRRunFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <utility>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString KRRunFolder::path(const QString &sharedFolder)
{
    if (!m_path.isEmpty() && QFileInfo(m_path).path() == sharedFolder && QFileInfo(m_path).isDir())
        return m_path;
    release();
    if (sharedFolder.isEmpty())
        return {};
    const QByteArray shared = QFile::encodeName(sharedFolder);
    // Locked once made: a start's clean-up that locks it first has taken it for an ended run's and
    // removes it, so another is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Made when missing; another run's quit may also remove it, left empty, at any time.
        if (::mkdir(shared.constData(), 0700) != 0 && errno != EEXIST)
            return {};
        QByteArray folderTemplate = shared + "/XXXXXX";
        // Private (0700) and never one that exists.
        if (!::mkdtemp(folderTemplate.data())) {
            if (errno == ENOENT)
                continue;
            return {};
        }
        const int lock = ::open(folderTemplate.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool held = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        // Refused for a reason other than another holder (a start's clean-up, which removes it):
        // the filesystem gives no lock (some network ones). The folder serves unheld then; the
        // clean-ups, which cannot tell it from an ended run's either, leave it alone.
        const bool unlockable = lock >= 0 && !held && errno != EWOULDBLOCK;
        struct stat made;
        // No link left: a clean-up removed it between its making and the lock.
        if ((held || unlockable) && ::fstat(lock, &made) == 0 && made.st_nlink > 0) {
            m_path = QFile::decodeName(folderTemplate);
            if (held)
                m_lock = lock;
            else
                ::close(lock);
            return m_path;
        }
        if (lock >= 0)
            ::close(lock);
        else
            ::rmdir(folderTemplate.constData()); // made but never held: not left behind
    }
    return {};
}

void KRRunFolder::remove()
{
    const QString folder = m_path;
    // Removed while still held, so that no start's clean-up takes it meanwhile.
    if (!folder.isEmpty())
        QDir(folder).removeRecursively();
    release();
    // Only when empty: the folders of runs still going stay.
    if (!folder.isEmpty())
        QDir().rmdir(QFileInfo(folder).path());
}

void KRRunFolder::release()
{
    m_path.clear();
    if (m_lock >= 0)
        ::close(std::exchange(m_lock, -1));
}

void KRRunFolder::removeEndedRuns(const QString &sharedFolder, Leftovers what)
{
    if (sharedFolder.isEmpty())
        return;
    const QDir shared(sharedFolder);
    const QFileInfoList entries
        = shared.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.filePath();
        if (entry.isSymLink() || !entry.isDir()) {
            // A link goes itself, never what it leads to.
            if (what == Leftovers::FoldersAndFiles)
                QFile::remove(path);
            continue;
        }
        const int lock = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0)
            continue;
        // A running process holds its folder locked; the lock of one that ended went with it. A
        // lock refused for any reason leaves the folder: where the filesystem gives none, a run
        // uses its folder unheld.
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0)
            QDir(path).removeRecursively();
        ::close(lock);
    }
}
