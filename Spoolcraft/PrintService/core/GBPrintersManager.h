#pragma once

#include "GBPrintServiceBrowser.h"
#include "GBPrinter.h"
#include "KRPrintServicesStorage.h"
#include "KRPrintersManagerBrowsingHandler.h"

#include "foundation/MPReachability.h"

#include <atomic>
#include <mutex>

class GBPrintersManager;
class KRPrintersSuggestionManagerBase;

// The manager's listeners; every callback is optional and comes on the main thread. The last
// group is sent by the manager's extensions (browsing handlers).
class GBPrintersManagerDelegate
{
public:
    virtual ~GBPrintersManagerDelegate() = default;
    virtual void printersManagerDidStart(GBPrintersManager *) { }
    virtual void printersManagerDidStop(GBPrintersManager *) { }
    // 0 added, 1 removed, 2 services or availability changed.
    virtual void printersManagerPrinterAvailabilityDidChange(GBPrintersManager *, const GBPrinter::Ptr &, qint32) { }
    virtual void printersManagerPrinterAttributesDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &, const std::optional<QVariantMap> &)
    { }
    // 0 cleared when discovery stopped (or the same printer again), 1 chosen automatically, 2 by the user.
    virtual void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &, const GBPrinter::Ptr &, qint32)
    { }
    // {"isPrinting": bool}.
    virtual void printersManagerPrinterStateDidChange(GBPrintersManager *, const GBPrinter::Ptr &, const QVariantMap &)
    { }
    virtual void printersManagerDidFailToFindSuggestedPrinter(GBPrintersManager *) { }

    virtual void printersManagerDidStartResolvingLocalServices(GBPrintersManager *) { }
    virtual void printersManagerDidFinishResolvingForLocalServices(GBPrintersManager *) { }
    virtual void printersManagerDidStartSearchingForWhitelistedOrvioers(GBPrintersManager *) { }
    virtual void printersManagerDidStopSearchingForWhitelistedOrvioers(GBPrintersManager *) { }
};

// Decides which printers are offered for printing.
class MPPrintersFilter
{
public:
    virtual ~MPPrintersFilter() = default;
    virtual bool isPrinterAllowedForPrinting(const GBPrinter::Ptr &printer) = 0;
};

// The suggestion manager's side that the printers manager drives; the suggestion subsystem
// registers its maker with GBPrintersManager::setSuggestionManagerFactory.
class KRPrintersSuggestionManagerDelegate
{
public:
    virtual ~KRPrintersSuggestionManagerDelegate() = default;
    virtual void printersSuggestionManagerDidStart(KRPrintersSuggestionManagerBase *manager) { Q_UNUSED(manager); }
    virtual void printersSuggestionManagerSuggestsPrinter(
        KRPrintersSuggestionManagerBase *manager, const GBPrinter::Ptr &printer)
        = 0;
    virtual void printersSuggestionManagerDidStop(KRPrintersSuggestionManagerBase *manager) = 0;
};

class KRPrintersSuggestionManagerBase
{
public:
    virtual ~KRPrintersSuggestionManagerBase() = default;
    virtual void setDelegate(KRPrintersSuggestionManagerDelegate *delegate) = 0;
    virtual void invalidate() = 0;
    virtual bool isStarted() const = 0;
};

// The record of one run of discovery: the browsers and their handlers. The browsing thread runs
// while it is valid; the handlers reach the manager through it.
class KRPrintersManagerBrowsingInfo
{
public:
    explicit KRPrintersManagerBrowsingInfo(GBPrintersManager *printersManager);
    ~KRPrintersManagerBrowsingInfo();
    KRPrintersManagerBrowsingInfo(const KRPrintersManagerBrowsingInfo &) = delete;
    KRPrintersManagerBrowsingInfo &operator=(const KRPrintersManagerBrowsingInfo &) = delete;

    bool isValid() const { return m_valid.load(); }
    void setValid(bool valid) { m_valid.store(valid); }
    // Not valid and cut off from the manager; the browsing thread ends at its next slice.
    void invalidate();
    const QList<KRPrintersManagerBrowsingHandler::Ptr> &browsingHandlers() const { return m_browsingHandlers; }
    const QList<std::shared_ptr<GBPrintServiceBrowser>> &browsers() const { return m_browsers; }
    GBPrintersManager *printersManager() const { return m_printersManager.load(); }
    void setPrintersManager(GBPrintersManager *manager) { m_printersManager.store(manager); }

