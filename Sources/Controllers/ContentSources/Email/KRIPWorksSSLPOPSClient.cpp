/*
 * Presents a POP3 mailbox as messages known by their unique ID, although the protocol addresses
 * them by number. Listing turns a range into numbers and builds or reuses message objects; loading
 * a body finds the number again by ID, downloads to a temporary file, splits off the headers and
 * parses the rest. The selected message number is shared state, so it must be set before the
 * per-message calls. A timer and the transfer callbacks feed the progress block.
 */
#include "KRIPWorksSSLPOPSClient.h"

#include "KRIPWorksEmailMessage.h"
#include "KRIPWorksPOP3EmailMessageBodyPart.h"

#include "foundation/FileManagerExtension.h"
#include "foundation/KRAutoremovableFile.h"
#include "platform/Bundle.h"
#include "platform/StandardPaths.h"
#include "platform/mail/MailHeaderBlock.h"

#include <QtCore/QFile>
#include <QtCore/QUrl>

KRIPWorksSSLPOPSClient::KRIPWorksSSLPOPSClient() = default;

KRIPWorksSSLPOPSClient::~KRIPWorksSSLPOPSClient()
{
    // The timer's callback holds a raw this, so it must be stopped before the members go.
    invalidateProgressTracking();
}

void KRIPWorksSSLPOPSClient::raiseKitFailure()
{
    const QString reason = lastReason().isEmpty() ? QStringLiteral("POP3 failure") : lastReason();
    throw KRIPWorksException { QStringLiteral("POP3Error"), reason };
}

void KRIPWorksSSLPOPSClient::connect()
{
    if (!POP3Client::connect())
        raiseKitFailure();
}

void KRIPWorksSSLPOPSClient::interrupt()
{
    // From any thread: progress tracking ends with the aborted retrieval on the client's own thread.
    POP3Client::interrupt();
}

qint32 KRIPWorksSSLPOPSClient::messageCount()
{
    const int count = POP3Client::messageCount();
    if (count < 0)
        raiseKitFailure();
    return count;
}

QString KRIPWorksSSLPOPSClient::mailbox() const
{
    return platform::localizedString(QStringLiteral("cInbox"));
}

QList<KREmailMessageBasePtr> KRIPWorksSSLPOPSClient::fetchEmailMessagesFromRange(
    const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    QList<KREmailMessageBasePtr> result;
    const quint64 count = quint64(messageCount());
    // location counts from zero, message numbers from one. With 10 messages, location 8 and length
    // 5, last is min(13, 10) = 10 and first is 9, giving 9 and 10; location 10 gives first 11 and
    // no messages. Capping length by count first keeps a huge length from wrapping the sum.
    const quint64 last = std::min(range.location + std::min(range.length, count), count);
    const quint64 first = range.location + 1;
    for (quint64 number = first; number <= last; ++number) {
        setMessageNumber(int(number));
        const QString uid = messageUID();
        if (uid.isEmpty())
            raiseKitFailure();
        // A message the box already knows is reused, which saves fetching its headers; without a
        // box each one is built anew.
        KREmailMessageBasePtr message = box ? box->messageWithServerID(uid) : nullptr;
        if (!message) {
            if (!retrieveHeaders())
                raiseKitFailure();
            auto fresh = std::make_shared<KRIPWorksEmailMessage>(QString::fromUtf8(messageHeaders()));
            fresh->setServerID(uid);
            fresh->setSize(std::max<qint64>(messageSize(), 0));
            message = fresh;
        }
        // Numbers can shift between sessions when messages are deleted, so reused messages get
        // theirs refreshed too.
        message->setIndex(number);
        result.append(message);
    }
    return result;
}

qint32 KRIPWorksSSLPOPSClient::messageIndexWithUIDNoFetch(const QString &uid)
{
    const auto it = m_messageUIDs.constFind(uid);
    if (it == m_messageUIDs.constEnd())
        return NotFound;
    setMessageNumber(it.value());
    // The cached number may be stale, so the ID now reported for it is compared first. The number
    // stays selected afterwards.
    return messageUID() == uid ? it.value() : NotFound;
}

qint32 KRIPWorksSSLPOPSClient::messageIndexWithUID(const QString &uid)
{
    qint32 index = messageIndexWithUIDNoFetch(uid);
    if (index == NotFound) {
        // A miss refreshes the map once through onMessageList(); a second miss gives NotFound.
        fetchMessageUIDs();
        index = messageIndexWithUIDNoFetch(uid);
    }
    return index;
}

void KRIPWorksSSLPOPSClient::fetchMessageUIDs()
{
    m_messageUIDs.clear();
    if (!listMessageUIDs())
        raiseKitFailure();
}

void KRIPWorksSSLPOPSClient::onMessageList(int number, const QString &uid, int)
{
    m_messageUIDs.insert(uid, number);
}

