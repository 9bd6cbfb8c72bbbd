#pragma once

#include "MPNDXDiscoveryTree.h"
#include "MPNDXRequest.h"

#include "foundation/GBRequestScheduler.h"
#include "platform/RunLoop.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <optional>

inline const QString MPNDXProviderErrorDomain = QStringLiteral("kMPNDXProviderDomain");
// User-info keys of the client's errors.
inline const QString MPNDXHTTPRequestErrorKey = QStringLiteral("HTTPRequestErrorKey");
inline const QString MPNDXHTTPResponseErrorKey = QStringLiteral("HTTPResponseErrorKey");

enum MPNDXProviderError : qint64 {
    MPNDXProviderErrorRequestNotCreated = 0,
    MPNDXProviderErrorInvalidResponse = 1,
};

class MPNDXProvider;

// Every operation is optional. The client stays alive while it calls, so a delegate may release
// it from within.
class MPNDXProviderDelegate
{
public:
    virtual ~MPNDXProviderDelegate() = default;
    virtual void NDXProviderWillSendRequest(MPNDXProvider *, const MPNDXRequestPtr &) { }
    virtual void NDXProviderDidReceiveResponse(MPNDXProvider *, const MPNDXResponsePtr &, const MPNDXRequestPtr &) { }
    virtual void NDXProviderDidFailWithError(MPNDXProvider *, const platform::ErrorPtr &, const MPNDXRequestPtr &) { }
};

// The client of one printer's XML management data over HTTP: finds each requested record through
// the printer's discovery tree (and a manifest where the record is listed in one), fetches and
// decodes it. Requests are handled strictly one after another. Not thread-safe: use it from one
// thread; its callbacks come on the run loop its HTTP requests run in.
class MPNDXProvider : public std::enable_shared_from_this<MPNDXProvider>, private GBRequestSchedulerDelegate
{
public:
    static constexpr quint16 DefaultPort = 8080;
    static constexpr double DefaultTimeoutInterval = 30.0;
    // A printer whose tree could not be read is not asked again for this long.
    static constexpr qint64 DiscoveryTreeHoldOffMilliseconds = 30000;
    static inline const QString DiscoveryTreePath = QStringLiteral("/DevMgmt/DiscoveryTree.xml");
    // A response body longer than this (management documents are a few kilobytes) fails the
    // request rather than grow without end.
    static constexpr qsizetype MaximumResponseSize = 4 * 1024 * 1024;

    // The port given to addresses without one: 8080 unless changed (tests, local tools).
    static quint16 defaultPort();
    static void setDefaultPort(quint16 port);

    // Null for an empty address. An address without ":" gets the default port appended.
    static std::shared_ptr<MPNDXProvider> create(const QString &IPAddress);
    ~MPNDXProvider() override;
    MPNDXProvider(const MPNDXProvider &) = delete;
    MPNDXProvider &operator=(const MPNDXProvider &) = delete;

    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode);
    // Acts only for the run loop and mode that were given.
    void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode);

    void scheduleRequest(const MPNDXRequestPtr &request);
    // Drops every queued operation and the HTTP request in progress; the delegate is not told.
    void cancel();

    MPNDXProviderDelegate *delegate() const { return m_delegate; }
    void setDelegate(MPNDXProviderDelegate *delegate) { m_delegate = delegate; }
    double timeoutInterval() const { return m_timeoutInterval; }
    void setTimeoutInterval(double seconds) { m_timeoutInterval = seconds; }
    const QString &IPAddress() const { return m_IPAddress; }
    const QUrl &objectLocation() const { return m_objectLocation; }
    MPNDXOperationPtr currentOperation() const { return m_operations.isEmpty() ? nullptr : m_operations.first(); }
    const QList<MPNDXOperationPtr> &unhandledOperations() const { return m_operations; }
    const std::optional<QDateTime> &discoveryTreeObtainTime() const { return m_discoveryTreeObtainTime; }
    const MPNDXDiscoveryTreePtr &discoveryTree() const { return m_discoveryTree; }

    // http://address:port/path; invalid for an empty address or path. A path without a leading
    // "/" is taken as starting at the root, so a printer's answer never leads to another host.
    QUrl resourceURLForPath(const QString &path) const;

private:
    explicit MPNDXProvider(const QString &IPAddress);

    GBRequestScheduler *requestScheduler();
    void startCurrentOperation();
    void scheduleNextRequest();
    void sendFinalRequest(const MPNDXOperationPtr &operation);
    void sendRequest(const QUrl &URL, const QString &method, const QByteArray &body = {});
    void resolvedPath(const MPNDXOperationPtr &operation, const QString &path);
    void readManifest(const MPNDXOperationPtr &operation, const QByteArray &body);
    void answerOperation(const MPNDXOperationPtr &operation, const MPNDXResponsePtr &response);
    // Fails the current operation and, so that no caller waits for ever, every queued one after it.
    void failOperations(const platform::ErrorPtr &error);
    platform::ErrorPtr resolveError(const QString &format, const QString &type, const MPNDXRequestPtr &request) const;
    platform::ErrorPtr HTTPError(
        const QString &description, const GBHTTPRequestPtr &request, const GBHTTPResponsePtr &response) const;

    void requestSchedulerDidReceiveResponse(
        GBRequestScheduler *, const GBHTTPResponsePtr &, const GBHTTPRequestPtr &) override;
    bool requestSchedulerDidReceiveData(
        GBRequestScheduler *, const QByteArray &, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &) override;
    void requestSchedulerDidFinishLoadingRequest(
        GBRequestScheduler *, const GBHTTPRequestPtr &, const GBHTTPResponsePtr &, const platform::ErrorPtr &) override;

    QString m_IPAddress;
    std::unique_ptr<GBRequestScheduler> m_requestScheduler;
    QPointer<platform::RunLoop> m_runLoop;
    QString m_runLoopMode;
    bool m_hasRunLoop = false;
    MPNDXDiscoveryTreePtr m_discoveryTree;
    QList<MPNDXOperationPtr> m_operations;
    QByteArray m_responseBuffer;
    QUrl m_objectLocation;
    MPNDXProviderDelegate *m_delegate = nullptr;
    double m_timeoutInterval = DefaultTimeoutInterval;
    std::optional<QDateTime> m_discoveryTreeObtainTime;
    std::optional<qint64> m_discoveryTreeObtainMonotonic;
    // Bumped by cancel, so a failure fan-out stops when a delegate cancels from within.
    quint64 m_generation = 0;
};

Q_DECLARE_METATYPE(GBHTTPRequestPtr)
Q_DECLARE_METATYPE(GBHTTPResponsePtr)
