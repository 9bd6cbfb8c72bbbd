/*
 * Builds HTTP requests with cookies switched on and the protocol's cache policy, and supplies the
 * function that wraps a delivered response head in a body-collecting response. The factory
 * functions refuse an empty address or method, while the constructor does not check. Apart from
 * the requests, one process-wide table records a certificate flag per host.
 */
#include "GBHTTPRequest.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>

namespace {

// The flags are read and written only while the mutex is held, since requests on different threads
// share the table.
struct CertificateTable
{
    QMutex mutex;
    QHash<QString, bool> flags;
};

CertificateTable &certificateTable()
{
    static CertificateTable table;
    return table;
}

} // namespace

GBHTTPRequestPtr GBHTTPRequest::requestWithURL(const QUrl &url, const QString &method)
{
    return create(url, method, DefaultTimeoutInterval);
}

GBHTTPRequestPtr GBHTTPRequest::create(const QUrl &url, const QString &method, double timeoutInterval)
{
    if (url.isEmpty() || method.isEmpty())
        return nullptr;
    return std::make_shared<GBHTTPRequest>(url, method, timeoutInterval);
}

GBHTTPRequest::GBHTTPRequest(const QUrl &url, const QString &method, double timeoutInterval)
    : platform::URLRequest(url, UseProtocolCachePolicy, timeoutInterval)
    , m_requestedURL(url)
{
    setHTTPMethod(method);
    setHTTPShouldHandleCookies(true);
}

GBHTTPRequest::~GBHTTPRequest() = default;

GBHTTPRequest::ResponseClass GBHTTPRequest::responseClass() const
{
    return [](const platform::HTTPURLResponsePtr &original) { return std::make_shared<GBHTTPResponse>(original); };
}

void GBHTTPRequest::setAllowsAnyHTTPSCertificates(bool allow, const QString &host)
{
    if (host.isEmpty())
        return;
    auto &table = certificateTable();
    QMutexLocker lock(&table.mutex);
    // Replaces an earlier entry for the same host; hosts are compared as exact strings.
    table.flags.insert(host, allow);
}

bool GBHTTPRequest::allowsAnyHTTPSCertificatesForHost(const QString &host)
{
    if (host.isEmpty())
        return false;
    auto &table = certificateTable();
    QMutexLocker lock(&table.mutex);
    // A host never recorded answers false.
    return table.flags.value(host, false);
}
