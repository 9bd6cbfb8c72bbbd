#include "ReplacedFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform::ReplacedFile {
namespace {

std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::string previousOf(const std::string &path)
{
    return path + ".previous";
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool writeAll(int fd, const char *data, size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= size_t(n);
    }
    return true;
}

// Opens the path read-only and flushes it (a file's data, or a folder's entries); false also when
// it cannot be opened, with errno telling why.
bool flushPath(const std::string &path, bool folder)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool synced = (folder ? ::fsync(fd) : ::fdatasync(fd)) == 0;
    ::close(fd);
    return synced;
}

bool syncFolder(const std::string &folder)
{
    return flushPath(folder, true);
}

bool syncContents(const std::string &path)
{
    return flushPath(path, false);
}

// The file's current contents and its name reach the disk; a missing file has nothing to flush.
bool syncFile(const std::string &path)
{
    if (!flushPath(path, false))
        return errno == ENOENT && syncFolder(folderOf(path));
    return syncFolder(folderOf(path));
}

// Keeps the file's current contents under the previous name. An existing link is kept as it is:
// it holds the last contents known to be on the disk, which the file no longer does.
bool keepPrevious(const std::string &path)
{
    if (::link(path.c_str(), previousOf(path).c_str()) == 0)
        return true;
    return errno == EEXIST || errno == ENOENT;
}

// Flushes replaced files, one at a time, in the order asked; drops a file's previous link once
// its latest contents are on the disk. Made once and never destroyed, it touches only its own
// state and system calls, so a flush still running while the process ends is harmless, and a
// change asked for during the exit finds it whole.
class Flusher
{
public:
    // This process's flusher, or none in a child forked from the process that made it: the
    // parent's lock may have been held by another thread at the fork, so the child never takes
    // it and flushes its own changes at once.
    static Flusher *forThisProcess()
    {
        static std::atomic<Flusher *> made { nullptr };
        Flusher *flusher = made.load(std::memory_order_acquire);
        if (!flusher) {
            auto *mine = new Flusher;
            if (made.compare_exchange_strong(flusher, mine, std::memory_order_acq_rel))
                flusher = mine;
            else
                delete mine;
        }
        return flusher->m_owner == ::getpid() ? flusher : nullptr;
    }

    // Keeps the previous contents and renames the new ones over the file; false when no link
    // can be made here (the caller then flushes before the rename).
    bool replace(const std::string &temporary, const std::string &path, bool *renamed)
    {
        std::lock_guard lock(m_mutex);
        if (!keepPrevious(path))
            return false;
        ++m_generation[path];
        *renamed = ::rename(temporary.c_str(), path.c_str()) == 0;
        // Even unrenamed: a link just made goes with the flush.
        queueLocked(path);
        return true;
    }

    bool remove(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        ++m_generation[path];
        ::unlink(previousOf(path).c_str());
        const bool removed = ::unlink(path.c_str()) == 0 || errno == ENOENT;
        queueLocked(path);
        return removed;
    }

    void settle(const std::string &path)
    {
        std::lock_guard lock(m_mutex);
        queueLocked(path);
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_held = false;
        m_wake.notify_one();
        m_idle.wait(lock, [&] { return m_queue.empty() && !m_busy; });
    }

    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }

private:
    Flusher() : m_owner(::getpid()) {}

    void queueLocked(const std::string &path)
    {
        for (const auto &queued : m_queue)
            if (queued == path)
                return;
        m_queue.push_back(path);
        if (!m_started) {
            try {
                std::thread([this] { run(); }).detach();
                m_started = true;
            } catch (const std::system_error &) {
                // No thread to be had: flushed here, on the asking thread.
                flushLocked();
                return;
            }
        }
        m_wake.notify_one();
    }

    void flushLocked()
    {
        while (!m_queue.empty()) {
            const std::string path = std::move(m_queue.front());
            m_queue.pop_front();
            if (syncFile(path))
                ::unlink(previousOf(path).c_str());
        }
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.empty() && !m_held; });
            const std::string path = std::move(m_queue.front());
            m_queue.pop_front();
            m_busy = true;
            const quint64 generation = m_generation[path];
            lock.unlock();
            const bool synced = syncFile(path);
            lock.lock();
            // A change made meanwhile queued the file again and still needs the link.
            if (synced && m_generation[path] == generation)
                ::unlink(previousOf(path).c_str());
            m_busy = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }

    const pid_t m_owner;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::string> m_queue;
    std::map<std::string, quint64> m_generation;
    bool m_busy = false;
    bool m_started = false;
    bool m_held = false;
};

