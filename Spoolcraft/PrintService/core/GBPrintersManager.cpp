/*
 * Groups print services into printers, keeps one of them current and reports changes to delegates.
 * start() runs the browsers on a separate thread; services put into m_printServicesStorage come
 * back through its callbacks, which attach them to a printer that accepts them or make a new one.
 * Lookups search the filtered list, while m_printersStorage also holds what the filter rejects.
 * The thread and the manager share the browsing info, and invalidating it is how stop() makes the
 * thread wind down. A reachability change restarts the whole cycle.
 */
#include "GBPrintersManager.h"

#include "KRPrinterSearchCriteriaManager.h"
#include "KRServiceBrowserFactory.h"

#include "foundation/KRResetAppDataHandler.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPointer>
#include <QtCore/QThread>

namespace {

// Process-wide settings shared by managers and browsing threads, hence the mutex. A thread service
// is a pair: the first hook joins a run loop, the second leaves it.
struct Hooks
{
    std::mutex mutex;
    GBPrintersManager::SuggestionManagerFactory suggestionFactory;
    QList<std::pair<GBPrintersManager::BrowsingThreadHook, GBPrintersManager::BrowsingThreadHook>> threadServices;
};

Hooks &hooks()
{
    static Hooks instance;
    return instance;
}

// Registered during static initialisation, so a data reset reaches resetData without a set-up
// call.
const bool registeredGBPrintersManager = [] {
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("GBPrintersManager"), &GBPrintersManager::resetData);
    return true;
}();

} // namespace

// Browsing info

KRPrintersManagerBrowsingInfo::KRPrintersManagerBrowsingInfo(GBPrintersManager *printersManager)
    : m_printersManager(printersManager)
{
    m_browsers = KRServiceBrowserFactory::serviceBrowsersForServiceClass(QStringLiteral("GBPrintService"));
    for (const auto &browser : std::as_const(m_browsers))
        m_browsingHandlers.append(KRPrintersManagerBrowsingHandler::browsingHandlerForBrowsingInfo(this, browser));
}

KRPrintersManagerBrowsingInfo::~KRPrintersManagerBrowsingInfo()
{
    // The handlers were made with a bare pointer to this object, so they are invalidated before it
    // goes, also when runBrowser returned early and never did so.
    for (const auto &handler : std::as_const(m_browsingHandlers))
        handler->invalidate();
}

void KRPrintersManagerBrowsingInfo::invalidate()
{
    // The flag drops before the loop is stopped. The other way round, the thread could wake, still
    // find the info valid and run another slice.
    setValid(false);
    setPrintersManager(nullptr);
    // Holding the lock across stop() keeps the browsing thread from withdrawing its loop, and
    // ending, between the test and the call. If no loop is set yet, the thread notices the lowered
    // flag itself.
    std::lock_guard lock(m_runLoopMutex);
    if (m_browsingRunLoop)
        m_browsingRunLoop->stop();
}

void KRPrintersManagerBrowsingInfo::setBrowsingRunLoop(platform::RunLoop *runLoop)
{
    std::lock_guard lock(m_runLoopMutex);
    m_browsingRunLoop = runLoop;
}

// Manager

GBPrintersManager &GBPrintersManager::defaultManager()
{
    // Allocated on the heap and held by a bare pointer, so static teardown does not run its
    // destructor. Auto-selection is enabled after construction because the factory is handed the
    // finished manager.
    static GBPrintersManager *manager = [] {
        Q_UNUSED(registeredGBPrintersManager);
        auto *made = new GBPrintersManager;
        made->setPrinterAutoSelectionEnabled(true);
        return made;
    }();
    return *manager;
}

void GBPrintersManager::resetData()
{
    defaultManager().setCurrentPrinter(nullptr);
}

// The factory is consulted when auto-selection is switched on. Set later, it has no effect until
// that is switched off and on again, so it belongs before the first defaultManager() call.
void GBPrintersManager::setSuggestionManagerFactory(SuggestionManagerFactory factory)
{
    std::lock_guard lock(hooks().mutex);
    hooks().suggestionFactory = std::move(factory);
}

