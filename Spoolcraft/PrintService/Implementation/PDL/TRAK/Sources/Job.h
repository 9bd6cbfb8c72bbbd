#pragma once

#include "PrintMode.h"
#include "RowPlanes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace trak {

class Halftoner;
class Header;
class Pipeline;
class PrintContext;
class Printer;
class Processor;
class RasterSender;
class Scaler;
class SystemServices;

// One print job on a print context: takes the raster one row at a time (24-bit RGB with an
// optional 1-bit black row) and turns it into the printer's byte stream through the stages the
// current print mode asks for. Blank rows are not sent; they become one skip before the next
// inked row. Creation sends the job header, destruction ends the job.
class Job
{
public:
    explicit Job(PrintContext &context);
    ~Job();
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;

    int ConstructionStatus() const { return m_status; }
    // rgb: input-width pixels of 3 bytes; black: one bit a pixel, most significant first. Both null
    // is a blank row.
    int PushRasterRow(const uint8_t *black, const uint8_t *rgb);
    int ClosePage();

    // The raster sender's step to the next output row: the header is told where it prints.
    int AdvanceRow();

    Header *JobHeader() const { return m_header.get(); }
    const Scaler *ScalerStage() const { return m_scaler.get(); }
    int32_t VerticalStep() const { return m_verticalStep; }
    int32_t VerticalPosition() const { return m_verticalPosition; }

private:
    class StageThread;
    class HalftonedRows;
    int BuildPipeline();
    int AppendStage(Processor *stage);
    // Runs a record through the stages (both parts when the colour stages have a thread).
    int RunRows(const RowPlanes &input);
    int FlushRows();
    // Hands the rows the colour stages finished to the stages after them, in order.
    int DrainStageThread(bool all);

    int m_status = 0;
    PrintContext &m_context;
    SystemServices &m_services;
    Printer *m_printer;
    PrintMode *m_mode;
    std::unique_ptr<Pipeline> m_pipeline;
    // With a stage thread, the stages before the halftoner run there; m_pipeline holds the rest.
    std::unique_ptr<Pipeline> m_headPipeline;
    // The heads of the other stage threads' parts.
    std::vector<std::unique_ptr<Pipeline>> m_ownHeads;
    std::unique_ptr<StageThread> m_stageThread;
    // With halftoning on the stage threads: their rows for the stages after them.
    std::unique_ptr<HalftonedRows> m_halftonedRows;
    // The rows the halftoners took since the last flush.
    uint16_t m_halftoneRows = 0;
    // The first failure of the stages after the stage threads.
    int m_stageStatus = 0;
    std::unique_ptr<RasterSender> m_rasterSender;
    std::unique_ptr<Halftoner> m_halftoner;
    std::unique_ptr<Processor> m_colorMatcher;
    std::unique_ptr<Scaler> m_scaler;
    std::unique_ptr<Processor> m_compressor;
    std::unique_ptr<Processor> m_blackCompressor;
    std::unique_ptr<Processor> m_rowFilter;
    std::unique_ptr<Header> m_header;
    uint32_t m_verticalAccumulator = 0;
    int32_t m_verticalStep = 1000;
    int32_t m_blankRows = 0;
    int32_t m_rowsSent = 0;
    uint8_t *m_whiteRow = nullptr;
    uint8_t *m_blackRow = nullptr;
    // RGB rows of a black-only printer's one-ink mode, made neutral.
    uint8_t *m_neutralRow = nullptr;
    int32_t m_verticalPosition = 0;
    int32_t m_pageHasData = 0;
    int32_t m_resolutionRatio = 1;
    int32_t m_rowMultipliers[PrintMode::kPlanes] = { 1, 1, 1, 1, 1, 1 };
    uint32_t m_scaledWidth = 0;
    uint32_t m_inputWidth = 0;
};

} // namespace trak
