#pragma once

#include "GBStreamDataQueue.h"

#include "platform/Error.h"
#include "platform/Scheduler.h"
#include "platform/SocketStream.h"

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <memory>

class GBStreamDataSender;

// What a sender tells; every callback is optional and comes on the sender's thread.
class GBStreamDataSenderDelegate
{
public:
    virtual ~GBStreamDataSenderDelegate() = default;
    virtual void streamConnectionOpened(GBStreamDataSender *sender) { Q_UNUSED(sender); }
    virtual void streamDataSenderDidCompleteSending(GBStreamDataSender *sender) { Q_UNUSED(sender); }
    // The connection is already closed.
    virtual void streamErrorDidOccur(GBStreamDataSender *sender, const platform::ErrorPtr &error)
    {
        Q_UNUSED(sender);
        Q_UNUSED(error);
    }
    // Every byte queued before the marker has been taken for writing. Called with the queue's
    // lock held: do not call the sender's producer or cancel operations from here.
    virtual void streamJobNotification(GBStreamDataSender *sender, const QVariant &info)
    {
        Q_UNUSED(sender);
        Q_UNUSED(info);
    }
    virtual void streamNotResponding(GBStreamDataSender *sender, double timeout)
    {
        Q_UNUSED(sender);
        Q_UNUSED(timeout);
    }
};

// Writes a job's bytes to a printer over a stream pair: a producer on its own thread hands it
// bytes, parts and markers; it writes them on its run loop's thread as fast as the printer takes
// them, throttles the producer at 2 MiB queued, drains the printer's replies, watches the
// connection with timers and winds a cancelled job down when the printer goes silent.
class GBStreamDataSender : private GBStreamDataQueueDelegate, private platform::StreamDelegate
{
public:
    static constexpr qint64 WritePortion = 4096;
    static constexpr qint64 ReadPortion = 2048;
    static constexpr std::chrono::milliseconds OperationTimerInterval { 3000 };
    static constexpr std::chrono::milliseconds PostOperationTimerInterval { 5000 };
    static constexpr double IdleKickSeconds = 2.0;
    static constexpr double NotRespondingSeconds = 30.0;
    // The silence after which every sender reports the printer not responding:
    // NotRespondingSeconds unless changed (the print command's tests shorten it).
    static double notRespondingAfter();
    static void setNotRespondingAfter(double seconds);
    static constexpr double CancelWindDownSeconds = 5.0;
    static constexpr double SilenceSeconds = 5.0;

    GBStreamDataSender();
    ~GBStreamDataSender() override;
    GBStreamDataSender(const GBStreamDataSender &) = delete;
    GBStreamDataSender &operator=(const GBStreamDataSender &) = delete;

    void setDelegate(GBStreamDataSenderDelegate *delegate) { m_delegate = delegate; }
    GBStreamDataSenderDelegate *delegate() const { return m_delegate; }

    // Null run loop: the calling thread's; empty mode: the default one. Never refused.
    bool setInputStream(std::shared_ptr<platform::InputStream> input, std::shared_ptr<platform::OutputStream> output,
        platform::RunLoop *runLoop = nullptr, const QString &mode = {});
    void start();
    void stop() { closeConnection(); }
    void closeConnection();
    void resetStreamsData();

    // Producer side, from any thread.
    void bufferData(const char *bytes, qint64 length) { m_queue.addBuffer(bytes, length); }
    void addDataPart(const QByteArray &data) { m_queue.addData(data); }
    void addNotificationMarker(const QVariant &info);
    void completeDataParts() { m_queue.setQueueCompleted(true); }
    void enterCriticalDataMode() { m_queue.enterCriticalDataMode(); }
    void exitCriticalDataMode() { m_queue.exitCriticalDataMode(); }
    void cancelPendingOperations(bool cancelling) { m_queue.removeAllData(cancelling); }
    void enterCancelMode();
    bool isInCancellingMode() const { return m_queue.isInCancellingMode(); }

    const GBStreamDataQueue &queue() const { return m_queue; }

private:
    void streamHandleEvent(platform::Stream *stream, int events) override;
    void queueNotEmpty(GBStreamDataQueue *queue) override;
    void queueCompleted(GBStreamDataQueue *queue) override;
    void queueCleared(GBStreamDataQueue *queue, bool hasMoreData) override;
    void queueReachedMarker(GBStreamDataQueue *queue, const QVariant &marker) override;
    void operationTimerFired();
    void postOperationTimerFired();

    void writeNextPortion();
    void closeOutputStream();
    void closeInputStream();
    void handleStreamError(platform::Stream *stream);
    void reportError(platform::ErrorPtr error);
    void reportSendingComplete();
    void stampOperation();
    double secondsSinceLastOperation() const;

    GBStreamDataSenderDelegate *m_delegate = nullptr;
    platform::RunLoop *m_runLoop = nullptr;
    QString m_runLoopMode;
    GBStreamDataQueue m_queue;
    QDateTime m_lastOperationDate;
    std::unique_ptr<platform::Timer> m_operationTimer;
    bool m_waitingForData = false;
    std::shared_ptr<platform::InputStream> m_input;
    std::shared_ptr<platform::OutputStream> m_output;
    std::unique_ptr<platform::Timer> m_postOperationTimer;
    // The output stream drained a completed queue and was closed.
    bool m_outputDrained = false;
};
