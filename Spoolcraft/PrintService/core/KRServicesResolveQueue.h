#pragma once

#include "MPService.h"

#include <QtCore/QList>

#include <limits>
#include <memory>

class KRServicesResolveQueue;

class KRServicesResolveQueueDelegate
{
public:
    virtual ~KRServicesResolveQueueDelegate() = default;
    virtual void servicesResolveQueueDidResolveService(
        KRServicesResolveQueue *queue, const std::shared_ptr<MPService> &service)
    {
        Q_UNUSED(queue);
        Q_UNUSED(service);
    }
    virtual void servicesResolveQueueFailedToResolveService(
        KRServicesResolveQueue *queue, const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error)
    {
        Q_UNUSED(queue);
        Q_UNUSED(service);
        Q_UNUSED(error);
    }
    virtual void servicesResolveQueueDidStart(KRServicesResolveQueue *queue) { Q_UNUSED(queue); }
    virtual void servicesResolveQueueDidStop(KRServicesResolveQueue *queue) { Q_UNUSED(queue); }
};

// Resolves services in the order they were added, at most concurentResolveCount at a time, and
// reports each result. Used on one thread only.
class KRServicesResolveQueue : public MPServiceDelegate
{
public:
    KRServicesResolveQueue() = default;
    ~KRServicesResolveQueue() override;
    KRServicesResolveQueue(const KRServicesResolveQueue &) = delete;
    KRServicesResolveQueue &operator=(const KRServicesResolveQueue &) = delete;

    // Yes while the queue holds services.
    bool isStarted() const { return m_started; }
    KRServicesResolveQueueDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRServicesResolveQueueDelegate *delegate) { m_delegate = delegate; }
    quint64 concurentResolveCount() const { return m_concurentResolveCount; }
    void setConcurentResolveCount(quint64 count) { m_concurentResolveCount = count; }

    // A service already queued (the same object) is left as it is.
    void addService(const std::shared_ptr<MPService> &service);
    void removeService(const std::shared_ptr<MPService> &service);
    void removeAllServices();

    QList<std::shared_ptr<MPService>> services() const { return m_services; }
    QList<std::shared_ptr<MPService>> resolvingServices() const;
    QList<std::shared_ptr<MPService>> unresolvedServices() const;
    QList<std::shared_ptr<MPService>> &mutableServices() { return m_services; }

    // Starts the next waiting service when the limit allows; at most one per call.
    void processServices();

    // Services resolve in the run loop they were made in; nothing is recorded or moved.
    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode);
    void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode);
    platform::RunLoop *runLoop() const { return nullptr; }
    QString runLoopMode() const { return {}; }

    void serviceDidResolveAttributes(MPService *service) override;
    void serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error) override;

private:
    std::shared_ptr<MPService> find(MPService *service) const;
    void setStarted(bool started);

    bool m_started = false;
    KRServicesResolveQueueDelegate *m_delegate = nullptr;
    QList<std::shared_ptr<MPService>> m_services;
    quint64 m_concurentResolveCount = std::numeric_limits<quint64>::max();
};
