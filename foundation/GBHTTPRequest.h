#pragma once

#include "GBHTTPResponse.h"

#include "platform/URLRequest.h"

#include <functional>
#include <memory>

class GBHTTPRequest;
using GBHTTPRequestPtr = std::shared_ptr<GBHTTPRequest>;

// A mutable HTTP request that names the kind of response the scheduler builds for it.
class GBHTTPRequest : public platform::URLRequest
{
public:
    // Builds the response object for the head the connection delivered.
    using ResponseClass = std::function<GBHTTPResponsePtr(const platform::HTTPURLResponsePtr &)>;

    static constexpr double DefaultTimeoutInterval = 120.0;

    // Null when the address or the method is empty.
    static GBHTTPRequestPtr requestWithURL(const QUrl &url, const QString &method = QStringLiteral("GET"));
    static GBHTTPRequestPtr create(
        const QUrl &url, const QString &method, double timeoutInterval = DefaultTimeoutInterval);

    GBHTTPRequest(const QUrl &url, const QString &method, double timeoutInterval = DefaultTimeoutInterval);
    ~GBHTTPRequest() override;

    // Subclasses answer their own response type.
    virtual ResponseClass responseClass() const;

    bool shouldBypassSystemProxy() const { return m_shouldBypassSystemProxy; }
    void setShouldBypassSystemProxy(bool bypass) { m_shouldBypassSystemProxy = bypass; }

    // The address given at creation, whatever the request's address became later.
    const QUrl &requestedURL() const { return m_requestedURL; }

    // Kept for callers that record hosts whose certificates they would accept. The table never
    // loosens anything: every connection verifies the server certificate, for every host.
    static void setAllowsAnyHTTPSCertificates(bool allow, const QString &host);
    static bool allowsAnyHTTPSCertificatesForHost(const QString &host);

private:
    bool m_shouldBypassSystemProxy = false;
    QUrl m_requestedURL;
};
