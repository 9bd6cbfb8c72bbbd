#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

class QIODevice;

namespace platform {

// A mutable HTTP request: address, method, headers, body and the client's policies.
class URLRequest
{
public:
    enum CachePolicy {
        UseProtocolCachePolicy = 0,
        ReloadIgnoringLocalCacheData = 1,
    };

    static constexpr double DefaultTimeoutInterval = 60.0;

    explicit URLRequest(QUrl url = {}, CachePolicy cachePolicy = UseProtocolCachePolicy,
        double timeoutInterval = DefaultTimeoutInterval);
    virtual ~URLRequest();
    URLRequest(const URLRequest &) = default;
    URLRequest &operator=(const URLRequest &) = default;

    const QUrl &URL() const { return m_url; }
    void setURL(const QUrl &url) { m_url = url; }

    // "GET" unless set.
    const QString &HTTPMethod() const { return m_method; }
    void setHTTPMethod(const QString &method) { m_method = method; }

    CachePolicy cachePolicy() const { return m_cachePolicy; }
    void setCachePolicy(CachePolicy policy) { m_cachePolicy = policy; }

    // Seconds without any progress after which the request fails with a time-out.
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }

    bool HTTPShouldHandleCookies() const { return m_handleCookies; }
    void setHTTPShouldHandleCookies(bool handle) { m_handleCookies = handle; }

    // Whether the connection follows redirects; when not, the redirect answer is the response.
    bool followsRedirects() const { return m_followsRedirects; }
    void setFollowsRedirects(bool follow) { m_followsRedirects = follow; }

    const QByteArray &HTTPBody() const { return m_body; }
    void setHTTPBody(const QByteArray &body) { m_body = body; }

    // A body read piece by piece while it is sent, in place of HTTPBody: nothing of it is held in
    // memory beyond the piece on its way. With a length it goes with that "Content-Length" (a
    // stream that ends sooner fails the request; bytes past the length are not sent), without one
    // with "Transfer-Encoding: chunked". The connection asks for a new stream each time it sends
    // the body (again after an authentication challenge or a redirect that keeps the body). A
    // null stream sends an empty body. A sequential stream ends when a read gives -1; until then
    // one that has nothing to read is waited for (it says when it has, with readyRead).
    using BodyStreamFactory = std::function<std::unique_ptr<QIODevice>()>;
    const BodyStreamFactory &HTTPBodyStream() const { return m_bodyStream; }
    // -1 when the stream's length is not known beforehand.
    qint64 HTTPBodyStreamLength() const { return m_bodyStreamLength; }
    void setHTTPBodyStream(BodyStreamFactory factory, qint64 length = -1)
    {
        m_bodyStream = std::move(factory);
        m_bodyStreamLength = m_bodyStream ? length : -1;
    }

    // Header names compare without regard to case; setting an empty value removes the field.
    QString valueForHTTPHeaderField(const QString &field) const;
    void setValue(const QString &value, const QString &field);
    void addValue(const QString &value, const QString &field);
    const QList<QPair<QString, QString>> &allHTTPHeaderFields() const { return m_headers; }

private:
    QUrl m_url;
    QString m_method = QStringLiteral("GET");
    CachePolicy m_cachePolicy;
    double m_timeoutInterval;
    bool m_handleCookies = true;
    bool m_followsRedirects = true;
    QByteArray m_body;
    BodyStreamFactory m_bodyStream;
    qint64 m_bodyStreamLength = -1;
    QList<QPair<QString, QString>> m_headers;
};

} // namespace platform
