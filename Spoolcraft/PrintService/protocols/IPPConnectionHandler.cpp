/*
 * Runs one IPP exchange over HTTP and reports the outcome to a delegate. start() builds the POST
 * and hands it to a URLConnection, whose callbacks collect the answer in m_data; when loading
 * finishes, the answer is decoded or its HTTP status becomes an IPP error, and stop() ends the
 * exchange. m_started tells whether the exchange is still wanted. The handler must be owned by a
 * shared_ptr, since callbacks use shared_from_this(). The stream class near the end joins the
 * encoded request and its document into one body.
 */
#include "IPPConnectionHandler.h"

#include "IPPRequest.h"
#include "IPPResponse.h"
#include "IPPURISupport.h"

#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <cstring>
#include <mutex>

using platform::ErrorPtr;

namespace {

std::mutex &handlerClassMutex()
{
    static std::mutex mutex;
    return mutex;
}

IPPConnectionHandler::Factory &registeredFactory()
{
    static IPPConnectionHandler::Factory factory;
    return factory;
}

} // namespace

IPPConnectionHandler::IPPConnectionHandler(IPPRequest *request, QUrl targetURI)
    : m_request(request)
    , m_targetURI(std::move(targetURI))
{ }

IPPConnectionHandler::~IPPConnectionHandler()
{
    // Dropped first because it was given this handler as its delegate; by member order it would
    // outlive m_data and the response fields.
    m_connection.reset();
}

void IPPConnectionHandler::registerConnectionHandlerClass(Factory factory)
{
    // An empty factory is ignored, so a registration can be replaced but not undone.
    if (!factory)
        return;
    std::lock_guard lock(handlerClassMutex());
    registeredFactory() = std::move(factory);
}

IPPConnectionHandler::Factory IPPConnectionHandler::connectionHandlerClass()
{
    // The factory is returned by value, so the caller runs it after the lock is released.
    std::lock_guard lock(handlerClassMutex());
    if (registeredFactory())
        return registeredFactory();
    return
        [](IPPRequest *request, const QUrl &target) { return std::make_shared<IPPConnectionHandler>(request, target); };
}

std::shared_ptr<IPPConnectionHandler> IPPConnectionHandler::connectionForRequest(
    IPPRequest *request, const QUrl &target, IIPPConnectionHandlerDelegate *delegate)
{
    std::shared_ptr<IPPConnectionHandler> handler = connectionHandlerClass()(request, target);
    if (handler)
        handler->setDelegate(delegate);
    return handler;
}

