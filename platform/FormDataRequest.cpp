/*
 * Sends one HTTP or HTTPS request and blocks the caller until it is answered, fails, times out or
 * is cancelled. Fields, files and data are collected first; startSynchronous then turns them into
 * a URLRequest, streams any parts through MultipartBody, and runs a local event loop while
 * HTTPTransfer reports back through callbacks. The outcome is left in the object as status,
 * headers and data, or as an error. Cookies go through a jar shared by the whole process. cancel()
 * meets the running request only under m_mutex, through m_cancelled and m_loop.
 */
#include "FormDataRequest.h"

#include "Scheduler.h"
#include "HTTPTransfer.h"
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
    // setAllCookies is protected in QNetworkCookieJar, so emptying the jar takes a subclass.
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

// Defined here because the unique_ptr can delete a Jar only where that type is complete.
HTTPCookieStorage::~HTTPCookieStorage() = default;

QList<QNetworkCookie> HTTPCookieStorage::cookiesForURL(const QUrl &url) const
{
    // QNetworkCookieJar does no locking of its own, so each access to m_jar holds this mutex.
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
    // Raw quotes or line breaks would end the parameter or the header line early. A name like a"b
    // is sent as "a%22b".
    bytes.replace('\\', "\\\\").replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + bytes + '"';
}

// A multipart body read piece by piece: its own lines from memory, the files' bytes from the
// files as they are sent. Each file gives exactly the size it had when the body was made; one
// that has become shorter (or cannot be opened any more) ends the stream with an error.
class MultipartBody : public QIODevice
{
public:
    struct Segment
    {
        QByteArray bytes;
        // An empty path marks a segment held in bytes; otherwise the content comes from this file.
        QString path;
        // Fixed when the body is made; reading goes by this number, not by the file's size at the
        // time of sending.
        qint64 size = 0;
    };

    explicit MultipartBody(QList<Segment> segments)
        : m_segments(std::move(segments))
    {
        for (const Segment &segment : std::as_const(m_segments))
            m_remaining += segment.size;
    }

    bool isSequential() const override { return true; }
    // The base class adds what QIODevice has already buffered but not yet handed out.
    qint64 bytesAvailable() const override { return m_remaining + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Fills the buffer across segment borders. With segments of 100, 500 and 30 bytes, a read
        // of 200 takes 100 from the first and 100 from the second, leaving m_offset at 100 and
        // m_remaining at 430.
        qint64 done = 0;
        while (done < maxSize && m_index < m_segments.size()) {
            const Segment &segment = m_segments.at(m_index);
            const qint64 left = segment.size - m_offset;
            // Also skips empty segments, so an empty file is never opened.
            if (left <= 0) {
                nextSegment();
                continue;
            }
            const qint64 wanted = qMin(left, maxSize - done);
            qint64 n = 0;
            if (segment.path.isEmpty()) {
                memcpy(data + done, segment.bytes.constData() + m_offset, size_t(wanted));
                n = wanted;
            } else {
                if (!m_file.isOpen()) {
                    m_file.setFileName(segment.path);
                    if (!m_file.open(QIODevice::ReadOnly)) {
                        setErrorString(QStringLiteral("The file to upload cannot be read any more."));
                        // Bytes already copied are delivered first; the next read meets the same
                        // failure with nothing done and returns -1.
                        return done > 0 ? done : -1;
                    }
                }
                // Asking for no more than the segment has left cuts off a file that has grown
                // since, which keeps the announced length true.
                n = m_file.read(data + done, wanted);
                if (n <= 0) {
                    setErrorString(QStringLiteral("The file to upload became shorter while it was sent."));
                    return done > 0 ? done : -1;
                }
            }
            m_offset += n;
            m_remaining -= n;
            done += n;
        }
        // -1 marks the end once all segments are used up; a read of zero bytes before that returns
        // 0.
        return done > 0 || m_index < m_segments.size() ? done : -1;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void nextSegment()
    {
        // An open m_file is taken to belong to the current segment, so leaving it open would feed
        // the next file segment from the old file.
        m_file.close();
        ++m_index;
        m_offset = 0;
    }

    QList<Segment> m_segments;
    qsizetype m_index = 0;
    qint64 m_offset = 0;
    qint64 m_remaining = 0;
    QFile m_file;
};

} // namespace

FormDataRequest::FormDataRequest() = default;
FormDataRequest::~FormDataRequest() = default;

QByteArray FormDataRequest::requestMethod() const
{
    // A method set by the caller wins; otherwise a body or at least one part makes it POST.
    if (!m_method.isEmpty())
        return m_method;
    return (m_postBody.isEmpty() && m_files.isEmpty()) ? QByteArrayLiteral("GET") : QByteArrayLiteral("POST");
}

void FormDataRequest::addRequestHeader(const QByteArray &name, const QByteArray &value)
{
    // Replacing a field whatever its case keeps names unique: setting "cookie" after "Cookie"
    // leaves one field, with the new value.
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
    // A missing field and one with an empty value look the same to the caller.
    return {};
}

