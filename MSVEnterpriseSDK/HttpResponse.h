#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

// One answer of the service as the connection received it.
class HttpResponse
{
public:
    qint64 statusCode() const { return m_statusCode; }
    void setStatusCode(qint64 code) { m_statusCode = code; }
    // The transport failure; null when an answer came.
    const platform::ErrorPtr &error() const { return m_error; }
    void setError(platform::ErrorPtr error) { m_error = std::move(error); }
    // No connection fills it.
    const QString &language() const { return m_language; }
    void setLanguage(const QString &language) { m_language = language; }
    const QByteArray &rawData() const { return m_rawData; }
    void setRawData(const QByteArray &data) { m_rawData = data; }

private:
    qint64 m_statusCode = 0;
    platform::ErrorPtr m_error;
    QString m_language;
    QByteArray m_rawData;
};

using HttpResponsePtr = std::shared_ptr<HttpResponse>;
