#include "TRAKJobProcessor.h"

#include "TRAKDocument.h"
#include "TRAKPrintContext.h"
#include "TRAKRasterSlice.h"
#include "TRAKRasterizer.h"

#include "platform/Bundle.h"

#include "Job.h"
#include "KitStatus.h"
#include "PrintContext.h"

#include "Printer.h"

#include <QtCore/QScopeGuard>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Renderers run this much below the thread that writes.
constexpr int RendererNiceness = 5;

// Whole rows or columns of a pixel size; 0 for anything not a positive finite number.
quint64 wholeJobPixels(double value)
{
    return std::isfinite(value) && value >= 1 && value < 1e9 ? quint64(value) : 0;
}

platform::ErrorPtr jobError(const QString &key)
{
    return std::make_shared<platform::Error>(platform::Error::POSIXDomain, 32,
        QVariantMap { { platform::Error::LocalizedDescriptionKey, platform::localizedString(key) } });
}

} // namespace

std::unique_ptr<TRAKJobProcessor> TRAKJobProcessor::processorWithDocument(
    std::shared_ptr<TRAKDocument> document, GBPrintInfo::Ptr printInfo)
{
    if (!document || !printInfo)
        return nullptr;
    return std::make_unique<TRAKJobProcessor>(std::move(document), std::move(printInfo));
}

TRAKJobProcessor::TRAKJobProcessor(std::shared_ptr<TRAKDocument> document, GBPrintInfo::Ptr printInfo)
    : m_document(std::move(document))
    , m_printInfo(std::move(printInfo))
{ }

int TRAKJobProcessor::defaultWorkerThreads()
{
    // The processors this process may run on, not those the machine has: pinned to two of
    // eight, eight renderers would only take turns on two.
    int available = 0;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0)
        available = CPU_COUNT(&allowed);
    if (available <= 0)
        available = int(std::thread::hardware_concurrency());
    return std::clamp(available, 1, 8);
}

TRAKJobProcessor::~TRAKJobProcessor()
{
    // The rasterizer draws the document, the kit job writes through the context: both go first.
    m_rasterizer.reset();
    if (m_concurrentRendering > 0 && m_document)
        m_document->endConcurrentRendering();
    m_jobHandle.reset();
}

int TRAKJobProcessor::numberOfPages() const
{
    const quint64 count = m_document ? m_document->pageCount() : 0;
    return int(std::min<quint64>(count, quint64(std::numeric_limits<int>::max())));
}

bool TRAKJobProcessor::isPageSelected(int page) const
{
    return page >= 0 && m_printInfo->isPageSelectedForIndex(quint64(page));
}

bool TRAKJobProcessor::beginWithContext(TRAKPrintContext *context)
{
    if (!context || !context->trakPrintContext())
        return false;
    const QSizeF page = context->pageSize();
    m_document->setPageSize(QSizeF(page.width() * 72.0, page.height() * 72.0));
    trak::PrintContext *kit = context->trakPrintContext();
    // The kit reads exactly its input width from every row: make it the width of our bands.
    const quint64 width = wholeJobPixels(context->imageablePageArea().width());
    if (width == 0 || kit->SetRowWidths(uint32_t(width), 0) != trak::StatusOk || kit->InputWidth() != width)
        return false;
    // Strips are compressed beside the rendering when there are threads for both.
    if (trak::Printer *printer = kit->CurrentPrinter()) {
        printer->SetCompressionThreads(m_workerThreads > 1 ? std::max(1, m_workerThreads / 2) : 0);
        printer->SetStageThreads(m_workerThreads > 1 ? std::clamp(m_workerThreads / 2, 1, 4) : 0);
    }
    auto job = std::make_unique<trak::Job>(*kit);
    if (job->ConstructionStatus() != trak::StatusOk)
        return false;
    m_jobHandle = std::move(job);
    m_printedPagesCount = 0;
    return true;
}

QTransform TRAKJobProcessor::extraContentTransformForContext(TRAKPrintContext *context) const
{
    if ((m_finishedPagesCount % 2) == 1 && context->duplexModeName() == QLatin1String("long-edge-binding")
        && !context->isLongEdgeDuplexAutorotationEnabled()) {
        const QSizeF area = context->imageablePageArea();
        return QTransform(-1, 0, 0, -1, area.width(), area.height());
    }
    return QTransform();
}