QUrl IPPConnectionHandler::HTTPURLForIPPTargetURL(const QUrl &target, bool useEncryption)
{
    // A missing port (-1) and port 0 both take the default. For scheme ipps, port 8631 and path
    // /printers/a the result is https with the same port and path; a query or user info is not
    // carried over.
    const int port = target.port() > 0 ? target.port() : IPPURI_Support::defaultIPPPort();
    QString path = target.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    else if (target.toString(QUrl::FullyEncoded).endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QString scheme = target.scheme().toLower();
    const bool secure = useEncryption || scheme == QLatin1String("https") || scheme == QLatin1String("ipps");
    // Built field by field so that an IPv6 literal host gets its brackets.
    QUrl url;
    url.setScheme(secure ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(target.host());
    url.setPort(port);
    // The path is already percent-encoded; the default mode of setPath() would take it as decoded
    // and turn %20 into %2520.
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

std::optional<platform::URLRequest> IPPConnectionHandler::HTTPRequestForIPPRequest(
    IPPRequest &request, const QUrl &target, bool useEncryption, ErrorPtr *error)
{
    platform::URLRequest http(HTTPURLForIPPTargetURL(target, useEncryption),
        platform::URLRequest::ReloadIgnoringLocalCacheData, request.timeoutInterval());
    http.setHTTPMethod(QStringLiteral("POST"));
    http.setValue(QStringLiteral("application/ipp"), QStringLiteral("Content-Type"));
    http.setFollowsRedirects(false);
    http.setHTTPShouldHandleCookies(false);
    if (std::unique_ptr<QIODevice> first = request.messageStream()) {
        // The encoded request, then the document as it is read. The body is asked for again when
        // it must be sent again; the request then asks its delegate again for the document.
        http.setValue(QStringLiteral("chunked"), QStringLiteral("Transfer-Encoding"));
        // std::function needs a copyable callable, so the unique_ptr sits inside a shared one. The
        // first call moves out the stream made above and leaves null, which sends later calls to
        // messageStream().
        auto pending = std::make_shared<std::unique_ptr<QIODevice>>(std::move(first));
        // A plain pointer: the request must outlive the HTTP request that holds this callback.
        IPPRequest *source = &request;
        http.setHTTPBodyStream([pending, source]() -> std::unique_ptr<QIODevice> {
            if (*pending)
                return std::move(*pending);
            return source->messageStream();
        });
        return http;
    }
    ErrorPtr failure;
    const QByteArray body = request.dataRepresentation(&failure);
    // No bytes counts as a failed encoding, and the encoder's error is passed on.
    if (body.isEmpty()) {
        platform::setError(error, failure);
        return std::nullopt;
    }
    http.setHTTPBody(body);
    return http;
}

void IPPConnectionHandler::start()
{
    if (m_started)
        return;
    m_started = true;
    // Held until stop(), so a shared delegate stays alive while the exchange runs. A delegate that
    // returns null here must itself outlive the exchange.
    m_delegateKeptAlive = m_delegate ? m_delegate->keepAlive() : nullptr;
    m_data.clear();
    ErrorPtr failure;
    const auto http
        = m_request ? HTTPRequestForIPPRequest(*m_request, m_targetURI, m_useEncryption, &failure) : std::nullopt;
    if (!http) {
        // Reported from the loop, never from inside start().
        std::weak_ptr<IPPConnectionHandler> weak = weak_from_this();
        QVariantMap info;
        if (failure)
            info.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(failure));
        const ErrorPtr error = IPPResponse::errorForStatusCode(0x0400, info);
        platform::RunLoop *loop = m_delegateQueue ? m_delegateQueue.data()
            : m_runLoop                           ? m_runLoop.data()
                                                  : platform::RunLoop::current();
        // m_started stays true until the loop runs this, so a stop() before then suppresses the
        // report; the weak pointer covers a handler destroyed meanwhile.
        loop->perform([weak, error] {
            if (auto self = weak.lock(); self && self->m_started) {
                self->notifyIPPError(error);
                self->stop();
            }
        });
        return;
    }
    m_connection = std::make_unique<platform::URLConnection>(*http, this);
    if (m_delegateQueue)
        m_connection->scheduleInRunLoop(m_delegateQueue);
    else if (m_runLoop)
        m_connection->scheduleInRunLoop(m_runLoop);
    m_connection->start();
}

void IPPConnectionHandler::stop()
{
    if (!m_started)
        return;
    // Cleared before the cancel, so connectionDidReceiveData() drops data that still arrives.
    m_started = false;
    if (m_connection) {
        m_connection->cancel();
        m_connection.reset();
    }
    m_delegateKeptAlive.reset();
}

void IPPConnectionHandler::connectionDidReceiveAuthenticationChallenge(
    platform::URLConnection *, platform::URLAuthenticationChallenge &challenge)
{
    if (m_delegate)
        m_delegate->connectionHandlerDidReceiveAuthenticationChallenge(this, challenge);
}

void IPPConnectionHandler::connectionDidReceiveResponse(
    platform::URLConnection *, const platform::HTTPURLResponsePtr &response)
{
    // Each response head starts a new body, so bytes from an earlier one do not mix in.
    m_data.clear();
    m_HTTPResponse = response;
    m_responseMIMEType = response ? response->MIMEType() : QString();
}

void IPPConnectionHandler::connectionDidReceiveData(platform::URLConnection *, const QByteArray &data)
{
    if (!m_started)
        return;
    // Tested before appending, so m_data stays within 8388608 bytes: a body of exactly that size
    // passes, one more byte ends the exchange.
    if (m_data.size() + data.size() > MaximumResponseSize) {
        // Keeps the handler alive until stop() returns, as the delegate may drop its last
        // reference while being told.
        const std::shared_ptr<IPPConnectionHandler> self = shared_from_this();
        m_data.clear();
        const ErrorPtr cause = platform::makeError(platform::Error::URLDomain, ResponseTooLargeErrorCode,
            QStringLiteral("the answer is longer than %1 MiB, more than a printer sends; it was not read")
                .arg(MaximumResponseSize / (1024 * 1024)));
        // A malformed answer also gives 0x0500; the cause beneath, with ResponseTooLargeErrorCode,
        // tells the two apart.
        notifyIPPError(IPPResponse::errorForStatusCode(
            0x0500, { { platform::Error::UnderlyingErrorKey, QVariant::fromValue(cause) } }));
        stop();
        return;
    }
    m_data.append(data);
}

void IPPConnectionHandler::connectionDidFinishLoading(platform::URLConnection *)
{
    const std::shared_ptr<IPPConnectionHandler> self = shared_from_this();
    const int status = m_HTTPResponse ? m_HTTPResponse->statusCode() : 0;
    // Both flags must be unset, so a second 426 is reported as an error, not retried.
    if (status == 426 && !m_upgraded && !m_useEncryption) {
        // start() returns at once while m_started is set, so the old exchange is ended first. The
        // flags survive stop(), and the new request goes to the same port.
        stop();
        m_useEncryption = true;
        m_upgraded = true;
        start();
        return;
    }
    // Other codes, including the rest of 2xx and the 0 for no response at all, become errors.
    if (status == 200) {
        decodeIPPMessage();
        stop();
        return;
    }
    notifyIPPError(IPPErrorForHTTPErrorCode(status));
    stop();
}

void IPPConnectionHandler::connectionDidFailWithError(platform::URLConnection *, const ErrorPtr &error)
{
    const std::shared_ptr<IPPConnectionHandler> self = shared_from_this();
    notifyIPPError(IPPErrorForNSURLError(error));
    stop();
}

void IPPConnectionHandler::decodeIPPMessage()
{
    QBuffer input(&m_data);
    input.open(QIODevice::ReadOnly);
    // What this leaves unread in the buffer is what gets copied to the delegate's stream below.
    const std::shared_ptr<IPPResponse> response = IPPResponse::initWithStream(&input);
    if (!response) {
        input.close();
        dumpMalformedIPPMessageData(m_data);
        notifyIPPError(std::make_shared<platform::Error>(IPPErrors::Domain, 0x0500));
        return;
    }
    // A decoded answer with a failing status reaches the delegate as both response and error; a
    // null response means that no answer could be used.
    const ErrorPtr error = response->successfulOk() ? nullptr : response->status();
    // Remembered so that the checks below notice a delegate that was replaced during a callback.
    IIPPConnectionHandlerDelegate *delegate = m_delegate;
    if (!delegate)
        return;
    delegate->connectionHandlerDidReceiveResponse(this, response, error);
    if (!m_started || m_delegate != delegate)
        return; // cancelled meanwhile: nothing more is told
    QIODevice *output = delegate->connectionHandlerDataStreamForResponse(this, response);
    if (output) {
        if (!output->isOpen())
            output->open(QIODevice::WriteOnly);
        IPP_NSInputStreamExtensions::transferContentsTo(&input, output);
        output->close();
    }
    input.close();
    if (!m_started || m_delegate != delegate)
        return;
    // Also called with a null output when the delegate gave no stream.
    delegate->connectionHandlerDidReceiveDataStream(this, output, response);
}

ErrorPtr IPPConnectionHandler::IPPErrorForHTTPErrorCode(int status)
{
    // Refused credentials become 0x0403 and other statuses 0x0502: 404 gives 0x0502 with 404 kept
    // as the underlying HTTP error.
    const qint32 code = (status == 401 || status == 407) ? 0x0403 : 0x0502;
    QVariantMap info;
    info.insert(platform::Error::UnderlyingErrorKey,
        QVariant::fromValue(std::make_shared<platform::Error>(IPPErrors::HTTPDomain, status)));
    return IPPResponse::errorForStatusCode(code, info);
}

ErrorPtr IPPConnectionHandler::IPPErrorForNSURLError(const ErrorPtr &error)
{
    const bool isURLError = error && error->domain() == platform::Error::URLDomain;
    const QVariantMap userInfo = isURLError ? error->userInfo() : QVariantMap();
    const QVariant proxy = userInfo.value(platform::ErrorFailingProxyKey);
    // A proxy that asks for a log-in fails the connection, yet it is the same refusal as a 407 (or
    // 401) answer: the proxy stays named beside it, as nothing beneath carries it.
    bool isStatus = false;
    // toInt() sets isStatus to false for a missing key, so absence is not taken as a status.
    const int proxyStatus = userInfo.value(platform::ErrorFailingProxyStatusKey).toInt(&isStatus);
    if (isStatus && (proxyStatus == 407 || proxyStatus == 401)) {
        const ErrorPtr refused = IPPErrorForHTTPErrorCode(proxyStatus);
        QVariantMap info = refused->userInfo();
        if (proxy.isValid())
            info.insert(platform::ErrorFailingProxyKey, proxy);
        return std::make_shared<platform::Error>(refused->domain(), refused->code(), info);
    }
    const bool timedOut = isURLError && error->code() == platform::URLError::TimedOut;
    QVariantMap info;
    if (error)
        info.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(error));
    if (proxy.isValid())
        info.insert(platform::ErrorFailingProxyKey, proxy);
    // Only a time-out in the URL domain gives 0x0405; other failures, and a null error, give
    // 0x0502.
    return IPPResponse::errorForStatusCode(timedOut ? 0x0405 : 0x0502, info);
}

void IPPConnectionHandler::notifyIPPError(const ErrorPtr &error)
{
    if (m_delegate)
        m_delegate->connectionHandlerDidReceiveResponse(this, nullptr, error);
}

void IPPConnectionHandler::dumpMalformedIPPMessageData(const QByteArray &data)
{
    // The operation name comes from our own table, so it is a plain file name.
    QString name = m_delegate ? m_delegate->operationCodename() : QString();
    if (name.isEmpty())
        name = QStringLiteral("Unknown-Operation");
    const QString folder = platform::StandardPaths::applicationSupportDirectory();
    // One file per operation name: a later malformed answer replaces the earlier. QSaveFile swaps
    // the file in at commit(), so a failed write leaves the old one whole.
    QSaveFile file(QDir(folder).filePath(QStringLiteral("ResponseOn-%1.ippdata").arg(name)));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
        file.commit();
    }
}