// A browsing thread copies the list as it starts; a service registered afterwards joins with the
// next start().
void GBPrintersManager::registerBrowsingThreadService(BrowsingThreadHook schedule, BrowsingThreadHook remove)
{
    std::lock_guard lock(hooks().mutex);
    hooks().threadServices.append({ std::move(schedule), std::move(remove) });
}

namespace {

// The search threads started and not yet ended (a stopped one may still be finishing), with the
// manager that started each; of the main thread.
QList<std::pair<const GBPrintersManager *, QPointer<QThread>>> &browsingThreads()
{
    // The QPointer becomes null once its thread object is deleted, so an ended thread is never
    // waited for through a dangling pointer.
    static QList<std::pair<const GBPrintersManager *, QPointer<QThread>>> threads;
    return threads;
}

} // namespace

GBPrintersManager::GBPrintersManager()
{
    // The run ends: the search's thread ends and is waited for, so that it does not outlive the
    // process's teardown (left running, it used the network library while that was torn down).
    // The printers are left as they are.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, KRPrinterSearchCriteriaManager::WillTerminateNotification, [this](const platform::Notification &) {
            if (m_browsingInfo)
                m_browsingInfo->invalidate();
            // One deadline of 10 seconds covers the threads together: if the first takes 4
            // seconds, 6 remain for the others. Threads of earlier runs are included, since stop()
            // does not wait for them.
            const QDeadlineTimer deadline(10000);
            for (const auto &[manager, thread] : std::as_const(browsingThreads()))
                if (manager == this && thread)
                    thread->wait(deadline);
        });
}

GBPrintersManager::~GBPrintersManager()
{
    // The observer captures this, so it has to go before the object does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    stop();
    setPrinterAutoSelectionEnabled(false);
    // stop() has emptied the list if the manager was running; this covers printers registered on
    // one that was not started.
    for (const auto &printer : std::as_const(m_printersStorage))
        printer->removeDelegate(this);
}

void GBPrintersManager::start()
{
    if (isStarted())
        return;
    m_reachability = MPReachability::reachabilityForInternetConnection();
    if (m_reachability) {
        m_reachability->addDelegate(this);
        m_reachability->startTracking();
    }
    for (const auto &printer : std::as_const(m_printersStorage))
        printer->addDelegate(this);
    // Set before the thread starts, so that the first services found already reach the manager.
    m_printServicesStorage.setDelegate(this);
    m_browsingInfo = std::make_shared<KRPrintersManagerBrowsingInfo>(this);

    // This second reference keeps the browsing info alive for the thread after stop() has let go
    // of the member.
    auto info = m_browsingInfo;
    // The thread lets go of the browsing info itself, so that when it holds the last reference
    // the browsers are released on the thread whose loop served them.
    QThread *thread = QThread::create([info]() mutable {
        auto held = std::move(info);
        runBrowser(held);
    });
    // The thread object deletes itself after finishing, which nulls its QPointer; the next line
    // prunes such entries.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    browsingThreads().removeIf([](const auto &started) { return !started.second; });
    browsingThreads().append({ this, thread });
    thread->start();

    m_delegatesHolder.makeDelegatesPerform(&GBPrintersManagerDelegate::printersManagerDidStart, this);
}