KREmailMessageBodyPartBasePtr KRIPWorksSSLPOPSClient::fetchEmailMessageBody(
    const KREmailMessageBasePtr &message, const KRIPWorksProgressBlock &progress)
{
    qint32 number = NotFound;
    // The remembered index is tried first, avoiding a full listing. The bounds keep the cast to
    // int from overflowing and leave out 0, which is no POP3 number; the ID check catches a
    // shifted number.
    if (message->index() > 0 && message->index() <= quint64(std::numeric_limits<int>::max())) {
        setMessageNumber(int(message->index()));
        if (messageUID() == message->serverID())
            number = int(message->index());
    }
    if (number == NotFound)
        number = messageIndexWithUID(message->serverID());
    if (number == NotFound)
        throw KRIPWorksException { QStringLiteral("Message not found"), QStringLiteral("Message not found") };

    setMessageNumber(number);
    quint64 startIndex = 0;
    const QString path = MPExtension::uniquePathInFolder(platform::StandardPaths::temporaryDirectory(),
        QStringLiteral("POP3EmailMesag"), &startIndex, QStringLiteral("txt"));
    setLocalFile(path);
    auto *ipworksMessage = dynamic_cast<KRIPWorksEmailMessage *>(message.get());
    setupProgressTrackingWithBlock(progress, ipworksMessage ? ipworksMessage->size() : 0);
    notifyProgress();
    // The file goes away with the part, or now when the download fails.
    auto file = std::make_shared<KRAutoremovableFile>(QUrl::fromLocalFile(path));
    const bool retrieved = retrieve();
    // Runs before the failure check, so the timer and block are dropped on both outcomes.
    invalidateProgressTracking();
    if (!retrieved)
        raiseKitFailure();

    // The kit wrote the whole message; the part's encoded entity is what follows its header block.
    QByteArray headers;
    if (!platform::MailHeaderBlock::removeFromFile(path, &headers))
        throw KRIPWorksException { QStringLiteral("POP3Error"), QStringLiteral("The message cannot be saved") };
    // A message without a header block is plain text; a part without headers would be read as a
    // whole message.
    if (headers.isEmpty())
        headers = KRIPWorksEmailMessageBodyPart::HeadersStringWithoutHeaders.toUtf8() + "\r\n";
    auto body = std::make_shared<KRIPWorksPOP3EmailMessageBodyPart>(QString::fromUtf8(headers), true);
    body->setEncodedFile(file);
    platform::ErrorPtr error;
    if (!body->parse(&error))
        throw KRIPWorksException { QStringLiteral("POP3Error"), error->localizedDescription() };
    // Set only after parsing succeeded, so an exception above leaves the message's flag as it was.
    message->setDidLoadBody(true);
    setMessageNumber(-1);
    return body;
}

void KRIPWorksSSLPOPSClient::setupProgressTrackingWithBlock(const KRIPWorksProgressBlock &block, qint64 bytes)
{
    if (!block || bytes <= 0)
        return;
    invalidateProgressTracking();
    m_progressBlock = block;
    m_bytesToTransfer = bytes;
    m_progressTimer
        = std::make_unique<platform::Timer>(std::chrono::milliseconds(250), true, [this] { notifyProgress(); });
    m_progressTimer->start();
}

void KRIPWorksSSLPOPSClient::invalidateProgressTracking()
{
    m_progressBlock = nullptr;
    m_bytesToTransfer = 0;
    m_bytesTransferred = 0;
    m_percentDone = 0;
    if (m_progressTimer)
        m_progressTimer->invalidate();
    m_progressTimer.reset();
}

void KRIPWorksSSLPOPSClient::onStartTransfer(int)
{
    // Both are reset together: an old m_percentDone would hold back reports until the new transfer
    // passed it.
    m_bytesTransferred = 0;
    m_percentDone = 0;
}

void KRIPWorksSSLPOPSClient::onTransfer(int direction, qint64 bytesTransferred)
{
    if (direction == 1)
        updateProgressWithTransferredBytes(bytesTransferred);
}

void KRIPWorksSSLPOPSClient::updateProgressWithTransferredBytes(qint64 bytes)
{
    if (!m_progressBlock || m_bytesToTransfer <= 0)
        return;
    // bytes is a running total, so it replaces the old value. Clamping keeps the fraction within 1
    // when the message turns out larger than its announced size.
    m_bytesTransferred = std::clamp<qint64>(bytes, 0, m_bytesToTransfer);
    const float fraction = float(double(m_bytesTransferred) / double(m_bytesToTransfer));
    // Notifies here only after more than 0.04 of further progress. Of 1000 bytes, 50 gives 0.05
    // and is reported; 80 is just 0.03 further and is held back.
    if (fraction - m_percentDone > 0.04f) {
        notifyProgress();
        m_percentDone = fraction;
    }
}

void KRIPWorksSSLPOPSClient::notifyProgress()
{
    // The block gets the total size and a fraction from 0 to 1, not a percentage; the size check
    // prevents a division by zero.
    if (m_progressBlock && m_bytesToTransfer > 0)
        m_progressBlock(m_bytesToTransfer, float(double(m_bytesTransferred) / double(m_bytesToTransfer)));
}