// ---- IPPMessageStream ----

std::unique_ptr<IPPMessageStream> IPPMessageStream::create(const QByteArray &messageHeader, QIODevice *dataStream)
{
    if (messageHeader.isEmpty())
        return nullptr;
    return std::unique_ptr<IPPMessageStream>(new IPPMessageStream(messageHeader, dataStream));
}

// The document is not owned; once deleted elsewhere it reads as absent, through the QPointer.
IPPMessageStream::IPPMessageStream(QByteArray header, QIODevice *dataStream)
    : m_messageHeader(std::move(header))
    , m_dataStream(dataStream)
    , m_bytesLeftInMessage(quint64(m_messageHeader.size()))
{
    // A document that has nothing yet says when it has.
    if (dataStream)
        connect(dataStream, &QIODevice::readyRead, this, &QIODevice::readyRead);
}

bool IPPMessageStream::open(OpenMode mode)
{
    if (m_dataStream && !m_dataStream->isOpen())
        m_dataStream->open(QIODevice::ReadOnly);
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, which
    // bytesAvailable() would not count.
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void IPPMessageStream::close()
{
    if (m_dataStream)
        m_dataStream->close();
    QIODevice::close();
}

qint64 IPPMessageStream::bytesAvailable() const
{
    // With 200 header bytes and 1000 of document this reports 200 until the header is read, then
    // 1000.
    if (m_bytesLeftInMessage > 0)
        return qint64(m_bytesLeftInMessage);
    return m_dataStream ? m_dataStream->bytesAvailable() : 0;
}

qint64 IPPMessageStream::readData(char *data, qint64 maxLength)
{
    if (m_bytesLeftInMessage > 0) {
        // One call does not cross from header to document: a request for 4096 with 200 header
        // bytes left gives 200. m_cursor plus m_bytesLeftInMessage stays equal to the header size.
        const qint64 count = qMin<qint64>(maxLength, qint64(m_bytesLeftInMessage));
        std::memcpy(data, m_messageHeader.constData() + m_cursor, size_t(count));
        m_cursor += quint64(count);
        m_bytesLeftInMessage -= quint64(count);
        return count;
    }
    if (!m_dataStream)
        return -1;
    // A sequential document with nothing to read yet reads as at its end: it ends by giving -1.
    const qint64 n = m_dataStream->read(data, maxLength);
    // A random-access document, such as a file, gives 0 at its end, which becomes -1 here. A 0
    // from a sequential one passes through as nothing yet, and readyRead tells when to read on.
    return n == 0 && !m_dataStream->isSequential() && m_dataStream->atEnd() ? -1 : n;
}

void IPP_NSInputStreamExtensions::transferContentsTo(QIODevice *input, QIODevice *output)
{
    if (!input || !output)
        return;
    char buffer[4096];
    for (;;) {
        const qint64 n = input->read(buffer, sizeof buffer);
        // A 0 ends the copy as -1 does, so the input must have its data at hand, as the QBuffer in
        // decodeIPPMessage() has.
        if (n <= 0)
            return;
        if (output->write(buffer, n) <= 0)
            return;
    }
}
