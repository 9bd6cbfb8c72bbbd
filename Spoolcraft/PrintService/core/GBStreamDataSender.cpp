/*
 * Drives a stream pair from the queue. Space events, queue wake-ups and the idle timer all end in
 * writeNextPortion(), which moves at most one portion per call. Bytes written, replies read and
 * queue clearings stamp a shared time, and the timers measure silence from it. When a completed
 * queue runs dry the output is closed, while the input stays open until the printer closes or
 * falls silent; only then is completion reported. setInputStream() must come before start(), and
 * closing releases the streams, so a restart needs both again.
 */
#include "GBStreamDataSender.h"

#include "platform/Bundle.h"

#include <atomic>

namespace {

const QString TypeKey = QStringLiteral("type");
const QString InfoKey = QStringLiteral("info");
const QString NotificationType = QStringLiteral("notification");

// Stands in when a stream fails without an error of its own, and when the printer closes before
// the job has drained.
platform::ErrorPtr connectionLostError()
{
    return std::make_shared<platform::Error>(platform::Error::POSIXDomain, 32,
        QVariantMap { { platform::Error::LocalizedDescriptionKey,
            platform::localizedString(QStringLiteral("cCommunicationWithPrinterLostTryAgain")) } });
}

// One value shared by all senders and read on each timer tick, so a change also reaches senders
// already running.
std::atomic<double> &streamSenderNotRespondingAfter()
{
    static std::atomic<double> seconds { GBStreamDataSender::NotRespondingSeconds };
    return seconds;
}

} // namespace

double GBStreamDataSender::notRespondingAfter()
{
    return streamSenderNotRespondingAfter().load();
}

void GBStreamDataSender::setNotRespondingAfter(double seconds)
{
    streamSenderNotRespondingAfter().store(seconds);
}

GBStreamDataSender::GBStreamDataSender() = default;

GBStreamDataSender::~GBStreamDataSender()
{
    closeConnection();
    // closeConnection() resets the queue only while an output stream exists, so the delegate is
    // cleared here for the other case.
    m_queue.setDelegate(nullptr);
}

bool GBStreamDataSender::setInputStream(std::shared_ptr<platform::InputStream> input,
    std::shared_ptr<platform::OutputStream> output, platform::RunLoop *runLoop, const QString &mode)
{
    m_input = std::move(input);
    m_output = std::move(output);
    m_runLoop = runLoop ? runLoop : platform::RunLoop::current();
    m_runLoopMode = mode.isEmpty() ? QStringLiteral("kCFRunLoopDefaultMode") : mode;
    return true;
}

void GBStreamDataSender::stampOperation()
{
    m_lastOperationDate = platform::Scheduler::current().now();
}

double GBStreamDataSender::secondsSinceLastOperation() const
{
    // Before the first stamp the silence counts as zero, so no timeout can fire.
    if (!m_lastOperationDate.isValid())
        return 0;
    return double(m_lastOperationDate.msecsTo(platform::Scheduler::current().now())) / 1000.0;
}

void GBStreamDataSender::start()
{
    // Must come before the delegate and port are set below, since reset() drops both. It also
    // discards whatever was queued before start().
    m_queue.reset();
    m_outputDrained = false;
    m_waitingForData = false;
    if (m_output) {
        m_output->setDelegate(this);
        m_output->open();
    }
    if (!m_operationTimer || !m_operationTimer->isValid()) {
        m_operationTimer = std::make_unique<platform::Timer>(
            OperationTimerInterval, true, [this] { operationTimerFired(); }, m_runLoop);
        m_operationTimer->start();
    }
    stampOperation();
    if (m_input) {
        m_input->setDelegate(this);
        m_input->open();
    }
    m_queue.setDelegate(this);
    m_queue.setupNotificationsInRunLoop(m_runLoop, m_runLoopMode);
}

void GBStreamDataSender::closeConnection()
{
    closeOutputStream();
    closeInputStream();
    m_runLoop = nullptr;
    m_runLoopMode.clear();
}

void GBStreamDataSender::resetStreamsData()
{
    m_input.reset();
    m_output.reset();
    m_runLoop = nullptr;
    m_runLoopMode.clear();
}

void GBStreamDataSender::addNotificationMarker(const QVariant &info)
{
    if (!info.isValid())
        return;
    m_queue.addMarker(QVariantMap { { TypeKey, NotificationType }, { InfoKey, info } });
}

void GBStreamDataSender::enterCancelMode()
{
    // Cancel wind-down counts from this request. If the printer had already been silent for 20
    // seconds, the old stamp would let the next tick close the connection at once.
    stampOperation();
    m_queue.enterCancelMode();
}

// Streams

void GBStreamDataSender::streamHandleEvent(platform::Stream *stream, int events)
{
    if ((events & platform::Stream::OpenCompleted) && m_output && stream == m_output.get()) {
        if (m_delegate)
            m_delegate->streamConnectionOpened(this);
        stampOperation();
    }
    // Runs ahead of the end check, so a last call that finds the queue finished can still mark the
    // job as drained.
    if (events & platform::Stream::HasSpaceAvailable)
        writeNextPortion();
    if (events & platform::Stream::EndEncountered) {
        // The printer closed its side. Only a drained job is complete; bytes still waiting
        // will never arrive.
        const bool drained = m_outputDrained || !m_output;
        closeInputStream();
        if (drained) {
            reportSendingComplete();
        } else {
            closeConnection();
            reportError(connectionLostError());
        }
        return;
    }
    if ((events & platform::Stream::HasBytesAvailable) && m_input && stream == m_input.get()) {
        // Replies are read and discarded; they matter as a sign of life that pushes the silence
        // limits back.
        char scratch[ReadPortion];
        const qint64 n = m_input->read(scratch, ReadPortion);
        if (n < 0) {
            handleStreamError(stream);
            return;
        }
        stampOperation();
    }
    if (events & platform::Stream::ErrorOccurred)
        handleStreamError(stream);
}

