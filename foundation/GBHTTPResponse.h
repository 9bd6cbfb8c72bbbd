#pragma once

#include "platform/HTTPURLResponse.h"

#include <QtCore/QByteArray>

#include <memory>

// An HTTP response that collects its body. Address, media type, expected length and text
// encoding are copied from the response the connection delivered; header fields and status
// are answered by it.
class GBHTTPResponse : public platform::HTTPURLResponse
{
public:
    explicit GBHTTPResponse(platform::HTTPURLResponsePtr originalResponse);
    ~GBHTTPResponse() override;

    void appendData(const QByteArray &data);
    // Null while nothing has arrived.
    QByteArray body() const { return m_hasBody ? m_body : QByteArray(); }

    const platform::HTTPURLResponsePtr &originalResponse() const { return m_originalResponse; }
    QVariantMap allHeaderFields() const override;
    int statusCode() const override;

private:
    platform::HTTPURLResponsePtr m_originalResponse;
    QByteArray m_body;
    bool m_hasBody = false;
};

using GBHTTPResponsePtr = std::shared_ptr<GBHTTPResponse>;