bool TRAKJobProcessor::beginPage(int page, TRAKPrintContext *context)
{
    if (!m_jobHandle || !context || page < 0 || page >= numberOfPages() || isCancelled())
        return false;
    m_rasterizer = std::make_unique<TRAKRasterizer>(m_document.get(), context->outputDPI(),
        context->imageablePageArea(), quint64(page), extraContentTransformForContext(context));
    return true;
}

bool TRAKJobProcessor::processPage(int page, TRAKPrintContext *context)
{
    if (!m_jobHandle || !context || page < 0 || page >= numberOfPages() || !m_rasterizer)
        return false;
    if (m_workerThreads > 1) {
        if (m_concurrentRendering == 0)
            m_concurrentRendering = m_document->beginConcurrentRendering() ? 1 : -1;
        if (m_concurrentRendering > 0)
            return processPageConcurrently(page, context);
    }
    int status = trak::StatusOk;
    quint64 rows = 0;
    const quint64 width = m_jobHandle ? context->trakPrintContext()->InputWidth() : 0;
    while (!isCancelled()) {
        TRAKRasterSlice *slice = m_rasterizer->nextRasterSlice();
        if (!slice)
            break;
        if (slice->bytesPerRow() < width * 3)
            return false;
        // A refused row ends its band only: the next band is still handed over.
        status = pushRows(slice->bytes(), slice->height(), slice->bytesPerRow(), page, rows, context);
    }
    // A page that could not be rendered is not a blank page that printed.
    if (m_rasterizer->hasFailed())
        return false;
    if (!isCancelled())
        ++m_printedPagesCount;
    return status == trak::StatusOk;
}

int TRAKJobProcessor::pushRows(const uint8_t *row, quint64 count, quint64 bytesPerRow, int page, quint64 &pushed,
    TRAKPrintContext *context)
{
    int status = trak::StatusOk;
    for (quint64 y = 0; y < count; ++y, row += bytesPerRow) {
        if (isCancelled())
            break;
        status = m_jobHandle->PushRasterRow(nullptr, row);
        if (status > trak::StatusOk)
            break;
        ++pushed;
        if (pushed % ProgressRowInterval == 1)
            reportProgressForPage(page, pushed, context);
    }
    return status;
}

