#include "FormDataRequest.h"

#include "Scheduler.h"
#include "URLConnection.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtNetwork/QHttpMultiPart>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkCookieJar>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtNetwork/QSslConfiguration>

namespace platform {

struct HTTPCookieStorage::Jar : QNetworkCookieJar
{
    void clear() { setAllCookies({}); }
};

HTTPCookieStorage &HTTPCookieStorage::sharedStorage()
{
    static HTTPCookieStorage storage;
    return storage;
}

HTTPCookieStorage::HTTPCookieStorage()
    : m_jar(std::make_unique<Jar>())
{ }

HTTPCookieStorage::~HTTPCookieStorage() = default;

QList<QNetworkCookie> HTTPCookieStorage::cookiesForURL(const QUrl &url) const
{
    QMutexLocker lock(&m_mutex);
    return m_jar->cookiesForUrl(url);
}

void HTTPCookieStorage::setCookiesFromURL(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    QMutexLocker lock(&m_mutex);
    m_jar->setCookiesFromUrl(cookies, url);
}

void HTTPCookieStorage::deleteAllCookies()
{
    QMutexLocker lock(&m_mutex);
    m_jar->clear();
}

namespace {

// Quotes a value of a Content-Disposition parameter.
QByteArray formDataQuoted(const QString &value)
{
    QByteArray bytes = value.toUtf8();
    bytes.replace('\\', "\\\\").replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

qint64 formDataErrorCode(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return URLError::CannotConnectToHost;
    case QNetworkReply::HostNotFoundError:
        return URLError::CannotFindHost;
    case QNetworkReply::TimeoutError:
        return URLError::TimedOut;
    case QNetworkReply::RemoteHostClosedError:
        return URLError::NetworkConnectionLost;
    case QNetworkReply::SslHandshakeFailedError:
        return URLError::ServerCertificateUntrusted;
    case QNetworkReply::ProtocolUnknownError:
        return URLError::UnsupportedURL;
    case QNetworkReply::OperationCanceledError:
        return URLError::Cancelled;
    default:
        return URLError::Unknown;
    }
}

} // namespace

FormDataRequest::FormDataRequest() = default;
FormDataRequest::~FormDataRequest() = default;

QByteArray FormDataRequest::requestMethod() const
{
    if (!m_method.isEmpty())
        return m_method;
    return (m_postBody.isEmpty() && m_files.isEmpty()) ? QByteArrayLiteral("GET") : QByteArrayLiteral("POST");
}

void FormDataRequest::addRequestHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &field : m_requestHeaders) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            field.second = value;
            return;
        }
    }
    m_requestHeaders.append({ name, value });
}

QByteArray FormDataRequest::requestHeader(const QByteArray &name) const
{
    for (const auto &field : m_requestHeaders) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return {};
}

QString FormDataRequest::mimeTypeForFileName(const QString &fileName)
{
    static const QString fallback = QStringLiteral("application/octet-stream");
    if (QFileInfo(fileName).suffix().isEmpty())
        return fallback;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name() : fallback;
}

void FormDataRequest::addFile(const QString &path, const QString &key, const QString &fileName,
    const QString &contentType, const HeaderList &partHeaders)
{
    FilePart part;
    part.key = key;
    part.path = path;
    part.fileName = fileName.isEmpty() ? QFileInfo(path).fileName() : fileName;
    part.contentType = contentType.isEmpty() ? mimeTypeForFileName(part.fileName) : contentType;
    part.headers = partHeaders;
    m_files.append(part);
}

void FormDataRequest::addData(const QByteArray &data, const QString &fileName, const QString &contentType,
    const QString &key, const HeaderList &partHeaders)
{
    FilePart part;
    part.key = key;
    part.fileName = fileName;
    part.contentType = contentType.isEmpty() ? QStringLiteral("application/octet-stream") : contentType;
    part.data = data;
    part.headers = partHeaders;
    m_files.append(part);
}

