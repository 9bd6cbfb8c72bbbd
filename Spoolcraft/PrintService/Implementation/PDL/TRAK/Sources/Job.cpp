#include "Job.h"

#include "Halftoner.h"
#include "Header.h"
#include "KitStatus.h"
#include "Pipeline.h"
#include "PrintContext.h"
#include "Printer.h"
#include "RasterSender.h"
#include "Scaler_Open.h"
#include "StageFactory.h"
#include "SystemServices.h"

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace trak {

namespace {

// Batches of rows waiting for the stage threads: enough to keep them busy, few enough to stay
// small. Rows go in batches so that the threads meet rarely.
constexpr size_t kStageQueueBatches = 8;
constexpr size_t kStageBatchRows = 16;
// Batches handed to the threads and not yet taken back: past this many, the calling thread waits
// for the next one in order, so that batches finished ahead of a slow one do not pile up.
constexpr size_t kStageBatchesOut = 2 * kStageQueueBatches;

// Every so many blank rows in a row one is sent as white, so the printer keeps receiving data.
constexpr int32_t kBlankRowsBeforeWhite = 200;
constexpr uint32_t kJobStartFlush = 10000;

} // namespace

// The colour stages on threads of their own. Records go in copied, in numbered batches; a thread
// takes the next batch through its own copy of the stages, and the rows they make come back
// copied, in the batches' order, for the stages after them on the calling thread. A flush ends a
// batch and passes through in turn, so that it reaches the later stages after the rows before it.
// Several threads only for stages that keep nothing from one row to the next.
class Job::StageThread
{
public:
    struct Record
    {
        std::vector<uint8_t> planes[2];
        bool present[2] = { false, false };
        // Going in: the rows the halftoner took since its restart. Coming out of a halftoner: where
        // the row stands among its input row's plane rows.
        uint16_t halftoneRows = 0;
        bool firstPlaneRow = false;
        bool lastPlaneRow = false;
        int32_t rowsDelivered = 0;

        RowPlanes View() const
        {
            RowPlanes rows;
            for (int plane = 0; plane < 2; ++plane) {
                if (present[plane]) {
                    rows.row[plane] = planes[plane].data();
                    rows.size[plane] = uint32_t(planes[plane].size());
                }
            }
            return rows;
        }
        static Record Of(const RowPlanes &rows)
        {
            Record record;
            for (int plane = 0; plane < 2; ++plane) {
                if (rows.row[plane]) {
                    record.present[plane] = true;
                    record.planes[plane].assign(rows.row[plane], rows.row[plane] + rows.size[plane]);
                }
            }
            return record;
        }
    };
    struct Batch
    {
        std::vector<Record> records;
        bool flush = false;
    };
    // What one batch became: the rows its stages made, and the flush.
    struct Result
    {
        std::vector<Record> rows;
        bool flush = false;
        bool done = false;
    };

    // The last stage of a thread's part: keeps each row it gets for the record being run.
    class Collector : public Processor
    {
    public:
        bool Process(const RowPlanes *input) override
        {
            if (input && !input->IsEmpty() && m_result) {
                m_result->rows.push_back(Record::Of(*input));
                if (m_halftoner) {
                    Record &row = m_result->rows.back();
                    row.firstPlaneRow = m_halftoner->IsFirstPlaneRow();
                    row.lastPlaneRow = m_halftoner->IsLastPlaneRow();
                    row.rowsDelivered = m_halftoner->RowsDelivered();
                }
            }
            return false;
        }
        void Flush() override { }
        const uint8_t *TakeOutputRow(int) override { return nullptr; }
        uint32_t OutputRowWidth(int) const override { return 0; }
        Result *m_result = nullptr;
        // The part's halftoner, when it has one: each row keeps where it stands.
        const Halftoner *m_halftoner = nullptr;
    };

    ~StageThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_work.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
    }
    // A thread's part: its stages, the first of which is `head`, the last the halftoner when
    // given; taken before Start, with the stages it owns.
    void AddPart(Pipeline &head, std::vector<std::unique_ptr<Processor>> ownStages = {}, Halftoner *halftoner = nullptr)
    {
        auto part = std::make_unique<Part>();
        part->head = &head;
        part->ownStages = std::move(ownStages);
        part->halftoner = halftoner;
        part->collector = std::make_unique<Collector>();
        part->collector->m_halftoner = halftoner;
        head.Append(std::make_unique<Pipeline>(part->collector.get()));
        m_parts.push_back(std::move(part));
    }
    // False when no thread could be had: nothing would take the rows.
    bool Start()
    {
        try {
            m_threads.reserve(m_parts.size());
            for (const std::unique_ptr<Part> &part : m_parts)
                m_threads.emplace_back([this, p = part.get()] { Run(*p); });
        } catch (const std::exception &) {
            // The parts are alike: the threads that started take every batch.
        }
        return !m_threads.empty();
    }

    // Adds a record to the batch being filled, queued once full.
    void Add(Record record)
    {
        m_pending.records.push_back(std::move(record));
        if (m_pending.records.size() >= kStageBatchRows)
            Push(std::exchange(m_pending, {}));
    }
    // Queues the batch being filled with a flush at its end; false when no row came since the
    // last flush, which then has nothing to pass on, unless `always`.
    bool PushFlush(bool always)
    {
        if (!always && m_pending.records.empty() && m_pushedSinceFlush == 0)
            return false;
        m_pending.flush = true;
        Push(std::exchange(m_pending, {}));
        m_pushedSinceFlush = 0;
        return true;
    }

private:
    // Queues a batch; waits while too many wait for a thread.
    void Push(Batch batch)
    {
        ++m_pushedSinceFlush;
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [&] { return m_in.size() < kStageQueueBatches; });
        m_in.push_back({ m_pushed++, std::move(batch) });
        m_work.notify_one();
    }

