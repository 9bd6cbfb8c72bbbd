#pragma once

#include "PScriptRLE.h"

namespace trak {

// PostScript printers taking images of up to 16 rows, deflated and then ASCII85.
class PScriptFlate : public PScriptRLE
{
public:
    static constexpr int kPrinterType = 38;

    explicit PScriptFlate(SystemServices &services, int unusedFlag = 0, int noProbe = 0);
    ~PScriptFlate() override;

    std::unique_ptr<Processor> MakeCompressor(uint32_t rowBytes) override;
    const char *GetDecoderName() override;
};

} // namespace trak
