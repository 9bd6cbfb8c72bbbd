/*
 * Sends PostScript images of several rows, each coded as a unit. MakeHeader clears the state of
 * the previous job, MakeCompressor then creates the image stage and keeps a pointer to it, and the
 * size queries and FlushData read the finished image's dimensions through that pointer. An image
 * leaves either through SendRasterRow or, when it has to be ended early, through FinishCompress
 * followed by FlushPendingImage.
 */
#include "PScriptRLE.h"

#include "HeaderPScriptRLE.h"
#include "KitStatus.h"
#include "ModeRLE.h"
#include "TextSearch.h"

#include <algorithm>
#include <new>
#include <string>

namespace trak {

namespace {

constexpr uint32_t kLineLength = 80;

} // namespace

PScriptRLE::PScriptRLE(SystemServices &services, int unusedFlag, int noProbe)
    : PScript(services, unusedFlag, noProbe)
{ }

PScriptRLE::~PScriptRLE() = default;

std::unique_ptr<Header> PScriptRLE::MakeHeader(PrintContext &context)
{
    // The previous job's stages are gone.
    m_pCompressor = nullptr;
    StartPage();
    return std::unique_ptr<Header>(new (std::nothrow) HeaderPScriptRLE(*this, context));
}

std::unique_ptr<Processor> PScriptRLE::MakeCompressor(uint32_t rowBytes)
{
    auto *stage = new (std::nothrow) ModeRLE(m_services, rowBytes);
    m_pCompressor = stage;
    return std::unique_ptr<Processor>(stage);
}

int PScriptRLE::FlushPendingImage()
{
    TRAK_ASSERT(m_pCompressor, "m_pCompressor");
    // The text lies in the last stage's buffer and is sent from there, so FinishCompress has to
    // come first.
    const Compressor *last = m_pCompressor->GetFinalCompressor();
    return FlushData(last->OutputBuffer(), last->OutputSize());
}

int PScriptRLE::FinishCompress()
{
    // A job whose pipeline was never built has nothing pending.
    return m_pCompressor ? m_pCompressor->FinishCompress() : 0;
}

int PScriptRLE::GetRasterHeigh()
{
    TRAK_ASSERT(m_pCompressor, "m_pCompressor");
    return m_pCompressor->RowsOfLastImage();
}

uint32_t PScriptRLE::GetRasterWidth()
{
    TRAK_ASSERT(m_pCompressor, "m_pCompressor");
    return m_pCompressor->ImageWidth();
}

const char *PScriptRLE::GetDecoderName()
{
    TRAK_ASSERT(m_pCompressor, "m_pCompressor");
    return "RunLengthDecode";
}

int PScriptRLE::SkipRows(int rows)
{
    // Rows are added up until an image is sent: after a 16 row image and 5 skipped rows,
    // NextImageOffset gives 21.
    if (rows > 0)
        m_skippedRows += rows;
    return StatusOk;
}

int PScriptRLE::SendRasterRow(const RowPlanes &row, bool)
{
    const uint8_t *data = row.row[RowPlanes::kColor];
    return FlushData(data, data ? row.size[RowPlanes::kColor] : 0);
}

int PScriptRLE::FlushData(const uint8_t *data, uint32_t size)
{
    // Read before ClearLastImage resets it, since it becomes part of the next image's offset
    // below.
    const int32_t height = GetRasterHeigh();
    const std::string dictionary = "<<\n/ImageType 1\n/Width " + DecimalText(GetRasterWidth()) + "\n/Height "
        + DecimalText(height) + "\n/BitsPerComponent 8\n/ImageMatrix [-1 0 0 1 0 0]\n"
        + "/DataSource currentfile /ASCII85Decode filter /" + GetDecoderName() + " filter\n"
        + "/MultipleDataSources false\n/Decode [0 1 0 1 0 1]\n>>\nimage\n";
    Send(dictionary.c_str());
    if (data && size > 0) {
        std::string lines;
        // Room for one line break per started 80 bytes: 200 bytes go out as lines of 80, 80 and
        // 40, and 200 + 2 + 1 = 203 covers the three breaks.
        lines.reserve(size + size / kLineLength + 1);
        for (uint32_t at = 0; at < size; at += kLineLength) {
            lines.append(reinterpret_cast<const char *>(data) + at, std::min(kLineLength, size - at));
            lines.push_back('\n');
        }
        Send(reinterpret_cast<const uint8_t *>(lines.data()), uint32_t(lines.size()));
    }
    const int status = Send("\r\n~>\r\n");
    m_previousImageRows = height;
    m_skippedRows = 0;
    m_pCompressor->ClearLastImage();
    return status;
}

} // namespace trak
