/*
 * Passes bytes from a producer to a consumer through one ordered list of items, with a single
 * mutex guarding the state. Calls that append a part, marker or bracket first flush the small
 * writes gathered so far, and scheduleDataPart() blocks while the byte total is at the limit.
 * nextBuffer() walks the list, and moving on from a finished part gives room back to a blocked
 * producer. Wake-ups go through the notification port, or straight to the delegate when no port is
 * set. reset() drops both port and delegate, so they must be set again after it.
 */
#include "GBStreamDataQueue.h"

GBStreamDataQueue::GBStreamDataQueue() = default;

GBStreamDataQueue::~GBStreamDataQueue()
{
    if (m_notificationPort)
        m_notificationPort->setDelegate(nullptr);
}

void GBStreamDataQueue::setupNotificationsInRunLoop(platform::RunLoop *runLoop, const QString &mode)
{
    std::lock_guard lock(m_mutex);
    // The old port can outlive this pointer, since wakeUp() holds its own reference while posting;
    // without the detach it could still call into this queue.
    if (m_notificationPort)
        m_notificationPort->setDelegate(nullptr);
    m_notificationPort = std::make_shared<GBNotificationPort>(runLoop, mode);
    m_notificationPort->setDelegate(this);
}

void GBStreamDataQueue::setDelegate(GBStreamDataQueueDelegate *delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = delegate;
}

// Expects the lock to be held once, because unlock() releases a single level of the recursive
// mutex. Other threads may change the queue during the call, so callers must not rely on values
// read before it.
void GBStreamDataQueue::wakeUp(std::unique_lock<std::recursive_mutex> &lock, int message, const QVariant &data)
{
    // The copied pointer keeps the port alive if reset() or a new setup replaces it once the lock
    // is open.
    const auto port = m_notificationPort;
    lock.unlock();
    if (port)
        port->notyfy(message, data);
    else
        notificationPortHandleMessage(nullptr, message, data);
    lock.lock();
}

void GBStreamDataQueue::notificationPortHandleMessage(GBNotificationPort *port, int message, const QVariant &data)
{
    Q_UNUSED(port);
    // The delegate is read under the lock but called without it, so a long callback does not shut
    // the producer out.
    GBStreamDataQueueDelegate *delegate = nullptr;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate;
    }
    if (!delegate)
        return;
    switch (message) {
    case NotEmptyMessage:
        delegate->queueNotEmpty(this);
        break;
    case CompletedMessage:
        delegate->queueCompleted(this);
        // setQueueCompleted() sends no data, so toBool() gives false here.
        delegate->queueCleared(this, data.toBool());
        break;
    case ClearedMessage:
        delegate->queueCleared(this, data.toBool());
        break;
    default:
        break;
    }
}

// A null part means the gathered buffer. Both the wait and the wake-up open the lock, so other
// calls can run in the middle of this one.
void GBStreamDataQueue::scheduleDataPart(std::unique_lock<std::recursive_mutex> &lock, const QByteArray *part)
{
    if (part ? part->isEmpty() : (!m_hasBuffer || m_bufferData.isEmpty()))
        return;
    // The total is tested before the part is added, so it can pass the limit by one part: with
    // 2097151 bytes queued, a 4096-byte part still goes in and makes 2101247, and the next one
    // waits. The loop tests again because a wait can end without room.
    while (m_entireDataSize >= MaximumQueuedSize) {
        ++m_waitingProducers;
        m_queueCondition.wait(lock);
        --m_waitingProducers;
    }
    QByteArray data;
    if (part) {
        data = *part;
    } else {
        // A cancel may have dropped the buffer while we waited.
        if (!m_hasBuffer || m_bufferData.isEmpty())
            return;
        data = m_bufferData;
        m_bufferData = QByteArray();
        m_hasBuffer = false;
    }
    m_entireDataSize += data.size();
    m_queue.append({ Item::Data, data, {}, false });
    ++m_entirePartsCount;
    // Exactly one unread part means the consumer had run dry. With 3 parts added and 3 taken, the
    // next gives 4 == 3 + 1 and wakes it; a fifth part sends nothing.
    if (m_entirePartsCount == m_requestedPartsCount + 1)
        wakeUp(lock, NotEmptyMessage);
}