public:
    // Batches queued and not yet taken back.
    size_t Outstanding()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return size_t(m_pushed - m_taken);
    }
    // What the next batch became; waits for it when `wait`, else false when it is not done.
    bool Take(Result &result, bool wait)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto ready = [&] {
            const auto it = m_out.find(m_taken);
            return it != m_out.end() && it->second.done;
        };
        if (wait)
            m_finished.wait(lock, ready);
        if (!ready())
            return false;
        const auto it = m_out.find(m_taken);
        result = std::move(it->second);
        m_out.erase(it);
        ++m_taken;
        return true;
    }

private:
    struct Part
    {
        Pipeline *head = nullptr;
        std::vector<std::unique_ptr<Processor>> ownStages;
        Halftoner *halftoner = nullptr;
        std::unique_ptr<Collector> collector;
    };
    struct Numbered
    {
        uint64_t number;
        Batch batch;
    };

    void Run(Part &part)
    {
        for (;;) {
            Numbered next;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_work.wait(lock, [&] { return m_stop || !m_in.empty(); });
                if (m_in.empty())
                    return;
                next = std::move(m_in.front());
                m_in.pop_front();
            }
            m_room.notify_one();
            Result result;
            part.collector->m_result = &result;
            for (const Record &record : next.batch.records) {
                if (part.halftoner)
                    part.halftoner->SetRowsBefore(record.halftoneRows);
                const RowPlanes rows = record.View();
                part.head->Execute(&rows);
            }
            if (next.batch.flush) {
                part.head->Flush();
                result.flush = true;
            }
            part.collector->m_result = nullptr;
            result.done = true;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_out[next.number] = std::move(result);
            }
            m_finished.notify_one();
        }
    }

    std::vector<std::unique_ptr<Part>> m_parts;
    // Filled and queued by the calling thread only.
    Batch m_pending;
    uint64_t m_pushedSinceFlush = 0;
    std::mutex m_mutex;
    // Batches queued for the threads; room in the queue; a batch finished.
    std::condition_variable m_work;
    std::condition_variable m_room;
    std::condition_variable m_finished;
    std::deque<Numbered> m_in;
    std::map<uint64_t, Result> m_out;
    uint64_t m_pushed = 0;
    uint64_t m_taken = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Halftoned rows made on the stage threads, handed on one by one as the halftoner would have:
