/*
 * Plays the printer channel, the clock and the allocator for the tests. Tests fill the public
 * script members, the overrides use them up and add to the record members, and the tests compare
 * those afterwards. Time moves only when a wait, a device ID read or a test changes
 * nowMilliseconds, so timeouts run without sleeping. The script has to be set before the probe
 * runs.
 */
#include "FakeSystemServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace traktest {

FakeSystemServices::FakeSystemServices() = default;

FakeSystemServices::~FakeSystemServices()
{
    // Only blocks not yet released are left in the set, so none is freed twice.
    for (void *block : m_blocks)
        std::free(block);
}

std::string FakeSystemServices::WithLengthBytes(const std::string &text)
{
    // A text of 300 bytes gives 302, sent as 0x01 0x2E.
    const size_t length = text.size() + 2;
    std::string raw;
    raw.push_back(char((length >> 8) & 0xFF));
    raw.push_back(char(length & 0xFF));
    return raw + text;
}

void FakeSystemServices::AnswerDeviceIDs(const std::vector<std::string> &texts)
{
    deviceIDs.clear();
    for (const std::string &text : texts)
        deviceIDs.push_back(WithLengthBytes(text));
}

int FakeSystemServices::ScriptDeviceIDs(const std::vector<std::string> &texts)
{
    AnswerDeviceIDs(texts);
    return RunProbe();
}

int FakeSystemServices::ScriptPenFields(const std::string &model, const std::vector<std::string> &pens)
{
    std::vector<std::string> texts;
    for (const std::string &field : pens)
        texts.push_back("MFG:NQ;MDL:" + model + ";VSTATUS:" + field + ";");
    return ScriptDeviceIDs(texts);
}

void FakeSystemServices::ShowPrinterStatus(int status)
{
    shownStatuses.push_back(status);
}

int FakeSystemServices::WaitMilliseconds(uint32_t milliseconds)
{
    waits.push_back(milliseconds);
    nowMilliseconds += milliseconds;
    if (!waitAnswers.empty()) {
        const int answer = waitAnswers.front();
        waitAnswers.pop_front();
        return answer;
    }
    // This wait is already in the list, so a value of 2 lets two waits pass and cancels from the
    // third on. Waits answered by the script count too.
    return cancelAfterWaits >= 0 && int(waits.size()) > cancelAfterWaits ? 1 : 0;
}

int FakeSystemServices::ReadRawDeviceID(uint8_t *buffer, size_t length)
{
    ++deviceIDReads;
    nowMilliseconds += deviceIDReadMilliseconds;
    if (deviceIDs.empty())
        return trak::StatusNoDeviceID;
    // A copy, because pop_front destroys the queued string before its bytes are used.
    const std::string raw = deviceIDs.front();
    if (deviceIDs.size() > 1)
        deviceIDs.pop_front();
    std::memcpy(buffer, raw.data(), std::min(raw.size(), length));
    return trak::StatusOk;
}

void *FakeSystemServices::AllocateBlock(size_t size)
{
    // Refused sizes return before anything is recorded, so liveBlocks does not change.
    if (size == 0 || failAllocationSizes.count(size))
        return nullptr;
    void *block = std::malloc(size);
    m_blocks.insert(block);
    liveBlocks = m_blocks.size();
    return block;
}

void FakeSystemServices::ReleaseBlock(void *block)
{
    if (!block)
        return;
    if (m_blocks.erase(block) == 0)
        std::abort(); // not one of ours: a double or foreign release
    std::free(block);
    liveBlocks = m_blocks.size();
}

bool FakeSystemServices::ReadStatusByte(uint8_t &byte)
{
    byte = statusByte.value_or(0);
    return statusByte.has_value();
}

int FakeSystemServices::ToDevice(const uint8_t *bytes, uint32_t &count)
{
    // On return count holds the bytes not taken: 10 offered with 4 accepted leaves 6.
    uint32_t take = count;
    if (!acceptCounts.empty()) {
        take = std::min(count, acceptCounts.front());
        acceptCounts.pop_front();
    }
    written.append(reinterpret_cast<const char *>(bytes), take);
    writeSizes.push_back(take);
    count -= take;
    return toDeviceStatus;
}

int FakeSystemServices::ReadFromPrinter(uint8_t *, uint32_t &count)
{
    count = 0;
    return trak::StatusNoDeviceInput;
}

int64_t FakeSystemServices::CurrentSeconds()
{
    return nowMilliseconds / 1000;
}

float FakeSystemServices::RaiseToPower(float base, float exponent)
{
    return std::pow(base, exponent);
}

int FakeSystemServices::FlushChannel()
{
    ++flushes;
    return trak::StatusOk;
}

} // namespace traktest
