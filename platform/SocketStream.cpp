/*
 * Gives the two directions of one TCP connection as separate event-driven streams over a shared
 * SocketCore. The first open() starts a non-blocking connect; when the socket turns writable,
 * finishConnecting() records the result and queues connected() on both streams, which open or fail
 * and tell their delegates. From then on, socket notifiers drive reading and writing, and the
 * output side re-arms its notifier only when a writer needs another space event. The descriptor is
 * closed once both streams are closed, or with the core when the last stream goes.
 */
#include "SocketStream.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// In bytes. Linux doubles the value given to SO_SNDBUF to cover its own bookkeeping.
constexpr int SendBufferSize = 256 * 1024;

} // namespace

// The socket both streams of a pair share; it connects on the first open and is closed when
// both streams are.
struct SocketCore
{
    QHostAddress address;
    quint16 port = 0;
    int fd = -1;
    // Moves only forward: from Idle, possibly through Connecting, to Connected or Failed. A failed
    // core never tries again, and connectError keeps the reason for a stream opened later.
    enum { Idle, Connecting, Connected, Failed } state = Idle;
    int connectError = 0;
    bool inputClosed = false;
    bool outputClosed = false;
    // Weak links, because the streams own the core: owning pointers here would form a cycle, and
    // these turn null when a stream is deleted.
    QPointer<InputStream> input;
    QPointer<OutputStream> output;

    // Covers streams that were let go without close(), where closeIfDone() never ran.
    ~SocketCore()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // Starts the connection; false when it failed at once (connectError set).
    bool connect()
    {
        // The second stream to open joins the attempt under way, or its outcome, instead of making
        // another socket.
        if (state != Idle)
            return state != Failed;
        sockaddr_storage storage {};
        socklen_t length = 0;
        int family = AF_INET;
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            family = AF_INET6;
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            const Q_IPV6ADDR raw = address.toIPv6Address();
            std::memcpy(&in6->sin6_addr, raw.c, sizeof(raw.c));
            length = sizeof(sockaddr_in6);
        } else {
            bool ok = false;
            const quint32 ip = address.toIPv4Address(&ok);
            if (!ok) {
                state = Failed;
                connectError = EINVAL;
                return false;
            }
            auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
            in4->sin_family = AF_INET;
            in4->sin_port = htons(port);
            in4->sin_addr.s_addr = htonl(ip);
            length = sizeof(sockaddr_in);
        }
        fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            state = Failed;
            connectError = errno;
            return false;
        }
        // A fixed, modest send buffer: the kernel does not grow it behind the writer's back, so
        // a peer that stops reading stops the writer soon and for good.
        const int sendBufferSize = SendBufferSize;
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBufferSize, sizeof(sendBufferSize));
        if (::connect(fd, reinterpret_cast<sockaddr *>(&storage), length) == 0) {
            state = Connected;
        } else if (errno == EINPROGRESS) {
            state = Connecting;
        } else {
            state = Failed;
            connectError = errno;
            return false;
        }
        return true;
    }

    // Called once the socket is writable, which for a non-blocking connect means only that the
    // attempt has ended. SO_ERROR tells success (0) from failure.
    void finishConnecting()
    {
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error) {
            state = Failed;
            connectError = error;
        } else {
            state = Connected;
        }
        // Each stream hears of it on the next turn of its loop.
        if (input)
            QMetaObject::invokeMethod(
                input.data(),
                [in = input] {
                    if (in)
                        in->connected();
                },
                Qt::QueuedConnection);
        if (output)
            QMetaObject::invokeMethod(
                output.data(),
                [out = output] {
                    if (out)
                        out->connected();
                },
                Qt::QueuedConnection);
    }

    // One descriptor serves both directions, so closing it with the first stream would cut off the
    // other.
    void closeIfDone()
    {
        if (inputClosed && outputClosed && fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
};

Stream::Stream(std::shared_ptr<SocketCore> core)
    : m_core(std::move(core))
{ }

Stream::~Stream() = default;

ErrorPtr Stream::error() const
{
    return m_error;
}

// Calls the delegate directly, and the delegate may close the stream from inside. Code that
// continues after this call must check the status again.
void Stream::send(int events)
{
    if (m_delegate)
        m_delegate->streamHandleEvent(this, events);
}

// Used when open() fails, so the event arrives after open() has returned. A stream closed in the
// meantime stays silent, and Qt drops the call if the stream is deleted.
void Stream::post(int events)
{
    QMetaObject::invokeMethod(
        this,
        [this, events] {
            if (m_status != Closed && m_status != NotOpen)
                send(events);
        },
        Qt::QueuedConnection);
}

// Records the error without sending an event: read() and write() report it by returning -1, other
// callers send or post ErrorOccurred themselves. The notifier is disabled because a broken socket
// would keep triggering it.
void Stream::fail(int error)
{
    m_status = Failed;
    m_error = std::make_shared<Error>(Error::POSIXDomain, error,
        QVariantMap { { Error::LocalizedDescriptionKey, QString::fromLocal8Bit(std::strerror(error)) } });
    if (m_notifier)
        m_notifier->setEnabled(false);
}

// Input

InputStream::InputStream(std::shared_ptr<SocketCore> core)
    : Stream(std::move(core))
{
    m_core->input = this;
}

void InputStream::open()
{
    if (m_status != NotOpen)
        return;
    m_status = Opening;
    // Must be read before connect(), which changes the state. It tells whether this stream began
    // the connection and so may have to watch it.
    const bool wasIdle = m_core->state == SocketCore::Idle;
    if (!m_core->connect()) {
        fail(m_core->connectError);
        post(ErrorOccurred);
        return;
    }
    if (m_core->state == SocketCore::Connected) {
        QMetaObject::invokeMethod(
            this, [this] { connected(); }, Qt::QueuedConnection);
    } else if (wasIdle && (!m_core->output || m_core->output->status() == NotOpen)) {
        // No output stream watches the connection: this one does.
        auto *watch = new QSocketNotifier(m_core->fd, QSocketNotifier::Write, this);
        connect(watch, &QSocketNotifier::activated, this, [this, watch] {
            watch->deleteLater();
            watch->setEnabled(false);
            m_core->finishConnecting();
        });
    }
}

// May arrive after close() or a second time, so anything but Opening is ignored.
void InputStream::connected()
{
    if (m_status != Opening)
        return;
    if (m_core->state == SocketCore::Failed) {
        fail(m_core->connectError);
        send(ErrorOccurred);
        return;
    }
    m_status = Open;
    m_notifier = new QSocketNotifier(m_core->fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readable(); });
    send(OpenCompleted);
}

