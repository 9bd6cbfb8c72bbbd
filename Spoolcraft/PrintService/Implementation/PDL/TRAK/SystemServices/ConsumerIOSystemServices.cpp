/*
 * Passes device output to a borrowed consumer and asks it about cancellation.
 */
#include "ConsumerIOSystemServices.h"

#include "KitStatus.h"

namespace trak {

AConsumerIOSystemServices::AConsumerIOSystemServices(ITRAKDataConsumer *consumer)
    : fDataConsumer(consumer)
{ }

AConsumerIOSystemServices::~AConsumerIOSystemServices() = default;

int AConsumerIOSystemServices::ToDevice(const uint8_t *bytes, uint32_t &count)
{
    TRAK_ASSERT(fDataConsumer, "fDataConsumer");
    const uint32_t taken = count > 0 ? fDataConsumer->WriteData(bytes, count) : 0;
    // Leaves in count the bytes not taken: 100 offered and 60 taken leave 40. A larger reported
    // number leaves 0 instead of wrapping.
    count -= taken < count ? taken : count;
    return StatusOk;
}

bool AConsumerIOSystemServices::CancelRequested()
{
    return fDataConsumer && fDataConsumer->IsCancelling();
}

} // namespace trak
