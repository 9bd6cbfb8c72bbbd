#pragma once

#include "SystemServices.h"

namespace trak {

// The host's system services: heap blocks, wall-clock time, no device input. Bytes written to the
// device go nowhere until a subclass connects the channel to a real sender.
class DefaultSystemServices : public SystemServices
{
public:
    DefaultSystemServices();
    ~DefaultSystemServices() override;

    void ShowPrinterStatus(int status) override;
    int WaitMilliseconds(uint32_t milliseconds) override;
    int ReadRawDeviceID(uint8_t *buffer, size_t length) override;
    void *AllocateBlock(size_t size) override;
    void ReleaseBlock(void *block) override;
    bool ReadStatusByte(uint8_t &byte) override;
    int ToDevice(const uint8_t *bytes, uint32_t &count) override;
    int ReadFromPrinter(uint8_t *buffer, uint32_t &count) override;
    int64_t CurrentSeconds() override;
    float RaiseToPower(float base, float exponent) override;

    int LastDisplayedStatus() const { return m_lastDisplayedStatus; }
    // Time paused by the services' own waits so far.
    uint64_t WaitedMilliseconds() const { return m_waitedMilliseconds; }

protected:
    // Waits are taken in slices so that a cancel request ends them early.
    static constexpr uint32_t kWaitSlice = 50;
    virtual bool CancelRequested() { return false; }
    // Blocks the calling thread; tests replace it with a clock of their own.
    virtual void Pause(uint32_t milliseconds);

private:
    int m_lastDisplayedStatus = -1;
    uint64_t m_waitedMilliseconds = 0;
    bool m_constructing = false;
};

} // namespace trak
