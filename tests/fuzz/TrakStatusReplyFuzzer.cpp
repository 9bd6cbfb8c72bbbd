// What a printer answers on its channel while a job prints: PJL status replies ("@PJL USTATUS
// JOB ... NAME ... CODE ..."), the status text of its device ID and its status byte. The input is
// all of them at once: byte 0 is the status byte, byte 1 picks the family, the rest is both the
// device ID and the reply to a status read. Every family's status reading must stay inside the
// reply and answer a display status, never crash or wait without end.
#include "CNColor.h"
#include "CNMono.h"
#include "DefaultSystemServices.h"
#include "KitStatus.h"
#include "PCLm.h"
#include "PJLStatus.h"
#include "PScript.h"
#include "RBHazel.h"
#include "RBSpruce.h"
#include "RBSpruceVIP.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// Answers every device ID and status read with the reply; cancels after a few waits so that no
// retry loop of the kit runs long.
class StatusReplyServices : public trak::DefaultSystemServices
{
public:
    StatusReplyServices(const uint8_t *reply, size_t size, uint8_t statusByte)
        : m_reply(reply)
        , m_size(size)
        , m_statusByte(statusByte)
    {
        ProbeDevice();
    }

    int WaitMilliseconds(uint32_t) override { return ++m_waits > 6 ? 1 : 0; }
    int ReadRawDeviceID(uint8_t *buffer, size_t length) override
    {
        if (m_size > 0)
            std::memcpy(buffer, m_reply, std::min(length, m_size));
        return trak::StatusOk;
    }
    bool ReadStatusByte(uint8_t &byte) override
    {
        byte = m_statusByte;
        return true;
    }
    int ReadFromPrinter(uint8_t *buffer, uint32_t &count) override
    {
        const uint32_t given = uint32_t(std::min<size_t>(count, m_size));
        if (given > 0)
            std::memcpy(buffer, m_reply, given);
        count = given;
        return trak::StatusOk;
    }

private:
    const uint8_t *m_reply;
    size_t m_size;
    uint8_t m_statusByte;
    int m_waits = 0;
};

std::unique_ptr<trak::Printer> statusReplyPrinter(int family, trak::SystemServices &services)
{
    switch (family % 7) {
    case 0:
        return std::make_unique<trak::PCLm>(services);
    case 1:
        return std::make_unique<trak::CNColor>(services);
    case 2:
        return std::make_unique<trak::CNMono>(services);
    case 3:
        return std::make_unique<trak::PScript>(services);
    case 4:
        return std::make_unique<trak::RBHazel>(services);
    case 5:
        return std::make_unique<trak::RBSpruce>(services);
    default:
        return std::make_unique<trak::RBSpruceVIP>(services);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t statusByte = data[0];
    const int family = data[1];
    const uint8_t *reply = data + 2;
    const size_t replySize = size - 2;

    StatusReplyServices services(reply, replySize, statusByte);
    // The laser families' reply reader on its own, for this job and for another one.
    (void)trak::PJLStatus::Evaluate(services, statusByte, 1);
    (void)trak::PJLStatus::Evaluate(services, statusByte, UINT64_MAX);

    const auto printer = statusReplyPrinter(family, services);
    (void)printer->EvaluateStatus(statusByte);
    (void)printer->CoverOpen(statusByte);
    return 0;
}
