#pragma once

#include "PSImageCompressor.h"

#include <zlib.h>

namespace trak {

// Images of up to 16 rows deflated as one zlib stream (PostScript's FlateDecode), then ASCII85.
class ModeFlate : public PSImageCompressor
{
public:
    ModeFlate(SystemServices &services, uint32_t rowBytes);
    ~ModeFlate() override;

    bool Process(const RowPlanes *input) override;
    int FinishCompress() override;

private:
    void EndStream();

    z_stream m_stream {};
    bool m_streamOpen = false;
    uint8_t *m_deflated = nullptr;
    uint32_t m_deflatedCapacity = 0;
};

} // namespace trak
