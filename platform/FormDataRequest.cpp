#include "FormDataRequest.h"

#include "Scheduler.h"
#include "StreamedHTTPExchange.h"
#include "URLConnection.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkCookieJar>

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
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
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

    const QList<QNetworkCookie> cookies = HTTPCookieStorage::sharedStorage().cookiesForURL(m_url);
    if (!cookies.isEmpty() && requestHeader("Cookie").isEmpty()) {
        QByteArrayList pairs;
        for (const QNetworkCookie &cookie : cookies)
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        addRequestHeader("Cookie", pairs.join("; "));
    }

    // Sent once, with exactly these fields (and Host, the length and "Connection: close"): the
    // exchange adds no language, encoding or agent of its own and never re-sends the request.
    URLRequest request(m_url);
    request.setHTTPMethod(QString::fromLatin1(requestMethod()));
    request.setFollowsRedirects(false);
    request.setHTTPShouldHandleCookies(false);
    for (const auto &field : std::as_const(m_requestHeaders))
        request.setValue(QString::fromUtf8(field.second), QString::fromLatin1(field.first));

    if (!m_files.isEmpty()) {
        const QByteArray boundary = "Boundary-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QByteArray body;
        for (const FilePart &file : std::as_const(m_files)) {
            QByteArray bytes = file.data;
            if (!file.path.isEmpty()) {
                QFile device(file.path);
                if (!device.open(QIODevice::ReadOnly)) {
                    fail(URLError::Unknown, QStringLiteral("cannot read the file to upload: %1").arg(file.fileName));
                    return;
                }
                bytes = device.readAll();
            }
            body += "--" + boundary + "\r\n";
            body += "Content-Disposition: form-data; name=" + formDataQuoted(file.key)
                + "; filename=" + formDataQuoted(file.fileName) + "\r\n";
            body += "Content-Type: " + file.contentType.toUtf8() + "\r\n";
            for (const auto &field : file.headers) {
                // A line break would start a header line of its own.
                if (field.first.contains('\r') || field.first.contains('\n') || field.second.contains('\r')
                    || field.second.contains('\n'))
                    continue;
                body += field.first + ": " + field.second + "\r\n";
            }
            body += "\r\n" + bytes + "\r\n";
        }
        body += "--" + boundary + "--\r\n";
        request.setHTTPBody(body);
        request.setValue(QStringLiteral("multipart/form-data; charset=%1; boundary=%2")
                             .arg(QString::fromLatin1(m_stringEncodingName), QString::fromLatin1(boundary)),
            QStringLiteral("Content-Type"));
    } else {
        request.setHTTPBody(m_postBody);
    }

    QEventLoop loop;
    bool finished = false;
    bool timedOut = false;
    HTTPURLResponsePtr response;
    QByteArray data;
    StreamedHTTPExchange::Events events;
    events.response = [&response](const HTTPURLResponsePtr &head) { response = head; };
    events.data = [&data](const QByteArray &piece) { data += piece; };
    events.finished = [&] {
        finished = true;
        loop.quit();
    };
    qint64 failureCode = 0;
    QString failureText;
    events.failed = [&](qint64 code, const QString &description) {
        failureCode = code;
        failureText = description;
        loop.quit();
    };
    if (m_progress)
        events.bodySent = [this](qint64 sent, qint64 total) { m_progress(sent, total); };
    StreamedHTTPExchange exchange(request, std::move(events));
    {
        QMutexLocker lock(&m_mutex);
        if (m_cancelled) {
            fail(URLError::Cancelled, QStringLiteral("cancelled"));
            return;
        }
        m_exchange = &exchange;
        m_loop = &loop;
    }
    QObject timerContext;
    Scheduler &scheduler = Scheduler::current();
    // A scheduler may run its work on another thread: the abort itself runs on this one.
    const Scheduler::TimerId timer = scheduler.schedule(m_timeout, &timerContext, [&timerContext, &timedOut, &loop] {
        QMetaObject::invokeMethod(
            &timerContext,
            [&timedOut, &loop] {
                timedOut = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    exchange.start();
    if (!finished && failureCode == 0)
        loop.exec();
    scheduler.cancel(timer);
    exchange.abort();
    bool cancelled;
    {
        QMutexLocker lock(&m_mutex);
        m_exchange = nullptr;
        m_loop = nullptr;
        cancelled = m_cancelled;
    }

    if (finished && response && !cancelled) {
        // An answer, whatever its status.
        m_status = response->statusCode();
        const QVariantMap fields = response->allHeaderFields();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            m_responseHeaders.append({ it.key().toLatin1(), it.value().toString().toUtf8() });
        m_responseData = data;
        const QString setCookie = response->valueForHTTPHeaderField(QStringLiteral("Set-Cookie"));
        if (!setCookie.isEmpty())
            HTTPCookieStorage::sharedStorage().setCookiesFromURL(
                QNetworkCookie::parseCookies(setCookie.toUtf8()), m_url);
    } else if (cancelled) {
        fail(URLError::Cancelled, QStringLiteral("cancelled"));
    } else if (timedOut) {
        fail(URLError::TimedOut, QStringLiteral("The request timed out."));
    } else {
        fail(failureCode ? failureCode : URLError::Unknown, failureText);
    }
}

} // namespace platform