void GBStreamDataQueue::addData(const QByteArray &data)
{
    if (data.isEmpty())
        return;
    std::unique_lock lock(m_mutex);
    // Earlier small writes must go ahead of this part, or the bytes would leave out of order.
    flushBuffer(lock);
    scheduleDataPart(lock, &data);
}

void GBStreamDataQueue::addBuffer(const char *bytes, qint64 length)
{
    if (!bytes || length <= 0)
        return;
    std::unique_lock lock(m_mutex);
    if (!m_hasBuffer) {
        m_bufferData = QByteArray();
        m_bufferData.reserve(InitialBufferCapacity);
        m_hasBuffer = true;
    }
    m_bufferData.append(bytes, length);
    // A write is not split at the threshold: 4000 bytes followed by 500 become one part of 4500.
    if (m_bufferData.size() >= MinimumPartSize)
        flushBuffer(lock);
}

void GBStreamDataQueue::addMarker(const QVariant &marker)
{
    if (!marker.isValid())
        return;
    std::unique_lock lock(m_mutex);
    flushBuffer(lock);
    // Markers count neither as bytes nor as parts and wake nobody; they take effect when
    // nextBuffer() passes them.
    m_queue.append({ Item::Marker, {}, marker, false });
}

void GBStreamDataQueue::enterCriticalDataMode()
{
    std::unique_lock lock(m_mutex);
    flushBuffer(lock);
    m_queue.append({ Item::CriticalMode, {}, {}, true });
}

void GBStreamDataQueue::exitCriticalDataMode()
{
    std::unique_lock lock(m_mutex);
    flushBuffer(lock);
    m_queue.append({ Item::CriticalMode, {}, {}, false });
}

void GBStreamDataQueue::setQueueCompleted(bool completed)
{
    std::unique_lock lock(m_mutex);
    if (!completed) {
        m_queueCompleted = false;
        return;
    }
    // The tail may be shorter than MinimumPartSize, so it has to be flushed before completion is
    // announced.
    flushBuffer(lock);
    m_queueCompleted = true;
    wakeUp(lock, CompletedMessage);
}

bool GBStreamDataQueue::isQueueCompleted() const
{
    std::lock_guard lock(m_mutex);
    return m_queueCompleted;
}

// On entry length holds the most the caller wants, on return what it got. A null pointer with
// hasMoreData true means wait; with false, the queue is finished.
void GBStreamDataQueue::nextBuffer(const char **bytes, qint64 *length, bool *hasMoreData)
{
    std::unique_lock lock(m_mutex);
    const qint64 requested = length ? *length : 0;
    if (!m_hasCurrentPart || m_currentDataPartPosition >= m_currentDataPart.size()) {
        QByteArray next;
        bool found = false;
        while (!m_queue.isEmpty()) {
            Item item = m_queue.takeFirst();
            if (item.type == Item::Marker) {
                if (m_delegate)
                    m_delegate->queueReachedMarker(this, item.marker);
            } else if (item.type == Item::CriticalMode) {
                m_inCriticalDataMode = item.critical;
            } else if (item.type == Item::Data) {
                if (item.data.isEmpty())
                    continue;
                next = item.data;
                found = true;
                ++m_requestedPartsCount;
                break;
            }
        }
        // A finished part counts towards the total until now, because its bytes were still lent
        // out and could be rejected.
        if (m_hasCurrentPart)
            decreaseSize(m_currentDataPart.size());
        m_currentDataPart = next;
        m_hasCurrentPart = found;
        m_currentDataPartPosition = 0;
    }
    if (m_hasCurrentPart) {
        // Parts are not joined: a 5000-byte part read in portions of 4096 gives 4096, then 904.
        const qint64 n = std::max<qint64>(0, std::min(requested, m_currentDataPart.size() - m_currentDataPartPosition));
        if (bytes)
            *bytes = m_currentDataPart.constData() + m_currentDataPartPosition;
        if (length)
            *length = n;
        m_currentDataPartPosition += n;
        // True even with the last bytes; the end shows only on the following call.
        if (hasMoreData)
            *hasMoreData = true;
        return;
    }
    if (bytes)
        *bytes = nullptr;
    if (length)
        *length = 0;
    if (hasMoreData)
        *hasMoreData = !m_queueCompleted;
}

