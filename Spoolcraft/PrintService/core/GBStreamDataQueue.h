#pragma once

#include "GBNotificationPort.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QVariant>

#include <condition_variable>
#include <memory>
#include <mutex>

class GBStreamDataQueue;

// The consumer of a stream data queue; every callback is optional.
class GBStreamDataQueueDelegate
{
public:
    virtual ~GBStreamDataQueueDelegate() = default;
    // A data part waits where none did.
    virtual void queueNotEmpty(GBStreamDataQueue *queue) { Q_UNUSED(queue); }
    virtual void queueCompleted(GBStreamDataQueue *queue) { Q_UNUSED(queue); }
    virtual void queueCleared(GBStreamDataQueue *queue, bool hasMoreData)
    {
        Q_UNUSED(queue);
        Q_UNUSED(hasMoreData);
    }
    // The read position reached a marker. Called with the queue's lock held: the receiver must
    // not call back into the queue.
    virtual void queueReachedMarker(GBStreamDataQueue *queue, const QVariant &marker)
    {
        Q_UNUSED(queue);
        Q_UNUSED(marker);
    }
};

// The thread-safe queue between a job's producer and the sender that writes its bytes. Small
// writes are gathered into parts of at least 4096 bytes; parts, markers and critical-data
// brackets stay in order; bytes are handed out without copying; the producer waits while
// 2 MiB or more are queued; a cancel keeps only the critical bytes.
class GBStreamDataQueue : private GBNotificationPortDelegate
{
public:
    static constexpr qint64 MaximumQueuedSize = 2097152;
    static constexpr qint64 MinimumPartSize = 4096;
    static constexpr qint64 InitialBufferCapacity = 5120;

    enum Message { NotEmptyMessage = 0, CompletedMessage = 1, ClearedMessage = 2 };

    GBStreamDataQueue();
    ~GBStreamDataQueue() override;
    GBStreamDataQueue(const GBStreamDataQueue &) = delete;
    GBStreamDataQueue &operator=(const GBStreamDataQueue &) = delete;

    // Wake-ups then reach the delegate on that run loop's thread.
    void setupNotificationsInRunLoop(platform::RunLoop *runLoop, const QString &mode);
    void setDelegate(GBStreamDataQueueDelegate *delegate);

    // Producer side; may wait while the queue is full.
    void addData(const QByteArray &data);
    void addBuffer(const char *bytes, qint64 length);
    void addMarker(const QVariant &marker);
    void enterCriticalDataMode();
    void exitCriticalDataMode();
    void setQueueCompleted(bool completed);
    bool isQueueCompleted() const;

    // Consumer side. The bytes stay valid until the next call on the queue.
    void nextBuffer(const char **bytes, qint64 *length, bool *hasMoreData);
    // Takes back bytes handed out but not written.
    void rejectBufferData(qint64 count);

    // Drops every queued item that is not critical; the part being written is kept.
    void removeAllData(bool cancelling);
    void enterCancelMode();
    bool isInCancellingMode() const;
    bool isInCriticalDataMode() const;
    void reset();

    qint64 entireDataSize() const;
    // Whether a producer is waiting for room.
    bool isProducerWaiting() const;
    // Data parts the consumer has taken since the last reset.
    qint64 requestedPartsCount() const;

private:
    struct Item
    {
        enum Type { Data, Marker, CriticalMode } type;
        QByteArray data;
        QVariant marker;
        bool critical = false;
    };

    void notificationPortHandleMessage(GBNotificationPort *port, int message, const QVariant &data) override;
    void scheduleDataPart(std::unique_lock<std::recursive_mutex> &lock, const QByteArray *part);
    void flushBuffer(std::unique_lock<std::recursive_mutex> &lock) { scheduleDataPart(lock, nullptr); }
    void decreaseSize(qint64 count);
    void setSize(qint64 size);
    // Sends the wake-up outside the lock.
    void wakeUp(std::unique_lock<std::recursive_mutex> &lock, int message, const QVariant &data = {});

    mutable std::recursive_mutex m_mutex;
    std::condition_variable_any m_queueCondition;
    std::shared_ptr<GBNotificationPort> m_notificationPort;
    QList<Item> m_queue;
    QByteArray m_bufferData;
    bool m_hasBuffer = false;
    bool m_queueCompleted = false;
    QByteArray m_currentDataPart;
    bool m_hasCurrentPart = false;
    qint64 m_currentDataPartPosition = 0;
    bool m_inCriticalDataMode = false;
    bool m_inCancellingMode = false;
    GBStreamDataQueueDelegate *m_delegate = nullptr;
    qint64 m_entireDataSize = 0;
    qint64 m_requestedPartsCount = 0;
    qint64 m_entirePartsCount = 0;
    int m_waitingProducers = 0;
};