// the stages after it ask where each row stands among its input row's plane rows.
class Job::HalftonedRows : public Halftoner
{
public:
    explicit HalftonedRows(const Halftoner &model)
        : m_model(model)
    { }
    void Mark(const StageThread::Record &record)
    {
        m_first = record.firstPlaneRow;
        m_last = record.lastPlaneRow;
        m_delivered = record.rowsDelivered;
    }
    bool Process(const RowPlanes *input) override
    {
        m_input = input ? *input : RowPlanes {};
        m_taken[0] = m_taken[1] = false;
        return !m_input.IsEmpty();
    }
    void Flush() override { }
    const uint8_t *TakeOutputRow(int colorType) override
    {
        if (colorType != RowPlanes::kColor && colorType != RowPlanes::kBlack)
            return nullptr;
        if (std::exchange(m_taken[colorType], true))
            return nullptr;
        if (colorType == RowPlanes::kColor && m_input.row[colorType])
            m_rowsDelivered = m_delivered;
        return m_input.row[colorType];
    }
    uint32_t OutputRowWidth(int colorType) const override
    {
        return colorType == RowPlanes::kColor || colorType == RowPlanes::kBlack ? m_input.size[colorType] : 0;
    }
    uint32_t MaxOutputRowWidth(int colorType) const override { return m_model.MaxOutputRowWidth(colorType); }
    bool IsFirstPlaneRow() const override { return m_first; }
    bool IsLastPlaneRow() const override { return m_last; }

private:
    const Halftoner &m_model;
    bool m_taken[2] = { false, false };
    bool m_first = false;
    bool m_last = false;
    int32_t m_delivered = 0;
};

Job::Job(PrintContext &context)
    : m_context(context)
    , m_services(context.Services())
    , m_printer(context.CurrentPrinter())
    , m_mode(context.CurrentMode())
{
    if (!m_printer) {
        m_status = StatusNoPrinter;
        return;
    }
    if (!m_mode) {
        m_status = StatusSystemError;
        return;
    }
    m_printer->SetJobEnded(false);
    const uint32_t dpiX = context.DotsPerInchX();
    const uint32_t dpiY = context.DotsPerInchY();
    m_resolutionRatio = dpiY ? int32_t(dpiX / dpiY) : 0;
    if (m_resolutionRatio == 0)
        m_resolutionRatio = 1;
    if (m_mode->m_mixedResolution && m_mode->m_baseResolutionX > 0) {
        for (int plane = 0; plane < PrintMode::kPlanes; ++plane)
            m_rowMultipliers[plane] = m_mode->m_resolutionX[plane] / m_mode->m_baseResolutionX;
    }

    m_header = m_printer->MakeHeader(context);
    if (!m_header) {
        m_status = StatusOutOfMemory;
        return;
    }
    const size_t whiteBytes = size_t(context.OutputWidth()) * 3;
    m_whiteRow = static_cast<uint8_t *>(m_services.AllocateBlock(whiteBytes));
    if (!m_whiteRow) {
        m_status = StatusOutOfMemory;
        return;
    }
    std::memset(m_whiteRow, 0xFF, whiteBytes);

    if ((m_status = m_printer->Flush(kJobStartFlush)) != StatusOk)
        return;
    if ((m_status = m_header->SendJobHeader()) != StatusOk)
        return;
    m_verticalPosition = m_header->InitialRow();
    if ((m_status = BuildPipeline()) != StatusOk)
        return;
    if (context.PensCompatible(0) == 0)
        m_status = WarnModeDiffers;
}

Job::~Job()
{
    if (m_pageHasData) {
        const int32_t source = m_context.CurrentMediaSource();
        if (source == PrintContext::kNoFormFeedSource)
            m_context.SetMediaSource(PrintContext::kAutomaticSource);
        ClosePage();
        m_context.SetMediaSource(source);
    }
    if (m_header)
        m_header->SendJobEnd();

    m_stageThread.reset();
    m_rasterSender.reset();
    m_halftonedRows.reset();
    m_halftoner.reset();
    m_colorMatcher.reset();
    m_services.ReleaseBlock(m_whiteRow);
    m_services.ReleaseBlock(m_blackRow);
    m_services.ReleaseBlock(m_neutralRow);
    m_scaler.reset();
    m_pipeline.reset();
    m_ownHeads.clear();
    m_headPipeline.reset();
    m_header.reset();
    m_rowFilter.reset();
    m_compressor.reset();
    m_blackCompressor.reset();

    if (m_printer && m_mode) {
        // The last, empty write runs the printer's end-of-send checks.
        m_printer->SetJobEnded(true);
        const uint8_t nothing = 0;
        m_printer->Send(&nothing, 0);
    }
}

