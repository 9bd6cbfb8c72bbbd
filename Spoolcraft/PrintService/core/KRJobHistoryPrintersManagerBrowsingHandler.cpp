/*
 * Finds printers for jobs in the print history and reports the outcome to those manager delegates
 * that adopt the job history protocol. A request is first tried against the manager's stored
 * services; if none is resolved, the job goes to the history browser, which keeps it waiting. When
 * the browser resolves a service or fails, the callbacks collect the jobs waiting for it and carry
 * them to the main thread. Both routes report a found printer through the same delegate method, so
 * a delegate need not know where the answer came from.
 */
#include "KRJobHistoryPrintersManagerBrowsingHandler.h"

#include "GBPrinterKinds.h"
#include "GBPrintersManager.h"

#include "platform/RunLoop.h"

namespace {
// Initialising this constant registers the handler when the program loads; the value itself has no
// meaning.
const bool registeredKRJobHistoryPrintersManagerBrowsingHandler = [] {
    KRPrintersManagerBrowsingHandler::registerBrowsingHandlerClass(
        { QStringLiteral("KRJobHistoryPrintersManagerBrowsingHandler"),
            &KRJobHistoryPrintersManagerBrowsingHandler::canHandleDelegateMethodsFromServiceBrowser,
            [](KRPrintersManagerBrowsingInfo *info,
                const KRPrintersManagerBrowsingHandler::BrowserPtr &browser) -> KRPrintersManagerBrowsingHandler::Ptr {
                return KRPrintersManagerBrowsingHandler::create<KRJobHistoryPrintersManagerBrowsingHandler>(
                    info, browser);
            } });
    return true;
}();

// A browser of another kind yields an empty list, for which both handlers below tell nobody
// anything.
QList<KRPrintJobHistoryRecordPtr> waitingJobs(GBManualPrintServiceBrowser *browser, const std::shared_ptr<MPService> &service)
{
    auto *history = dynamic_cast<KRPrintJobHistoryServiceBrowser *>(browser);
    return history ? history->historyJobs(service).values() : QList<KRPrintJobHistoryRecordPtr>();
}

// The arguments are passed on as they are rather than forwarded, because the loop uses them once
// per delegate; forwarding would let the first delegate move them away from the next.
template <class Method, class... Args> void tellJobHistoryManager(GBPrintersManager *manager, Method method, Args &&...args)
{
    if (!manager)
        return;
    for (auto *delegate : manager->delegates()) {
        if (auto *history = dynamic_cast<KRPrintersManagerDelegateJobHistoryAddition *>(delegate))
            (history->*method)(manager, args...);
    }
}
} // namespace

// The waiting jobs are copied here, on the browsing thread, so the main thread never reads the
// service's records while the browser changes them.
void KRJobHistoryPrintersManagerBrowsingHandler::manualPrintServiceBrowserDidResolveService(
    GBManualPrintServiceBrowser *browser, const std::shared_ptr<MPService> &service)
{
    Q_UNUSED(registeredKRJobHistoryPrintersManagerBrowsingHandler);
    const auto jobs = waitingJobs(browser, service);
    performOnMainThread([service, jobs](KRPrintersManagerBrowsingHandler &handler) {
        static_cast<KRJobHistoryPrintersManagerBrowsingHandler &>(handler).handleDidObtainService(service, jobs);
    });
}

void KRJobHistoryPrintersManagerBrowsingHandler::manualPrintServiceBrowserDidFailToResolveService(
    GBManualPrintServiceBrowser *browser, const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error)
{
    const auto jobs = waitingJobs(browser, service);
    // The service is left behind, since a failure is reported per job and not per service.
    performOnMainThread([jobs, error](KRPrintersManagerBrowsingHandler &handler) {
        static_cast<KRJobHistoryPrintersManagerBrowsingHandler &>(handler).handleDidFailForJobs(jobs, error);
    });
}

void KRJobHistoryPrintersManagerBrowsingHandler::handleDidObtainService(
    const std::shared_ptr<MPService> &service, const QList<KRPrintJobHistoryRecordPtr> &jobs)
{
    auto printService = std::dynamic_pointer_cast<GBPrintService>(service);
    // A service may resolve with no job waiting for it, for instance after a cancelled request;
    // then no printer is built. The same goes for a service that is not a print service.
    if (!printService || jobs.isEmpty())
        return;
    // One printer object serves all the jobs: with three jobs waiting, each delegate gets three
    // calls with the same printer.
    auto printer = std::make_shared<GBPrinter>(printService);
    for (const auto &job : jobs)
        tellJobHistoryManager(printersManager(), &KRPrintersManagerDelegateJobHistoryAddition::printersManagerDidFindPrinterForHistoryJob,
            printer, job);
}

