/*
 * Ties one stream sender to both of its users: the kit, which writes through a consumer wrapped in
 * system services, and a delegate, which gets the sender's events under this class's names.
 * Control calls go straight through to the stream sender. Set the streams before startSending(),
 * and call finishSending() once the last data is queued. The consumer and the services are made on
 * first use and live as long as this object.
 */
#include "TRAKDataSender.h"

#include "ConsumerIOSystemServices.h"
#include "GBStreamDataConsumer.h"

std::shared_ptr<TRAKDataSender> TRAKDataSender::dataSender()
{
    return std::make_shared<TRAKDataSender>();
}

TRAKDataSender::TRAKDataSender()
    : m_streamer(std::make_shared<GBStreamDataSender>())
{ }

TRAKDataSender::~TRAKDataSender()
{
    // The stream sender is shared and may outlive this object, so it must not keep a pointer to
    // it. A delegate that someone else has set since is left alone.
    if (m_streamer->delegate() == this)
        m_streamer->setDelegate(nullptr);
    // The services borrow the consumer: they go first.
    m_systemServices.reset();
    m_consumer.reset();
}

void TRAKDataSender::setInputStream(std::shared_ptr<platform::InputStream> input,
    std::shared_ptr<platform::OutputStream> output, platform::RunLoop *runLoop, const QString &mode)
{
    m_streamer->setInputStream(std::move(input), std::move(output), runLoop, mode);
}

void TRAKDataSender::startSending()
{
    // The delegate is set before the start so that no early event is lost.
    m_streamer->setDelegate(this);
    m_streamer->start();
}

void TRAKDataSender::finishSending()
{
    m_streamer->completeDataParts();
}

void TRAKDataSender::resetStreamsData()
{
    m_streamer->resetStreamsData();
}

void TRAKDataSender::cancelPendingOperations(bool cancelling)
{
    m_streamer->cancelPendingOperations(cancelling);
}

void TRAKDataSender::enterCancelMode()
{
    m_streamer->enterCancelMode();
}

void TRAKDataSender::enterCriticalDataMode()
{
    m_streamer->enterCriticalDataMode();
}

void TRAKDataSender::exitCriticalDataMode()
{
    m_streamer->exitCriticalDataMode();
}

GBStreamDataConsumer *TRAKDataSender::trakConsumer()
{
    // Later calls return the same consumer, which this object owns. The check takes no lock, so
    // the first call must not race with another.
    if (!m_consumer)
        m_consumer = std::make_unique<GBStreamDataConsumer>(m_streamer);
    return m_consumer.get();
}

trak::SystemServices *TRAKDataSender::trakSystemServices()
{
    // The services get a plain pointer to the consumer, which is why trakConsumer() creates it
    // first and the destructor frees it last.
    if (!m_systemServices)
        m_systemServices = std::make_unique<trak::AConsumerIOSystemServices>(trakConsumer());
    return m_systemServices.get();
}

void TRAKDataSender::reportJobState(const QVariantMap &state)
{
    m_streamer->addNotificationMarker(state);
}

void TRAKDataSender::streamDataSenderDidCompleteSending(GBStreamDataSender *)
{
    // The delegate is not owned: whoever sets it must clear it before it is destroyed.
    if (m_delegate)
        m_delegate->dataSenderDidCompleteSending(this);
}

void TRAKDataSender::streamErrorDidOccur(GBStreamDataSender *, const platform::ErrorPtr &error)
{
    if (m_delegate)
        m_delegate->dataSenderErrorDidOccur(this, error);
}

void TRAKDataSender::streamJobNotification(GBStreamDataSender *, const QVariant &info)
{
    if (m_delegate)
        m_delegate->dataSenderJobNotification(this, info);
}

void TRAKDataSender::streamNotResponding(GBStreamDataSender *, double timeout)
{
    if (m_delegate)
        m_delegate->dataSenderNotResponding(this, timeout);
}
