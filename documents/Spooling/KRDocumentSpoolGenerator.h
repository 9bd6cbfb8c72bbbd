/*
 * Declares the generator that spools a document and the listener interface it reports to. A caller
 * adds a listener, starts a preview or print spool, and reads the output once completion is
 * reported without error. Both kinds of spool share one processor, one context and one output, so
 * starting one kind replaces the spool of the other. The generator is itself the processor's
 * delegate, privately, and passes progress on to its listeners.
 */
#pragma once

#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/Factory/KRDocumentInfoFactory.h"
#include "documents/Processors/KRDocumentProcessor.h"
#include "documents/Processors/KRPrintProcessorsContext.h"

#include "Spoolcraft/PrintService/core/GBPrintService.h"
#include "foundation/GBDelegateMultiplexer.h"

class GBPrintInfo;
class KRDocumentSpoolGenerator;

// What a spool generator tells; every call is optional.
class KRDocumentSpoolGeneratorDelegate
{
public:
    virtual ~KRDocumentSpoolGeneratorDelegate() = default;
    // Sent before the input is checked, so a failing start is announced too. A start that only
    // updates the running processor sends nothing.
    virtual void spoolGenerationDidStart(KRDocumentSpoolGenerator *) { }
    virtual void spoolGenerationStateDidChange(KRDocumentSpoolGenerator *) { }
    // With no error the generator's output is the spool.
    virtual void spoolGeneratorDidCompleteWithError(KRDocumentSpoolGenerator *, const platform::ErrorPtr &) { }
};

// Makes the preview and print spools of one document. The document's processor cache lives as
// long as any generator of the document does (or until it is reset). Main thread only. The
// preview's questions are virtual so that a stand-in can answer them.
class KRDocumentSpoolGenerator : public std::enable_shared_from_this<KRDocumentSpoolGenerator>,
                                 private KRDocumentProcessorDelegate
{
public:
    // Public for std::make_shared. The generator must be owned by a shared_ptr, because starting
    // and completing call shared_from_this(), which throws std::bad_weak_ptr otherwise.
    explicit KRDocumentSpoolGenerator(const KRDocumentInfoPtr &documentInfo);
    ~KRDocumentSpoolGenerator() override;

    // Null for a null document.
    static std::shared_ptr<KRDocumentSpoolGenerator> spoolGeneratorWithDocumentInfo(
        const KRDocumentInfoPtr &documentInfo);
    static void resetCaches();
    static void resetCacheForDocumentInfo(const KRDocumentInfoPtr &documentInfo);
    // The cloud preview job cached for the document while it was previewed.
    static GBPrintService::PreviewJobPtr previewJobForDocumentInfo(const KRDocumentInfoPtr &documentInfo);

    virtual void startPreviewSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo);
    void startPrintSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo);
    // Withdraws a completion that is already scheduled, so listeners should not wait for one after
    // a cancel.
    virtual void cancelSpoolGeneration();

    // True also when there is no spool yet or the document is invalid, so it can be asked before
    // the first start.
    virtual bool needsPreviewRespoolForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);
    bool needsPrintRespoolForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo);
    bool canPerformPreviewSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo) const;
    bool canPerformPrintSpoolGeneration(const std::shared_ptr<GBPrintInfo> &printInfo) const;
    static bool canPerformPreviewSpoolGenerationForDocumentInfo(
        const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &printInfo);
    static bool canPerformPrintSpoolGenerationForDocumentInfo(
        const KRDocumentInfoPtr &documentInfo, const std::shared_ptr<GBPrintInfo> &printInfo);
    virtual bool isExternalPreviewRenderingRequiredForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) const;
    bool isExternalPrintRenderingRequiredForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) const;
    virtual bool isPreviewRenderingInMainThreadForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) const;
    bool isPrintRenderingInMainThreadForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) const;
    // Null both when no processor fits the settings and when the processor has no cached output.
    virtual KRDocumentInfoPtr cachedPreviewOutputDocumentInfoForPrintInfo(
        const std::shared_ptr<GBPrintInfo> &printInfo) const;
    KRDocumentInfoPtr cachedPrintOutputDocumentInfoForPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo) const;

    void addDelegate(KRDocumentSpoolGeneratorDelegate *delegate) { m_delegates.addDelegate(delegate); }
    void removeDelegate(KRDocumentSpoolGeneratorDelegate *delegate) { m_delegates.removeDelegate(delegate); }

    // True from a start until its completion or cancel; already false when listeners are told of
    // the completion.
    virtual bool isSpooling() const { return m_spooling; }
    const QString &state() const { return m_state; }
    const KRDocumentInfoPtr &documentInfo() const { return m_documentInfo; }
    const KRDocumentInfoPtr &inputDocumentInfo() const { return m_inputDocumentInfo; }
    // Stays set after completion so that the finished output can be checked against new settings.
    // Null for a pass-through and after a running spool is cancelled.
    const KRDocumentProcessorPtr &documentProcessor() const { return m_documentProcessor; }
    // During processing this is the wanted output, not yet a finished spool. After success it is
    // what the processor delivered, after a processor error null, and in a pass-through the input
    // itself.
    virtual KRDocumentInfoPtr outputDocumentInfo() const { return m_outputDocumentInfo; }
    const std::shared_ptr<KRPrintProcessorsContext> &context() const { return m_context; }
    const std::shared_ptr<KRDocumentInfoFactory> &factory() const { return m_factory; }
    bool isPreviewJobAvailable() const { return m_context->isPreviewJobAvailable(); }
    // Changes the context that later starts hand to processors; the constructor sets it to true.
    void setPreviewJobAvailable(bool available) { m_context->setPreviewJobAvailable(available); }
    bool isColorSelectionSupported() const;
    bool isOrientationSelectionSupported() const { return false; }
    bool isDefaultOrientationSupported() const { return false; }
    quint64 defaultOrientation() const { return 0; }