int Job::AppendStage(Processor *stage)
{
    auto link = std::make_unique<Pipeline>(stage);
    if (!m_pipeline)
        m_pipeline = std::move(link);
    else
        m_pipeline->Append(std::move(link));
    return StatusOk;
}

int Job::BuildPipeline()
{
    uint32_t output = m_context.OutputWidth();
    const uint32_t input = m_context.InputWidth();
    if (input == 0 || output == 0)
        return StatusNoInputWidth;
    m_inputWidth = input;

    // Scaler set-up. A mode wider than high leaves its horizontal factor to the halftoner.
    const uint32_t dpiX = m_context.DotsPerInchX();
    const uint32_t dpiY = m_context.DotsPerInchY();
    if (dpiX != dpiY && m_resolutionRatio > 1 && output / input >= uint32_t(m_resolutionRatio))
        output /= uint32_t(m_resolutionRatio);
    m_scaledWidth = output;
    uint32_t numerator = output;
    uint32_t denominator = input;
    if (output % input == 0) {
        numerator = output / input;
        denominator = 1;
    }
    m_verticalStep = int32_t(std::floor(float(output) / float(input) * 1000.0f));
    const bool colorMatching = m_mode->m_colorMatching != 0;
    m_scaler.reset(new (std::nothrow) Scaler_Open(
        m_services, input, numerator, denominator, !colorMatching, colorMatching ? uint32_t(m_mode->m_inkCount) : 3));
    if (!m_scaler)
        return StatusOutOfMemory;
    if (const int status = m_scaler->ConstructionStatus())
        return status;

    if (m_mode->m_rowFilter) {
        const float factor = float(m_context.OutputWidth()) / float(input);
        const auto threshold = int32_t(std::floor((float(dpiX) / factor) * 0.0876f)) - 2;
        m_rowFilter = StageFactory::MakeRowFilter(input, threshold, 3);
        if (!m_rowFilter)
            return StatusOutOfMemory;
        if (const int status = m_rowFilter->ConstructionStatus())
            return status;
        AppendStage(m_rowFilter.get());
    }
    if (colorMatching) {
        m_colorMatcher
            = StageFactory::MakeColorMatcher(m_services, m_mode->m_colorMaps, uint32_t(m_mode->m_inkCount), input);
        if (!m_colorMatcher)
            return StatusOutOfMemory;
        if (const int status = m_colorMatcher->ConstructionStatus())
            return status;
        AppendStage(m_colorMatcher.get());
    }
    if (colorMatching) {
        m_halftoner
            = StageFactory::MakeHalftoner(m_services, *m_mode, m_scaledWidth, m_rowMultipliers, m_resolutionRatio, 1);
        if (!m_halftoner)
            return StatusOutOfMemory;
        if (const int status = m_halftoner->ConstructionStatus())
            return status;
    }
    const int stageThreads = m_printer->StageThreads();
    if (colorMatching && stageThreads > 0) {
        // Colour matching, the heaviest stage, runs beside what follows it. A row filter keeps
        // rows: then one thread. Halftoning joins it when rows are halftoned one by one and pass
        // the scaler unchanged.
        const bool halftoning
            = !m_rowFilter && m_halftoner->RowsIndependent() && (!m_mode->m_scaler || !m_scaler->Scaling());
        m_stageThread = std::make_unique<StageThread>();
        m_headPipeline = std::move(m_pipeline);
        if (halftoning) {
            if (m_mode->m_scaler)
                m_headPipeline->Append(std::make_unique<Pipeline>(m_scaler.get()));
            m_headPipeline->Append(std::make_unique<Pipeline>(m_halftoner.get()));
        }
        m_stageThread->AddPart(*m_headPipeline, {}, halftoning ? m_halftoner.get() : nullptr);
        for (int i = 1; i < stageThreads && !m_rowFilter; ++i) {
            std::vector<std::unique_ptr<Processor>> own;
            std::unique_ptr<Processor> matcher
                = StageFactory::MakeColorMatcher(m_services, m_mode->m_colorMaps, uint32_t(m_mode->m_inkCount), input);
            if (!matcher || matcher->ConstructionStatus() != StatusOk)
                break;
            auto head = std::make_unique<Pipeline>(matcher.get());
            own.push_back(std::move(matcher));
            Halftoner *halftoner = nullptr;
            if (halftoning) {
                if (m_mode->m_scaler) {
                    std::unique_ptr<Processor> scaler(new (std::nothrow) Scaler_Open(
                        m_services, input, numerator, denominator, false, uint32_t(m_mode->m_inkCount)));
                    if (!scaler || scaler->ConstructionStatus() != StatusOk)
                        break;
                    head->Append(std::make_unique<Pipeline>(scaler.get()));
                    own.push_back(std::move(scaler));
                }
                std::unique_ptr<Halftoner> made = StageFactory::MakeHalftoner(
                    m_services, *m_mode, m_scaledWidth, m_rowMultipliers, m_resolutionRatio, 1);
                if (!made || made->ConstructionStatus() != StatusOk)
                    break;
                halftoner = made.get();
                head->Append(std::make_unique<Pipeline>(made.get()));
                own.push_back(std::move(made));
            }
            m_ownHeads.push_back(std::move(head));
            m_stageThread->AddPart(*m_ownHeads.back(), std::move(own), halftoner);
        }
        if (halftoning) {
            m_halftonedRows = std::make_unique<HalftonedRows>(*m_halftoner);
            AppendStage(m_halftonedRows.get());
        }
    }
    if (!m_halftonedRows) {
        if (m_mode->m_scaler)
            AppendStage(m_scaler.get());
        if (m_halftoner)
            AppendStage(m_halftoner.get());
    }
    if (m_mode->m_compression) {
        uint32_t width = input;
        if (m_pipeline) {
            Pipeline *last = m_pipeline.get();
            while (last->Next())
                last = last->Next();
            width = last->Stage()->MaxOutputRowWidth(RowPlanes::kColor);
        }
        m_compressor = m_printer->MakeCompressor(m_halftoner ? 36 * width : width);
        if (!m_compressor)
            return StatusOutOfMemory;
        if (const int status = m_compressor->ConstructionStatus())
            return status;
        m_compressor->SetColorType(RowPlanes::kColor);
        AppendStage(m_compressor.get());
        if (m_printer->BlackPlane() && (width / 3) * 2 != 0) {
            m_blackCompressor = m_printer->MakeBlackPlaneCompressor((width / 3 + 7) / 8, 1);
            if (!m_blackCompressor)
                return StatusOutOfMemory;
            if (const int status = m_blackCompressor->ConstructionStatus())
                return status;
            m_blackCompressor->SetColorType(RowPlanes::kBlack);
            AppendStage(m_blackCompressor.get());
        }
    }
    Halftoner *planeRows = m_halftonedRows ? static_cast<Halftoner *>(m_halftonedRows.get()) : m_halftoner.get();
    m_rasterSender.reset(new (std::nothrow) RasterSender(*m_printer, *this, planeRows));
    if (!m_rasterSender)
        return StatusOutOfMemory;
    AppendStage(m_rasterSender.get());
    if (m_stageThread && !m_stageThread->Start())
        return StatusOutOfMemory;
    return m_rasterSender->ConstructionStatus();
}