    // The browsing thread's loop, so that invalidating wakes it.
    void setBrowsingRunLoop(platform::RunLoop *runLoop);

private:
    std::atomic<bool> m_valid { true };
    QList<KRPrintersManagerBrowsingHandler::Ptr> m_browsingHandlers;
    QList<std::shared_ptr<GBPrintServiceBrowser>> m_browsers;
    std::atomic<GBPrintersManager *> m_printersManager;
    std::mutex m_runLoopMutex;
    platform::RunLoop *m_browsingRunLoop = nullptr;
};

// The printers known while discovery runs, and the current printer. Browsers run on a browsing
// thread of their own; every service they report reaches the manager on the main thread through
// the print services storage and is folded into a printer by identifier. Main thread only, but
// for runBrowser.
class GBPrintersManager : public KRPrintServicesStorageDelegate,
                          public KRPrintersSuggestionManagerDelegate,
                          public MPReachabilityDelegate,
                          public GBPrinterDelegate
{
public:
    enum Reason : qint32 { ReasonCleared = 0, ReasonAutomatic = 1, ReasonUser = 2 };
    enum Availability : qint32 { AvailabilityAdded = 0, AvailabilityRemoved = 1, AvailabilityChanged = 2 };
    static inline const QString IsPrintingKey = QStringLiteral("isPrinting");

    using SuggestionManagerFactory
        = std::function<std::shared_ptr<KRPrintersSuggestionManagerBase>(GBPrintersManager *)>;
    // Services scheduled in the browsing thread's loop for the life of the thread (the thread's
    // SNMP service); registered by the subsystem that owns them.
    using BrowsingThreadHook = std::function<void(platform::RunLoop *, const QString &mode)>;

    static GBPrintersManager &defaultManager();
    // The reset of application data: the shared manager's current printer is cleared (reason 2).
    static void resetData();
    static void setSuggestionManagerFactory(SuggestionManagerFactory factory);
    static void registerBrowsingThreadService(BrowsingThreadHook schedule, BrowsingThreadHook remove);

    GBPrintersManager();
    ~GBPrintersManager() override;
    GBPrintersManager(const GBPrintersManager &) = delete;
    GBPrintersManager &operator=(const GBPrintersManager &) = delete;

    void start();
    void stop();
    bool isStarted() const { return m_browsingInfo != nullptr; }

    void addDelegate(GBPrintersManagerDelegate *delegate) { m_delegatesHolder.addDelegate(delegate); }
    void removeDelegate(GBPrintersManagerDelegate *delegate) { m_delegatesHolder.removeDelegate(delegate); }
    QList<GBPrintersManagerDelegate *> delegates() const { return m_delegatesHolder.delegates(); }
    GBDelegateMultiplexer<GBPrintersManagerDelegate> &delegatesHolder() { return m_delegatesHolder; }

    const QList<GBPrinter::Ptr> &printers() const { return m_filteredPrintersStorage; }
    const QList<GBPrinter::Ptr> &mutablePrinters() const { return m_printersStorage; }
    const QList<GBPrinter::Ptr> &filteredPrintersStorage() const { return m_filteredPrintersStorage; }
    GBPrinter::Ptr currentPrinter() const { return m_currentPrinter; }
    qint32 currentPrinterReason() const { return m_currentPrinterReason; }
    void setCurrentPrinter(const GBPrinter::Ptr &printer) { setCurrentPrinter(printer, ReasonUser); }
    void setCurrentPrinter(const GBPrinter::Ptr &printer, qint32 reason);
    GBPrinter::Ptr printerForName(const QString &name) const;
    GBPrinter::Ptr printerForPrintSerivce(const GBPrintService::Ptr &service) const;
    bool hasActiveJobs() const;
    void removePrinter(const GBPrinter::Ptr &printer);
    void removePrinter(const GBPrinter::Ptr &printer, bool autoselectNewPrinterIfNeeded);
    bool removeManuallyAddedServicesFromPrinter(const GBPrinter::Ptr &printer, bool autoselectNewPrinterIfNeeded);
    MPPrintersFilter *printersFilter() const { return m_printersFilter; }
    void setPrintersFilter(MPPrintersFilter *filter);

    KRPrintServicesStorage &printServicesStorage() { return m_printServicesStorage; }
    GBPrinter::Ptr addPrintService(const GBPrintService::Ptr &service);
    GBPrinter::Ptr registerPrintService(const GBPrintService::Ptr &service);
    void unregisterPrintService(const GBPrintService::Ptr &service);
    GBPrinter::Ptr addPrintServiceToPrinters(const GBPrintService::Ptr &service);
    GBPrinter::Ptr addPrinterWithPrintService(const GBPrintService::Ptr &service);

    std::shared_ptr<KRPrintersManagerBrowsingInfo> browsingInfo() const { return m_browsingInfo; }
    QList<KRPrintersManagerBrowsingHandler::Ptr> browsingHandlers() const;
    QList<std::shared_ptr<GBPrintServiceBrowser>> browsers() const;
    // The first handler whose browser is of the named class or derived from it.
    KRPrintersManagerBrowsingHandler::Ptr browsingHandlerForBrowserClass(const QString &className) const;
    void setPerformingExtendedResolve(bool extended);
    bool isPerformingExtendedResolve() const;
    MPReachabilityPtr reachability() const { return m_reachability; }
    // The body of the browsing thread.
    static void runBrowser(const std::shared_ptr<KRPrintersManagerBrowsingInfo> &browsingInfo);

    bool isPrinterAutoSelectionEnabled() const { return m_printerAutoSelectionEnabled; }
    void setPrinterAutoSelectionEnabled(bool enabled);
    std::shared_ptr<KRPrintersSuggestionManagerBase> suggestionManager() const { return m_suggestionManager; }
    bool isPrinterSuggestionStarted() const { return m_suggestionManager && m_suggestionManager->isStarted(); }

    void setInfo(const QVariant &value, const QString &key);
    QVariant infoForKey(const QString &key) const;

    void printServicesStorageDidAddService(KRPrintServicesStorage *, const GBPrintService::Ptr &service) override;
    void printServicesStorageDidUpdateService(KRPrintServicesStorage *, const GBPrintService::Ptr &service) override;
    void printServicesStorageDidRemoveService(KRPrintServicesStorage *, const GBPrintService::Ptr &service) override;
    void printersSuggestionManagerSuggestsPrinter(
        KRPrintersSuggestionManagerBase *, const GBPrinter::Ptr &printer) override;
    void printersSuggestionManagerDidStop(KRPrintersSuggestionManagerBase *) override;
    void reachabilityDidChange(MPReachability *reachability) override;
    void printerAttributesDidChange(GBPrinter *printer, const std::optional<QVariantMap> &changes) override;
    void printerDidBecomeAvailable(GBPrinter *printer, bool available) override;
    void printerJobDidStart(GBPrinter *printer, GBPrintJob *job) override;
    void printerJobDidComplete(GBPrinter *printer, GBPrintJob *job) override;

private:
    GBPrinter::Ptr sharedPrinter(GBPrinter *printer) const;
    void notifyAvailability(const GBPrinter::Ptr &printer, qint32 code);

    KRPrintServicesStorage m_printServicesStorage;
    QList<GBPrinter::Ptr> m_printersStorage;
    QList<GBPrinter::Ptr> m_filteredPrintersStorage;
    QVariantMap m_info;
    GBPrinter::Ptr m_currentPrinter;
    GBDelegateMultiplexer<GBPrintersManagerDelegate> m_delegatesHolder;
    MPPrintersFilter *m_printersFilter = nullptr;
    bool m_printerAutoSelectionEnabled = false;
    qint32 m_currentPrinterReason = 0;
    std::shared_ptr<KRPrintersManagerBrowsingInfo> m_browsingInfo;
    std::shared_ptr<KRPrintersSuggestionManagerBase> m_suggestionManager;
    MPReachabilityPtr m_reachability;
};
