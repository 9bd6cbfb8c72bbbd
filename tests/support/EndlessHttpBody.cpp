/*
 * Serves one loopback connection from a background thread and keeps sending chunked data to it.
 * The constructor binds the socket and starts the thread, which accepts a client, reads its
 * request head and then sends until a send fails or the owner ends it. The getters read what the
 * thread publishes through two atomics and a mutex-guarded byte array. A pipe carries the stop
 * signal from the destructor to the thread.
 */
#include "EndlessHttpBody.h"

#include <QtCore/QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace testsupport {

struct EndlessHttpBody::Private
{
    int listener = -1;
    int wake[2] = { -1, -1 };
    quint16 port = 0;
    QByteArray contentType;
    std::atomic<qint64> sent { 0 };
    std::atomic<bool> closed { false };
    mutable std::mutex requestMutex;
    QByteArray requestHead;
    std::thread thread;

    // Waits for the descriptor to be ready for the events; false when the owner ends the server.
    bool wait(int fd, short events) const
    {
        pollfd fds[2] = { { fd, events, 0 }, { wake[0], POLLIN, 0 } };
        for (;;) {
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            // The wake byte is never read, so once it is written each later wait also returns
            // false and the loops in run() end one after another.
            return ready > 0 && fds[1].revents == 0;
        }
    }

    void run()
    {
        if (!wait(listener, POLLIN))
            return;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            return;
        // The request's head and body are read as they come; the answer starts after the head.
        QByteArray request;
        char buffer[65536];
        // Searches everything received so far, so a blank line split across two reads is still
        // found. If the client stops early, requestHead stays empty and the answer is still
        // attempted.
        while (!request.contains("\r\n\r\n")) {
            if (!wait(client, POLLIN))
                break;
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        if (const qsizetype end = request.indexOf("\r\n\r\n"); end >= 0) {
            std::lock_guard lock(requestMutex);
            requestHead = request.left(end + 4);
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType
            + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        // The size line is hexadecimal: 65536 gives "10000", so one chunk is 7 + 65536 + 2 = 65545
        // bytes. No zero-size chunk follows, so the body has no end.
        QByteArray chunk = QByteArray::number(int(sizeof buffer), 16) + "\r\n";
        chunk += QByteArray(int(sizeof buffer), '\x01');
        chunk += "\r\n";
        QByteArray pending = head;
        qint64 headLeft = head.size();
        for (;;) {
            if (pending.isEmpty())
                pending = chunk;
            if (!wait(client, POLLOUT))
                break;
            // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE and end the
            // test program.
            const ssize_t n = ::send(client, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            // Keeps the head out of the count: a 100-byte head sent as 60 and 40 adds 0 twice,
            // then later sends count in full.
            const qint64 body = std::max<qint64>(0, qint64(n) - headLeft);
            headLeft = std::max<qint64>(0, headLeft - qint64(n));
            sent += body;
            pending.remove(0, qsizetype(n));
        }
        closed = true;
        ::close(client);
    }
};

EndlessHttpBody::EndlessHttpBody(const QByteArray &contentType)
    : d(std::make_unique<Private>())
{
    d->contentType = contentType;
    if (::pipe(d->wake) != 0)
        return;
    d->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port is left at zero, so the kernel picks a free one and getsockname reads it back.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (d->listener < 0 || ::bind(d->listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(d->listener, 4) != 0
        || ::getsockname(d->listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    d->port = ntohs(address.sin_port);
    // Started last, when the listener is ready; after an earlier return the port stays 0 and there
    // is no thread to join.
    d->thread = std::thread([this] { d->run(); });
}

EndlessHttpBody::~EndlessHttpBody()
{
    if (d->wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(d->wake[1], &byte, 1);
    }
    // Join before closing, because the thread still polls these descriptors.
    if (d->thread.joinable())
        d->thread.join();
    for (int fd : { d->listener, d->wake[0], d->wake[1] })
        if (fd >= 0)
            ::close(fd);
}

quint16 EndlessHttpBody::port() const
{
    return d->port;
}

qint64 EndlessHttpBody::sent() const
{
    return d->sent;
}

bool EndlessHttpBody::clientClosed() const
{
    return d->closed;
}

QByteArray EndlessHttpBody::requestHead() const
{
    std::lock_guard lock(d->requestMutex);
    return d->requestHead;
}

qint64 EndlessHttpBody::socketBufferAllowance()
{
    // The last of the three numbers is the most the kernel tunes a buffer to.
    const auto largest = [](const char *path, qint64 fallback) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            return fallback;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        bool ok = false;
        // For example, "4096 131072 6291456" gives 6291456; with another field count ok stays
        // false and the fallback is used.
        const qint64 value = fields.size() == 3 ? fields.last().toLongLong(&ok) : 0;
        return ok ? value : fallback;
    };
    return largest("/proc/sys/net/ipv4/tcp_rmem", 32 * 1024 * 1024)
        + largest("/proc/sys/net/ipv4/tcp_wmem", 16 * 1024 * 1024);
}

} // namespace testsupport
