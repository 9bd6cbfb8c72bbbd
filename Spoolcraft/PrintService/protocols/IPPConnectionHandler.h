#pragma once

#include "platform/Error.h"
#include "platform/RunLoop.h"
#include "platform/URLConnection.h"
#include "platform/URLRequest.h"

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform {
class RunLoop;
}

class IPPConnectionHandler;
class IPPRequest;
class IPPResponse;

// What a connection handler tells about its exchange; every method is optional.
class IIPPConnectionHandlerDelegate
{
public:
    virtual ~IIPPConnectionHandlerDelegate() = default;
    virtual void connectionHandlerDidReceiveResponse(
        IPPConnectionHandler *, const std::shared_ptr<IPPResponse> &, const platform::ErrorPtr &)
    { }
    virtual QIODevice *connectionHandlerDataStreamForResponse(
        IPPConnectionHandler *, const std::shared_ptr<IPPResponse> &)
    {
        return nullptr;
    }
    virtual void connectionHandlerDidReceiveDataStream(
        IPPConnectionHandler *, QIODevice *, const std::shared_ptr<IPPResponse> &)
    { }
    // The server asks for credentials; answered from inside the call. Left unanswered, the
    // exchange goes on without, and the refusal is its answer.
    virtual void connectionHandlerDidReceiveAuthenticationChallenge(
        IPPConnectionHandler *, platform::URLAuthenticationChallenge &)
    { }
    // A strong reference the handler holds from start to stop, when the delegate is shared.
    virtual std::shared_ptr<IIPPConnectionHandlerDelegate> keepAlive() { return nullptr; }
    // Names the file a malformed answer is kept in.
    virtual QString operationCodename() const { return {}; }
};

// Carries one IPP request as an HTTP POST of "application/ipp" and turns the answer into a
// response or an "IPPErrorDomain" error. A request with a document is sent chunked, the document
// read piece by piece as it goes out. Redirects are not followed; a 426 answer is retried once
// over https.
class IPPConnectionHandler : public platform::URLConnectionDelegate,
                             public std::enable_shared_from_this<IPPConnectionHandler>
{
public:
    using Factory = std::function<std::shared_ptr<IPPConnectionHandler>(IPPRequest *, const QUrl &)>;
    // An answer body longer than this ends the exchange: any device that answers like a printer
    // could otherwise fill the memory with an endless body.
    static constexpr qsizetype MaximumResponseSize = 8 * 1024 * 1024;
    // The code, in the URL error domain, of the error beneath a refused answer that was too long.
    static constexpr qint64 ResponseTooLargeErrorCode = -1103;

    IPPConnectionHandler(IPPRequest *request, QUrl targetURI);
    ~IPPConnectionHandler() override;

    static void registerConnectionHandlerClass(Factory factory);
    static Factory connectionHandlerClass();
    static std::shared_ptr<IPPConnectionHandler> connectionForRequest(
        IPPRequest *request, const QUrl &target, IIPPConnectionHandlerDelegate *delegate);
    static QUrl HTTPURLForIPPTargetURL(const QUrl &target, bool useEncryption);
    // Nothing and an error when the request cannot be encoded.
    static std::optional<platform::URLRequest> HTTPRequestForIPPRequest(
        IPPRequest &request, const QUrl &target, bool useEncryption, platform::ErrorPtr *error = nullptr);

    IPPRequest *request() const { return m_request; }
    const QUrl &targetURI() const { return m_targetURI; }
    IIPPConnectionHandlerDelegate *delegate() const { return m_delegate; }
    void setDelegate(IIPPConnectionHandlerDelegate *delegate) { m_delegate = delegate; }
    platform::RunLoop *runLoop() const { return m_runLoop; }
    void setRunLoop(platform::RunLoop *runLoop) { m_runLoop = runLoop; }
    // Where the exchange runs and reports, before the run loop: the loop of the thread calling
    // start() when neither is set.
    platform::RunLoop *delegateQueue() const { return m_delegateQueue; }
    void setDelegateQueue(platform::RunLoop *queue) { m_delegateQueue = queue; }
    bool shouldUseEncryption() const { return m_useEncryption; }
    bool isStarted() const { return m_started; }
    const QByteArray &data() const { return m_data; }
    const platform::HTTPURLResponsePtr &HTTPResponse() const { return m_HTTPResponse; }
    const QString &responseMIMEType() const { return m_responseMIMEType; }

    virtual void start();
    virtual void stop();
    void cancel() { stop(); }

    void decodeIPPMessage();
    static platform::ErrorPtr IPPErrorForHTTPErrorCode(int status);
    // A proxy's 407 is taken as that answer; the proxy a connection failed at is named in the
    // error's own user info (platform::ErrorFailingProxyKey).
    static platform::ErrorPtr IPPErrorForNSURLError(const platform::ErrorPtr &error);
    void notifyIPPError(const platform::ErrorPtr &error);
    void dumpMalformedIPPMessageData(const QByteArray &data);

    void connectionDidReceiveAuthenticationChallenge(
        platform::URLConnection *, platform::URLAuthenticationChallenge &challenge) override;
    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &) override;
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &) override;
    void connectionDidFinishLoading(platform::URLConnection *) override;
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &) override;

private:
    IPPRequest *m_request;
    QUrl m_targetURI;
    IIPPConnectionHandlerDelegate *m_delegate = nullptr;
    std::shared_ptr<IIPPConnectionHandlerDelegate> m_delegateKeptAlive;
    QPointer<platform::RunLoop> m_runLoop;
    QPointer<platform::RunLoop> m_delegateQueue;
    bool m_started = false;
    bool m_useEncryption = false;
    bool m_upgraded = false;
    std::unique_ptr<platform::URLConnection> m_connection;
    QByteArray m_data;
    platform::HTTPURLResponsePtr m_HTTPResponse;
    QString m_responseMIMEType;
};

// The body of a request with a document: the encoded request, then the document stream.
class IPPMessageStream : public QIODevice
{
public:
    // Nothing for an empty header.
    static std::unique_ptr<IPPMessageStream> create(const QByteArray &messageHeader, QIODevice *dataStream);

    bool isSequential() const override { return true; }
    bool shouldReadEncodedMessage() const { return m_bytesLeftInMessage > 0; }
    qint64 bytesAvailable() const override;
    bool open(OpenMode mode) override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxLength) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    IPPMessageStream(QByteArray header, QIODevice *dataStream);
    QByteArray m_messageHeader;
    QPointer<QIODevice> m_dataStream;
    quint64 m_bytesLeftInMessage = 0;
    quint64 m_cursor = 0;
};

namespace IPP_NSInputStreamExtensions {
// Copies the rest of the input to the output in pieces of at most 4096 bytes.
void transferContentsTo(QIODevice *input, QIODevice *output);
} // namespace IPP_NSInputStreamExtensions
