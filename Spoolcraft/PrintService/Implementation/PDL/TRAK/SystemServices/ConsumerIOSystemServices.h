#pragma once

#include "DefaultSystemServices.h"
#include "ITRAKDataConsumer.h"

namespace trak {

// System services of a job whose device is a data consumer: the output goes to the consumer and
// the busy wait reports the consumer's cancellation.
class AConsumerIOSystemServices : public DefaultSystemServices
{
public:
    // The consumer is borrowed and must outlive the services.
    explicit AConsumerIOSystemServices(ITRAKDataConsumer *consumer);
    ~AConsumerIOSystemServices() override;

    int ToDevice(const uint8_t *bytes, uint32_t &count) override;

protected:
    bool CancelRequested() override;

private:
    ITRAKDataConsumer *fDataConsumer = nullptr;
};

} // namespace trak
