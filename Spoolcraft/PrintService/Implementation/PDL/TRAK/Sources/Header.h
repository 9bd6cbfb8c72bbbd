#pragma once

#include "PrintMode.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace trak {

// PJL's universal exit: leaves any printer language for PJL.
inline constexpr char kUniversalExit[] = "\033%-12345X";

class PrintContext;
class Printer;

// ESC, the text, the number in decimal, the terminator: BuildEscape("*t", 300, 'R') is ESC*t300R.
std::string BuildEscape(std::string_view text, long long number, char terminator);
// ESC & l, the number in decimal, the terminator.
std::string BuildPageEscape(long long number, char terminator);
// The PCL page-size number for a paper of the kit's paper table; 2 (letter) outside it.
int PCLPageSize(int paper);

// The base of the job headers: everything a job writes around its raster rows in the printer's
// language. Built from the print context and its current mode; every byte goes through the
// printer's Send, and each operation stops at the first non-zero status and returns it.
class Header
{
public:
    Header(Printer &printer, PrintContext &context);
    virtual ~Header();
    Header(const Header &) = delete;
    Header &operator=(const Header &) = delete;

    virtual int SendJobHeader() = 0;
    virtual int SendJobEnd();
    virtual int SetRowPosition(int row);
    virtual int PageEject();
    virtual int StartRaster();
    virtual int SendJobStart();

    int SendPageSetup();
    int SendMarginSetup();
    int SendConfigureRasterData();
    int SendRasterSetup();
    void SetMediaTypeEscape(int number);
    void SetQualityEscape(int number);

    int32_t InitialRow() const { return m_initialRow; }
    void SetBlankRowsWanted(int32_t wanted) { m_blankRowsWanted = wanted; }
    int32_t BlankRowsWanted() const { return m_blankRowsWanted; }

    // The prebuilt escapes.
    const std::string &SimpleColorEscape() const { return m_simpleColorEscape; }
    const std::string &MediaTypeEscape() const { return m_mediaTypeEscape; }
    const std::string &PageSizeEscape() const { return m_pageSizeEscape; }
    const std::string &MediaSourceEscape() const { return m_mediaSourceEscape; }
    const std::string &QualityEscape() const { return m_qualityEscape; }

protected:
    int Send(std::string_view bytes);

    int32_t m_initialRow = 0;
    Printer &m_printer;
    PrintContext &m_context;
    const PrintMode *m_mode;
    int32_t m_resolutionX[PrintMode::kPlanes] = {};
    int32_t m_resolutionY[PrintMode::kPlanes] = {};
    int32_t m_inkCount = 0;
    std::string m_simpleColorEscape;
    std::string m_mediaTypeEscape;
    std::string m_pageSizeEscape;
    std::string m_mediaSourceEscape;
    std::string m_qualityEscape;
    int32_t m_blankRowsWanted = 0;
};

} // namespace trak
