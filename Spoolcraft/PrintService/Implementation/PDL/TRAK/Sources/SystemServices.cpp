/*
 * Supplies the default behaviour of the host services and the search for the printer's device ID.
 * ProbeDevice clears what is known, tests the status byte, then reads the ID through
 * FetchDeviceID, which repeats ReadDeviceIDOnce until a usable text arrives, the attempts run out
 * or the user cancels. The two availability flags record what the channel can do, and
 * ConfigureChannel can later only switch them off. BoundedWait keeps waiting loops finite through
 * a deadline stored in the services.
 */
#include "SystemServices.h"

#include "DeviceRegistry.h"
#include "KitStatus.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace trak {

namespace {

constexpr int kDeviceIDAttempts = 20;

// Both a maker and a model key are required, each in its short or long spelling; a text with only
// one of them counts as no ID.
bool HasMakerAndModel(std::string_view text)
{
    const bool maker
        = text.find("MFG:") != std::string_view::npos || text.find("MANUFACTURER:") != std::string_view::npos;
    const bool model = text.find("MDL:") != std::string_view::npos || text.find("MODEL:") != std::string_view::npos;
    return maker && model;
}

} // namespace

std::string DeviceIDText(const uint8_t *raw, size_t length)
{
    if (!raw)
        return {};
    size_t start = 0;
    // Text starts with a printable character, while the high length byte is small: a length of 300
    // arrives as 0x01 0x2C, and both bytes are skipped.
    if (length >= 2 && raw[0] < 0x20)
        start = 2;
    const auto *begin = raw + start;
    const auto *end = std::find(begin, raw + length, uint8_t(0));
    return std::string(reinterpret_cast<const char *>(begin), size_t(end - begin));
}

SystemServices::SystemServices()
    : m_registry(std::make_unique<DeviceRegistry>())
{ }

// Defined here because destroying m_registry needs the complete DeviceRegistry type, which the
// header only declares.
SystemServices::~SystemServices() = default;

int SystemServices::FlushChannel()
{
    return StatusOk;
}

int SystemServices::SpareChannelHook()
{
    return StatusOk;
}

int SystemServices::QueryPrinterReady()
{
    uint8_t byte = 0;
    // An unreadable status gives 1, the same answer as an unlisted byte. ProbeDevice goes on
    // waiting only while the answer is 0.
    if (!m_statusAvailable || !ReadStatusByte(byte))
        return 1;
    return (byte == 0xC0 || byte == 0xC8 || byte == 0xF8) ? 0 : 1;
}

int SystemServices::ReadPortStatus(int32_t &value)
{
    value = 0;
    return StatusNotImplemented;
}

void SystemServices::ConfigureChannel(IOMode mode, const char *familyName)
{
    m_statusAvailable = m_statusAvailable && mode.statusByte;
    m_deviceIDAvailable = m_deviceIDAvailable && mode.deviceID;
    if (familyName)
        m_probe.model = familyName;
}

void *SystemServices::AllocateBytes(size_t size)
{
    return AllocateBlock(size);
}

void SystemServices::ReleaseBytes(void *block)
{
    ReleaseBlock(block);
}

int SystemServices::ReadDeviceIDOnce(std::string &deviceID, size_t length)
{
    std::vector<uint8_t> raw(length, 0);
    if (ReadRawDeviceID(raw.data(), raw.size()) != StatusOk)
        return StatusNoDeviceID;
    // Two zero length bytes announce an empty ID.
    if (raw[0] == 0 && raw[1] == 0)
        return StatusNoDeviceID;
    std::string text = DeviceIDText(raw.data(), raw.size());
    if (!HasMakerAndModel(text))
        return StatusNoDeviceID;
    deviceID = std::move(text);
    return StatusOk;
}

int SystemServices::FetchDeviceID(std::string &deviceID, size_t length, int query)
{
    if (length < 3)
        return StatusSystemError;
    // From here on a failed call leaves the caller's string empty, not holding an older ID.
    deviceID.clear();
    if (query == 0) {
        if (length < kDeviceIDLength)
            return StatusSystemError;
        deviceID = m_deviceID;
        return StatusOk;
    }
    if (query != 1)
        return StatusSystemError;
    for (int attempt = 0; attempt < kDeviceIDAttempts; ++attempt) {
        if (ReadDeviceIDOnce(deviceID, length) == StatusOk)
            return StatusOk;
        // Twenty failed attempts add up to about two seconds of waiting, besides the reads
        // themselves.
        if (WaitMilliseconds(100) == 1)
            return StatusCancelled;
    }
    return StatusNoDeviceID;
}

int SystemServices::RefreshDeviceID()
{
    std::string fresh;
    const int status = FetchDeviceID(fresh, kDeviceIDLength, 1);
    // The fresh ID is read into a local, so a failed read leaves the stored one as it was.
    if (status == StatusOk)
        m_deviceID = std::move(fresh);
    return status;
}

// Only cancellation makes the probe fail. A printer that gives no ID still yields StatusOk, and
// callers must ask HasDeviceID to tell the difference.
int SystemServices::ProbeDevice()
{
    m_deviceIDAvailable = false;
    m_statusAvailable = false;
    m_deviceID.clear();
    m_probe = {};

    uint8_t byte = 0;
    if (ReadStatusByte(byte))
        m_statusAvailable = true;

    std::string deviceID;
    int status = FetchDeviceID(deviceID, kDeviceIDLength, 1);
    if (status == StatusCancelled)
        return m_status = StatusCancelled;
    if (status != StatusOk) {
        if (!m_statusAvailable || QueryPrinterReady() == 1)
            return m_status = StatusOk;
        // Without an ID but with a listed status byte, the printer is polled every half second
        // until the byte changes or the time limit passes, and the ID is then tried once more.
        BoundedWait wait(*this);
        while (QueryPrinterReady() == 0 && !wait.Spent()) {
            ShowPrinterStatus(8);
            if (wait.Wait(500) == 1)
                return m_status = StatusCancelled;
        }
        ShowPrinterStatus(0);
        if (WaitMilliseconds(2000) == 1)
            return m_status = StatusCancelled;
        status = FetchDeviceID(deviceID, kDeviceIDLength, 1);
        if (status != StatusOk)
            return m_status = (status == StatusCancelled ? StatusCancelled : StatusOk);
    }
    m_deviceID = deviceID;
    m_deviceIDAvailable = true;
    if (DeviceRegistry::ParseDeviceID(m_deviceID, m_probe) != StatusOk) {
        // The text stays in m_deviceID although it could not be parsed; only the flag and the
        // parsed fields are withdrawn.
        m_deviceIDAvailable = false;
        m_probe = {};
    }
    return m_status = StatusOk;
}

BoundedWait::BoundedWait(SystemServices &services, uint32_t limit)
    : m_services(services)
    , m_outerDeadline(services.m_waitDeadline)
{
    // The clock counts whole seconds, so the limit is rounded up: 1500 milliseconds become 2
    // seconds.
    const int64_t own = services.CurrentSeconds() + (int64_t(limit) + 999) / 1000;
    m_deadline = m_outerDeadline >= 0 ? std::min(m_outerDeadline, own) : own;
    services.m_waitDeadline = m_deadline;
}

BoundedWait::~BoundedWait()
{
    // Restoring the outer deadline relies on nested waits ending in reverse order, as scoped
    // objects do.
    m_services.m_waitDeadline = m_outerDeadline;
}

} // namespace trak