int Job::DrainStageThread(bool all)
{
    StageThread::Result result;
    while (m_stageThread->Take(result, all || m_stageThread->Outstanding() > kStageBatchesOut)) {
        for (const StageThread::Record &record : result.rows) {
            if (m_halftonedRows)
                m_halftonedRows->Mark(record);
            const RowPlanes rows = record.View();
            // After a failure the rows still coming are taken and dropped, also at the page's end.
            if (m_stageStatus <= StatusOk)
                m_stageStatus = m_pipeline->Execute(&rows);
        }
        if (result.flush)
            break;
    }
    return m_stageStatus > StatusOk ? m_stageStatus : int(StatusOk);
}

int Job::RunRows(const RowPlanes &input)
{
    if (!m_stageThread)
        return m_pipeline->Execute(&input);
    StageThread::Record record = StageThread::Record::Of(input);
    if (m_halftonedRows) {
        // The halftoner's own count of rows since its restart.
        record.halftoneRows = m_halftoneRows;
        if (input.row[RowPlanes::kColor])
            m_halftoneRows = m_halftoneRows == 65534 ? 0 : uint16_t(m_halftoneRows + 1);
    }
    m_stageThread->Add(std::move(record));
    return DrainStageThread(false);
}

int Job::FlushRows()
{
    if (m_stageThread) {
        m_halftoneRows = 0;
        // A row filter keeps rows: its flush always goes through.
        if (m_stageThread->PushFlush(m_rowFilter != nullptr)) {
            if (const int status = DrainStageThread(true))
                return status;
        }
    }
    return m_pipeline->Flush();
}

