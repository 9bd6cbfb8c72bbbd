/*
 * Runs a loopback TCP server on one thread, which holds one connection at a time and gathers what
 * it reads in a single buffer. The test's thread steers it through atomic switches and a reply
 * buffer; the loop looks at these between polls of at most 20 ms, so a request takes effect
 * shortly after the call, not during it. The constructor settles the port and the error before it
 * starts the thread, so both are read without a lock. The destructor stops and joins the thread
 * before it closes the listener.
 */
#include "TcpSink.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// State shared by the two threads. The mutex guards data, connectionStart, endedConnections,
// pendingReply, peerClosed and connected; the switches are atomics instead.
struct TcpSink::Private
{
    int listener = -1;
    quint16 port = 0;
    QString error;
    std::thread thread;
    std::atomic<bool> stop { false };
    std::atomic<bool> paused { false };
    // Negative means no limit. Both limits count against the whole of data, which keeps growing
    // over all connections, not against the current connection.
    std::atomic<qint64> closeAfter { -1 };
    std::atomic<qint64> pauseAfter { -1 };
    std::atomic<bool> closeNow { false };
    std::atomic<bool> keepOpenAfterEnd { false };
    std::atomic<bool> acceptsAgain { false };
    mutable std::mutex mutex;
    QByteArray data;
    // Where the current connection's bytes begin in data, and the bytes of each ended connection
    // not taken yet.
    qsizetype connectionStart = 0;
    QList<QByteArray> endedConnections;
    QByteArray pendingReply;
    bool peerClosed = false;
    bool connected = false;

