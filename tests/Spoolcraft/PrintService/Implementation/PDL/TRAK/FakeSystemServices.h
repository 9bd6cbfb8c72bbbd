#pragma once

#include "KitStatus.h"
#include "SystemServices.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace traktest {

// Paper indices of the kit's paper table.
inline constexpr int kLetter = 0;
inline constexpr int kA4 = 1;
inline constexpr int kPhoto4x6 = 3;

// The bytes as a string, for comparing with what a printer was sent.
inline std::string ByteString(std::initializer_list<int> bytes)
{
    std::string text;
    for (int byte : bytes)
        text.push_back(char(byte));
    return text;
}

// System services for the kit's tests: captures every byte sent to the device, answers waits and
// device ID reads from a script, and counts the blocks it hands out.
class FakeSystemServices : public trak::SystemServices
{
public:
    FakeSystemServices();
    ~FakeSystemServices() override;

    // Runs the device probe against the script set so far.
    int RunProbe() { return ProbeDevice(); }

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
    int FlushChannel() override;

    // A device ID as the channel gives it: two big-endian length bytes (counting themselves), then
    // the text.
    static std::string WithLengthBytes(const std::string &text);
    // Device ID reads answer these texts in turn (length bytes added).
    void AnswerDeviceIDs(const std::vector<std::string> &texts);
    // The same, and the device is probed with the first; the probe's status.
    int ScriptDeviceIDs(const std::vector<std::string> &texts);
    // ScriptDeviceIDs with "MFG:NQ;MDL:<model>;VSTATUS:<pens>;" for each of pens.
    int ScriptPenFields(const std::string &model, const std::vector<std::string> &pens);

    // Script: device ID reads answer these in turn, the last one again once the queue is down to
    // it; none gives StatusNoDeviceID.
    std::deque<std::string> deviceIDs;
    // Script: wait answers in turn; when empty, cancelAfterWaits decides (-1 never cancels).
    std::deque<int> waitAnswers;
    int cancelAfterWaits = -1;
    // Script: the status byte, when the channel has one.
    std::optional<uint8_t> statusByte;
    // Script: how many bytes each ToDevice call takes (all when empty).
    std::deque<uint32_t> acceptCounts;
    int toDeviceStatus = trak::StatusOk;
    // Allocations of these sizes fail.
    std::set<size_t> failAllocationSizes;

    // The clock: moved on by every wait (and by tests, for time spent elsewhere).
    int64_t nowMilliseconds = 0;
    // Script: the time each device ID read takes on that clock.
    int64_t deviceIDReadMilliseconds = 0;

    // Record.
    std::string written;
    std::vector<uint32_t> writeSizes;
    std::vector<int> shownStatuses;
    std::vector<uint32_t> waits;
    int deviceIDReads = 0;
    int flushes = 0;
    size_t liveBlocks = 0;

private:
    std::set<void *> m_blocks;
};

} // namespace traktest