void GBStreamDataSender::writeNextPortion()
{
    if (!m_output || m_output->status() != platform::Stream::Open || !m_output->hasSpaceAvailable())
        return;
    const char *bytes = nullptr;
    qint64 length = WritePortion;
    bool hasMoreData = false;
    m_queue.nextBuffer(&bytes, &length, &hasMoreData);
    if (bytes && length > 0) {
        m_waitingForData = false;
        const qint64 written = m_output->write(bytes, length);
        // Only bytes the printer took count as movement; a full socket must not look alive.
        if (written > 0)
            stampOperation();
        if (written < 0) {
            handleStreamError(m_output.get());
            return;
        }
        // The queue has already moved past the whole portion, so the unwritten rest goes back:
        // 1000 written of 4096 returns 3096, and a write of 0 returns everything.
        if (written < length)
            m_queue.rejectBufferData(length - written);
        return;
    }
    if (hasMoreData) {
        // The silence is now the producer's, so operationTimerFired() must not blame the printer
        // for it.
        m_waitingForData = true;
        return;
    }
    closeOutputStream();
    // Set after the close because m_output is gone by now; a later end of the input then counts as
    // success.
    m_outputDrained = true;
    if (m_input) {
        if (!m_postOperationTimer || !m_postOperationTimer->isValid()) {
            m_postOperationTimer = std::make_unique<platform::Timer>(
                PostOperationTimerInterval, true, [this] { postOperationTimerFired(); }, m_runLoop);
            m_postOperationTimer->start();
        }
    } else {
        reportSendingComplete();
    }
}

void GBStreamDataSender::operationTimerFired()
{
    // Tries a write even without a stream event, so a stalled transfer can pick up again.
    if (secondsSinceLastOperation() > IdleKickSeconds)
        writeNextPortion();
    // Measured anew, because the write above may just have stamped.
    const double t = secondsSinceLastOperation();
    if (m_queue.isInCancellingMode()) {
        // With ticks 3 seconds apart, a printer silent since one tick passes at 3 and is closed at
        // 6. A cancelled job ends as complete, not as an error.
        if (t > CancelWindDownSeconds) {
            closeConnection();
            reportSendingComplete();
        }
    } else if (t > notRespondingAfter() && !m_waitingForData && m_delegate) {
        m_delegate->streamNotResponding(this, t);
    }
}

void GBStreamDataSender::postOperationTimerFired()
{
    // Each reply restarts the wait. If one comes 1 second after draining, the tick at 5 sees 4
    // seconds of silence and the tick at 10 sees 9, which completes the job.
    if (secondsSinceLastOperation() > SilenceSeconds) {
        closeInputStream();
        reportSendingComplete();
    }
}

// Queue

void GBStreamDataSender::queueNotEmpty(GBStreamDataQueue *queue)
{
    Q_UNUSED(queue);
    writeNextPortion();
}

void GBStreamDataSender::queueCompleted(GBStreamDataQueue *queue)
{
    Q_UNUSED(queue);
    writeNextPortion();
}

void GBStreamDataSender::queueCleared(GBStreamDataQueue *queue, bool hasMoreData)
{
    Q_UNUSED(queue);
    // Gives the printer a fresh silence period after a cancel, before any critical bytes that were
    // kept go out.
    stampOperation();
    if (hasMoreData)
        writeNextPortion();
}

// Runs inside nextBuffer(), called from writeNextPortion(), so it must not start another write.
void GBStreamDataSender::queueReachedMarker(GBStreamDataQueue *queue, const QVariant &marker)
{
    Q_UNUSED(queue);
    const QVariantMap map = marker.toMap();
    if (map.value(TypeKey).toString() == NotificationType && map.value(InfoKey).isValid() && m_delegate)
        m_delegate->streamJobNotification(this, map.value(InfoKey));
}

// Closing and errors

void GBStreamDataSender::closeOutputStream()
{
    if (m_operationTimer)
        m_operationTimer->invalidate();
    if (m_output) {
        // Detached before closing, so that the close cannot bring an event back into this object.
        m_output->setDelegate(nullptr);
        m_output->close();
        m_output.reset();
        // Also frees a producer blocked on a full queue, which would otherwise wait for a consumer
        // that has stopped.
        m_queue.reset();
    }
}

void GBStreamDataSender::closeInputStream()
{
    if (m_postOperationTimer)
        m_postOperationTimer->invalidate();
    if (m_input) {
        m_input->setDelegate(nullptr);
        m_input->close();
        m_input.reset();
    }
}

void GBStreamDataSender::handleStreamError(platform::Stream *stream)
{
    // Read before closeConnection(), which releases the streams and may destroy this one.
    platform::ErrorPtr error = stream ? stream->error() : nullptr;
    closeConnection();
    reportError(error ? error : connectionLostError());
}

void GBStreamDataSender::reportError(platform::ErrorPtr error)
{
    if (m_delegate)
        m_delegate->streamErrorDidOccur(this, error);
}

void GBStreamDataSender::reportSendingComplete()
{
    if (m_delegate)
        m_delegate->streamDataSenderDidCompleteSending(this);
}
