#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <memory>

namespace platform {

// The head of an HTTP response as the connection received it.
class HTTPURLResponse
{
public:
    HTTPURLResponse(QUrl url, int statusCode, QVariantMap headerFields);
    virtual ~HTTPURLResponse();

    const QUrl &URL() const { return m_url; }
    // The media type of the Content-Type field without parameters, lower case; empty when absent.
    const QString &MIMEType() const { return m_mimeType; }
    // The Content-Length field, -1 when absent or not a number.
    qint64 expectedContentLength() const { return m_expectedContentLength; }
    // The charset parameter of the Content-Type field, lower case; empty when absent.
    const QString &textEncodingName() const { return m_textEncodingName; }

    virtual int statusCode() const { return m_statusCode; }
    // Field name to value; repeated fields are joined with ", ".
    virtual QVariantMap allHeaderFields() const { return m_headerFields; }
    // A file name for the body: the Content-Disposition "filename", else the last component of the
    // address's path, else the host, else "unknown". Never holds a "/" and is never "." or "..".
    QString suggestedFilename() const;
    // Looks a field up without regard to case.
    QString valueForHTTPHeaderField(const QString &field) const;

protected:
    // For subclasses that copy another response's description.
    HTTPURLResponse(const HTTPURLResponse &other) = default;

private:
    QUrl m_url;
    int m_statusCode;
    QVariantMap m_headerFields;
    QString m_mimeType;
    QString m_textEncodingName;
    qint64 m_expectedContentLength = -1;
};

using HTTPURLResponsePtr = std::shared_ptr<HTTPURLResponse>;

} // namespace platform
