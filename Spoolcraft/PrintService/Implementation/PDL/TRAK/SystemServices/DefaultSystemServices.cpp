#include "DefaultSystemServices.h"

#include "KitStatus.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace trak {

DefaultSystemServices::DefaultSystemServices()
{
    // Runs with this class's own operations: without a device ID reader the services start
    // without a probed printer and the caller selects one. Its waits end at once: nothing can be
    // read or cancelled yet, and callers construct services on their main thread.
    m_constructing = true;
    ProbeDevice();
    m_constructing = false;
}

DefaultSystemServices::~DefaultSystemServices() = default;

void DefaultSystemServices::ShowPrinterStatus(int status)
{
    m_lastDisplayedStatus = status;
}

int DefaultSystemServices::WaitMilliseconds(uint32_t milliseconds)
{
    if (m_constructing)
        return 0;
    uint32_t left = milliseconds;
    while (!CancelRequested()) {
        if (left == 0)
            return 0;
        const uint32_t slice = std::min(left, kWaitSlice);
        m_waitedMilliseconds += slice;
        Pause(slice);
        left -= slice;
    }
    return 1;
}

void DefaultSystemServices::Pause(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int DefaultSystemServices::ReadRawDeviceID(uint8_t *, size_t)
{
    return StatusNoDeviceID;
}

void *DefaultSystemServices::AllocateBlock(size_t size)
{
    return size > 0 ? std::malloc(size) : nullptr;
}

void DefaultSystemServices::ReleaseBlock(void *block)
{
    if (block)
        std::free(block);
}

bool DefaultSystemServices::ReadStatusByte(uint8_t &byte)
{
    byte = 0;
    return false;
}

int DefaultSystemServices::ToDevice(const uint8_t *, uint32_t &count)
{
    count = 0;
    return StatusOk;
}

int DefaultSystemServices::ReadFromPrinter(uint8_t *, uint32_t &count)
{
    count = 0;
    return StatusNoDeviceInput;
}

int64_t DefaultSystemServices::CurrentSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

float DefaultSystemServices::RaiseToPower(float base, float exponent)
{
    return std::pow(base, exponent);
}

} // namespace trak
