#pragma once

#include <cstdint>

namespace trak {

// Where a job's output bytes go when the host, not the kit, owns the channel to the printer.
class ITRAKDataConsumer
{
public:
    // Returns the number of bytes taken.
    virtual uint32_t WriteData(const uint8_t *bytes, uint32_t length) = 0;
    // Whether the output is being cancelled.
    virtual bool IsCancelling() = 0;
    virtual ~ITRAKDataConsumer() = default;
};

} // namespace trak