// Runs on the browsing thread from set-up to teardown, blocking until the info is invalidated.
void GBPrintersManager::runBrowser(const std::shared_ptr<KRPrintersManagerBrowsingInfo> &browsingInfo)
{
    // stop() may have come before the thread got going; then nothing is scheduled and there is
    // nothing to undo.
    if (!browsingInfo || !browsingInfo->isValid())
        return;
    platform::RunLoop *runLoop = platform::RunLoop::current();
    const QString mode = KRServiceBrowserBase::DefaultRunLoopMode;
    // Published so that invalidate() can wake the loop from another thread.
    browsingInfo->setBrowsingRunLoop(runLoop);
    const auto handlers = browsingInfo->browsingHandlers();
    for (const auto &handler : handlers) {
        // A handler joins the loop before its browser starts and leaves it after the browser
        // stops, so the browser never runs without a scheduled handler.
        handler->scheduleInRunLoop(runLoop, mode);
        if (auto browser = handler->printServiceBrowser())
            browser->start();
    }
    // The hooks are copied under the lock and called without it, since one that registers another
    // service would deadlock. Teardown uses the same copy, so a service added meanwhile is not
    // removed without having been scheduled.
    decltype(Hooks::threadServices) threadServices;
    {
        std::lock_guard lock(hooks().mutex);
        threadServices = hooks().threadServices;
    }
    for (const auto &service : threadServices)
        service.first(runLoop, mode);

    // Slices of one second; invalidating the browsing info also wakes the loop.
    while (browsingInfo->isValid())
        runLoop->runFor(1000);

    for (const auto &handler : handlers) {
        if (auto browser = handler->printServiceBrowser())
            browser->stop();
        handler->removeFromRunLoop(runLoop, mode);
    }
    for (const auto &handler : handlers)
        handler->invalidate();
    for (const auto &service : threadServices)
        service.second(runLoop, mode);
    // Withdrawn before the thread ends, so that a later invalidate() does not stop a loop that is
    // gone.
    browsingInfo->setBrowsingRunLoop(nullptr);
}

void GBPrintersManager::stop()
{
    if (!isStarted())
        return;
    if (m_reachability) {
        m_reachability->removeDelegate(this);
        m_reachability->stopTracking();
        m_reachability.reset();
    }
    // A printer the user chose stays current across a stop; one set for another reason is dropped.
    if (m_currentPrinter && m_currentPrinterReason != ReasonUser)
        setCurrentPrinter(nullptr, ReasonCleared);
    // The loop runs over a copy because removing services can call back into code that alters the
    // list. The delegate is detached first, so this clearing is not reported printer by printer.
    const auto printers = m_printersStorage;
    for (const auto &printer : printers) {
        printer->removeDelegate(this);
        printer->removeAllPrintServices();
    }
    m_printersStorage.clear();
    m_filteredPrintersStorage.clear();
    m_printServicesStorage.setDelegate(nullptr);
    m_printServicesStorage.removeAllServices();
    // The user's printer is still current but has just lost its services, so delegates are told to
    // look at it again.
    if (m_currentPrinter)
        notifyAvailability(m_currentPrinter, AvailabilityChanged);
    m_info.clear();
    // This signals the thread without waiting for it. After an immediate start() the old thread
    // may still be finishing beside the new one.
    m_browsingInfo->invalidate();
    m_browsingInfo.reset();
    m_delegatesHolder.makeDelegatesPerform(&GBPrintersManagerDelegate::printersManagerDidStop, this);
}

void GBPrintersManager::notifyAvailability(const GBPrinter::Ptr &printer, qint32 code)
{
    m_delegatesHolder.makeDelegatesPerform(
        &GBPrintersManagerDelegate::printersManagerPrinterAvailabilityDidChange, this, printer, code);
}

void GBPrintersManager::setCurrentPrinter(const GBPrinter::Ptr &printer, qint32 reason)
{
    // Compares objects, not printers: another object for the same printer passes and is treated
    // further down.
    if (printer == m_currentPrinter)
        return;
    const GBPrinter::Ptr oldPrinter = m_currentPrinter;
    m_currentPrinter = printer;
    if (printer) {
        // Done before the notification, so delegates find the capabilities already requested for
        // the new printer.
        printer->readDeviceCapabilities();
        printer->setupAttributesTimestamp();
    }
    m_currentPrinterReason = reason;
    // When an equal printer takes over, delegates get no old printer and ReasonCleared, so they
    // need not treat it as a change of choice. The member above still records the real reason,
    // which stop() relies on.
    const bool same = oldPrinter && printer && oldPrinter->isEqual(*printer);
    m_delegatesHolder.makeDelegatesPerform(&GBPrintersManagerDelegate::printersManagerCurrentPrinterDidChange, this,
        printer, same ? GBPrinter::Ptr() : oldPrinter, same ? qint32(ReasonCleared) : reason);
}