void InputStream::readable()
{
    if (m_status != Open)
        return;
    // Peeking at one byte tells data from the end of the stream and leaves the byte for read().
    // Data the delegate does not read triggers the notifier again.
    char probe = 0;
    const ssize_t n = ::recv(m_core->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        send(HasBytesAvailable);
    } else if (n == 0) {
        m_status = AtEnd;
        // A socket at its end stays readable, so an enabled notifier would fire without pause.
        m_notifier->setEnabled(false);
        send(EndEncountered);
    } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        fail(errno);
        send(ErrorOccurred);
    }
}

// Also returns 0 when nothing has arrived yet. Only the status AtEnd, set in readable(), tells the
// caller that the peer has finished.
qint64 InputStream::read(char *buffer, qint64 maxLength)
{
    if (m_status != Open || !buffer || maxLength <= 0)
        return m_status == AtEnd ? 0 : -1;
    const ssize_t n = ::recv(m_core->fd, buffer, size_t(maxLength), MSG_DONTWAIT);
    if (n >= 0)
        return n;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return 0;
    fail(errno);
    return -1;
}

void InputStream::close()
{
    if (m_status == Closed)
        return;
    m_status = Closed;
    // The notifier goes before the descriptor can be closed, so it never watches a number the
    // system may hand out again.
    delete m_notifier;
    m_notifier = nullptr;
    m_core->inputClosed = true;
    m_core->closeIfDone();
}

