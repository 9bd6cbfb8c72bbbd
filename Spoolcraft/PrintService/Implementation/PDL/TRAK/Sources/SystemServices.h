#pragma once

#include "ParsedDeviceID.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace trak {

class DeviceRegistry;

// The kit's only window on its host: memory, time, the byte channel to the printer, the busy
// wait that also reports cancellation, and the printer status display. Owns the device registry.
//
// Device IDs cross into the kit as plain text ("MFG:...;MDL:...;"): the raw channel read may carry
// the two IEEE 1284 length bytes, which FetchDeviceID removes, so every other kit operation sees
// the same form.
class SystemServices
{
public:
    static constexpr size_t kDeviceIDLength = 512;
    static constexpr uint32_t kOutputBufferSize = 4096;

    virtual ~SystemServices();
    SystemServices(const SystemServices &) = delete;
    SystemServices &operator=(const SystemServices &) = delete;

    virtual int FlushChannel();
    virtual int SpareChannelHook();
    virtual void ShowPrinterStatus(int status) = 0;
    // 1 when the job is to be cancelled, else 0.
    virtual int WaitMilliseconds(uint32_t milliseconds) = 0;
    // Reads the device ID as the channel gives it (normally two length bytes, then the text).
    virtual int ReadRawDeviceID(uint8_t *buffer, size_t length) = 0;
    virtual void *AllocateBlock(size_t size) = 0;
    virtual void ReleaseBlock(void *block) = 0;
    virtual int QueryPrinterReady();
    virtual bool ReadStatusByte(uint8_t &byte) = 0;
    // count: bytes to write on entry, bytes left unsent on return.
    virtual int ToDevice(const uint8_t *bytes, uint32_t &count) = 0;
    virtual int ReadFromPrinter(uint8_t *buffer, uint32_t &count) = 0;
    virtual int ReadPortStatus(int32_t &value);
    virtual int64_t CurrentSeconds() = 0;
    virtual float RaiseToPower(float base, float exponent) = 0;
    virtual void ConfigureChannel(IOMode mode, const char *familyName);
    virtual void *AllocateBytes(size_t size);
    virtual void ReleaseBytes(void *block);

    // Reads a device ID as plain text. query 0: the ID probed at creation (length must be at least
    // 512); query 1: a fresh read from the channel, up to 20 attempts.
    int FetchDeviceID(std::string &deviceID, size_t length, int query);
    // A fresh read (query 1) that replaces the stored device ID when it succeeds.
    int RefreshDeviceID();

    int ConstructionStatus() const { return m_status; }
    bool HasDeviceID() const { return m_deviceIDAvailable; }
    bool HasStatus() const { return m_statusAvailable; }
    // The host cancels jobs inside the printer by the PJL job name, so the laser families name
    // every job, whether or not the printer's replies can be read.
    void SetJobNaming(bool on) { m_jobNaming = on; }
    bool JobNaming() const { return m_jobNaming; }
    // The stored device ID text.
    const std::string &DeviceID() const { return m_deviceID; }
    // Model, status-format level and status text of the probed device ID; the model becomes the
    // family name once a printer is selected.
    ParsedDeviceID &Probe() { return m_probe; }
    const ParsedDeviceID &Probe() const { return m_probe; }
    const std::string &ModelName() const { return m_probe.model; }
    int32_t StatusFormatLevel() const { return m_probe.level; }
    uint32_t OutputBufferSize() const { return m_outputBufferSize; }
    DeviceRegistry &Registry() { return *m_registry; }

protected:
    SystemServices();
    // Tries to read and parse the printer's device ID over the channel; the result becomes the
    // construction status. Subclasses whose channel is ready after their own construction call
    // it again.
    int ProbeDevice();

private:
    friend class BoundedWait;
    int ReadDeviceIDOnce(std::string &deviceID, size_t length);

    int m_status = 0;
    bool m_deviceIDAvailable = false;
    bool m_statusAvailable = false;
    bool m_jobNaming = false;
    std::string m_deviceID;
    uint32_t m_outputBufferSize = kOutputBufferSize;
    std::unique_ptr<DeviceRegistry> m_registry;
    ParsedDeviceID m_probe;
    // Deadline of the open bounded waits on the services' clock, -1 when none is open.
    int64_t m_waitDeadline = -1;
};

// The device ID text of a raw channel read: without the two IEEE 1284 length bytes when they are
// there (the first byte is a control character), cut at the first NUL byte.
std::string DeviceIDText(const uint8_t *raw, size_t length);

// A wait on the printer or the user that must end: its deadline is the limit (ten minutes by
// default) from its start on the services' clock, so time spent outside its own waits (device ID
// reads, say) counts too. A bounded wait made while another is open keeps the earlier deadline,
// so limits met one after another within one scope do not add up. Once Spent() the caller gives
// up.
class BoundedWait
{
public:
    static constexpr uint32_t kDefaultLimit = 10 * 60 * 1000;

    explicit BoundedWait(SystemServices &services, uint32_t limit = kDefaultLimit);
    ~BoundedWait();
    BoundedWait(const BoundedWait &) = delete;
    BoundedWait &operator=(const BoundedWait &) = delete;

    // 1 when the job is to be cancelled, else 0.
    int Wait(uint32_t milliseconds) { return m_services.WaitMilliseconds(milliseconds); }
    bool Spent() const { return m_services.CurrentSeconds() >= m_deadline; }

private:
    SystemServices &m_services;
    int64_t m_deadline = 0;
    int64_t m_outerDeadline = -1;
};

} // namespace trak
