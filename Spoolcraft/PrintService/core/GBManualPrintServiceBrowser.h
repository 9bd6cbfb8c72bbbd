#pragma once

#include "GBPrintServiceBrowser.h"

#include "platform/Error.h"
#include "platform/Scheduler.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <atomic>
#include <memory>

class GBManualPrintServiceBrowser;
class GBPrinter;

// The resolution results of a manual browser; a listener of the browser that also adopts this
// protocol is told them.
class GBManualPrintServiceBrowserDelegate
{
public:
    virtual ~GBManualPrintServiceBrowserDelegate() = default;
    virtual void manualPrintServiceBrowserDidResolveService(
        GBManualPrintServiceBrowser *browser, const std::shared_ptr<MPService> &service)
    {
        Q_UNUSED(browser);
        Q_UNUSED(service);
    }
    // The error is null when the service gave none.
    virtual void manualPrintServiceBrowserDidFailToResolveService(GBManualPrintServiceBrowser *browser,
        const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error)
    {
        Q_UNUSED(browser);
        Q_UNUSED(service);
        Q_UNUSED(error);
    }
    virtual void manualPrintServiceBrowserDidStartServicesResolving(GBManualPrintServiceBrowser *browser)
    {
        Q_UNUSED(browser);
    }
    virtual void manualPrintServiceBrowserDidFinishServicesResolving(GBManualPrintServiceBrowser *browser)
    {
        Q_UNUSED(browser);
    }
};

// A browser whose services are handed to it by code. It keeps each service until it is removed or
// the browser stops, resolves them on start, on request and optionally at an interval, and tracks
// which of them are resolved. Works on the browsing thread; takes no lock.
class GBManualPrintServiceBrowser : public GBPrintServiceBrowser, public MPServiceDelegate
{
public:
    explicit GBManualPrintServiceBrowser(float browseInterval = 0);
    ~GBManualPrintServiceBrowser() override;

    QString className() const override { return QStringLiteral("GBManualPrintServiceBrowser"); }
    bool isKindOfClass(const QString &name) const override
    {
        return name == QStringLiteral("GBManualPrintServiceBrowser") || GBPrintServiceBrowser::isKindOfClass(name);
    }

    // A null service is ignored. The service is not resolved until asked.
    void addUnresolvedService(const std::shared_ptr<MPService> &service);
    void removeService(const std::shared_ptr<MPService> &service) override;
    // Services the browser does not hold are ignored.
    void resolveServices(const QList<std::shared_ptr<MPService>> &services);
    void resolveAllServices();
    void resolveAllServicesWithTimer(platform::Timer *timer);
    void removeAllServices() override;

    float browseInterval() const { return m_browseInterval; }
    const QList<std::shared_ptr<MPService>> &resolvedServices() const { return m_resolvedServices; }
    const QList<std::shared_ptr<MPService>> &unresolvedServices() const { return m_unresolvedServices; }
    const QList<std::shared_ptr<MPService>> &resolvingServices() const { return m_resolvingServices; }
    QHash<QString, bool> &savedServiceAvaiability() { return m_savedServiceAvailability; }
    // Read from the main thread too.
    bool isResolving() const { return m_resolving.load(); }
    platform::Timer *notificationTimer() const { return m_notificationTimer.get(); }

    void serviceDidResolveAttributes(MPService *service) override;
    void serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error) override;

    void notifyDelegateDidResolveService(const std::shared_ptr<MPService> &service);
    void notifyDelegateDidFailToResolveService(
        const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error);
    void notifyDelegateDidStartServicesResolving();
    void notifyDelegateDidFinishServicesResolving();

protected:
    void didStart() override;
    void didStop() override;
    void didRemoveFromRunLoop(platform::RunLoop *runLoop, const QString &mode) override;

    virtual void onResolveService(const std::shared_ptr<MPService> &service);
    virtual void onFailResolveService(const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error);
    virtual void onFinishResolveService(const std::shared_ptr<MPService> &service);
    void setResolving(bool resolving);
    // Moves a resolved service back to the unresolved list; false when it was not resolved.
    bool moveToUnresolved(const std::shared_ptr<MPService> &service);

private:
    // The held instance equal to the service, or null.
    static std::shared_ptr<MPService> held(const QList<std::shared_ptr<MPService>> &list, const MPService *service);
    static std::shared_ptr<MPService> held(
        const QList<std::shared_ptr<MPService>> &list, const std::shared_ptr<MPService> &service);
    void forgetServices();
    template <class Method, class... Args> void tellManualDelegates(Method method, Args &&...args);

    float m_browseInterval = 0;
    QList<std::shared_ptr<MPService>> m_resolvedServices;
    QList<std::shared_ptr<MPService>> m_unresolvedServices;
    QList<std::shared_ptr<MPService>> m_resolvingServices;
    QHash<QString, bool> m_savedServiceAvailability;
    std::atomic<bool> m_resolving { false };
    std::unique_ptr<platform::Timer> m_notificationTimer;
};

// Returns printers in the order given.
class KRPrintersSorter
{
public:
    static QList<std::shared_ptr<GBPrinter>> sortedPrintersBasedOn(const QList<std::shared_ptr<GBPrinter>> &printers)
    {
        return printers;
    }
};
