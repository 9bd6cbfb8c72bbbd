/*
 * Swaps the run-length stage of PScriptRLE for a deflating one and names the matching decoder for
 * the image dictionary.
 */
#include "PScriptFlate.h"

#include "KitStatus.h"
#include "ModeFlate.h"

#include <new>

namespace trak {

PScriptFlate::PScriptFlate(SystemServices &services, int unusedFlag, int noProbe)
    : PScriptRLE(services, unusedFlag, noProbe)
{ }

PScriptFlate::~PScriptFlate() = default;

std::unique_ptr<Processor> PScriptFlate::MakeCompressor(uint32_t rowBytes)
{
    auto *stage = new (std::nothrow) ModeFlate(m_services, rowBytes);
    // A second, non-owning pointer; the returned unique_ptr owns the stage.
    m_pCompressor = stage;
    return std::unique_ptr<Processor>(stage);
}

const char *PScriptFlate::GetDecoderName()
{
    TRAK_ASSERT(m_pCompressor, "m_pCompressor");
    return "FlateDecode";
}

} // namespace trak
