#pragma once

#include "PScriptFlate.h"

namespace trak {

// A PostScript variant with deflated images, its own margins, reverse page order and its own
// media names and tray positions.
class PSOstrum : public PScriptFlate
{
public:
    static constexpr int kPrinterType = 36;

    explicit PSOstrum(SystemServices &services, int unusedFlag = 0, int noProbe = 0);
    ~PSOstrum() override;

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int PageOrder() override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;
};

} // namespace trak
