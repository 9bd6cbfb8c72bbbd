/*
 * Declares a browser that sits between three parties: it receives finds and removals from the
 * DNS-SD searches, results from the resolve queue, and start and stop hooks from its base class.
 * Its map and queue work on the same print service objects, the map to find them by key and the
 * queue to resolve them. Listeners register with the base class as usual, and those that also
 * derive from the delegate class here hear when the queue starts and stops.
 */
#pragma once

#include "GBPrintServiceBrowser.h"
#include "KRNetPrintService.h"
#include "KRServicesResolveQueue.h"

#include "platform/NetServiceBrowser.h"

#include <map>

class KRNetPrintServiceBrowser;

// Extra callbacks of the DNS-SD browser, sent to those of its listeners that derive from this.
class KRNetPrintServiceBrowserDelegate
{
public:
    virtual ~KRNetPrintServiceBrowserDelegate() = default;
    // The default bodies do nothing, so a listener overrides only the callbacks it needs.
    virtual void netPrintServiceBrowserDidStartResolvingServices(KRNetPrintServiceBrowser *browser)
    {
        Q_UNUSED(browser);
    }
    virtual void netPrintServiceBrowserDidFinishResolvingServices(KRNetPrintServiceBrowser *browser)
    {
        Q_UNUSED(browser);
    }
};

// Searches "local." for every DNS-SD type of the registered network print service classes,
// resolves up to 20 found services at a time and lists a service only once it has resolved.
class KRNetPrintServiceBrowser : public GBPrintServiceBrowser,
                                 public platform::NetServiceBrowserDelegate,
                                 public KRServicesResolveQueueDelegate
{
public:
    static inline const QString Domain = QStringLiteral("local.");
    static constexpr quint64 ConcurrentResolveCount = 20;

    KRNetPrintServiceBrowser();
    ~KRNetPrintServiceBrowser() override;

    QString className() const override { return QStringLiteral("KRNetPrintServiceBrowser"); }
    bool isKindOfClass(const QString &name) const override
    {
        // Handlers choose their browser by this name, so it has to match the string they test for.
        return name == QStringLiteral("KRNetPrintServiceBrowser") || GBPrintServiceBrowser::isKindOfClass(name);
    }

    bool isResolvingServices() const { return m_resolvingServices.load(); }
    // While searching, the time since the search began.
    double browseTime() const override;
    QSet<QString> discoveryServiceTypes() const { return m_discoveryServiceTypes; }
    // Made on first use, one per type; empty when there is no type.
    const std::map<QString, std::unique_ptr<platform::NetServiceBrowser>> &serviceBrowsers();
    // "<type> <name>".
    static QString keyForNetService(const platform::NetService &netService);
    KRServicesResolveQueue &serviceResolveQueue() { return m_serviceResolveQueue; }
    // Holds services from the moment they are found, so it can contain some that are not resolved
    // and not listed yet.
    const QHash<QString, KRNetPrintService::Ptr> &servicesMap() const { return m_servicesMap; }

    void netServiceBrowserDidFindService(platform::NetServiceBrowser *browser,
        const std::shared_ptr<platform::NetService> &service, bool moreComing) override;
    void netServiceBrowserDidRemoveService(platform::NetServiceBrowser *browser,
        const std::shared_ptr<platform::NetService> &service, bool moreComing) override;

    void servicesResolveQueueDidResolveService(
        KRServicesResolveQueue *queue, const std::shared_ptr<MPService> &service) override;
    void servicesResolveQueueFailedToResolveService(KRServicesResolveQueue *queue,
        const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error) override;
    void servicesResolveQueueDidStart(KRServicesResolveQueue *queue) override;
    void servicesResolveQueueDidStop(KRServicesResolveQueue *queue) override;

protected:
    void didStart() override;
    void didStop() override;
    void didScheduleInRunLoop(platform::RunLoop *runLoop, const QString &mode) override;
    void didRemoveFromRunLoop(platform::RunLoop *runLoop, const QString &mode) override;

private:
    // Method is a pointer to a member of the delegate class that takes the browser. The
    // dynamic_cast looks for that second base in each listener and skips those without it.
    template <class Method> void notifyNetDelegates(Method method)
    {
        for (auto *delegate : delegatesHolder().delegates())
            if (auto *net = dynamic_cast<KRNetPrintServiceBrowserDelegate *>(delegate))
                (net->*method)(this);
    }

    QSet<QString> m_discoveryServiceTypes;
    std::map<QString, std::unique_ptr<platform::NetServiceBrowser>> m_serviceBrowsers;
    // Kept apart from the map, because an empty map can also mean that there are no types.
    bool m_serviceBrowsersMade = false;
    QHash<QString, KRNetPrintService::Ptr> m_servicesMap;
    // Calls back into this object, so the destructor detaches and empties it before the members go
    // away.
    KRServicesResolveQueue m_serviceResolveQueue;
    // Atomic so that it can be read from a thread other than the browser's.
    std::atomic<bool> m_resolvingServices { false };
};