// Each job gets its own call with the same error, so two waiting jobs mean two failures per
// delegate.
void KRJobHistoryPrintersManagerBrowsingHandler::handleDidFailForJobs(
    const QList<KRPrintJobHistoryRecordPtr> &jobs, const platform::ErrorPtr &error)
{
    for (const auto &job : jobs)
        tellJobHistoryManager(printersManager(),
            &KRPrintersManagerDelegateJobHistoryAddition::printersManagerFailedToFindPrinterForHistoryJob, job, error);
}

namespace GBPrintersManagerJobHistoryAdditions {

// The lookup uses the browser's class name, not the handler's. This is also what makes the
// unchecked casts to KRPrintJobHistoryServiceBrowser below valid.
std::shared_ptr<KRJobHistoryPrintersManagerBrowsingHandler> printJobHistoryServiceBrowserHandler(
    const GBPrintersManager &manager)
{
    return std::dynamic_pointer_cast<KRJobHistoryPrintersManagerBrowsingHandler>(
        manager.browsingHandlerForBrowserClass(QStringLiteral("KRPrintJobHistoryServiceBrowser")));
}

std::shared_ptr<KRPrintJobHistoryServiceBrowser> printJobHistoryServiceBrowser(const GBPrintersManager &manager)
{
    auto handler = printJobHistoryServiceBrowserHandler(manager);
    return handler ? std::dynamic_pointer_cast<KRPrintJobHistoryServiceBrowser>(handler->printServiceBrowser()) : nullptr;
}

// Tries the sources from cheapest to slowest: the job's own service in the storage, for cloud jobs
// a stored printer with the same e-mail address, and last the browser. Without a job or a handler
// it returns and no delegate is told.
void requestPrinterForHistoryJob(GBPrintersManager &manager, const KRPrintJobHistoryRecordPtr &job)
{
    if (!job)
        return;
    auto handler = printJobHistoryServiceBrowserHandler(manager);
    if (!handler)
        return;
    const auto service = job->printService();
    auto stored = manager.printServicesStorage().containsPrintService(service);
    // A cloud job that lost its printer's ID finds the printer by its e-mail address.
    if (!stored && service && service->printServiceType() == GBPrintService::GBCPPrintServiceType
        && GBPrinterKinds::cloudPrinterID(*service).isEmpty()) {
        // An empty address must match nothing, or a job without one would take the first stored
        // cloud printer that also lacks one.
        const QString email = GBPrinterKinds::cloudPrintServiceEmail(*service);
        for (const auto &candidate : manager.printServicesStorage().services()) {
            if (!email.isEmpty() && candidate && candidate->printServiceType() == GBPrintService::GBCPPrintServiceType
                && GBPrinterKinds::cloudPrintServiceEmail(*candidate) == email) {
                stored = candidate;
                // The job gets its printer ID back even if the candidate is not resolved yet, so
                // the browser route below then works with the completed job. The first match ends
                // the search.
                job->setCloudPrintJobDeviceID(GBPrinterKinds::cloudPrinterID(*candidate));
                break;
            }
        }
    }
    // Being stored is not enough: an unresolved service goes to the browser like an unknown one.
    if (stored && stored->isResolved()) {
        // Answered after the request call has returned, as a browser answer would be; the
        // handler knows whether the manager is still there by then.
        platform::performOnMainThread([handler, stored, job] {
            // The closure's share of the handler keeps it alive until now. If its manager has
            // gone, the null pointer makes this call do nothing.
            tellJobHistoryManager(handler->printersManager(),
                &KRPrintersManagerDelegateJobHistoryAddition::printersManagerDidFindPrinterForHistoryJob,
                std::make_shared<GBPrinter>(stored), job);
        });
        return;
    }
    // The outcome arrives later through the resolve and failure callbacks above, which find the
    // job among those waiting for the service.
    handler->performOnBrowser([job](GBPrintServiceBrowser &browser) {
        static_cast<KRPrintJobHistoryServiceBrowser &>(browser).addServiceForHistoryJob(job);
    });
}

// Withdraws the job from the browser alone. An answer found in the storage never passes through
// the browser, so this does not call it back.
void cancelPrinterRequestForHistoryJob(const GBPrintersManager &manager, const KRPrintJobHistoryRecordPtr &job)
{
    if (auto handler = printJobHistoryServiceBrowserHandler(manager))
        handler->performOnBrowser([job](GBPrintServiceBrowser &browser) {
            static_cast<KRPrintJobHistoryServiceBrowser &>(browser).removeServiceForHistoryJob(job);
        });
}

// Empties the browser's list at once, so callers need not know which jobs are waiting.
void cancelAllPrinterRequests(const GBPrintersManager &manager)
{
    if (auto handler = printJobHistoryServiceBrowserHandler(manager))
        handler->performOnBrowser(
            [](GBPrintServiceBrowser &browser) { static_cast<KRPrintJobHistoryServiceBrowser &>(browser).removeAllServices(); });
}

} // namespace GBPrintersManagerJobHistoryAdditions