int Job::AdvanceRow()
{
    const int status = m_header->SetRowPosition(m_verticalPosition);
    ++m_verticalPosition;
    return status;
}

int Job::PushRasterRow(const uint8_t *black, const uint8_t *rgb)
{
    if (!m_pipeline)
        return StatusSystemError;
    if (black || rgb) {
        m_blankRows = 0;
        m_pageHasData = 1;
    } else {
        if (const int status = FlushRows())
            return status;
        ++m_blankRows;
        if (m_printer->NeedsBlankRows() || m_blankRows >= kBlankRowsBeforeWhite) {
            m_blankRows = 0;
            rgb = m_whiteRow;
        } else {
            m_verticalAccumulator += uint32_t(m_verticalStep);
        }
    }
    ++m_rowsSent;
    if (!black && !rgb)
        return StatusOk;

    // The skipped rows become one jump of the printing position.
    if (m_verticalAccumulator >= 1000) {
        const uint32_t rows = m_verticalAccumulator / 1000;
        m_verticalPosition += int32_t(rows);
        if (const int status = m_printer->SkipRows(int(rows)))
            return status;
        m_verticalAccumulator %= 1000;
    }

    RowPlanes input;
    if (black && m_mode->m_inkCount != 3 && m_mode->m_inkCount != 6) {
        if (!m_blackRow) {
            m_blackRow = static_cast<uint8_t *>(m_services.AllocateBlock(m_inputWidth));
            if (!m_blackRow)
                return StatusOutOfMemory;
        }
        for (uint32_t pixel = 0; pixel < m_inputWidth; ++pixel)
            m_blackRow[pixel] = (black[pixel / 8] >> (7 - pixel % 8)) & 1;
        input.row[RowPlanes::kBlack] = m_blackRow;
        input.size[RowPlanes::kBlack] = m_inputWidth;
    }
    if (rgb && m_mode->m_inkCount == 1 && !m_mode->m_colorMatching && m_printer && m_printer->TakesNeutralRows()) {
        // A black-only printer: send each pixel as the gray of its lightness, not the colour a
        // colour printer would print.
        if (!m_neutralRow) {
            m_neutralRow = static_cast<uint8_t *>(m_services.AllocateBlock(size_t(m_inputWidth) * 3));
            if (!m_neutralRow)
                return StatusOutOfMemory;
        }
        for (uint32_t pixel = 0; pixel < m_inputWidth; ++pixel) {
            const uint8_t *from = rgb + size_t(pixel) * 3;
            const uint8_t gray = uint8_t((30 * from[0] + 59 * from[1] + 11 * from[2] + 50) / 100);
            std::memset(m_neutralRow + size_t(pixel) * 3, gray, 3);
        }
        rgb = m_neutralRow;
    }
    if (rgb) {
        input.row[RowPlanes::kColor] = rgb;
        input.size[RowPlanes::kColor] = m_inputWidth * 3;
    }
    return RunRows(input);
}

int Job::ClosePage()
{
    if (!m_pipeline)
        return StatusSystemError;
    if (m_printer->NeedsBlankRows())
        m_header->SetBlankRowsWanted(1);
    if (const int status = PushRasterRow(nullptr, nullptr); status > 0)
        return status;
    if (m_context.CurrentMediaSource() == PrintContext::kNoFormFeedSource) {
        m_verticalPosition = 0;
    } else {
        if (const int status = m_header->PageEject())
            return status;
        const bool topOffset
            = m_printer->UseDuplexTopOffset(m_mode) != 0 && std::floor(m_context.ImageableTop() * 100.0f) != 0.0f;
        m_verticalPosition = topOffset ? int32_t(m_context.DuplexTopOffset()) : 0;
    }
    m_rowsSent = 0;
    m_verticalAccumulator = 0;
    m_pageHasData = 0;
    return m_context.PensCompatible(1) == 0 ? WarnModeDiffers : StatusOk;
}

} // namespace trak
