#pragma once

#include "TRAKJobProcessing.h"

#include "GBPrintInfo.h"

#include "platform/Error.h"

#include <QtCore/QSizeF>
#include <QtCore/QVariantMap>
#include <QtGui/QTransform>

#include <atomic>
#include <memory>

class TRAKDocument;
class TRAKRasterizer;
namespace trak {
class Job;
}

// Carries one raster job through the kit on the rendering thread: a kit job on the context's kit
// print context, one rasterizer a page, every RGB row pushed to the kit straight from the band,
// progress every 60 rows, and blank backs. Only cancel() may be called from another thread.
class TRAKJobProcessor : public TRAKJobProcessing
{
public:
    static constexpr quint64 ProgressRowInterval = 60;

    // Null without a document or a print info.
    static std::unique_ptr<TRAKJobProcessor> processorWithDocument(
        std::shared_ptr<TRAKDocument> document, GBPrintInfo::Ptr printInfo);
    TRAKJobProcessor(std::shared_ptr<TRAKDocument> document, GBPrintInfo::Ptr printInfo);
    ~TRAKJobProcessor() override;

    const GBPrintInfo &printInfo() const override { return *m_printInfo; }
    const std::shared_ptr<TRAKDocument> &document() const { return m_document; }
    int numberOfPages() const override;
    bool isPageSelected(int page) const override;
    bool isCancelled() const override { return m_cancelled.load(std::memory_order_relaxed); }
    void cancel() override { m_cancelled.store(true, std::memory_order_relaxed); }
    quint64 printedPagesCount() const override { return m_printedPagesCount; }
    quint64 finishedPagesCount() const { return m_finishedPagesCount; }
    trak::Job *jobHandle() const { return m_jobHandle.get(); }

    bool beginWithContext(TRAKPrintContext *context) override;
    bool printEmptyPageForContext(TRAKPrintContext *context) override;
    bool beginPage(int page, TRAKPrintContext *context) override;
    bool processPage(int page, TRAKPrintContext *context) override;
    bool finishPage(int page, TRAKPrintContext *context) override;
    bool finishWithContext(TRAKPrintContext *context) override;

    // The turn given to the page that starts now: a back side of long-edge two-sided printing on
    // a printer that does not turn it itself is rendered upside down.
    QTransform extraContentTransformForContext(TRAKPrintContext *context) const;
    // The progress dictionary after `rows` rows of the current page.
    QVariantMap progressForProcessedRows(quint64 rows, TRAKPrintContext *context) const;

private:
    void reportProgressForPage(int page, quint64 rows, TRAKPrintContext *context);

    std::shared_ptr<TRAKDocument> m_document;
    GBPrintInfo::Ptr m_printInfo;
    std::unique_ptr<trak::Job> m_jobHandle;
    std::unique_ptr<TRAKRasterizer> m_rasterizer;
    quint64 m_printedPagesCount = 0;
    quint64 m_finishedPagesCount = 0;
    std::atomic<bool> m_cancelled { false };
};

// Runs a job on the calling (rendering) thread: begin, every page, and the job's end, which is
// written even when a page fails. Null when the job printed; otherwise the error to end it with.
platform::ErrorPtr TRAKRenderJob(TRAKPrintContext *context, TRAKJobProcessing *processor);