GBPrinter::Ptr GBPrintersManager::printerForName(const QString &name) const
{
    // A null name compares equal to an empty one, so it would otherwise match a printer without a
    // name.
    if (name.isNull())
        return nullptr;
    for (const auto &printer : m_filteredPrintersStorage)
        if (printer->name() == name)
            return printer;
    return nullptr;
}

GBPrinter::Ptr GBPrintersManager::printerForPrintSerivce(const GBPrintService::Ptr &service) const
{
    if (!service)
        return nullptr;
    // Searches the filtered list, so a service whose printer the filter rejects yields null.
    for (const auto &printer : m_filteredPrintersStorage)
        if (printer->containsPrintService(service))
            return printer;
    return nullptr;
}

bool GBPrintersManager::hasActiveJobs() const
{
    for (const auto &printer : m_filteredPrintersStorage)
        if (printer->isPrinting())
            return true;
    return false;
}

void GBPrintersManager::removePrinter(const GBPrinter::Ptr &printer)
{
    if (!printer)
        return;
    // The argument may refer to an element of the very list being changed; this copy keeps the
    // printer alive until the last line.
    const auto keep = printer;
    m_printersStorage.removeAll(keep);
    m_filteredPrintersStorage.removeAll(keep);
    notifyAvailability(keep, AvailabilityRemoved);
    keep->removeDelegate(this);
}

void GBPrintersManager::removePrinter(const GBPrinter::Ptr &printer, bool autoselectNewPrinterIfNeeded)
{
    const auto keep = printer;
    removePrinter(keep);
    // isEqual also catches a current printer that is a different object for the same device. The
    // first allowed printer replaces it, or none if the list is empty.
    if (autoselectNewPrinterIfNeeded && keep && m_currentPrinter && keep->isEqual(*m_currentPrinter))
        setCurrentPrinter(
            m_filteredPrintersStorage.isEmpty() ? nullptr : m_filteredPrintersStorage.first(), ReasonAutomatic);
}

bool GBPrintersManager::removeManuallyAddedServicesFromPrinter(
    const GBPrinter::Ptr &printer, bool autoselectNewPrinterIfNeeded)
{
    if (!printer)
        return false;
    printer->removeManuallyAddedServices();
    // True is returned just when the printer itself goes. One that still has other services stays,
    // and the answer is false.
    if (!printer->printServices().isEmpty())
        return false;
    removePrinter(printer, autoselectNewPrinterIfNeeded);
    return true;
}

void GBPrintersManager::setPrintersFilter(MPPrintersFilter *filter)
{
    // The same filter object is not applied again, even if its rules have changed since; setting
    // null and then the filter rebuilds the list.
    if (filter == m_printersFilter)
        return;
    m_printersFilter = filter;
    m_filteredPrintersStorage.clear();
    if (!filter) {
        m_filteredPrintersStorage = m_printersStorage;
        return;
    }
    for (const auto &printer : std::as_const(m_printersStorage))
        if (filter->isPrinterAllowedForPrinting(printer))
            m_filteredPrintersStorage.append(printer);
    // Unlike the other printers left out, a rejected current printer needs a successor: the first
    // allowed one or none.
    if (m_currentPrinter && !filter->isPrinterAllowedForPrinting(m_currentPrinter))
        setCurrentPrinter(m_filteredPrintersStorage.isEmpty() ? nullptr : m_filteredPrintersStorage.first());
}

GBPrinter::Ptr GBPrintersManager::addPrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return nullptr;
    // Registration happens in the storage's callback, which arrives only between start() and
    // stop(). The lookup finds the printer if that callback has already run and the filter allows
    // it.
    m_printServicesStorage.addPrintService(service);
    return printerForPrintSerivce(service);
}

GBPrinter::Ptr GBPrintersManager::registerPrintService(const GBPrintService::Ptr &service)
{
    if (!service)
        return nullptr;
    // Known printers are offered the service first, so a device reachable through several services
    // stays one printer.
    if (auto printer = addPrintServiceToPrinters(service))
        return printer;
    return addPrinterWithPrintService(service);
}

