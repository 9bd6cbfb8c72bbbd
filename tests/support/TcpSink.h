#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace testsupport {

// A raw TCP sink on 127.0.0.1 with an ephemeral (or a given) port, standing in for a printer's raw data
// port. It takes one connection and reads it on a thread of its own; the test can pause the
// reading (the sender then feels the back-pressure), make it close its side after some bytes,
// and send bytes back.
class TcpSink
{
public:
    // The receive buffer is kept small so that a paused sink stops the sender quickly. Port 0
    // takes a free one; a given port that is taken leaves the sink not listening.
    explicit TcpSink(int receiveBufferSize = 65536, quint16 port = 0);
    ~TcpSink();
    TcpSink(const TcpSink &) = delete;
    TcpSink &operator=(const TcpSink &) = delete;

    quint16 port() const;
    // False when the port could not be had (errorString says why).
    bool isListening() const;
    QString errorString() const;
    void setPaused(bool paused);
    // Stops reading (as setPaused(true)) once this many bytes have arrived.
    void pauseAfter(qint64 bytes);
    // Closes the connection once this many bytes have arrived.
    void closeAfter(qint64 bytes);
    // By default the sink closes its side when the peer ends its own; a printer may instead keep
    // the connection open (until closeConnection).
    void setKeepOpenAfterEnd(bool keep);
    // After a connection ends, take the next one (as a printer whose data port opens again).
    void setAcceptsAgain(bool accepts);
    // Sends the bytes to the peer (once connected).
    void reply(const QByteArray &bytes);
    // Closes the connection now.
    void closeConnection();

    qint64 received() const;
    QByteArray data() const;
    // Whether the peer ended its side (the sink read the end of the stream).
    bool peerClosed() const;
    // The bytes of each connection the peer ended since the last call, oldest first.
    QList<QByteArray> takeEndedConnections();
    bool hasConnection() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace testsupport
