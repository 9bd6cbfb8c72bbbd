#pragma once

#include <cstdint>
#include <string>

namespace trak {

// What the kit reads out of an IEEE 1284 device ID: the model, the status-format level and the
// device status text.
struct ParsedDeviceID
{
    std::string model;
    int32_t level = 0;
    std::string statusText;
};

// The printer's pair of I/O capabilities handed to SystemServices::ConfigureChannel.
struct IOMode
{
    bool deviceID = false;
    bool statusByte = false;
};

} // namespace trak