GBPrinter::Ptr GBPrintersManager::addPrintServiceToPrinters(const GBPrintService::Ptr &service)
{
    if (!service)
        return nullptr;
    // The first printer to accept wins. A copy is walked because accepting a service may notify
    // delegates that change the list.
    const auto printers = m_filteredPrintersStorage;
    for (const auto &printer : printers)
        if (printer->addPrintService(service))
            return printer;
    return nullptr;
}

GBPrinter::Ptr GBPrintersManager::addPrinterWithPrintService(const GBPrintService::Ptr &service)
{
    auto printer = GBPrinter::printerWithPrintService(service);
    if (!printer)
        return nullptr;
    printer->addDelegate(this);
    m_printersStorage.append(printer);
    // A printer the filter rejects is still stored and announced; it is just missing from lookups
    // until the filter changes.
    if (!m_printersFilter || m_printersFilter->isPrinterAllowedForPrinting(printer))
        m_filteredPrintersStorage.append(printer);
    notifyAvailability(printer, AvailabilityAdded);
    // A printer equal to the current one, such as the user's choice kept through stop(), takes its
    // place. The saved names are merged before the switch, and the old reason is passed on so that
    // a user's choice remains one.
    if (m_currentPrinter && m_currentPrinter != printer && m_currentPrinter->isEqual(*printer)) {
        printer->mergeWithSavedPrinterState(m_currentPrinter->savedState());
        setCurrentPrinter(printer, m_currentPrinterReason);
    }
    return printer;
}

void GBPrintersManager::unregisterPrintService(const GBPrintService::Ptr &service)
{
    const auto printer = printerForPrintSerivce(service);
    if (!printer)
        return;
    // Told while the service still belongs to its printer, and before the removal that may leave
    // the printer empty.
    service->printServiceBecameUnavailable();
    printer->removePrintService(service);
    // The current printer stays even without services, so a brief loss does not undo the
    // selection.
    if (printer->printServices().isEmpty() && printer != m_currentPrinter)
        removePrinter(printer, false);
}

QList<KRPrintersManagerBrowsingHandler::Ptr> GBPrintersManager::browsingHandlers() const
{
    return m_browsingInfo ? m_browsingInfo->browsingHandlers() : QList<KRPrintersManagerBrowsingHandler::Ptr>();
}

QList<std::shared_ptr<GBPrintServiceBrowser>> GBPrintersManager::browsers() const
{
    return m_browsingInfo ? m_browsingInfo->browsers() : QList<std::shared_ptr<GBPrintServiceBrowser>>();
}

KRPrintersManagerBrowsingHandler::Ptr GBPrintersManager::browsingHandlerForBrowserClass(const QString &className) const
{
    for (const auto &handler : browsingHandlers()) {
        const auto browser = handler->printServiceBrowser();
        if (browser && browser->isKindOfClass(className))
            return handler;
    }
    return nullptr;
}

void GBPrintersManager::setPerformingExtendedResolve(bool extended)
{
    // The setting lives in the browsers, so before start() this does nothing, and it is not
    // carried over to those of a later start.
    for (const auto &browser : browsers())
        browser->setPerformingExtendedResolve(extended);
}

bool GBPrintersManager::isPerformingExtendedResolve() const
{
    const auto all = browsers();
    // The setter gives the browsers the same value, so the last one answers for them; without
    // browsers the answer is false.
    return !all.isEmpty() && all.last()->isPerformingExtendedResolve();
}

void GBPrintersManager::setPrinterAutoSelectionEnabled(bool enabled)
{
    if (enabled == m_printerAutoSelectionEnabled)
        return;
    m_printerAutoSelectionEnabled = enabled;
    if (enabled) {
        SuggestionManagerFactory factory;
        {
            // The lock covers just the copy, so a factory that calls back into these registration
            // functions does not deadlock.
            std::lock_guard lock(hooks().mutex);
            factory = hooks().suggestionFactory;
        }
        m_suggestionManager = factory ? factory(this) : nullptr;
        if (m_suggestionManager)
            m_suggestionManager->setDelegate(this);
    } else if (m_suggestionManager) {
        // Detached before invalidation, so that a stop reported from there is not passed on as a
        // failed suggestion.
        m_suggestionManager->setDelegate(nullptr);
        m_suggestionManager->invalidate();
        m_suggestionManager.reset();
    }
}