// Output

OutputStream::OutputStream(std::shared_ptr<SocketCore> core)
    : Stream(std::move(core))
{
    m_core->output = this;
}

void OutputStream::open()
{
    if (m_status != NotOpen)
        return;
    m_status = Opening;
    if (!m_core->connect()) {
        fail(m_core->connectError);
        post(ErrorOccurred);
        return;
    }
    m_notifier = new QSocketNotifier(m_core->fd, QSocketNotifier::Write, this);
    // Qt creates notifiers enabled. This one is switched on only while the connection is pending
    // or a space event is wanted.
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { writable(); });
    if (m_core->state == SocketCore::Connected)
        QMetaObject::invokeMethod(
            this, [this] { connected(); }, Qt::QueuedConnection);
    else
        m_notifier->setEnabled(true);
}

// Fires once per arming, since an idle socket is nearly always writable and would keep the loop
// busy. While Opening, it either completes the connection for both streams or picks up a result
// already recorded.
void OutputStream::writable()
{
    m_notifier->setEnabled(false);
    if (m_status == Opening) {
        if (m_core->state == SocketCore::Connecting)
            m_core->finishConnecting();
        else
            connected();
        return;
    }
    if (m_status == Open)
        send(HasSpaceAvailable);
}

void OutputStream::connected()
{
    if (m_status != Opening)
        return;
    if (m_core->state == SocketCore::Failed) {
        fail(m_core->connectError);
        send(ErrorOccurred);
        return;
    }
    m_status = Open;
    send(OpenCompleted);
    // The delegate may have closed the stream during OpenCompleted, which deletes the notifier.
    // Otherwise arming it brings the first HasSpaceAvailable.
    if (m_status == Open)
        m_notifier->setEnabled(true);
}

bool OutputStream::hasSpaceAvailable() const
{
    if (m_status != Open)
        return false;
    pollfd p { m_core->fd, POLLOUT, 0 };
    // A zero time-out makes this a check that never waits.
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT))
        return true;
    // A space event may have been used up by a write just before it was delivered: ask for
    // the next one, or a writer waiting for it would never hear again.
    if (m_notifier)
        m_notifier->setEnabled(true);
    return false;
}

// May take only part: if 40000 of 100000 bytes are accepted, it returns 40000 and the caller must
// keep the other 60000 for later.
qint64 OutputStream::write(const char *bytes, qint64 length)
{
    if (m_status != Open || !bytes || length < 0)
        return -1;
    // Without MSG_NOSIGNAL, writing after the peer has gone would raise SIGPIPE, which by default
    // ends the process; this way it fails with EPIPE.
    const ssize_t n = ::send(m_core->fd, bytes, size_t(length), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        fail(errno);
        return -1;
    }
    // The next space event comes when the socket can take more.
    m_notifier->setEnabled(true);
    return n < 0 ? 0 : n;
}

void OutputStream::close()
{
    if (m_status == Closed)
        return;
    // Taken before the status is overwritten. The explicit shutdown is needed because the
    // descriptor stays open while the input stream is in use, and the peer would otherwise see no
    // end.
    const bool wasOpen = m_status == Open || m_status == AtEnd;
    m_status = Closed;
    delete m_notifier;
    m_notifier = nullptr;
    if (wasOpen && m_core->fd >= 0)
        ::shutdown(m_core->fd, SHUT_WR);
    m_core->outputClosed = true;
    m_core->closeIfDone();
}

StreamPair createStreamPairToHost(const QHostAddress &address, quint16 port)
{
    auto core = std::make_shared<SocketCore>();
    core->address = address;
    core->port = port;
    StreamPair pair;
    // A stream may be let go from inside its own event callback: delete it from the loop.
    pair.input = std::shared_ptr<InputStream>(new InputStream(core), [](InputStream *s) { s->deleteLater(); });
    pair.output = std::shared_ptr<OutputStream>(new OutputStream(core), [](OutputStream *s) { s->deleteLater(); });
    return pair;
}

} // namespace platform
