/*
 * Fetches message lists, part trees, bodies and search results over the kit's IMAP client and
 * turns its false results into KRIPWorksException. A fetch first sets the UID mode and the message
 * set, which the commands after it rely on. Raw answers are gathered in two optional buffers,
 * filled by onPITrail and onTransfer while a fetch has them switched on, and then parsed. A body
 * is built from its structure, given its headers, and its wanted parts are downloaded to temporary
 * files. One set of counters carries the progress over these downloads.
 */
#include "KRIPWorksSSLIMAPSClient.h"

#include "KREmailBoxBase.h"
#include "KRIMAPResponse.h"
#include "KRIPWorksEmailMessage.h"

#include "foundation/KRAutoremovableFile.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace {

// A name piece of a part file: nothing of it can leave the folder or clash with the separator.
QString imapsFileNameField(const QString &text)
{
    // The underscore joins the pieces in generateFilePathForMessage, so it is encoded as well:
    // "a_b/c" becomes "a%5Fb%2Fc".
    const QByteArray encoded = QUrl::toPercentEncoding(text, QByteArray(), QByteArray("_%"));
    if (encoded.size() <= 64)
        return QString::fromLatin1(encoded);
    // Long names shrink to 40 hex digits. The same text gives the same digits, so the path stays
    // stable from call to call.
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// A structure the part tree can be built from: a type, and children when it is a multipart (the
// grammar asks for one at least; some servers send none for real messages).
bool imapsUsableStructure(const KRIMAPBodyStructurePtr &structure)
{
    // A type that is not two tokens joined by "/" comes from a part the parser could not read (a
    // multipart without children reads as a single part whose subtype is a list).
    static const QRegularExpression mediaType(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+/[!#$%&'*+.^_`|~0-9A-Za-z-]+$"));
    if (!structure || !mediaType.match(structure->MIMEType()).hasMatch())
        return false;
    // "text/plain" passes without children, "multipart/mixed" needs at least one.
    return !structure->MIMEType().startsWith(QLatin1String("multipart/"), Qt::CaseInsensitive)
        || !structure->bodyStructures().isEmpty();
}

// Fills a fresh header and hands it back, so that it can be made and added in one expression.
KRMIMEHeaderPtr imapsHeader(const KRMIMEHeaderPtr &header, const QString &value)
{
    header->setValue(value);
    return header;
}

} // namespace

KRIPWorksSSLIMAPSClient::KRIPWorksSSLIMAPSClient() = default;

KRIPWorksSSLIMAPSClient::~KRIPWorksSSLIMAPSClient()
{
    // The timer's callback holds a bare pointer to this client, so the timer must end before the
    // client does.
    invalidateProgressTracking();
}

// Does not return. The stand-by text makes sure that the exception carries a reason even when the
// kit gives none.
void KRIPWorksSSLIMAPSClient::raiseKitFailure()
{
    const QString reason = lastReason().isEmpty() ? QStringLiteral("IMAP failure") : lastReason();
    throw KRIPWorksException { QStringLiteral("IMAPError"), reason };
}

void KRIPWorksSSLIMAPSClient::connect()
{
    if (!IMAPClient::connect())
        raiseKitFailure();
    // A new session has nothing selected: the engine selects its box again.
    IMAPClient::setMailbox(QString());
}

void KRIPWorksSSLIMAPSClient::interrupt()
{
    // From any thread: the collected texts and the progress tracking end with the aborted call on
    // the client's own thread.
    IMAPClient::interrupt();
}

void KRIPWorksSSLIMAPSClient::listMailboxes()
{
    if (!IMAPClient::listMailboxes())
        raiseKitFailure();
}

void KRIPWorksSSLIMAPSClient::selectMailbox()
{
    // The box the session already has selected is only polled for its news (its count among them):
    // selecting it again makes the server open it afresh, and a large Maildir is then read again
    // whole at the next message opened.
    const bool selected = IMAPClient::connected() && !IMAPClient::mailbox().isEmpty()
        && IMAPClient::selectedMailbox() == IMAPClient::mailbox();
    if (!(selected ? IMAPClient::noop() : IMAPClient::selectMailbox()))
        raiseKitFailure();
}

void KRIPWorksSSLIMAPSClient::onPITrail(int direction, const QString &line)
{
    // The buffer is engaged only while a fetch waits for its answer; other traffic passes by. The
    // line ends are put back so that the parser sees one continuous response.
    if (direction == FromServer && m_responseData)
        *m_responseData += line + QStringLiteral("\r\n");
}

QStringList KRIPWorksSSLIMAPSClient::fetchUIDs()
{
    // The message set holds sequence numbers here, not UIDs. Callers switch to UID mode again
    // before they use the result.
    setUIDMode(false);
    // An empty but engaged buffer is what starts the collecting in onPITrail.
    m_responseData = QString();
    const bool ok = sendCommand("FETCH " + messageSet().toLatin1() + " (UID)");
    const QString response = m_responseData.value_or(QString());
    // Switched off before a failure is raised; otherwise the buffer would go on growing with the
    // lines of later commands.
    m_responseData.reset();
    if (!ok)
        raiseKitFailure();
    QStringList uids;
    const KRIMAPFetchResponse parsed(response);
    for (const KRIMAPFetchResponseComponentPtr &component : parsed.fetchResponseComponents()) {
        if (!component->UID.isEmpty())
            uids << component->UID;
    }
    return uids;
}

QList<KREmailMessageBasePtr> KRIPWorksSSLIMAPSClient::fetchEmailMessagesFromRange(
    const KREmailMessagesRange &range, const KREmailBoxBasePtr &box)
{
    setUIDMode(false);
    const quint64 count = quint64(std::max(0, IMAPClient::messageCount()));
    // The range counts from 0 and IMAP from 1. With 20 messages, location 10 and length 5 give
    // "11:15".
    const quint64 first = range.location + 1;
    // The length is cut to the count before the addition, so that a huge "everything" length
    // cannot overflow it. Location 0 with such a length and 20 messages gives 20.
    const quint64 last = std::min(range.location + std::min(range.length, count), count);
    // Covers an empty box (1 > 0) and a location at the end (21 > 20 for 20 messages), for which
    // there is no valid message set.
    if (first > last)
        return {};
    setMessageSet(QStringLiteral("%1:%2").arg(first).arg(last));
    const QList<KREmailMessageBasePtr> messages = fetchMessagesWithUIDs(fetchUIDs(), box);
    // Relies on the result having the order of the UIDs, which fetchUIDs read from "first"
    // upwards.
    for (qsizetype i = 0; i < messages.size(); ++i)
        messages.at(i)->setIndex(first + quint64(i));
    return messages;
}

// Returns one message for each UID, in the order given. Messages the box already knows are reused
// as they are; the others are made here and filled by a single fetch. One that the server does not
// answer for stays in the list with just its UID.
QList<KREmailMessageBasePtr> KRIPWorksSSLIMAPSClient::fetchMessagesWithUIDs(
    const QStringList &UIDs, const KREmailBoxBasePtr &box)
{
    setUIDMode(true);
    QList<KREmailMessageBasePtr> result;
    QHash<QString, std::shared_ptr<KRIPWorksEmailMessage>> fresh;
    QStringList freshUIDs;
    for (const QString &uid : UIDs) {
        KREmailMessageBasePtr message = box ? box->messageWithServerID(uid) : nullptr;
        if (!message) {
            // A UID listed twice gets the same new message both times and is requested once.
            auto made = fresh.value(uid);
            if (!made) {
                made = std::make_shared<KRIPWorksEmailMessage>(QString());
                made->setServerID(uid);
                fresh.insert(uid, made);
                freshUIDs << uid;
            }
            message = made;
        }
        result.append(message);
    }
    // Without this an empty message set would be sent when the box knows every message or there
    // are no UIDs.
    if (freshUIDs.isEmpty())
        return result;

    setMessageSet(freshUIDs.join(QLatin1Char(',')));
    m_responseData = QString();
    // The one command feeds two readers: the kit's message info, and the raw response, from which
    // the body structure and the To addresses are taken.
    const bool ok = fetchMessageInfo();
    const KRIMAPFetchResponse response(m_responseData.value_or(QString()));
    m_responseData.reset();
    if (!ok)
        raiseKitFailure();
    // Entries are paired with messages by UID: the server answers in its own order.
    for (int i = 0; i < messageInfoCount(); ++i) {
        const QString uid = messageInfoMessageId(i);
        const auto message = fresh.value(uid);
        // Skips entries for messages that were not asked for or that the box already holds.
        if (!message)
            continue;
        bool seen = false;
        for (const QString &flag : messageInfoFlags(i).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            seen = seen || flag.compare(QLatin1String("\\Seen"), Qt::CaseInsensitive) == 0;
        message->setSeen(seen);
        auto headers = std::make_shared<KRMIMEHeaders>();
        headers->addHeader(imapsHeader(KRMIMEHeader::dateHeader(), messageInfoDate(i)));
        headers->addHeader(imapsHeader(KRMIMEHeader::fromHeader(), messageInfoFrom(i)));
        headers->addHeader(imapsHeader(KRMIMEHeader::subjectHeader(), messageInfoSubject(i)));
        if (const KRIMAPFetchResponseComponentPtr component = response.componentWithUID(uid)) {
            // With an unusable structure the body stays unset, which makes fetchEmailMessageBody
            // ask again and, if need be, fetch the whole message.
            if (imapsUsableStructure(component->bodyStructure))
                message->setBody(initializeEmailMessageBody(message, component->bodyStructure));
            if (component->envelope && component->envelope->to()) {
                const QString to = component->envelope->to()->headerString();
                if (!to.isEmpty())
                    headers->addHeader(imapsHeader(KRMIMEHeader::toHeader(), to));
            }
        }
        message->setHeaders(headers);
        message->setServerID(uid);
    }
    return result;
}


KRIMAPBodyStructurePtr KRIPWorksSSLIMAPSClient::fetchMessageBodyStructure()
{
    setUIDMode(true);
    m_responseData = QString();
    const bool ok = sendCommand("UID FETCH " + messageSet().toLatin1() + " (BODYSTRUCTURE)");
    const KRIMAPFetchResponse response(m_responseData.value_or(QString()));
    m_responseData.reset();
    if (!ok)
        raiseKitFailure();
    const auto &components = response.fetchResponseComponents();
    // If the answer holds several entries the last one counts. Null, for no entry, is caught by
    // imapsUsableStructure in the callers.
    return components.isEmpty() ? nullptr : components.last()->bodyStructure;
}

KREmailMessageBodyPartBasePtr KRIPWorksSSLIMAPSClient::initializeEmailMessageBody(const KREmailMessageBasePtr &message)
{
    const KRIMAPBodyStructurePtr structure = fetchMessageBodyStructure();
    if (!imapsUsableStructure(structure))
        throw KRIPWorksException { QStringLiteral("IMAPError"), QStringLiteral("The message has no body structure") };
    return initializeEmailMessageBody(message, structure);
}

KRIPWorksIMAPEmailMessageBodyPartPtr KRIPWorksSSLIMAPSClient::initializeEmailMessageBody(
    const KREmailMessageBasePtr &, const KRIMAPBodyStructurePtr &structure)
{
    // Made with an empty header block; the headers derived from the structure serve until
    // fetchEmailMessageBodyHeaders brings the real ones.
    auto body = std::make_shared<KRIPWorksIMAPEmailMessageBodyPart>(QString(), true);
    setupBodyPart(body, structure);
    const QList<KRIMAPBodyStructurePtr> nodes = structure->successorBodyStructures();
    // Node 0 is the structure itself and already stands as the body. The nodes must name parents
    // before children: addEmailBodyPart refuses a part whose parent is not in the tree yet, and
    // that part is then left out.
    for (qsizetype i = 1; i < nodes.size(); ++i) {
        auto part = std::make_shared<KRIPWorksIMAPEmailMessageBodyPart>(QString(), false);
        setupBodyPart(part, nodes.at(i));
        body->addEmailBodyPart(part);
    }
    return body;
}

void KRIPWorksSSLIMAPSClient::setupBodyPart(
    const KRIPWorksIMAPEmailMessageBodyPartPtr &part, const KRIMAPBodyStructurePtr &structure)
{
    part->setPartID(structure->partID());
    part->setSize(structure->size());
    // The name is stored twice: here as the fallback for encodedFileName(), and below in the
    // content type.
    part->setEncodedFileName(structure->parameter(QStringLiteral("NAME")));
    auto headers = std::make_shared<KRMIMEHeaders>();
    if (!structure->MIMEType().isEmpty()) {
        auto type = imapsHeader(KRMIMEHeader::contentTypeHeader(), structure->MIMEType());
        type->setContentTypeName(structure->parameter(QStringLiteral("NAME")));
        type->setContentTypeCharset(structure->parameter(QStringLiteral("CHARSET")));
        headers->addHeader(type);
    }
    if (!structure->contentTransferEncoding().isEmpty())
        headers->addHeader(
            imapsHeader(KRMIMEHeader::contentTransferEncodingHeader(), structure->contentTransferEncoding()));
    part->setHeaders(headers);
}

QString KRIPWorksSSLIMAPSClient::fetchMessagePartHeadersString(const QString &partID)
{
    setUIDMode(true);
    m_transferData = QString();
    // The part ID is checked by the kit's own part fetch rules: digits and dots only.
    static const QRegularExpression validPart(QStringLiteral("^\\d+(\\.\\d+)*$"));
    // The ID becomes part of the command line, so it is checked before anything is sent: "2.1"
    // passes, "2." and an empty ID do not.
    if (!validPart.match(partID).hasMatch()) {
        m_transferData.reset();
        throw KRIPWorksException { QStringLiteral("IMAPError"), QStringLiteral("Invalid part %1").arg(partID) };
    }
    // PEEK: reading a part's header must not mark the message read either.
    const bool ok = sendCommand("UID FETCH " + messageSet().toLatin1() + " BODY.PEEK[" + partID.toLatin1() + ".MIME]");
    QString headers = m_transferData.value_or(QString());
    m_transferData.reset();
    if (!ok)
        raiseKitFailure();
    // Joins folded lines: a line break followed by a space shrinks to that space, so a continued
    // value reads as one line.
    headers.replace(QLatin1String("\r\n "), QLatin1String(" "));
    return headers;
}

// Works on the message set its caller has chosen. A single-part body takes the headers of the
// message; in a multipart the parts below the body are asked for one by one.
void KRIPWorksSSLIMAPSClient::fetchEmailMessageBodyHeaders(const KREmailMessageBasePtr &message)
{
    setUIDMode(true);
    auto body = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(message->body());
    if (!body)
        return;
    if (!body->isMultipart()) {
        if (!fetchMessageHeaders())
            raiseKitFailure();
        body->setHeadersString(QString::fromUtf8(messageHeaders()));
        return;
    }
    const QList<KREmailMessageBodyPartBasePtr> parts = body->successorEmailBodyParts();
    // Entry 0 is the body itself. An empty answer equals the empty block a part starts with, so
    // the headers made from the structure then stay.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Parts read from a fetched embedded message have their headers already and no section
        // of their own on the server.
        if (auto part = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(parts.at(i)))
            part->setHeadersString(fetchMessagePartHeadersString(part->partID()));
    }
}

// Attachments wait until they are asked for, except images that the text may show: a picture with
// a content ID is fetched, an attached PDF is not. Multiparts have no content of their own.
bool KRIPWorksSSLIMAPSClient::shouldFetcheEmailMessageBodyPart(const KREmailMessageBodyPartBasePtr &part)
{
    if (!part || part->isMultipart())
        return false;
    return !part->isAttachment() || (part->isImage() && (part->isInline() || !part->contentID().isEmpty()));
}

KREmailMessageBodyPartBasePtr KRIPWorksSSLIMAPSClient::fetchEmailMessageBody(
    const KREmailMessageBasePtr &message, const KRIPWorksProgressBlock &progress)
{
    setUIDMode(true);
    setMessageSet(message->serverID());
    KREmailMessageBodyPartBasePtr body = message->body();
    if (!body) {
        const KRIMAPBodyStructurePtr structure = fetchMessageBodyStructure();
        if (!imapsUsableStructure(structure))
            return fetchWholeEmailMessageBody(message, progress);
        body = initializeEmailMessageBody(message, structure);
        message->setBody(body);
    }
    // Must precede the choice of parts: setupBodyPart supplies just type, name, charset and
    // encoding, while the choice also looks at disposition and content ID.
    fetchEmailMessageBodyHeaders(message);

    QList<KREmailMessageBodyPartBasePtr> wanted;
    if (body->isMultipart()) {
        auto imapBody = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(body);
        // A body that was split from a whole download is not an IMAP tree. Its parts came with
        // that download, so the list stays empty.
        const QList<KREmailMessageBodyPartBasePtr> parts
            = imapBody ? imapBody->successorEmailBodyParts() : QList<KREmailMessageBodyPartBasePtr>();
        for (const KREmailMessageBodyPartBasePtr &part : parts) {
            if (part != body && shouldFetcheEmailMessageBodyPart(part))
                wanted << part;
        }
    } else if (shouldFetcheEmailMessageBodyPart(body)) {
        wanted << body;
    }
    // The progress runs over the sum of the wanted parts, with negative sizes taken as 0. A sum of
    // 0 leaves the tracking off.
    qint64 total = 0;
    for (const auto &part : wanted)
        total += std::max<qint64>(part->size(), 0);
    if (progress) {
        setupProgressTrackingWithBlock(progress, total);
        notifyProgress();
    }
    try {
        for (const auto &part : wanted) {
            // Announces the size of the next part for onEndTransfer. The call below passes no
            // progress block, so it leaves the counters of the whole body alone.
            m_currentBytesToTransfer = std::max<qint64>(part->size(), 0);
            fetchEmailMessage(message, part);
        }
    } catch (...) {
        // The timer would otherwise go on calling the caller's block after the exception has left
        // this method.
        if (progress)
            invalidateProgressTracking();
        throw;
    }
    if (progress)
        invalidateProgressTracking();
    expandEmbeddedMessages(body);
    message->setDidLoadBody(true);
    return body;
}

void KRIPWorksSSLIMAPSClient::expandEmbeddedMessages(const KREmailMessageBodyPartBasePtr &body)
{
    // A forwarded message is fetched whole as its section; it is split here as a POP3 download
    // splits it, so that its text shows with the rest.
    auto imapBody = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(body);
    if (!imapBody)
        return;
    // The list is a snapshot, so replacing children in the tree does not disturb the loop.
    for (const KREmailMessageBodyPartBasePtr &candidate : imapBody->successorEmailBodyParts()) {
        auto part = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(candidate);
        // The replacement is made in the parent's child list, so the body itself, having no
        // parent, is passed over.
        const KREmailMessageBodyPartBasePtr parent = part ? part->parentBodyPart() : nullptr;
        if (!part || !parent || !part->isEmbeddedMessage() || !part->isLoaded())
            continue;
        const KRFilePtr whole = part->file();
        const KRIPWorksEmailMessageBodyPartPtr embedded
            = KRIPWorksEmailMessageBodyPart::embeddedMessagePart(whole->path(), [whole] { return whole; });
        // A multipart message is split into its children here; a single-part one has no encoded
        // file, and parse() returns true at once. On failure the original part stays in the tree.
        if (!embedded || !embedded->parse())
            continue;
        // The new part keeps the section number and the position of the one it replaces.
        embedded->setPartID(part->partID());
        embedded->setParentBodyPart(parent);
        QList<KREmailMessageBodyPartBasePtr> children = parent->emailBodyParts();
        std::replace(children.begin(), children.end(), candidate, KREmailMessageBodyPartBasePtr(embedded));
        parent->setEmailBodyParts(children);
    }
}

KREmailMessageBodyPartBasePtr KRIPWorksSSLIMAPSClient::fetchWholeEmailMessageBody(
    const KREmailMessageBasePtr &message, const KRIPWorksProgressBlock &progress)
{
    // Without a usable structure the whole message is fetched and split here, as a POP3 download
    // is: the person can still read and print it.
    setUIDMode(true);
    setMessageSet(message->serverID());
    // A null part leaves the last field empty, just as a part without an ID does. The suffix keeps
    // the two files apart.
    const QString path = generateFilePathForMessage(message, nullptr) + QStringLiteral("_whole");
    setLocalFile(path);
    auto file = std::make_shared<KRAutoremovableFile>(QUrl::fromLocalFile(path));
    if (progress) {
        // The size is not known here, so a total of 1 stands in for it: the progress shows 0 at
        // first and 1 once the first bytes arrive.
        setupProgressTrackingWithBlock(progress, 1);
        notifyProgress();
    }
    const bool fetched = fetchWholeMessage();
    if (progress)
        invalidateProgressTracking();
    if (!fetched)
        raiseKitFailure();
    // The decoder reads the header block from the file itself.
    auto body = std::make_shared<KRIPWorksEmailMessageBodyPart>(QString(), true);
    body->setEncodedFile(file);
    platform::ErrorPtr error;
    if (!body->parse(&error))
        throw KRIPWorksException { QStringLiteral("IMAPError"),
            error ? error->localizedDescription() : QStringLiteral("The message cannot be read") };
    message->setBody(body);
    message->setDidLoadBody(true);
    return body;
}

void KRIPWorksSSLIMAPSClient::fetchEmailMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part)
{
    // With no block the running progress tracking stays untouched, which fetchEmailMessageBody
    // depends on while it fetches part after part.
    fetchEmailMessage(message, part, nullptr);
}

void KRIPWorksSSLIMAPSClient::fetchEmailMessage(const KREmailMessageBasePtr &message,
    const KREmailMessageBodyPartBasePtr &part, const KRIPWorksProgressBlock &progress)
{
    if (!part || part->isLoaded())
        return;
    setUIDMode(true);
    setMessageSet(message->serverID());
    const QString path = generateFilePathForMessage(message, part);
    setLocalFile(path);
    if (progress) {
        // Setting up the tracking clears the counters, so the size of the current part has to be
        // stored after it.
        setupProgressTrackingWithBlock(progress, part->size());
        m_currentBytesToTransfer = std::max<qint64>(part->size(), 0);
        notifyProgress();
    }
    // The body is read as the text of the message, any other part by its section number.
    const bool ok = part->isBody() ? fetchMessageText() : fetchMessagePart(part->partID());
    if (progress)
        invalidateProgressTracking();
    if (!ok) {
        // An empty text part the server cannot deliver leaves the part without a file.
        if (part->size() == 0 && part->contentType().compare(QLatin1String("text/plain"), Qt::CaseInsensitive) == 0)
            return;
        raiseKitFailure();
    }
    // The file is attached after a successful fetch, so a failed download does not leave the part
    // with a file.
    if (auto base = std::dynamic_pointer_cast<KREmailMessageBodyPartBase>(part))
        base->setFile(std::make_shared<KRAutoremovableFile>(QUrl::fromLocalFile(path)));
}

// The same message and part give the same path. Server "host", user "ann", box "INBOX", UID 42 and
// part 2.1 end in "host_ann_INBOX_42_2.1".
QString KRIPWorksSSLIMAPSClient::generateFilePathForMessage(
    const KREmailMessageBasePtr &message, const KREmailMessageBodyPartBasePtr &part) const
{
    const KREmailBoxBasePtr box = message ? message->retainedEmailBox() : nullptr;
    // A message without a box falls back to the mailbox set on the client.
    const QString mailboxName = box ? box->name() : IMAPClient::mailbox();
    const QStringList fields { imapsFileNameField(IMAPClient::mailServer()), imapsFileNameField(IMAPClient::user()),
        imapsFileNameField(mailboxName), imapsFileNameField(message ? message->serverID() : QString()),
        imapsFileNameField(part ? part->partID() : QString()) };
    return platform::StandardPaths::temporaryDirectory() + QLatin1Char('/') + fields.join(QLatin1Char('_'));
}

void KRIPWorksSSLIMAPSClient::fetchEmailMessageAdditionalInfo(const KREmailMessageBasePtr &message)
{
    auto body = std::dynamic_pointer_cast<KRIPWorksIMAPEmailMessageBodyPart>(message->body());
    if (!body)
        return;
    // Takes the first plain text part in pre-order and stops there. Without an IMAP tree or such a
    // part nothing is fetched.
    for (const KREmailMessageBodyPartBasePtr &part : body->successorEmailBodyParts()) {
        if (part->contentType() == QLatin1String("text/plain")) {
            fetchEmailMessage(message, part);
            return;
        }
    }
}

void KRIPWorksSSLIMAPSClient::markEmailMessageAsSeen(const KREmailMessageBasePtr &message)
{
    if (!message->serverID().isEmpty()) {
        setUIDMode(true);
        setMessageSet(message->serverID());
        // A refusal by the server throws, so the local flag below is not set. A message without a
        // server ID is marked locally and nothing is sent.
        if (!addMessageFlags(QStringLiteral("\\Seen")))
            raiseKitFailure();
    }
    message->setSeen(true);
}

std::optional<QByteArray> KRIPWorksSSLIMAPSClient::criteriaForString(quint32 criteria, const QString &text)
{
    // The value is compared as a whole. An unknown one gives no key, and the search then returns
    // an empty list without asking the server.
    switch (criteria) {
    case SenderCriteria:
        return fromCriteriaForString(text);
    case RecipientCriteria:
        return toCriteriaForString(text);
    case SubjectCriteria:
        return subjectCriteriaForString(text);
    case AllCriteria:
        return allCriteriaForString(text);
    default:
        return std::nullopt;
    }
}

namespace {

// The user's text as one search string: escaped, or a literal for non-ASCII text.
QByteArray imapsSearchString(const QString &text)
{
    // A line break would end the command line early, and IMAP strings cannot carry a NUL
    // character.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0)))
        throw KRIPWorksException { QStringLiteral("InvalidSearchText"),
            QStringLiteral("The search text cannot hold line breaks") };
    return platform::IMAPClient::astring(text, true);
}

} // namespace

QByteArray KRIPWorksSSLIMAPSClient::fromCriteriaForString(const QString &text)
{
    return "FROM " + imapsSearchString(text);
}

QByteArray KRIPWorksSSLIMAPSClient::toCriteriaForString(const QString &text)
{
    const QByteArray s = imapsSearchString(text);
    // OR takes exactly two search keys, so the same text is looked for in To and in Cc, and a
    // match in either is enough.
    return "OR (TO " + s + ") (CC " + s + ')';
}

QByteArray KRIPWorksSSLIMAPSClient::subjectCriteriaForString(const QString &text)
{
    return "SUBJECT " + imapsSearchString(text);
}

QByteArray KRIPWorksSSLIMAPSClient::allCriteriaForString(const QString &text)
{
    // TEXT looks through the header as well as the body of a message.
    return "TEXT " + imapsSearchString(text);
}

QList<KREmailMessageBasePtr> KRIPWorksSSLIMAPSClient::searchForMessagesWithCriteria(
    quint32 criteria, const QString &text, const KREmailBoxBasePtr &box)
{
    setUIDMode(true);
    const std::optional<QByteArray> key = criteriaForString(criteria, text);
    if (!key)
        return {};
    if (!searchMessages(*key))
        raiseKitFailure();
    QStringList uids;
    // The hits are read from the first entry as one comma-separated list: "17,21" gives two UIDs.
    // No entry means no hits, and the result is empty.
    if (messageInfoCount() > 0)
        uids = messageInfoMessageId(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
    return fetchMessagesWithUIDs(uids, box);
}

void KRIPWorksSSLIMAPSClient::setupProgressTrackingWithBlock(const KRIPWorksProgressBlock &block, qint64 bytes)
{
    // A total of 0 or less would leave nothing to divide by, so such a download runs without
    // progress.
    if (!block || bytes <= 0)
        return;
    // Must come first, since it clears the fields that are set next and ends a timer still running
    // from an earlier download.
    invalidateProgressTracking();
    m_progressBlock = block;
    m_bytesToTransfer = bytes;
    // Threshold reports start again for every download.
    m_percentDone = 0;
    // Reports four times a second besides those made when enough bytes have arrived, so a slow
    // transfer still shows signs of life.
    m_progressTimer
        = std::make_unique<platform::Timer>(std::chrono::milliseconds(250), true, [this] { notifyProgress(); });
    m_progressTimer->start();
}

// Can be called again at no cost: with no block and no total, the update and notify methods return
// at once.
void KRIPWorksSSLIMAPSClient::invalidateProgressTracking()
{
    m_progressBlock = nullptr;
    m_bytesToTransfer = 0;
    m_bytesTransferred = 0;
    m_currentBytesTransferred = 0;
    m_currentBytesToTransfer = 0;
    if (m_progressTimer)
        m_progressTimer->invalidate();
    m_progressTimer.reset();
}

void KRIPWorksSSLIMAPSClient::onStartTransfer(int)
{
    m_currentBytesTransferred = 0;
}

void KRIPWorksSSLIMAPSClient::onTransfer(int direction, qint64 bytesTransferred, int, const QByteArray &text)
{
    // Engaged only while fetchMessagePartHeadersString waits; part downloads are not copied into
    // memory here.
    if (m_transferData)
        *m_transferData += QString::fromUtf8(text);
    if (direction == FromServer)
        updateProgressWithTransferredBytes(bytesTransferred);
}

void KRIPWorksSSLIMAPSClient::onEndTransfer(int)
{
    // A finished part counts with its announced size, whatever was really received. With parts of
    // 300 and 700 bytes the first ends at 300 of 1000, or 0.3, and the second starts from there.
    if (m_currentBytesToTransfer > 0) {
        updateProgressWithTransferredBytes(m_currentBytesToTransfer);
        m_bytesTransferred += m_currentBytesToTransfer;
    } else {
        m_bytesTransferred += m_currentBytesTransferred;
    }
    // Cleared so that a further transfer without an announced size counts its received bytes and
    // not this size again.
    m_currentBytesToTransfer = 0;
    m_currentBytesTransferred = 0;
}

void KRIPWorksSSLIMAPSClient::updateProgressWithTransferredBytes(qint64 bytes)
{
    if (!m_progressBlock || m_bytesToTransfer <= 0)
        return;
    // The count replaces the previous one: it is the running total of the current transfer, while
    // m_bytesTransferred holds the finished ones.
    m_currentBytesTransferred = std::max<qint64>(bytes, 0);
    // Capped because a server may send more than the structure announced; the fraction thus stays
    // at 1 or below.
    const qint64 done = std::min(m_bytesTransferred + m_currentBytesTransferred, m_bytesToTransfer);
    const float fraction = float(double(done) / double(m_bytesToTransfer));
    // Reports steps of more than 4 percent: after a report at 0.05, 0.08 is passed over and 0.10
    // is reported. This keeps small network reads from flooding the block.
    if (fraction - m_percentDone > 0.04f) {
        notifyProgress();
        m_percentDone = fraction;
    }
}

void KRIPWorksSSLIMAPSClient::notifyProgress()
{
    // Also guards the direct calls made right after a set-up that was refused for a total of 0.
    if (!m_progressBlock || m_bytesToTransfer <= 0)
        return;
    const qint64 done = std::min(m_bytesTransferred + m_currentBytesTransferred, m_bytesToTransfer);
    m_progressBlock(m_bytesToTransfer, float(double(done) / double(m_bytesToTransfer)));
}
