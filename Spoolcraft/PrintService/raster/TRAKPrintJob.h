#pragma once

#include "TRAKPrintContext.h"

#include "Spoolcraft/PrintService/core/GBPrintJobBase.h"
#include "Spoolcraft/PrintService/protocols/GBSNMPRequestBase.h"
#include "Spoolcraft/PrintService/protocols/KRPrinterStateCheckingManager.h"

#include "foundation/KRIPAddress.h"

#include <functional>
#include <memory>
#include <optional>

class TRAKDocument;
class TRAKJobProcessing;
class GBSNMPService;
namespace platform {
class NetService;
}

// One raster job: one document printed with one print info on one network printer. It checks the
// printer before sending, renders and encodes its pages on a thread of its own, streams the bytes
// through its print context and reports progress, warnings and its end on the thread that started
// it (the main thread).
class TRAKPrintJob : public GBPrintJobBase,
                     public std::enable_shared_from_this<TRAKPrintJob>,
                     private TRAKPrintContextDelegate,
                     private KRPrinterStateCheckingManagerDataSource,
                     private GBSNMPRequestDelegate
{
public:
    // Object the laser printers report their current job under, and the object that cancels a job.
    static inline const QString CurrentJobIdOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.1.6.2.1.1.0");
    static inline const QString CancelJobOID = QStringLiteral("1.3.6.1.4.1.47819.2.3.9.4.2.1.1.6.1.2.0");

    // Null without a document or a print info.
    static std::shared_ptr<TRAKPrintJob> create(std::shared_ptr<TRAKDocument> document, std::shared_ptr<GBPrintInfo> printInfo);
    TRAKPrintJob(std::shared_ptr<GBPrintInfo> printInfo, std::shared_ptr<TRAKDocument> document);
    ~TRAKPrintJob() override;

    std::shared_ptr<GBPrintInfo> printInfo() const override { return GBPrintJobBase::printInfo(); }
    const std::shared_ptr<TRAKDocument> &trakDocument() const { return m_document; }
    std::shared_ptr<GBDocument> jobDocument() const override;
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override;
    // A list's contents that make documents, told without decoding a photo: an image content whose
    // document info is not valid is left out, as jobDocuments leaves out what cannot be decoded.
    QList<std::shared_ptr<GBPrintableContentProtocol>> jobDocumentsContents() const override;
    std::shared_ptr<TRAKPrintContext> printContext() const { return m_printContext; }
    std::optional<QList<KRIPAddressPtr>> IPAddresses() const override { return m_IPAddresses; }

    // Ignored while the job is processing.
    void startWithPrintContext(std::shared_ptr<TRAKPrintContext> context, const std::shared_ptr<platform::NetService> &netService,
        const QList<KRIPAddressPtr> &addresses);
    void startWithPrintContext(std::shared_ptr<TRAKPrintContext> context, const QList<KRIPAddressPtr> &addresses);

    bool isPending() const override { return m_pending; }
    bool isHeld() const override { return false; }
    bool isProcessing() const override { return m_processing; }
    bool isCompleted() const override { return m_completed; }
    bool isStopped() const override { return m_jobError != nullptr; }
    bool isCancelled() const override { return m_cancelled && !m_processing; }
    bool isAborted() const override { return m_jobError != nullptr; }
    bool isCompletedSuccessfully() const override { return !isAborted() && !isCancelled(); }
    platform::ErrorPtr jobError() const override { return m_jobError; }
    quint64 printedPagesCount() const override;
    std::optional<QVariantMap> warningState() const override { return m_warningState; }
    quint64 optionsToCheck() const { return m_optionsToCheck; }
    bool didStartJobSending() const { return m_didStartJobSending; }
    // A cancel is waiting for the printer's answer to one of its SNMP requests.
    bool isCancellingInPrinter() const { return m_action != Action::None; }

    void cancel() override;
    void abort() override;
    void resolveWarning() override;
    void setShouldIgnoreSettingsMismatch(bool ignore) override;
    void handleServiceError() override;

    // Told each time the printer has not taken data for a while (seconds of silence), for a
    // front end that shows it; the job's own handling is unchanged.
    void setNotRespondingHandler(std::function<void(double)> handler) { m_notRespondingHandler = std::move(handler); }

    // Tests give the state check its own SNMP service; null is the thread's default one.
    static void setSNMPServiceForTesting(std::shared_ptr<GBSNMPService> service);
    // A quit closes rendering for the rest of the process; a test that simulates one opens it again.
    static void reopenRenderingForTesting();

private:
    enum class Action { None, DidGetCurrentJobId, DidFinishSNMPCanceling };

    void preparePrintWithContext(std::shared_ptr<TRAKPrintContext> context);
    void processJob();
    KRPrinterStateCheckingManager *printerStateCheckingManager();
    void checkPrinterStateWithOptions(quint64 options);
    bool handlePrinterStateCheckingResult(const QVariantMap &result);
    bool handlePrinterStateCheckingError(const platform::ErrorPtr &error, quint64 option);
    void reportPrinterError(const QString &title, const QString &message, qint64 result);
    void didFinishPrinterStateChecking();
    void continuePrinterStateChecking();
    void cancelPrinterStateChecking();
    void startJobSending();
    void renderingFinished(const platform::ErrorPtr &error);
    // The application is quitting: every job still rendering is cancelled and its rendering thread
    // waited for (within a bound), so that none paints past the run.
    static void endRenderingsForTermination();
    void renderingEndedAtTermination();
    void failWithError(const platform::ErrorPtr &error);
    void checkForCompletion();
    void releaseJobData();
    void clearWarning();
    void updateNumberOfPrintedPages(const QVariantMap &info);
    bool isCorinDevice() const;

    std::shared_ptr<GBSNMPService> SNMPService();
    void performCancelWithSNMP();
    void scheduleSNMPRequest(const GBSNMPRequestPtr &request, Action action);
    void runAction(const GBSNMPResponcePtr &response);
    void didGetCurrentJobId(const GBSNMPResponcePtr &response);

    void printingDidCompleteForPrintContext(TRAKPrintContext *context) override;
    void errorDidOccurInPrintContext(TRAKPrintContext *context, const platform::ErrorPtr &error) override;
    void notificationReceivedInPrintContext(TRAKPrintContext *context, const QVariant &info) override;
    void printContextNotResponding(TRAKPrintContext *context, double timeout) override;
    void SNMPRequest(const std::shared_ptr<GBSNMPRequestBase> &request, const GBSNMPResponcePtr &responce) override;
    void SNMPRequestTimeoutDidExpire(const std::shared_ptr<GBSNMPRequestBase> &request) override;

    std::shared_ptr<TRAKJobProcessing> m_jobProcessor;
    std::shared_ptr<TRAKDocument> m_document;
    std::shared_ptr<TRAKPrintContext> m_printContext;
    std::shared_ptr<platform::NetService> m_netService;
    QList<KRIPAddressPtr> m_IPAddresses;
    bool m_pending = true;
    bool m_processing = false;
    bool m_rendering = false;
    bool m_sendingData = false;
    bool m_completed = false;
    bool m_cancelled = false;
    bool m_didStartJobSending = false;
    bool m_didProcessPrintContextUnresponsive = false;
    platform::ErrorPtr m_jobError;
    std::optional<quint64> m_numberOfPrintedPages;
    std::optional<QVariantMap> m_warningState;
    std::shared_ptr<KRPrinterStateCheckingManager> m_printerStateCheckingManager;
    quint64 m_optionsToCheck = 0;
    Action m_action = Action::None;
    std::shared_ptr<GBSNMPService> m_SNMPService;
    // The job number the printer was sent in the job's header, read when cancelling.
    std::optional<quint64> m_sentJobNumber;
    std::function<void(double)> m_notRespondingHandler;
};
