#pragma once

#include "platform/Error.h"

#include <QtCore/QObject>
#include <QtNetwork/QHostAddress>

#include <memory>

class QSocketNotifier;

namespace platform {

class Stream;
struct SocketCore;

class StreamDelegate
{
public:
    virtual ~StreamDelegate() = default;
    // The events are a mask of Stream::Event bits.
    virtual void streamHandleEvent(Stream *stream, int events) = 0;
};

// One direction of a non-blocking byte stream over a TCP socket. Events come on the thread that
// opened the stream, through its event loop. Unlike a buffered socket, nothing is kept in memory
// on the way out: a write takes only what the socket accepts at once, so the writer feels the
// back-pressure of the peer.
class Stream : public QObject
{
    Q_OBJECT
public:
    enum Event {
        OpenCompleted = 1,
        HasBytesAvailable = 2,
        HasSpaceAvailable = 4,
        ErrorOccurred = 8,
        EndEncountered = 16,
    };
    enum Status { NotOpen, Opening, Open, AtEnd, Closed, Failed };

    ~Stream() override;

    void setDelegate(StreamDelegate *delegate) { m_delegate = delegate; }
    virtual void open() = 0;
    virtual void close() = 0;
    Status status() const { return m_status; }
    // The error after ErrorOccurred or a failed call; null when the stream has none.
    ErrorPtr error() const;

protected:
    explicit Stream(std::shared_ptr<SocketCore> core);
    void send(int events);
    void post(int events);
    void fail(int error);

    std::shared_ptr<SocketCore> m_core;
    StreamDelegate *m_delegate = nullptr;
    Status m_status = NotOpen;
    ErrorPtr m_error;
    QSocketNotifier *m_notifier = nullptr;
    friend struct SocketCore;
};

class InputStream : public Stream
{
    Q_OBJECT
public:
    explicit InputStream(std::shared_ptr<SocketCore> core);
    void open() override;
    void close() override;
    // Bytes read, 0 at the end, -1 on an error.
    qint64 read(char *buffer, qint64 maxLength);

private:
    void connected();
    void readable();
    friend struct SocketCore;
};

class OutputStream : public Stream
{
    Q_OBJECT
public:
    explicit OutputStream(std::shared_ptr<SocketCore> core);
    void open() override;
    // Shuts the sending side of the connection down; the peer reads the end of the stream.
    void close() override;
    // Bytes the socket accepted (0 when it is full), -1 on an error. A later HasSpaceAvailable
    // tells when more can go.
    qint64 write(const char *bytes, qint64 length);
    bool hasSpaceAvailable() const;

private:
    void connected();
    void writable();
    friend struct SocketCore;
};

struct StreamPair
{
    std::shared_ptr<InputStream> input;
    std::shared_ptr<OutputStream> output;
};

// A stream pair over one TCP connection to the address, made when the first stream opens. The
// streams are deleted on their thread's loop once let go.
StreamPair createStreamPairToHost(const QHostAddress &address, quint16 port);

} // namespace platform