protected:
    // For generators that stand in for this one (the preview's tests): their listeners.
    GBDelegateMultiplexer<KRDocumentSpoolGeneratorDelegate> &delegates() { return m_delegates; }

private:
    enum class Request { Preview, Print };
    // Both pointers refer to the same object when the document needs no conversion, so identity
    // carries meaning here and a copy would lose it.
    struct Mapping
    {
        KRDocumentInfoPtr input;
        KRDocumentInfoPtr output;
    };
    // Static, with the factory passed in, so that the static canPerform() can map a document
    // without a generator.
    static Mapping map(const KRDocumentInfoFactory &factory, Request request, const KRDocumentInfoPtr &document,
        const std::shared_ptr<GBPrintInfo> &printInfo);
    static bool generalTest(const Mapping &mapping, const std::shared_ptr<GBPrintInfo> &printInfo);
    static bool canPerform(
        Request request, const KRDocumentInfoPtr &document, const std::shared_ptr<GBPrintInfo> &printInfo);
    void start(Request request, const std::shared_ptr<GBPrintInfo> &printInfo);
    bool needsRespool(Request request, const std::shared_ptr<GBPrintInfo> &printInfo);
    KRDocumentProcessorPtr questionProcessor(Request request, const std::shared_ptr<GBPrintInfo> &printInfo) const;
    void setDocumentProcessor(const KRDocumentProcessorPtr &processor);
    // Completes after the current run-loop pass unless withdrawn first.
    void scheduleCompletion(const platform::ErrorPtr &error);
    void complete(const platform::ErrorPtr &error);

    void documentProcessorStateDidChange(KRDocumentProcessor *processor) override;
    void documentProcessorDidFinishProcessing(KRDocumentProcessor *processor, const platform::ErrorPtr &error) override;

    bool m_spooling = false;
    // Copied from the processor at each change it reports. A start does not reset it, so it can
    // still show the state of an earlier spool.
    QString m_state;
    KRDocumentInfoPtr m_documentInfo;
    KRDocumentInfoPtr m_inputDocumentInfo;
    KRDocumentProcessorPtr m_documentProcessor;
    KRDocumentInfoPtr m_outputDocumentInfo;
    // One context serves all spools of this generator, and each start puts its print info into it.
    // Questions about other settings use a copy instead.
    std::shared_ptr<KRPrintProcessorsContext> m_context;
    std::shared_ptr<KRDocumentInfoFactory> m_factory;
    GBDelegateMultiplexer<KRDocumentSpoolGeneratorDelegate> m_delegates;
    // Kept only for its lifetime: releasing it gives up this generator's hold on the document's
    // cache.
    std::shared_ptr<void> m_cacheHold;
    // Raised by every start and cancel: a scheduled completion of an older generation is dropped.
    quint64 m_generation = 0;
};
