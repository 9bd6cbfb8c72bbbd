#pragma once

#include "InkjetHeader.h"
#include "InkjetPrinter.h"

namespace trak {

// Plain PCL3 inkjets with a black and a colour pen (or a photo pen in place of the black one):
// eight modes, pens read as a letter pair, side margins from the paper.
class SelkirkTarn : public InkjetPrinter
{
public:
    static constexpr int kPrinterType = 11;

    explicit SelkirkTarn(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int ReadInstalledPens(int32_t &penType, int query) override;
    int VerifyPens() override;
    int PrinterMargins(int paper, float &left, float &right, float &top, float &bottom) override;

protected:
    // Puts the CMY mode ahead of the KCMY one.
    void SwapColorModes();
};

// A Tarn that always reports its colour pen alone.
class SelkirkRill : public SelkirkTarn
{
public:
    static constexpr int kPrinterType = 12;

    explicit SelkirkRill(SystemServices &services, bool noProbe = false);

    std::unique_ptr<Header> MakeHeader(PrintContext &context) override;
    int ReadInstalledPens(int32_t &penType, int query) override;
};

// A Tarn that prefers its CMY mode.
class SelkirkMoraine : public SelkirkTarn
{
public:
    static constexpr int kPrinterType = 13;

    explicit SelkirkMoraine(SystemServices &services, bool noProbe = false);
};

// Sends the driver configuration except for three-ink modes.
class HeaderTarn : public InkjetHeader
{
public:
    using InkjetHeader::InkjetHeader;
    int SendJobHeader() override;
};

class HeaderRill : public InkjetHeader
{
public:
    using InkjetHeader::InkjetHeader;
    int SendJobHeader() override;
};

} // namespace trak