QString FormDataRequest::mimeTypeForFileName(const QString &fileName)
{
    static const QString fallback = QStringLiteral("application/octet-stream");
    // Without a suffix the database is not asked, so "Makefile" gets the fallback; "photo.png"
    // gives image/png. Only the name counts, as the file is not opened.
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
    // Only the path is kept. The file is checked and measured in startSynchronous and read during
    // sending, so it must stay in place until then.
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
    // The path stays empty, which is how startSynchronous tells data in memory from a file.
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
    // Queued, because quitting a loop that has not entered exec() yet has no effect, and the loop
    // may belong to another thread. The lock keeps m_loop alive meanwhile, since startSynchronous
    // clears it under the same lock before the loop goes away.
    if (m_loop)
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

bool FormDataRequest::isCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

void FormDataRequest::fail(qint64 code, const QString &description, const QVariantMap &more)
{
    QVariantMap info = more;
    // Inserted after the copy, so this description replaces one that came in with the extra
    // entries.
    info.insert(Error::LocalizedDescriptionKey, description);
    // The address's password stays out of what errors carry.
    if (m_url.isValid())
        info.insert(ErrorFailingURLKey, m_url.toString(QUrl::RemovePassword));
    m_error = std::make_shared<Error>(Error::URLDomain, code, info);
}

void FormDataRequest::startSynchronous()
{
    // An object sends at most once; a further call returns at once and leaves the first outcome as
    // it was.
    if (m_started)
        return;
    m_started = true;
    // QUrl gives the scheme in lower case, so "HTTPS" passes too.
    if (!m_url.isValid() || (m_url.scheme() != QLatin1String("http") && m_url.scheme() != QLatin1String("https"))) {
        fail(URLError::UnsupportedURL, QStringLiteral("unsupported URL"));
        return;
    }

    const QList<QNetworkCookie> cookies = HTTPCookieStorage::sharedStorage().cookiesForURL(m_url);
    // A Cookie field set by the caller takes precedence over the jar, unless its value is empty.
    // Two cookies are joined as "a=1; b=2".
    if (!cookies.isEmpty() && requestHeader("Cookie").isEmpty()) {
        QByteArrayList pairs;
        for (const QNetworkCookie &cookie : cookies)
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        addRequestHeader("Cookie", pairs.join("; "));
    }

    // Sent once, with exactly these fields (and Host and the length): the
    // exchange adds no language, encoding or agent of its own and never re-sends the request.
    URLRequest request(m_url);
    // Bounds the connection attempts too.
    request.setTimeoutInterval(double(m_timeout.count()) / 1000.0);
    request.setHTTPMethod(QString::fromLatin1(requestMethod()));
    // A redirect therefore comes back as an ordinary answer with its 3xx status.
    request.setFollowsRedirects(false);
    // The jar is consulted above and updated from the answer below, outside the exchange.
    request.setHTTPShouldHandleCookies(false);
    // Names are unique here; a field whose value is the empty text is sent with that value.
    for (const auto &field : std::as_const(m_requestHeaders))
        request.addValue(QString::fromUtf8(field.second), QString::fromLatin1(field.first));

    if (!m_files.isEmpty()) {
        // The body is streamed from its parts, the files read while they are sent; its length is
        // the sum of the parts' sizes.
        const QByteArray boundary = "Boundary-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
        QList<MultipartBody::Segment> segments;
        qint64 length = 0;
        // Segments and length must grow together, since the length is announced before the body is
        // read. A head of 200 bytes, a file of 1000, its line break of 2 and the closing line of
        // 51 make 1253.
        auto addBytes = [&segments, &length](const QByteArray &bytes) {
            segments.append({ bytes, {}, bytes.size() });
            length += bytes.size();
        };
        for (const FilePart &file : std::as_const(m_files)) {
            QByteArray head = "--" + boundary + "\r\n";
            head += "Content-Disposition: form-data; name=" + formDataQuoted(file.key)
                + "; filename=" + formDataQuoted(file.fileName) + "\r\n";
            head += "Content-Type: " + file.contentType.toUtf8() + "\r\n";
            for (const auto &field : file.headers) {
                // A line break would start a header line of its own.
                if (field.first.contains('\r') || field.first.contains('\n') || field.second.contains('\r')
                    || field.second.contains('\n'))
                    continue;
                head += field.first + ": " + field.second + "\r\n";
            }
            // The extra line break is the empty line that ends the part's headers.
            addBytes(head + "\r\n");
            if (!file.path.isEmpty()) {
                QFile device(file.path);
                const QFileInfo info(file.path);
                // Opened only to find out early whether it can be read; the stream opens it again
                // when its turn comes. A folder is refused by isFile().
                if (!info.isFile() || !device.open(QIODevice::ReadOnly)) {
                    fail(URLError::Unknown, QStringLiteral("cannot read the file to upload: %1").arg(file.fileName));
                    return;
                }
                segments.append({ {}, file.path, info.size() });
                length += info.size();
            } else {
                // Shared with the part; not copied.
                segments.append({ file.data, {}, file.data.size() });
                length += file.data.size();
            }
            addBytes("\r\n");
        }
        addBytes("--" + boundary + "--\r\n");
        // Each call builds a new body that starts at the first byte, because a sequential device
        // cannot be rewound. The captured list shares its data instead of copying it.
        request.setHTTPBodyStream([segments] { return std::make_unique<MultipartBody>(segments); }, length);
        request.setValue(QStringLiteral("multipart/form-data; charset=%1; boundary=%2")
                             .arg(QString::fromLatin1(m_stringEncodingName), QString::fromLatin1(boundary)),
            QStringLiteral("Content-Type"));
    } else {
        // Reached only without parts; when there are any, m_postBody is not sent.
        request.setHTTPBody(m_postBody);
    }

    // The callbacks hold these locals by reference, so they are declared before the exchange and
    // outlive it.
    QEventLoop loop;
    bool finished = false;
    bool timedOut = false;
    HTTPURLResponsePtr response;
    QByteArray data;
    HTTPTransfer::Events events;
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
    // The time-out counts time without a byte sent or received, not the whole exchange: a large
    // upload that keeps moving is never cut off.
    QObject timerContext;
    Scheduler &scheduler = Scheduler::current();
    const qint64 timeout = qint64(m_timeout.count());
    qint64 lastActivity = scheduler.monotonicMilliseconds();
    Scheduler::TimerId timer = 0;
    // check and arm call each other: check refers to this variable, which is filled in only after
    // check exists.
    std::function<void(qint64)> arm;
    const auto check = [&scheduler, &lastActivity, &arm, &timedOut, &loop, timeout] {
        // Activity does not restart the timer; the check sees how long it has been quiet and waits
        // for the rest. With a time-out of 60000 and the last byte at 45000, the check at 60000
        // finds 15000 idle and comes back after 45000 more.
        const qint64 idle = scheduler.monotonicMilliseconds() - lastActivity;
        if (idle < timeout) {
            arm(timeout - idle);
            return;
        }
        timedOut = true;
        loop.quit();
    };
    // Stores the newest id, so the cancel after the loop hits the timer still pending. A check
    // already queued is dropped when timerContext is destroyed.
    arm = [&timer, &scheduler, &timerContext, check](qint64 delay) {
        // A scheduler may run its work on another thread: the check itself runs on this one.
        timer = scheduler.schedule(std::chrono::milliseconds(delay), &timerContext,
            [&timerContext, check] { QMetaObject::invokeMethod(&timerContext, check, Qt::QueuedConnection); });
    };
    events.activity = [&lastActivity, &scheduler] { lastActivity = scheduler.monotonicMilliseconds(); };
    HTTPTransfer exchange(request, {}, std::move(events));
    {
        QMutexLocker lock(&m_mutex);
        // Testing the flag and publishing the loop under one lock leaves no gap: an earlier
        // cancel() is seen here, a later one finds m_loop to quit.
        if (m_cancelled) {
            fail(URLError::Cancelled, QStringLiteral("cancelled"));
            return;
        }
        m_exchange = &exchange;
        m_loop = &loop;
    }
    arm(timeout);
    exchange.start();
    // start() may report the end before returning; the quit() made then would be lost and exec()
    // would go on waiting.
    if (!finished && failureCode == 0)
        loop.exec();
    scheduler.cancel(timer);
    // After a time-out or a cancel the exchange may still be running, and its callbacks write to
    // the locals here.
    exchange.abort();
    bool cancelled;
    {
        QMutexLocker lock(&m_mutex);
        m_exchange = nullptr;
        m_loop = nullptr;
        // Taken once, so the branches below agree. A cancel() after this point no longer changes
        // the outcome.
        cancelled = m_cancelled;
    }

    // Cancelling outranks a complete answer, and a complete answer outranks a time-out. Data
    // received before a failure is not kept in m_responseData.
    if (finished && response && !cancelled) {
        // An answer, whatever its status.
        m_status = response->statusCode();
        const QVariantMap fields = response->allHeaderFields();
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            m_responseHeaders.append({ it.key().toLatin1(), it.value().toString().toUtf8() });
        m_responseData = data;
        // The request's address supplies the domain and path for cookies that name none, and the
        // jar turns away cookies for foreign domains.
        const QString setCookie = response->valueForHTTPHeaderField(QStringLiteral("Set-Cookie"));
        if (!setCookie.isEmpty())
            HTTPCookieStorage::sharedStorage().setCookiesFromURL(
                QNetworkCookie::parseCookies(setCookie.toUtf8()), m_url);
    } else if (cancelled) {
        fail(URLError::Cancelled, QStringLiteral("cancelled"));
    } else if (timedOut) {
        // A proxy the request never got past is the one that did not answer.
        const QString proxy = exchange.unreachedProxy();
        if (proxy.isEmpty())
            fail(URLError::TimedOut, QStringLiteral("The request timed out."));
        else
            fail(URLError::TimedOut,
                QStringLiteral("No connection to the proxy at %1 could be made in time.").arg(proxy),
                { { ErrorFailingProxyKey, proxy } });
    } else {
        // Also covers an exchange that finished without a response: its code is still 0 and
        // becomes Unknown.
        fail(failureCode ? failureCode : URLError::Unknown, failureText, exchange.failureUserInfo());
    }
}

} // namespace platform
