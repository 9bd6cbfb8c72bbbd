#pragma once

#include "TRAKJobProcessing.h"

#include "GBPrintInfo.h"

#include "platform/Error.h"

#include <QtCore/QSizeF>
#include <QtCore/QVariantMap>
#include <QtGui/QTransform>

#include <algorithm>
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
    // Rows of a band rendered beside others through the painter: small, so that the bands in
    // flight stay small.
    static constexpr quint64 ConcurrentBandHeight = 32;
    // Rows of a band a document draws straight into its rows. The PDF library reads the whole
    // page again for every band: bands of 32 rows spent more than half of a text page's time
    // doing that, and a direct band needs no painter bitmap or slice beside it.
    static constexpr quint64 DirectBandHeight = 128;
    // The bands being rendered at once stay within this many bytes.
    static constexpr quint64 RenderingMemoryBudget = 12 * 1024 * 1024;
    // The same for direct bands: two renderers of an A4 band at 600 dpi, and the whole job stays
    // within 64 MiB.
    static constexpr quint64 DirectRenderingMemoryBudget = 24 * 1024 * 1024;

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
    // Threads that render a page's bands and compress its strips while the calling thread hands
    // rows to the kit in order; 1 does everything on the calling thread. Set before the job
    // begins; the processor count (at most 8) by default.
    void setWorkerThreads(int threads) { m_workerThreads = std::max(1, threads); }
    int workerThreads() const { return m_workerThreads; }
    static int defaultWorkerThreads();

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
    // Pushes the band's rows to the kit until it refuses one.
    // The kit's status of the last row pushed.
    int pushRows(const uint8_t *rows, quint64 count, quint64 bytesPerRow, int page, quint64 &pushed,
        TRAKPrintContext *context);
    bool processPageConcurrently(int page, TRAKPrintContext *context);

    std::shared_ptr<TRAKDocument> m_document;
    GBPrintInfo::Ptr m_printInfo;
    std::unique_ptr<trak::Job> m_jobHandle;
    std::unique_ptr<TRAKRasterizer> m_rasterizer;
    quint64 m_printedPagesCount = 0;
    quint64 m_finishedPagesCount = 0;
    std::atomic<bool> m_cancelled { false };
    int m_workerThreads = defaultWorkerThreads();
    // Whether the document renders bands at once: 0 not asked yet, 1 yes, -1 no.
    int m_concurrentRendering = 0;
};

// Runs a job on the calling (rendering) thread: begin, every page, and the job's end, which is
// written even when a page fails. Null when the job printed; otherwise the error to end it with.
platform::ErrorPtr TRAKRenderJob(TRAKPrintContext *context, TRAKJobProcessing *processor);
