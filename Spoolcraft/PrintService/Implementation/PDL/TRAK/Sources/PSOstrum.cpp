/*
 * Varies the deflated-image PostScript printer with its own page header, page order and margins.
 */
#include "PSOstrum.h"

#include "HeaderPScriptOstrum.h"

#include <new>

namespace trak {

PSOstrum::PSOstrum(SystemServices &services, int unusedFlag, int noProbe)
    : PScriptFlate(services, unusedFlag, noProbe)
{ }

PSOstrum::~PSOstrum() = default;

std::unique_ptr<Header> PSOstrum::MakeHeader(PrintContext &context)
{
    m_pCompressor = nullptr;
    StartPage();
    return std::unique_ptr<Header>(new (std::nothrow) HeaderPScriptOstrum(*this, context));
}

int PSOstrum::PageOrder()
{
    return -1;
}

int PSOstrum::PrinterMargins(int, float &left, float &right, float &top, float &bottom)
{
    // The same margins for every paper number: 8.5 inch paper keeps 8.5 - 0.32 = 8.18 inches of
    // width.
    left = right = top = bottom = 0.16f;
    return 1;
}

} // namespace trak