    void run()
    {
        int connection = -1;
        while (!stop) {
            if (connection < 0) {
                // The short timeout lets the loop see stop while nobody connects.
                pollfd p { listener, POLLIN, 0 };
                if (::poll(&p, 1, 20) == 1) {
                    connection = ::accept(listener, nullptr, nullptr);
                    std::lock_guard lock(mutex);
                    connected = connection >= 0;
                    connectionStart = data.size();
                }
                continue;
            }
            {
                std::unique_lock lock(mutex);
                if (!pendingReply.isEmpty()) {
                    // Taken under the lock but sent without it: send may block on a peer that does
                    // not read, and the accessors would then wait too. MSG_NOSIGNAL turns a gone
                    // peer into an error instead of a SIGPIPE that ends the process.
                    const QByteArray bytes = std::exchange(pendingReply, QByteArray());
                    lock.unlock();
                    ::send(connection, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                }
            }
            const qint64 limit = closeAfter;
            if (closeNow || (limit >= 0 && received() >= limit)) {
                ::close(connection);
                connection = -1;
                // Both requests are used up by this close. A limit left standing would close the
                // next connection at once, since data never shrinks.
                closeNow = false;
                closeAfter = -1;
                // One connection only, unless told to take the next.
                std::lock_guard lock(mutex);
                connected = false;
                if (acceptsAgain)
                    continue;
                // The thread ends here, but the listener stays open until the destructor, so
                // isListening() stays true.
                return;
            }
            const qint64 pauseLimit = pauseAfter;
            if (paused || (pauseLimit >= 0 && received() >= pauseLimit)) {
                ::usleep(1000);
                // Unread bytes fill the socket buffers and hold the sender back. Replies and
                // closing still work in this state, but the peer's end goes unnoticed until
                // reading resumes.
                continue;
            }
            pollfd p { connection, POLLIN, 0 };
            if (::poll(&p, 1, 20) != 1)
                continue;
            char buffer[65536];
            qint64 want = sizeof(buffer);
            // Cuts the read so that it stops exactly at the limit: with a limit of 100 and 60
            // received, at most 40 bytes are asked for. The floor of 1 rules out an empty read,
            // whose result of 0 would look like the end of the stream.
            if (limit >= 0)
                want = std::min<qint64>(want, std::max<qint64>(1, limit - received()));
            if (pauseLimit >= 0)
                want = std::min<qint64>(want, std::max<qint64>(1, pauseLimit - received()));
            const ssize_t n = ::recv(connection, buffer, size_t(want), 0);
            if (n > 0) {
                std::lock_guard lock(mutex);
                data.append(buffer, n);
            } else if (n == 0 && keepOpenAfterEnd) {
                {
                    std::lock_guard lock(mutex);
                    // Set before the wait below, so the test can see the peer's end while the
                    // connection still stands.
                    peerClosed = true;
                }
                // Keep the connection, answering when told, until told to close it.
                while (!stop && !closeNow) {
                    std::unique_lock lock(mutex);
                    const QByteArray bytes = std::exchange(pendingReply, QByteArray());
                    lock.unlock();
                    if (!bytes.isEmpty())
                        ::send(connection, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
                    ::usleep(1000);
                }
                ::close(connection);
                std::lock_guard lock(mutex);
                connected = false;
                return;
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                // A failure such as a reset counts as the peer's end too; only EINTR and EAGAIN
                // lead to another try.
                std::lock_guard lock(mutex);
                peerClosed = true;
                // If earlier connections brought 30 bytes and this one 12, mid(30) yields just
                // those 12. A connection without bytes adds an empty entry.
                endedConnections.append(data.mid(connectionStart));
                ::close(connection);
                connection = -1;
                connected = false;
                if (acceptsAgain)
                    continue;
                return;
            }
        }
        if (connection >= 0)
            ::close(connection);
    }

    // Takes the mutex itself, which is not recursive, so it must not be called with the lock held.
    qint64 received() const
    {
        std::lock_guard lock(mutex);
        return data.size();
    }
};

TcpSink::TcpSink(int receiveBufferSize, quint16 port)
    : d(std::make_unique<Private>())
{
    // The buffer size is set on the listener before listen, as accepted sockets inherit it.
    d->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ::setsockopt(d->listener, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize, sizeof(receiveBufferSize));
    if (port != 0) {
        // A fixed port is taken again at once after an earlier run.
        const int on = 1;
        ::setsockopt(d->listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    }
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(d->listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || ::listen(d->listener, 1) != 0) {
        // Read before close, which may overwrite errno.
        d->error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(d->listener);
        d->listener = -1;
        return;
    }
    // With port 0 the kernel chose the port at bind; only the socket can tell which.
    socklen_t length = sizeof(address);
    ::getsockname(d->listener, reinterpret_cast<sockaddr *>(&address), &length);
    d->port = ntohs(address.sin_port);
    d->thread = std::thread([this] { d->run(); });
}

TcpSink::~TcpSink()
{
    d->stop = true;
    if (d->thread.joinable())
        d->thread.join();
    if (d->listener >= 0)
        ::close(d->listener);
}

bool TcpSink::isListening() const
{
    return d->listener >= 0;
}

QString TcpSink::errorString() const
{
    return d->error;
}

quint16 TcpSink::port() const
{
    return d->port;
}

void TcpSink::setPaused(bool paused)
{
    d->paused = paused;
}

void TcpSink::pauseAfter(qint64 bytes)
{
    d->pauseAfter = bytes;
}

void TcpSink::closeAfter(qint64 bytes)
{
    d->closeAfter = bytes;
}

void TcpSink::setAcceptsAgain(bool accepts)
{
    // Must be set before a connection ends: without it the thread is gone by then.
    d->acceptsAgain = accepts;
}

void TcpSink::setKeepOpenAfterEnd(bool keep)
{
    d->keepOpenAfterEnd = keep;
}

void TcpSink::reply(const QByteArray &bytes)
{
    std::lock_guard lock(d->mutex);
    // Bytes given before a connection exists wait here and go out once one is accepted; "ab" then
    // "cd" may leave as one "abcd".
    d->pendingReply.append(bytes);
}

void TcpSink::closeConnection()
{
    // With no connection open, the request stands and closes the next one accepted.
    d->closeNow = true;
}

QList<QByteArray> TcpSink::takeEndedConnections()
{
    std::lock_guard lock(d->mutex);
    return std::exchange(d->endedConnections, {});
}

qint64 TcpSink::received() const
{
    return d->received();
}

QByteArray TcpSink::data() const
{
    std::lock_guard lock(d->mutex);
    return d->data;
}

bool TcpSink::peerClosed() const
{
    std::lock_guard lock(d->mutex);
    return d->peerClosed;
}

bool TcpSink::hasConnection() const
{
    std::lock_guard lock(d->mutex);
    return d->connected;
}

} // namespace testsupport
