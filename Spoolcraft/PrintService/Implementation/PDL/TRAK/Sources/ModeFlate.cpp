/*
 * Gathers RGB rows into images of kRowsPerImage rows, deflates each image as one zlib stream and
 * hands the result to a second compressor. The first row of an image opens the stream and the last
 * one finishes it; rows in between are accepted without output being ready. The deflated buffer is
 * sized in advance for a whole image, because nothing empties it midway.
 */
#include "ModeFlate.h"

#include "KitStatus.h"
#include "Pipeline.h"
#include "SystemServices.h"

#include <algorithm>
#include <new>

namespace trak {

namespace {

// Room beyond zlib's bound for one pass, for the rows going in one by one.
constexpr uint32_t kDeflateSlack = 64;

} // namespace

ModeFlate::ModeFlate(SystemServices &services, uint32_t rowBytes)
    : PSImageCompressor(services, rowBytes)
{
    if (m_status != StatusOk)
        return;
    // A throwaway stream is opened just to ask zlib for the largest size a full image can deflate
    // to.
    z_stream probe {};
    if (deflateInit(&probe, Z_DEFAULT_COMPRESSION) != Z_OK) {
        m_status = StatusOutOfMemory;
        return;
    }
    const uLong bound = deflateBound(&probe, uLong(kRowsPerImage) * rowBytes);
    deflateEnd(&probe);
    // Keeps the cast to 32 bits and the added slack from overflowing.
    if (bound > UINT32_MAX / 4) {
        m_status = StatusOutOfMemory;
        return;
    }
    m_deflatedCapacity = uint32_t(bound) + kDeflateSlack;
    m_deflated = static_cast<uint8_t *>(services.AllocateBlock(m_deflatedCapacity));
    if (!m_deflated) {
        m_status = StatusOutOfMemory;
        return;
    }
    // The next stage takes the whole deflated image as a single row, so its capacity is that of
    // the deflated buffer.
    m_pNextCompressor.reset(new (std::nothrow) ModePS0(services, m_deflatedCapacity, false));
    if (!m_pNextCompressor)
        m_status = StatusOutOfMemory;
    else if (m_pNextCompressor->ConstructionStatus() != StatusOk)
        m_status = m_pNextCompressor->ConstructionStatus();
}

ModeFlate::~ModeFlate()
{
    EndStream();
    if (m_deflated)
        m_services.ReleaseBlock(m_deflated);
}

void ModeFlate::EndStream()
{
    // The flag makes repeated calls harmless, as deflateEnd must not run on a stream that is not
    // open.
    if (m_streamOpen)
        deflateEnd(&m_stream);
    m_streamOpen = false;
}

bool ModeFlate::Process(const RowPlanes *input)
{
    if (!input || Plane() == RowPlanes::kBlack || !input->row[RowPlanes::kColor] || !m_deflated) {
        Clear();
        return false;
    }
    Keep(*input);
    const uint32_t n = std::min(input->size[RowPlanes::kColor], m_rowCapacity);
    m_imageWidth = n / 3;
    if (m_rowsTaken == 0) {
        EndStream();
        m_stream = z_stream {};
        if (deflateInit(&m_stream, Z_DEFAULT_COMPRESSION) != Z_OK) {
            // Rows that cannot be coded fail the job rather than go missing.
            if (m_link)
                m_link->SetStatus(StatusOutOfMemory);
            return false;
        }
        m_streamOpen = true;
        m_stream.next_out = m_deflated;
        m_stream.avail_out = m_deflatedCapacity;
    }
    // zlib's input pointer is not const by default, but deflate does not write through it.
    m_stream.next_in = const_cast<Bytef *>(input->row[RowPlanes::kColor]);
    m_stream.avail_in = n;
    deflate(&m_stream, Z_NO_FLUSH);
    ++m_rowsTaken;
    // True is returned even when no image is complete; m_ready tells whether there is output.
    m_ready = m_rowsTaken >= kRowsPerImage ? FinishCompress() != 0 : false;
    return true;
}

int ModeFlate::FinishCompress()
{
    if (m_rowsTaken == 0)
        return 0;
    // Z_STREAM_END shows that the whole image fitted; any other result counts as failure and hands
    // nothing on. The size is read before EndStream closes the stream.
    const bool ended = m_streamOpen && deflate(&m_stream, Z_FINISH) == Z_STREAM_END;
    m_outputSize = ended ? uint32_t(m_stream.total_out) : 0;
    EndStream();
    // The row count is saved before being cleared, and cleared on failure too, so the next row
    // opens a new stream.
    m_rowsOfLastImage = m_rowsTaken;
    m_rowsTaken = 0;
    if (!ended)
        return 0;
    return HandOn(m_deflated, m_outputSize) ? 1 : 0;
}

} // namespace trak