std::atomic<unsigned> g_sequence { 0 };

} // namespace

QString resolved(const QString &path)
{
    QString current = path;
    // A loop of links resolves to where the loop was left; opening it then fails as it would.
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        current = info.symLinkTarget();
    }
    return current;
}

QString previousPath(const QString &path)
{
    return resolved(path) + QStringLiteral(".previous");
}

bool write(const QString &path, const QByteArray &bytes)
{
    const std::string target = nativePath(resolved(path));
    // The file keeps its permissions, as a rewrite in place would; restored from its kept
    // contents, it takes theirs.
    struct stat existing {};
    const bool modeKnown = ::stat(target.c_str(), &existing) == 0
                           || ::stat(previousOf(target).c_str(), &existing) == 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target + ".new-" + std::to_string(::getpid()) + '-' + std::to_string(g_sequence++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, modeKnown ? S_IRUSR | S_IWUSR : 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const bool written = (!modeKnown || ::fchmod(fd, existing.st_mode & 07777) == 0)
                         && writeAll(fd, bytes.constData(), size_t(bytes.size()));
    // Some file systems refuse a write only at its close (a quota, a network folder): such
    // contents never take the name.
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (Flusher *flusher = Flusher::forThisProcess()) {
        bool renamed = false;
        if (flusher->replace(temporary, target, &renamed)) {
            if (!renamed)
                ::unlink(temporary.c_str());
            return renamed;
        }
    }
    // No background flush here: the contents reach the disk before they take the name.
    if (!syncContents(temporary) || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    syncFolder(folderOf(target));
    return true;
}

bool remove(const QString &path)
{
    // A link goes itself; the file it points at, with its kept contents, stays.
    const std::string target = nativePath(path);
    if (QFileInfo(path).isSymLink()) {
        const bool removed = ::unlink(target.c_str()) == 0 || errno == ENOENT;
        syncFolder(folderOf(target));
        return removed;
    }
    if (Flusher *flusher = Flusher::forThisProcess())
        return flusher->remove(target);
    // The kept contents go first: a file missing beside them would read as them.
    ::unlink(previousOf(target).c_str());
    const bool removed = ::unlink(target.c_str()) == 0 || errno == ENOENT;
    syncFolder(folderOf(target));
    return removed;
}

void settle(const QString &path)
{
    // A forked child leaves it to the process that owns the flusher.
    if (Flusher *flusher = Flusher::forThisProcess())
        flusher->settle(nativePath(resolved(path)));
}

void removeLeftovers(const QString &path)
{
    const QFileInfo file(resolved(path));
    const QString prefix = file.fileName() + QStringLiteral(".new-");
    const QDir folder = file.dir();
    for (const QString &name : folder.entryList({ prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden)) {
        const QStringList parts = name.mid(prefix.size()).split(QLatin1Char('-'));
        bool isNumber = false;
        const qint64 pid = parts.size() == 2 ? parts.first().toLongLong(&isNumber) : 0;
        // A process that still runs may be writing it.
        if (!isNumber || pid <= 0 || pid == ::getpid() || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(folder.filePath(name));
    }
}

void holdFlushes()
{
    if (Flusher *flusher = Flusher::forThisProcess())
        flusher->hold();
}

void waitForFlushes()
{
    if (Flusher *flusher = Flusher::forThisProcess())
        flusher->wait();
}

} // namespace platform::ReplacedFile