bool TRAKJobProcessor::processPageConcurrently(int page, TRAKPrintContext *context)
{
    const quint64 width = context->trakPrintContext()->InputWidth();
    const quint64 height = wholeJobPixels(context->imageablePageArea().height());
    const bool direct = !m_document->rasterProcessor() && m_document->drawsBandsDirectly();
    const quint64 bandHeight = direct ? DirectBandHeight : ConcurrentBandHeight;
    const quint64 bands = (height + bandHeight - 1) / bandHeight;
    // Each renderer holds a band in its bitmap, the PDF library's piece, its slice and a slot:
    // about 18 bytes a pixel. The budget bounds them on wide pages.
    const quint64 perRenderer = std::max<quint64>(width * bandHeight * 18, 1);
    const quint64 budget = direct ? DirectRenderingMemoryBudget : RenderingMemoryBudget;
    const quint64 affordable = std::max<quint64>(budget / perRenderer, 1);
    const int threads = int(std::min({ quint64(m_workerThreads), affordable, std::max<quint64>(bands, 1) }));
    // Band b goes to slot b % inFlight and is rendered only once band b - inFlight has been pushed:
    // at most this many bands exist at a time.
    const quint64 inFlight = quint64(threads) + 2;
    enum class State { Empty, Ready, Failed };
    struct Slot
    {
        std::vector<uint8_t> rows;
        quint64 count = 0;
        quint64 bytesPerRow = 0;
        State state = State::Empty;
    };
    std::vector<Slot> bandSlots(inFlight);
    std::mutex mutex;
    // Room for one more band for a renderer; the band the writer waits for is ready.
    std::condition_variable roomFreed;
    std::condition_variable bandReady;
    quint64 nextBand = 0;
    quint64 pushedBands = 0;
    bool stop = false;

    const QSizeF dpi = m_rasterizer->outputDPI();
    const QSizeF area = m_rasterizer->imageableArea();
    const QTransform extra = m_rasterizer->extraContentTransform();
    auto render = [&] {
        // Below the writing thread: the rows go out in order from one thread, and a renderer
        // that takes its processor away holds every band behind it up.
        setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), RendererNiceness);
        TRAKRasterizer rasterizer(m_document.get(), dpi, area, quint64(page), extra);
        rasterizer.setBandHeight(bandHeight);
        for (;;) {
            quint64 band = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                roomFreed.wait(lock, [&] { return stop || nextBand >= bands || nextBand < pushedBands + inFlight; });
                if (stop || nextBand >= bands)
                    return;
                band = nextBand++;
            }
            Slot &target = bandSlots[band % inFlight];
            bool ok = false;
            try {
                // Straight into the slot where the document can; else through the painter.
                auto direct = TRAKDocument::BandRendering::Unsupported;
                const quint64 first = band * bandHeight;
                const quint64 count = std::min(bandHeight, height - first);
                if (!isCancelled() && !m_document->rasterProcessor()) {
                    target.rows.resize(size_t(count * width * 3));
                    direct = m_document->renderBandRGB(quint64(page), rasterizer.deviceTransformForOffset(first), width,
                        count, target.rows.data(), width * 3);
                    target.count = count;
                    target.bytesPerRow = width * 3;
                }
                ok = direct == TRAKDocument::BandRendering::Rendered;
                if (direct == TRAKDocument::BandRendering::Unsupported) {
                    TRAKRasterSlice *slice = isCancelled() ? nullptr : rasterizer.rasterSliceAtOffset(first);
                    ok = slice && !rasterizer.hasFailed() && slice->bytesPerRow() >= width * 3;
                    if (ok) {
                        target.rows.assign(slice->bytes(), slice->bytes() + slice->height() * slice->bytesPerRow());
                        target.count = slice->height();
                        target.bytesPerRow = slice->bytesPerRow();
                    }
                }
            } catch (const std::exception &) {
                // A band that cannot be had (no memory for it) fails the page like one not drawn.
                ok = false;
            }
            bool awaited = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                target.state = ok ? State::Ready : State::Failed;
                awaited = band == pushedBands;
            }
            if (awaited)
                bandReady.notify_one();
        }
    };
    std::vector<std::thread> renderers;
    const auto stopRenderers = [&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        roomFreed.notify_all();
        for (std::thread &renderer : renderers)
            if (renderer.joinable())
                renderer.join();
    };
    // Stopped and joined however this ends.
    const auto joinRenderers = qScopeGuard(stopRenderers);
    try {
        renderers.reserve(size_t(threads));
        for (int i = 0; i < threads; ++i)
            renderers.emplace_back(render);
    } catch (const std::exception &) {
        // Fewer renderers do; none would leave the page waiting for ever.
        if (renderers.empty())
            return false;
    }

    int status = trak::StatusOk;
    bool failed = false;
    quint64 rows = 0;
    for (quint64 band = 0; band < bands; ++band) {
        Slot &source = bandSlots[band % inFlight];
        {
            // Cancelling sets a flag and wakes nobody: look at it now and then.
            std::unique_lock<std::mutex> lock(mutex);
            while (source.state == State::Empty && !isCancelled())
                bandReady.wait_for(lock, std::chrono::milliseconds(100));
        }
        if (isCancelled())
            break;
        if (source.state == State::Failed) {
            failed = true;
            break;
        }
        status = pushRows(source.rows.data(), source.count, source.bytesPerRow, page, rows, context);
        {
            std::lock_guard<std::mutex> lock(mutex);
            source.state = State::Empty;
            pushedBands = band + 1;
        }
        roomFreed.notify_one();
    }
    stopRenderers();
    if (failed)
        return false;
    if (!isCancelled())
        ++m_printedPagesCount;
    return status == trak::StatusOk;
}

