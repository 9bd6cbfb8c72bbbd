/*
 * By default a stage's widest output row equals its current width.
 */
#include "Processor.h"

namespace trak {

Processor::Processor() = default;
Processor::~Processor() = default;

uint32_t Processor::MaxOutputRowWidth(int colorType) const
{
    return OutputRowWidth(colorType);
}

} // namespace trak