void FormDataRequest::cancel()
{
    QMutexLocker lock(&m_mutex);
    m_cancelled = true;
    if (m_reply)
        QMetaObject::invokeMethod(m_reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

bool FormDataRequest::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

void FormDataRequest::fail(qint64 code, const QString &description)
{
    QVariantMap info { { Error::LocalizedDescriptionKey, description } };
    if (m_url.isValid())
        info.insert(ErrorFailingURLKey, m_url.toString());
    m_error = std::make_shared<Error>(Error::URLDomain, code, info);
}

void FormDataRequest::startSynchronous()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_url.isValid() || (m_url.scheme() != QLatin1String("http") && m_url.scheme() != QLatin1String("https"))) {
        fail(URLError::UnsupportedURL, QStringLiteral("unsupported URL"));
        return;
    }

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Byte-accurate progress: every step is reported, not one per interval.
    if (m_progress)
        request.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
    // Certificates are always checked; sslErrors is never answered with ignoreSslErrors().
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    const QList<QNetworkCookie> cookies = HTTPCookieStorage::sharedStorage().cookiesForURL(m_url);
    if (!cookies.isEmpty() && requestHeader("Cookie").isEmpty()) {
        QByteArrayList pairs;
        for (const QNetworkCookie &cookie : cookies)
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        addRequestHeader("Cookie", pairs.join("; "));
    }
    for (const auto &field : std::as_const(m_requestHeaders))
        request.setRawHeader(field.first, field.second);

    // Parts and files are parented to the multipart object, which the reply outlives.
    std::unique_ptr<QHttpMultiPart> multipart;
    if (!m_files.isEmpty()) {
        multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        for (const FilePart &file : std::as_const(m_files)) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition",
                "form-data; name=" + formDataQuoted(file.key) + "; filename=" + formDataQuoted(file.fileName));
            part.setRawHeader("Content-Type", file.contentType.toUtf8());
            for (const auto &field : file.headers)
                part.setRawHeader(field.first, field.second);
            if (!file.path.isEmpty()) {
                auto *device = new QFile(file.path, multipart.get());
                if (!device->open(QIODevice::ReadOnly)) {
                    fail(URLError::Unknown, QStringLiteral("cannot read the file to upload: %1").arg(file.fileName));
                    return;
                }
                part.setBodyDevice(device);
            } else {
                part.setBody(file.data);
            }
            multipart->append(part);
        }
    }

    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    QEventLoop loop;
    QObject timerContext;
    bool timedOut = false;

    QNetworkReply *reply = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelled) {
            fail(URLError::Cancelled, QStringLiteral("cancelled"));
            return;
        }
        if (multipart)
            reply = manager.sendCustomRequest(request, requestMethod(), multipart.get());
        else
            reply = manager.sendCustomRequest(request, requestMethod(), m_postBody);
        m_reply = reply;
    }
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (m_progress) {
        QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [this](qint64 sent, qint64 total) {
            // The access manager ends with a (0, 0) report once the upload is done.
            if (sent > 0 || total > 0)
                m_progress(sent, total);
        });
    }
    Scheduler &scheduler = Scheduler::current();
    // A scheduler may run its work on another thread: the abort itself runs on this one.
    const Scheduler::TimerId timer = scheduler.schedule(m_timeout, &timerContext, [&timerContext, &timedOut, reply] {
        QMetaObject::invokeMethod(
            &timerContext,
            [&timedOut, reply] {
                timedOut = true;
                reply->abort();
            },
            Qt::QueuedConnection);
    });
    if (!reply->isFinished())
        loop.exec();
    scheduler.cancel(timer);
    {
        QMutexLocker lock(&m_mutex);
        m_reply = nullptr;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && reply->error() != QNetworkReply::OperationCanceledError) {
        // An answer, whatever its status.
        m_status = status.toInt();
        for (const auto &field : reply->rawHeaderPairs())
            m_responseHeaders.append(field);
        m_responseData = reply->readAll();
        const QVariant setCookies = reply->header(QNetworkRequest::SetCookieHeader);
        if (setCookies.isValid()) {
            HTTPCookieStorage::sharedStorage().setCookiesFromURL(setCookies.value<QList<QNetworkCookie>>(), m_url);
        }
    } else if (timedOut) {
        fail(URLError::TimedOut, QStringLiteral("The request timed out."));
    } else {
        fail(formDataErrorCode(reply->error()), reply->errorString());
    }
    delete reply;
}

} // namespace platform
