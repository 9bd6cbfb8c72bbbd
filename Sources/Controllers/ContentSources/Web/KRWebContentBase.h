/*
 * Holds what concrete contents share: the response, the request, and the expected and received
 * lengths from which the request manager computes progress.
 */
#pragma once

#include "KRWebContent.h"

// The base of every concrete content: keeps the response and request and counts what arrives.
class KRWebContentBase : public KRWebContent
{
public:
    KRWebContentBase(const platform::HTTPURLResponsePtr &response, const std::optional<platform::URLRequest> &request);
    ~KRWebContentBase() override;

    // An override has to call this version too; otherwise receivedDataLength() stays at 0 and the
    // reported progress does not move.
    void appendData(const QByteArray &data) override;

    platform::HTTPURLResponsePtr response() const override { return m_response; }
    std::optional<platform::URLRequest> request() const override { return m_request; }
    QString MIMEType() const override { return m_MIMEType; }
    qint64 expectedContentLength() const override { return m_expectedContentLength; }
    qint64 receivedDataLength() const override { return m_receivedDataLength; }

private:
    platform::HTTPURLResponsePtr m_response;
    std::optional<platform::URLRequest> m_request;
    QString m_MIMEType;
    // -1 means the length is unknown, and the request manager then reports no progress.
    qint64 m_expectedContentLength = -1;
    qint64 m_receivedDataLength = 0;
};
