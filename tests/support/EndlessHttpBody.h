#pragma once

#include <QtCore/QByteArray>

#include <memory>

namespace testsupport {

// A device on 127.0.0.1 that answers the first HTTP request it gets with a 200 head of the given
// content type and then a body that never ends (chunked), until the client closes. It stands in for
// anything on a network that answers like a printer but sends without end.
class EndlessHttpBody
{
public:
    explicit EndlessHttpBody(const QByteArray &contentType);
    ~EndlessHttpBody();
    EndlessHttpBody(const EndlessHttpBody &) = delete;
    EndlessHttpBody &operator=(const EndlessHttpBody &) = delete;

    quint16 port() const;
    // Body bytes the client has taken so far.
    qint64 sent() const;
    // Whether the client closed the connection (the sending ended).
    bool clientClosed() const;
    // The head of the request it answers (request line and fields); empty until it has arrived.
    QByteArray requestHead() const;

    // What the kernels' buffers of one loopback connection may hold at most (the sender's and the
    // receiver's), beyond what the client itself took: their tuned sizes differ from machine to machine.
    static qint64 socketBufferAllowance();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace testsupport
