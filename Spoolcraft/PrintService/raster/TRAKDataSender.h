#pragma once

#include "GBStreamDataSender.h"

#include <QtCore/QVariant>

#include <memory>

class GBStreamDataConsumer;
class TRAKDataSender;
namespace trak {
class AConsumerIOSystemServices;
class SystemServices;
} // namespace trak

// The stream events of a raster job, under the data sender's names; every method is optional.
class TRAKDataSenderDelegate
{
public:
    virtual ~TRAKDataSenderDelegate() = default;
    virtual void dataSenderDidCompleteSending(TRAKDataSender *sender) { Q_UNUSED(sender); }
    virtual void dataSenderErrorDidOccur(TRAKDataSender *sender, const platform::ErrorPtr &error)
    {
        Q_UNUSED(sender);
        Q_UNUSED(error);
    }
    virtual void dataSenderJobNotification(TRAKDataSender *sender, const QVariant &info)
    {
        Q_UNUSED(sender);
        Q_UNUSED(info);
    }
    virtual void dataSenderNotResponding(TRAKDataSender *sender, double timeout)
    {
        Q_UNUSED(sender);
        Q_UNUSED(timeout);
    }
};

// Connects the kit's output to a stream sender: one per print context. The kit writes through
// trakSystemServices() on the rendering thread; the sender's events come back on its run loop.
class TRAKDataSender : private GBStreamDataSenderDelegate
{
public:
    static std::shared_ptr<TRAKDataSender> dataSender();
    TRAKDataSender();
    ~TRAKDataSender() override;
    TRAKDataSender(const TRAKDataSender &) = delete;
    TRAKDataSender &operator=(const TRAKDataSender &) = delete;

    const std::shared_ptr<GBStreamDataSender> &streamer() const { return m_streamer; }
    void setDelegate(TRAKDataSenderDelegate *delegate) { m_delegate = delegate; }
    TRAKDataSenderDelegate *delegate() const { return m_delegate; }

    void setInputStream(std::shared_ptr<platform::InputStream> input, std::shared_ptr<platform::OutputStream> output,
        platform::RunLoop *runLoop = nullptr, const QString &mode = {});
    void startSending();
    void finishSending();
    void resetStreamsData();
    void cancelPendingOperations(bool cancelling);
    void enterCancelMode();
    void enterCriticalDataMode();
    void exitCriticalDataMode();

    GBStreamDataConsumer *trakConsumer();
    trak::SystemServices *trakSystemServices();

    // The dictionary comes back through dataSenderJobNotification once the bytes queued before
    // it have been taken for writing.
    void reportJobState(const QVariantMap &state);

private:
    void streamDataSenderDidCompleteSending(GBStreamDataSender *sender) override;
    void streamErrorDidOccur(GBStreamDataSender *sender, const platform::ErrorPtr &error) override;
    void streamJobNotification(GBStreamDataSender *sender, const QVariant &info) override;
    void streamNotResponding(GBStreamDataSender *sender, double timeout) override;

    std::shared_ptr<GBStreamDataSender> m_streamer;
    std::unique_ptr<GBStreamDataConsumer> m_consumer;
    std::unique_ptr<trak::AConsumerIOSystemServices> m_systemServices;
    TRAKDataSenderDelegate *m_delegate = nullptr;
};
