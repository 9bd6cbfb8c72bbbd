#pragma once

#include "GBManualPrintServiceBrowser.h"
#include "GBPrinter.h"
#include "KRPrintJobHistoryServiceBrowser.h"
#include "KRPrintersManagerBrowsingHandler.h"

class GBPrintersManager;

// The answers to printer requests for history jobs, on the main thread; a printers manager
// delegate that also adopts this protocol is told.
class KRPrintersManagerDelegateJobHistoryAddition
{
public:
    virtual ~KRPrintersManagerDelegateJobHistoryAddition() = default;
    virtual void printersManagerDidFindPrinterForHistoryJob(
        GBPrintersManager *manager, const GBPrinter::Ptr &printer, const KRPrintJobHistoryRecordPtr &job)
    {
        Q_UNUSED(manager);
        Q_UNUSED(printer);
        Q_UNUSED(job);
    }
    virtual void printersManagerFailedToFindPrinterForHistoryJob(
        GBPrintersManager *manager, const KRPrintJobHistoryRecordPtr &job, const platform::ErrorPtr &error)
    {
        Q_UNUSED(manager);
        Q_UNUSED(job);
        Q_UNUSED(error);
    }
};

// Turns the job-history browser's results into printers manager callbacks on the main thread.
class KRJobHistoryPrintersManagerBrowsingHandler : public KRPrintersManagerBrowsingHandler,
                                                   public GBManualPrintServiceBrowserDelegate
{
public:
    using KRPrintersManagerBrowsingHandler::KRPrintersManagerBrowsingHandler;

    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        return browser.isKindOfClass(QStringLiteral("KRPrintJobHistoryServiceBrowser"));
    }

    void manualPrintServiceBrowserDidResolveService(
        GBManualPrintServiceBrowser *browser, const std::shared_ptr<MPService> &service) override;
    void manualPrintServiceBrowserDidFailToResolveService(GBManualPrintServiceBrowser *browser,
        const std::shared_ptr<MPService> &service, const platform::ErrorPtr &error) override;

    // The waiting jobs are passed along, copied from the browser when the result arrived.
    void handleDidObtainService(const std::shared_ptr<MPService> &service, const QList<KRPrintJobHistoryRecordPtr> &jobs);
    void handleDidFailForJobs(const QList<KRPrintJobHistoryRecordPtr> &jobs, const platform::ErrorPtr &error);
};

// The printers manager's entry points for printers of history jobs; main thread only.
namespace GBPrintersManagerJobHistoryAdditions {
std::shared_ptr<KRJobHistoryPrintersManagerBrowsingHandler> printJobHistoryServiceBrowserHandler(
    const GBPrintersManager &manager);
std::shared_ptr<KRPrintJobHistoryServiceBrowser> printJobHistoryServiceBrowser(const GBPrintersManager &manager);
// The answer comes later through KRPrintersManagerDelegateJobHistoryAddition.
void requestPrinterForHistoryJob(GBPrintersManager &manager, const KRPrintJobHistoryRecordPtr &job);
void cancelPrinterRequestForHistoryJob(const GBPrintersManager &manager, const KRPrintJobHistoryRecordPtr &job);
void cancelAllPrinterRequests(const GBPrintersManager &manager);
} // namespace GBPrintersManagerJobHistoryAdditions