bool TRAKJobProcessor::finishPage(int page, TRAKPrintContext *context)
{
    if (!m_jobHandle || !context || page < 0 || page >= numberOfPages())
        return false;
    const int status = m_jobHandle->ClosePage();
    m_rasterizer.reset();
    ++m_finishedPagesCount;
    return status == trak::StatusOk;
}

bool TRAKJobProcessor::printEmptyPageForContext(TRAKPrintContext *context)
{
    if (!m_jobHandle || !context)
        return false;
    const quint64 width = context->trakPrintContext()->InputWidth();
    const quint64 height = wholeJobPixels(context->imageablePageArea().height());
    const std::vector<uint8_t> white(size_t(width) * 4, 0xFF);
    for (quint64 y = 0; y < height; ++y) {
        if (m_jobHandle->PushRasterRow(nullptr, white.data()) != trak::StatusOk)
            break;
    }
    const int status = m_jobHandle->ClosePage();
    ++m_finishedPagesCount;
    return status == trak::StatusOk;
}

bool TRAKJobProcessor::finishWithContext(TRAKPrintContext *context)
{
    if (!context)
        return false;
    m_rasterizer.reset();
    if (m_concurrentRendering > 0)
        m_document->endConcurrentRendering();
    m_concurrentRendering = 0;
    // Deleting the kit job ends an open page and writes the job's end.
    m_jobHandle.reset();
    return true;
}

QVariantMap TRAKJobProcessor::progressForProcessedRows(quint64 rows, TRAKPrintContext *context) const
{
    const quint64 height = wholeJobPixels(context->imageablePageArea().height());
    const quint64 r = std::min(rows, height);
    const quint64 total = m_printInfo->selectedPageCount() * m_printInfo->numberOfCopies();
    QString message = m_document->progressMessage();
    if (message.isEmpty()) {
        if (m_document->pageCount() * m_printInfo->numberOfCopies() < 2)
            message = platform::localizedString(QStringLiteral("cPrintingEllipsis"));
        else
            message = platform::localizedString(QStringLiteral("cPrintingPageNumberOfNumber"))
                          .arg(m_printedPagesCount + 1)
                          .arg(total);
    }
    int level = 0;
    if (total > 0 && height > 0) {
        const float fraction = float(r) / (float(total) * float(height)) + float(m_printedPagesCount) / float(total);
        level = int(std::min(100.0f, std::max(0.0f, fraction * 100.0f)));
    }
    return { { QStringLiteral("progressMessage"), message }, { QStringLiteral("progressLevel"), level },
        { QStringLiteral("printedPagesCount"), m_printedPagesCount } };
}

void TRAKJobProcessor::reportProgressForPage(int page, quint64 rows, TRAKPrintContext *context)
{
    Q_UNUSED(page);
    if (isCancelled())
        return;
    context->reportJobState(progressForProcessedRows(rows, context));
}

platform::ErrorPtr TRAKRenderJob(TRAKPrintContext *context, TRAKJobProcessing *processor)
{
    if (!context || !processor)
        return jobError(QStringLiteral("cCommunicationWithPrinterLostTryAgain"));
    // A document with nothing to print (a file that cannot be opened, is locked, has no pages or
    // none of them chosen) fails before anything is sent: a document without a page is no job.
    bool anyPage = false;
    for (int page = 0; page < processor->numberOfPages() && !anyPage; ++page)
        anyPage = processor->isPageSelected(page);
    if (!anyPage) {
        context->dataSender()->finishSending();
        return jobError(QStringLiteral("cWeCouldntCompleteJob"));
    }
    if (!context->beginJob(processor)) {
        // Nothing will follow: the stream ends so the connection does not wait for bytes.
        context->dataSender()->finishSending();
        return jobError(QStringLiteral("cCommunicationWithPrinterLostTryAgain"));
    }
    const bool printed = context->processJob(processor);
    // The job's end is written either way, so the printer leaves the job.
    context->finishJob(processor);
    if (processor->isCancelled())
        return nullptr;
    // A job that printed no page of its document did not print.
    if (!printed || (processor->printedPagesCount() == 0 && processor->printInfo().numberOfCopies() > 0))
        return jobError(QStringLiteral("cWeCouldntCompleteJob"));
    return nullptr;
}