void GBStreamDataQueue::rejectBufferData(qint64 count)
{
    std::lock_guard lock(m_mutex);
    // If 4096 bytes were handed out and 1000 written, a count of 3096 moves the position back to
    // 1000. A count reaching before the part's start is ignored.
    if (m_hasCurrentPart && count >= 0 && count <= m_currentDataPartPosition)
        m_currentDataPartPosition -= count;
}

void GBStreamDataQueue::decreaseSize(qint64 count)
{
    const qint64 before = m_entireDataSize;
    m_entireDataSize = std::max<qint64>(0, m_entireDataSize - count);
    // Notifies only when the total drops below the limit: 2099200 less 4096 is 2095104, which
    // frees a producer.
    if (before >= MaximumQueuedSize && m_entireDataSize < MaximumQueuedSize)
        m_queueCondition.notify_one();
}

void GBStreamDataQueue::setSize(qint64 size)
{
    if (size >= m_entireDataSize)
        m_entireDataSize = size;
    else
        decreaseSize(m_entireDataSize - size);
}

void GBStreamDataQueue::removeAllData(bool cancelling)
{
    std::unique_lock lock(m_mutex);
    m_bufferData = QByteArray();
    m_hasBuffer = false;

    // The walk starts from the mode at the read position, because the bracket that opened it has
    // already left the list.
    bool state = m_inCriticalDataMode;
    QList<Item> kept;
    for (const Item &item : std::as_const(m_queue)) {
        if (item.type == Item::CriticalMode)
            state = item.critical;
        else if (state)
            kept.append(item);
    }
    m_queue.clear();
    // Kept items get one new pair of brackets: part A, enter, part B, exit, part C becomes enter,
    // part B, exit. The closing bracket is left out if the critical run is still open.
    if (!kept.isEmpty()) {
        m_queue.append({ Item::CriticalMode, {}, {}, true });
        m_queue.append(kept);
        if (!state)
            m_queue.append({ Item::CriticalMode, {}, {}, false });
    }
    qint64 dataItems = 0;
    qint64 size = m_hasCurrentPart ? m_currentDataPart.size() : 0;
    for (const Item &item : std::as_const(m_queue)) {
        if (item.type == Item::Data) {
            ++dataItems;
            size += item.data.size();
        }
    }
    // Dropped parts must leave the count too, or the one-unread-part test in scheduleDataPart()
    // would stop matching.
    m_entirePartsCount = m_requestedPartsCount + dataItems;
    setSize(size);
    m_inCriticalDataMode = state;
    m_inCancellingMode = cancelling;
    wakeUp(lock, ClearedMessage, !m_queue.isEmpty());
}

void GBStreamDataQueue::enterCancelMode()
{
    std::lock_guard lock(m_mutex);
    m_inCancellingMode = true;
}

bool GBStreamDataQueue::isInCancellingMode() const
{
    std::lock_guard lock(m_mutex);
    return m_inCancellingMode;
}

bool GBStreamDataQueue::isInCriticalDataMode() const
{
    std::lock_guard lock(m_mutex);
    return m_inCriticalDataMode;
}

void GBStreamDataQueue::reset()
{
    std::lock_guard lock(m_mutex);
    if (m_notificationPort)
        m_notificationPort->setDelegate(nullptr);
    m_notificationPort.reset();
    m_queue.clear();
    m_bufferData = QByteArray();
    m_hasBuffer = false;
    m_requestedPartsCount = 0;
    m_entirePartsCount = 0;
    decreaseSize(m_entireDataSize);
    // Wake every waiting producer: the queue starts over.
    m_queueCondition.notify_all();
    m_queueCompleted = false;
    m_currentDataPart = QByteArray();
    m_hasCurrentPart = false;
    m_currentDataPartPosition = 0;
    m_inCriticalDataMode = false;
    m_inCancellingMode = false;
    m_delegate = nullptr;
}

qint64 GBStreamDataQueue::entireDataSize() const
{
    std::lock_guard lock(m_mutex);
    return m_entireDataSize;
}

bool GBStreamDataQueue::isProducerWaiting() const
{
    std::lock_guard lock(m_mutex);
    return m_waitingProducers > 0;
}

qint64 GBStreamDataQueue::requestedPartsCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requestedPartsCount;
}
