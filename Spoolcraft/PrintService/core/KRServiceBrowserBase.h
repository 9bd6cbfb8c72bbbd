#pragma once

#include "MPService.h"
#include "MPServiceBrowser.h"

#include "foundation/GBDelegateMultiplexer.h"

#include <QtCore/QDateTime>

#include <atomic>

// The common machinery of every service browser: the list of found services, the listeners, the
// run loop it is scheduled in, the started flag and how long a search took. Subclasses search
// through the didStart/didStop hooks. Driven on the thread of its run loop.
class KRServiceBrowserBase : public MPServiceBrowser
{
public:
    static inline const QString DefaultRunLoopMode = QStringLiteral("kCFRunLoopDefaultMode");

    KRServiceBrowserBase() = default;
    ~KRServiceBrowserBase() override;
    KRServiceBrowserBase(const KRServiceBrowserBase &) = delete;
    KRServiceBrowserBase &operator=(const KRServiceBrowserBase &) = delete;

    // The class's name and whether the browser is of the named class or one derived from it.
    virtual QString className() const { return QStringLiteral("KRServiceBrowserBase"); }
    virtual bool isKindOfClass(const QString &name) const { return name == QStringLiteral("KRServiceBrowserBase"); }
    static bool canBrowseForServiceClass(const QString &serviceClassName)
    {
        Q_UNUSED(serviceClassName);
        return false;
    }

    QList<std::shared_ptr<MPService>> services() const override { return m_mutableServices; }
    void start() override;
    void stop() override;
    void refreshServices() override;
    void addDelegate(MPServiceBrowserDelegate *delegate) override { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(MPServiceBrowserDelegate *delegate) override { m_delegatesHolder.removeDelegate(delegate); }
    void scheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode) override;
    void removeFromRunLoop(platform::RunLoop *runLoop, const QString &mode) override;

    platform::RunLoop *runLoop() const { return m_runLoop; }
    void setRunLoop(platform::RunLoop *runLoop) { m_runLoop = runLoop; }
    QString runLoopMode() const { return m_runLoopMode; }
    void setRunLoopMode(const QString &mode) { m_runLoopMode = mode; }
    bool isStarted() const { return m_started.load(); }
    void setStarted(bool started) { m_started.store(started); }
    // Seconds the last search took; 0 while none is known.
    virtual double browseTime() const { return m_browseTime.load(); }
    QDateTime startBrowseTime() const { return m_startBrowseTime; }
    void setStartBrowseTime(const QDateTime &date) { m_startBrowseTime = date; }
    QList<std::shared_ptr<MPService>> &mutableServices() { return m_mutableServices; }
    GBDelegateMultiplexer<MPServiceBrowserDelegate> &delegatesHolder() { return m_delegatesHolder; }

    virtual void addService(const std::shared_ptr<MPService> &service);
    // Subclasses that keep services of their own (unresolved, resolving) override these, so a
    // refresh or a caller holding a base pointer goes through their bookkeeping.
    virtual void removeService(const std::shared_ptr<MPService> &service);
    virtual void removeAllServices();
    // Drops the services that have no running jobs.
    virtual void removeUnusedServices();
    void updateService(const std::shared_ptr<MPService> &service);

    void notifyDelegateWillSearch();
    void notifyDelegateDidStopSearch();
    virtual void notifyDelegateDidFindService(const std::shared_ptr<MPService> &service);
    virtual void notifyDelegateDidUpdateService(const std::shared_ptr<MPService> &service);
    virtual void notifyDelegateDidRemoveService(const std::shared_ptr<MPService> &service);

protected:
    virtual void didStart();
    virtual void didStop();
    virtual void didScheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode)
    {
        Q_UNUSED(runLoop);
        Q_UNUSED(mode);
    }
    virtual void didRemoveFromRunLoop(platform::RunLoop *runLoop, const QString &mode)
    {
        Q_UNUSED(runLoop);
        Q_UNUSED(mode);
    }
    void setBrowseTime(double seconds) { m_browseTime.store(seconds); }

    // Equal print services count as one; other services only by identity.
    static bool servicesEqual(const std::shared_ptr<MPService> &a, const std::shared_ptr<MPService> &b);

private:
    GBDelegateMultiplexer<MPServiceBrowserDelegate> m_delegatesHolder;
    platform::RunLoop *m_runLoop = nullptr;
    QString m_runLoopMode;
    QList<std::shared_ptr<MPService>> m_mutableServices;
    std::atomic<bool> m_started { false };
    std::atomic<double> m_browseTime { 0 };
    QDateTime m_startBrowseTime;
};
