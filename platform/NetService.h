#pragma once

#include "NetServiceBackend.h"
#include "Scheduler.h"

#include <QtCore/QVariantMap>

namespace platform {

class NetService;
class RunLoop;

// Told on the thread that asked for the resolution.
class NetServiceDelegate
{
public:
    virtual ~NetServiceDelegate() = default;
    virtual void netServiceDidResolveAddress(NetService *service) { Q_UNUSED(service); }
    // The dictionary holds the error code under NetService::ErrorCodeKey and the domain under
    // NetService::ErrorDomainKey.
    virtual void netServiceDidNotResolve(NetService *service, const QVariantMap &errorDict)
    {
        Q_UNUSED(service);
        Q_UNUSED(errorDict);
    }
};

// One announced DNS-SD service: its name, type and domain, and once resolved its host, port,
// TXT record and addresses. Used on one thread.
class NetService
{
public:
    static inline const QString ErrorCodeKey = QStringLiteral("NSNetServicesErrorCode");
    static inline const QString ErrorDomainKey = QStringLiteral("NSNetServicesErrorDomain");
    static inline const QString ErrorDomain = QStringLiteral("NSNetServicesErrorDomain");
    enum ErrorCode {
        UnknownError = -72000,
        NotFoundError = -72002,
        ActivityInProgress = -72003,
        TimeoutError = -72007,
    };

    NetService(const QString &domain, const QString &type, const QString &name);
    ~NetService();
    NetService(const NetService &) = delete;
    NetService &operator=(const NetService &) = delete;

    QString name() const { return m_name; }
    QString type() const { return m_type; }
    QString domain() const { return m_domain; }
    // -1 until resolved.
    int port() const { return m_resolution.port; }
    QString hostName() const { return m_resolution.hostName; }
    QByteArray TXTRecordData() const { return m_resolution.TXTRecordData; }
    QList<QByteArray> addresses() const { return m_resolution.addresses; }

    NetServiceDelegate *delegate() const { return m_delegate; }
    void setDelegate(NetServiceDelegate *delegate) { m_delegate = delegate; }

    // Asks the backend for the address; fails with TimeoutError when no answer comes in time.
    void resolveWithTimeout(double seconds);
    // Ends an unfinished resolution without a callback.
    void stop();

    // The run loop the service's callbacks belong to (recorded; work is done on the calling thread).
    void scheduleInRunLoop(RunLoop *runLoop, const QString &mode);
    void removeFromRunLoop(RunLoop *runLoop, const QString &mode);

    static QVariantMap errorDictionary(int code);

private:
    void finishWithError(int code);

    QString m_domain;
    QString m_type;
    QString m_name;
    NetServiceResolution m_resolution;
    NetServiceDelegate *m_delegate = nullptr;
    std::unique_ptr<NetServiceBackend::Operation> m_operation;
    Scheduler::TimerId m_timeout = 0;
    RunLoop *m_runLoop = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace platform
