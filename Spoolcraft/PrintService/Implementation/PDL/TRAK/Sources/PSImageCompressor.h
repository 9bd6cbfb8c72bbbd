#pragma once

#include "Compressor.h"
#include "ModePS0.h"

#include <memory>

namespace trak {

// The base of the PostScript image stages: rows are gathered into images of up to 16 rows,
// coded as a whole, and handed to an ASCII85 stage, whose text is what the pipeline receives.
class PSImageCompressor : public Compressor
{
public:
    static constexpr int32_t kRowsPerImage = 16;

    ~PSImageCompressor() override;

    // Ends the current image and hands its coding on; 0 when no rows were pending (or the image
    // could not be coded), else non-zero.
    virtual int FinishCompress() = 0;

    // An image in progress is finished, so a page's rows never share an image with the rows
    // after a gap or with the next page.
    void Flush() override;
    const uint8_t *TakeOutputRow(int colorType) override;
    uint32_t OutputRowWidth(int colorType) const override;
    Compressor *GetFinalCompressor() override;

    int32_t RowsOfLastImage() const { return m_rowsOfLastImage; }
    void ClearLastImage() { m_rowsOfLastImage = 0; }
    uint32_t ImageWidth() const { return m_imageWidth; }
    int32_t RowsTaken() const { return m_rowsTaken; }

protected:
    PSImageCompressor(SystemServices &services, uint32_t rowBytes);
    // Runs the ASCII85 stage on the image's coding; true when it has output.
    bool HandOn(const uint8_t *bytes, uint32_t size);
    // The answer to a record with nothing to code.
    void Clear();

    std::unique_ptr<ModePS0> m_pNextCompressor;
    int32_t m_rowsTaken = 0;
    int32_t m_rowsOfLastImage = 0;
    uint32_t m_imageWidth = 0;
};

} // namespace trak
