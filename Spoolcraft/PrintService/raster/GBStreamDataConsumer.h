#pragma once

#include "ITRAKDataConsumer.h"

#include <memory>

class GBStreamDataSender;

// Hands the kit's output bytes to a stream sender, which always takes all of them (waiting while
// its queue is full).
class GBStreamDataConsumer : public trak::ITRAKDataConsumer
{
public:
    explicit GBStreamDataConsumer(std::shared_ptr<GBStreamDataSender> sender);
    ~GBStreamDataConsumer() override;

    uint32_t WriteData(const uint8_t *bytes, uint32_t length) override;
    bool IsCancelling() override;

private:
    std::shared_ptr<GBStreamDataSender> m_sender;
};