void GBPrintersManager::setInfo(const QVariant &value, const QString &key)
{
    if (key.isNull())
        return;
    // An invalid value removes the entry, so infoForKey cannot tell a cleared key from one never
    // set.
    if (!value.isValid())
        m_info.remove(key);
    else
        m_info.insert(key, value);
}

QVariant GBPrintersManager::infoForKey(const QString &key) const
{
    return key.isNull() ? QVariant() : m_info.value(key);
}

void GBPrintersManager::printServicesStorageDidAddService(KRPrintServicesStorage *, const GBPrintService::Ptr &service)
{
    registerPrintService(service);
}

void GBPrintersManager::printServicesStorageDidUpdateService(
    KRPrintServicesStorage *, const GBPrintService::Ptr &service)
{
    // An update takes the same route as a new service, since it may now suit a known printer or
    // need one of its own.
    registerPrintService(service);
}

void GBPrintersManager::printServicesStorageDidRemoveService(
    KRPrintServicesStorage *, const GBPrintService::Ptr &service)
{
    unregisterPrintService(service);
}

void GBPrintersManager::printersSuggestionManagerSuggestsPrinter(
    KRPrintersSuggestionManagerBase *, const GBPrinter::Ptr &printer)
{
    // The automatic reason lets stop() drop this choice again.
    setCurrentPrinter(printer, ReasonAutomatic);
}

void GBPrintersManager::printersSuggestionManagerDidStop(KRPrintersSuggestionManagerBase *)
{
    // With a printer already current, the end of the suggestions is no failure and goes
    // unreported.
    if (!m_currentPrinter)
        m_delegatesHolder.makeDelegatesPerform(
            &GBPrintersManagerDelegate::printersManagerDidFailToFindSuggestedPrinter, this);
}

void GBPrintersManager::reachabilityDidChange(MPReachability *)
{
    // A late report must not start a manager that has been stopped.
    if (!isStarted())
        return;
    stop();
    start();
}

// Turns a callback's bare pointer into a shared one for the delegates. The current printer is
// checked separately because it can be outside the list, as after stop(). The last resort requires
// that a shared_ptr already owns the printer; otherwise shared_from_this throws.
GBPrinter::Ptr GBPrintersManager::sharedPrinter(GBPrinter *printer) const
{
    if (!printer)
        return nullptr;
    for (const auto &known : m_printersStorage)
        if (known.get() == printer)
            return known;
    if (m_currentPrinter.get() == printer)
        return m_currentPrinter;
    return printer->shared_from_this();
}

void GBPrintersManager::printerAttributesDidChange(GBPrinter *printer, const std::optional<QVariantMap> &changes)
{
    m_delegatesHolder.makeDelegatesPerform(
        &GBPrintersManagerDelegate::printersManagerPrinterAttributesDidChange, this, sharedPrinter(printer), changes);
}

void GBPrintersManager::printerDidBecomeAvailable(GBPrinter *printer, bool)
{
    notifyAvailability(sharedPrinter(printer), AvailabilityChanged);
}

void GBPrintersManager::printerJobDidStart(GBPrinter *printer, GBPrintJob *)
{
    // The map itself carries the new state, true here and false on completion, so delegates need
    // not ask the printer.
    m_delegatesHolder.makeDelegatesPerform(&GBPrintersManagerDelegate::printersManagerPrinterStateDidChange, this,
        sharedPrinter(printer), QVariantMap { { IsPrintingKey, true } });
}

void GBPrintersManager::printerJobDidComplete(GBPrinter *printer, GBPrintJob *)
{
    m_delegatesHolder.makeDelegatesPerform(&GBPrintersManagerDelegate::printersManagerPrinterStateDidChange, this,
        sharedPrinter(printer), QVariantMap { { IsPrintingKey, false } });
}
