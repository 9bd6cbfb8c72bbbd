/*
 * Passes written bytes on to the shared stream sender and reports the full length as consumed,
 * even when a null buffer or a missing sender means that nothing was queued.
 */
#include "GBStreamDataConsumer.h"

#include "GBStreamDataSender.h"

GBStreamDataConsumer::GBStreamDataConsumer(std::shared_ptr<GBStreamDataSender> sender)
    : m_sender(std::move(sender))
{ }

GBStreamDataConsumer::~GBStreamDataConsumer() = default;

uint32_t GBStreamDataConsumer::WriteData(const uint8_t *bytes, uint32_t length)
{
    if (m_sender && bytes && length > 0)
        m_sender->bufferData(reinterpret_cast<const char *>(bytes), length);
    return length;
}

bool GBStreamDataConsumer::IsCancelling()
{
    return m_sender && m_sender->isInCancellingMode();
}
