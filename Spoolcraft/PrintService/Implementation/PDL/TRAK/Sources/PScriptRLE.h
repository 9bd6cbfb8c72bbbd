#pragma once

#include "PScript.h"

namespace trak {

class PSImageCompressor;

// PostScript printers taking images of up to 16 rows, run-length coded and then ASCII85.
class PScriptRLE : public PScript
{
public:
    static constexpr int kPrinterType = 37;

    explicit PScriptRLE(SystemServices &services, int unusedFlag = 0, int noProbe = 0);
    ~PScriptRLE() override;

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    int FlushPendingImage() override;
    int FinishCompress() override;
    int GetRasterHeigh() override;
    int SkipRows(int rows) override;
    int SendRasterRow(const RowPlanes &row, bool lastPlane) override;

    virtual uint32_t GetRasterWidth();
    virtual const char *GetDecoderName();

    // Sends one image: its dictionary, the coded data in lines of 80 characters and the end
    // marker; the image is then done.
    int FlushData(const uint8_t *data, uint32_t size);

    // How far down the next image goes: the height of the image drawn before it on this page and
    // the rows skipped since.
    int32_t NextImageOffset() const { return m_previousImageRows + m_skippedRows; }
    // A new page: its first image is drawn at the top.
    void StartPage()
    {
        m_previousImageRows = 0;
        m_skippedRows = 0;
    }

protected:
    // The job's image stage (owned by the job), set by MakeCompressor.
    PSImageCompressor *m_pCompressor = nullptr;

private:
    int32_t m_previousImageRows = 0;
    int32_t m_skippedRows = 0;
};

} // namespace trak
