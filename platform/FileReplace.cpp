#include "FileReplace.h"

#include <QtCore/QFile>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

bool writeAll(int fd, const char *p, size_t left)
{
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

void syncPath(const std::string &path, bool folder)
{
    const int fd = ::open(path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (folder)
        ::fsync(fd);
    else
        ::fdatasync(fd);
    ::close(fd);
}

// One thread flushes replaced files in the order they were asked for; a file asked for again
// before its turn is flushed once. It is never destroyed and touches nothing but its own state and
// system calls, so a flush still running while the process ends is harmless.
class Flusher
{
public:
    static Flusher &instance()
    {
        static Flusher *flusher = [] {
            auto *made = new Flusher;
            // A child forked from this process has no flushing thread: it starts its own, and the
            // lock is not held across the fork.
            ::pthread_atfork([] { instance().m_mutex.lock(); }, [] { instance().m_mutex.unlock(); },
                             [] {
                                 instance().m_thread = false;
                                 instance().m_mutex.unlock();
                             });
            return made;
        }();
        return *flusher;
    }

    void add(std::string file, std::string folder)
    {
        std::lock_guard lock(m_mutex);
        ++m_asked;
        bool queued = false;
        for (const auto &waiting : m_queue)
            queued = queued || waiting.first == file;
        if (!queued)
            m_queue.emplace_back(std::move(file), std::move(folder));
        if (!m_thread)
            start();
        m_wake.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(m_mutex);
        if (!m_thread && !m_queue.empty())
            start();
        const quint64 asked = m_asked;
        m_done.wait(lock, [&] { return m_flushed >= asked; });
    }

private:
    void start()
    {
        m_thread = true;
        std::thread([this] { run(); }).detach();
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.empty(); });
            // Every flush asked for so far is one of those queued, so it is made once they are.
            const quint64 covered = m_asked;
            const auto [file, folder] = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            syncPath(file, false);
            syncPath(folder, true);
            lock.lock();
            if (m_queue.empty()) {
                m_flushed = covered;
                m_done.notify_all();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<std::pair<std::string, std::string>> m_queue;
    quint64 m_asked = 0;
    quint64 m_flushed = 0;
    bool m_thread = false;
};

std::atomic<unsigned> g_sequence{0};

} // namespace

bool replaceFileContents(const QString &path, const QByteArray &bytes)
{
    const std::string target = QFile::encodeName(path).toStdString();
    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);

    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(::getpid()) + '-' + std::to_string(g_sequence++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? S_IRUSR | S_IWUSR : 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    const bool written = (!exists || ::fchmod(fd, existing.st_mode & 07777) == 0)
                         && writeAll(fd, bytes.constData(), size_t(bytes.size()));
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    Flusher::instance().add(target, folder);
    return true;
}

void waitForFileFlushes()
{
    Flusher::instance().wait();
}

} // namespace platform
