#pragma once

#include "documents/Processors/KRDocumentProcessor.h"
#include "documents/Processors/KRProcessorsCache.h"

#include "Spoolcraft/PrintService/core/GBPrintService.h"

#include <QtCore/QList>
#include <QtCore/QRectF>

class GBPrintInfo;
class KRPrintProcessorsContext;

// The base of every concrete processor: life cycle, state, error, properties, the cache of its
// outputs, the class catalog and the chain search. Main thread only; work a subclass moves
// elsewhere comes back to the main thread before it finishes.
class KRDocumentProcessorBase : public KRDocumentProcessor, public std::enable_shared_from_this<KRDocumentProcessorBase>
{
public:
    static inline const QString ExternalRenderingRequiredKey = QStringLiteral("ExternalRenderingRequired");
    static inline const QString RenderingInMainThreadKey = QStringLiteral("RenderingInMainThread");
    static inline const QString PreviewJobKey = QStringLiteral("PreviewJob");

    KRDocumentProcessorBase(const KRDocumentProcessorClass *processorClass, const KRDocumentInfoPtr &input,
        const KRProcessorsContextPtr &context);
    ~KRDocumentProcessorBase() override;

    // The catalog of processor classes, in registration order.
    static void registerDocumentProcessorClass(const KRDocumentProcessorClass *processorClass);
    static const QList<const KRDocumentProcessorClass *> &documentProcessorsClassCatalog();
    static QList<const KRDocumentProcessorClass *> documentProcessorClassesForInputDocumentInfo(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context);
    // The chain from the input's type to the wanted output's type; empty when there is none.
    // A single step that reaches the wanted type is preferred at every level; types already on
    // the chain are not entered again, so the search ends for unreachable types.
    static QList<const KRDocumentProcessorClass *> setupDocumentProcessorClasses(
        const QList<const KRDocumentProcessorClass *> &chain, const KRDocumentInfoPtr &input,
        const KRDocumentInfoPtr &output, const KRProcessorsContext &context);
    static KRDocumentProcessorPtr documentProcessorForInputDocumentInfo(
        const KRDocumentInfoPtr &input, const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context);

    const KRDocumentProcessorClass *processorClass() const { return m_class; }
    int cachePolicy() const { return m_class->cachePolicy(); }
    KRProcessorsCachePtr cache() const;

    KRDocumentInfoPtr inputDocumentInfo() const override { return m_input; }
    void setInputDocumentInfo(const KRDocumentInfoPtr &input) { m_input = input; }
    KRDocumentInfoPtr outputDocumentInfo() override;
    void setOutputDocumentInfo(const KRDocumentInfoPtr &output) { m_output = output; }
    KRDocumentInfoPtr cachedOutputDocumentInfo() override;
    KRProcessorsContextPtr context() const override { return m_context; }
    void setContext(const KRProcessorsContextPtr &context) { m_context = context ? context->copy() : nullptr; }
    KRDocumentProcessorDelegate *delegate() const override { return m_delegate; }
    void setDelegate(KRDocumentProcessorDelegate *delegate) override { m_delegate = delegate; }
    platform::ErrorPtr error() const override { return m_error; }
    void setError(const platform::ErrorPtr &error) { m_error = error; }
    QString state() const override { return m_state; }
    void setState(const QString &state);
    bool isCanceled() const override { return m_canceled; }
    bool isStarted() const override { return m_started; }
    QVariantMap properties() override { return mutableProperties(); }
    virtual QVariantMap &mutableProperties() { return m_properties; }

    bool outputDocumentInfoIsValid(const KRDocumentInfoPtr &output, const KRProcessorsContextPtr &context) override;
    bool canUpdateWithContext(const KRProcessorsContextPtr &context) override;
    bool updateWithContext(const KRProcessorsContextPtr &context) override;
    void startDocumentProcessing() override;
    void cancelDocumentProcessing() override;
    virtual void finishDocumentProcessing();
    void finishDocumentProcessingWithCachedOutputDocumentInfo(const KRDocumentInfoPtr &output);
    void cacheOutputDocumentInfo(const KRDocumentInfoPtr &output);

    // Printing additions.
    std::shared_ptr<KRPrintProcessorsContext> printContext() const;
    bool isExternalRenderingRequired();
    void setExternalRenderingRequired(bool required);
    bool isRenderingInMainThread();
    void setRenderingInMainThread(bool inMainThread);
    GBPrintService::PreviewJobPtr previewJob();
    void setPreviewJob(const GBPrintService::PreviewJobPtr &job);
    // The area text and web content are laid out in: the page rectangle with widened margins.
    static QRectF printableAreaForPrintInfo(const GBPrintInfo &printInfo, quint64 defaultOrientation);

protected:
    // The work; ends, now or later on the main thread, with finishDocumentProcessing().
    virtual void performDocumentProcessing() { }
    // Each start is a new run: work that ends later checks that the run it was started for is
    // still the one under way.
    quint64 currentRun() const { return m_run; }

private:
    const KRDocumentProcessorClass *m_class;
    KRDocumentInfoPtr m_input;
    bool m_canceled = false;
    bool m_started = false;
    KRDocumentInfoPtr m_output;
    KRDocumentProcessorDelegate *m_delegate = nullptr;
    platform::ErrorPtr m_error;
    QString m_state;
    KRProcessorsContextPtr m_context;
    QVariantMap m_properties;
    // Counts starts, so that a completion scheduled for an earlier run never ends a later one.
    quint64 m_run = 0;
};

// The class descriptor of a processor type P. P provides static className(), static
// outputDocumentWithInputDocument(input, context) and, when it caches, static classCachePolicy(),
// and a constructor (const KRDocumentProcessorClass *, input, context).
template <class P> class KRDocumentProcessorClassOf : public KRDocumentProcessorClass
{
public:
    QString name() const override { return P::className(); }
    KRDocumentInfoPtr outputDocumentWithInputDocument(
        const KRDocumentInfoPtr &input, const KRProcessorsContext &context) const override
    {
        return P::outputDocumentWithInputDocument(input, context);
    }
    int cachePolicy() const override { return P::classCachePolicy(); }
    std::shared_ptr<KRDocumentProcessorBase> makeProcessor(
        const KRDocumentInfoPtr &input, const KRProcessorsContextPtr &context) const override
    {
        return std::make_shared<P>(this, input, context);
    }
};

Q_DECLARE_METATYPE(GBPrintService::PreviewJobPtr)
