/*
 * Holds a mailbox's place in the tree, taken from its decoded name, and its messages in three
 * views: by position, by server ID and as a list sorted newest first. arrangeEmailBoxes() builds
 * the tree from a flat list. Changes by position or count keep the views in step and rebuild the
 * sorted list, while the overload of setEmailMessages() without positions files messages by server
 * ID only. m_messagesMutex guards the message views; the helpers releaseMessage() and
 * updateEmailMessages() expect it to be held already.
 */
#include "KREmailBoxBase.h"

#include "EmailAdditions.h"
#include "KREmailMessageBase.h"

#include <algorithm>

KREmailBoxBasePtr KREmailBoxBase::create(const QString &name, const QString &separator)
{
    // A named box is required here; the nameless one serves as the root in arrangeEmailBoxes().
    if (name.isEmpty())
        return nullptr;
    return std::make_shared<KREmailBoxBase>(name, separator);
}

KREmailBoxBase::KREmailBoxBase(const QString &name, const QString &separator)
    : m_name(name)
    , m_separator(separator)
{
    m_decodedName = m_name;
    // In IMAP's modified UTF-7 "&" opens an encoded run, so a name without it needs no decoding.
    // If decoding gives nothing, the raw name is kept.
    if (m_name.contains(QLatin1Char('&'))) {
        const QString decoded = EmailAdditions::stringByIMAPUTF7Decoding(m_name);
        if (!decoded.isEmpty())
            m_decodedName = decoded;
    }
    if (m_decodedName.isEmpty())
        return;
    // With the separator "/", "INBOX/Work" becomes INBOX and Work, so the readable name is Work
    // and the level is 1. Without a separator the whole name is a single component at level 0.
    if (!m_separator.isEmpty()) {
        m_pathComponents = m_decodedName.split(m_separator);
        if (m_pathComponents.isEmpty())
            m_pathComponents = QStringList { m_decodedName };
    } else {
        m_pathComponents = QStringList { m_decodedName };
    }
}

KREmailBoxBase::~KREmailBoxBase()
{
    // Messages are shared and may outlive the box, so their pointer back to it is cleared, except
    // where a message already belongs to another box. Both maps are walked because some messages
    // are filed by server ID alone.
    for (const auto &message : std::as_const(m_byNumber))
        if (message && message->emailBox() == this)
            message->setEmailBox(nullptr);
    for (const auto &message : std::as_const(m_byServerID))
        if (message && message->emailBox() == this)
            message->setEmailBox(nullptr);
}

QList<KREmailBoxBasePtr> KREmailBoxBase::arrangeEmailBoxes(const QList<KREmailBoxBasePtr> &boxes)
{
    QList<KREmailBoxBasePtr> sorted;
    for (const auto &box : boxes)
        if (box)
            sorted.append(box);
    // Shorter paths go first, so a parent is in the tree before its children look for it: given
    // "A/B" and then "A", A is placed first. The stable sort keeps the given order among boxes of
    // equal depth.
    std::stable_sort(sorted.begin(), sorted.end(), [](const KREmailBoxBasePtr &a, const KREmailBoxBasePtr &b) {
        return a->pathComponents().size() < b->pathComponents().size();
    });
    // The root is only scaffolding for the build. A box whose parent is not in the list finds no
    // place under it and is left out of the result.
    std::shared_ptr<KREmailBoxBase> root(new KREmailBoxBase());
    for (const auto &box : sorted)
        root->addChildEmailBox(box);
    return root->m_children;
}

QList<KREmailMessageBasePtr> KREmailBoxBase::sortedEmailMessages(const QList<KREmailMessageBasePtr> &messages)
{
    QList<KREmailMessageBasePtr> sorted = messages;
    std::stable_sort(sorted.begin(), sorted.end(), [](const KREmailMessageBasePtr &a, const KREmailMessageBasePtr &b) {
        const QDateTime da = a->date();
        const QDateTime db = b->date();
        // Dated messages come before undated ones, and two undated ones compare as equal. This
        // keeps the order consistent, which the sort requires.
        if (da.isValid() != db.isValid())
            return da.isValid();
        return da.isValid() && da > db;
    });
    return sorted;
}

QString KREmailBoxBase::humanReadableName() const
{
    return m_pathComponents.isEmpty() ? QString() : m_pathComponents.last();
}

int KREmailBoxBase::level() const
{
    return m_pathComponents.isEmpty() ? 0 : int(m_pathComponents.size() - 1);
}

QList<KREmailBoxPtr> KREmailBoxBase::childEmailBoxes() const
{
    return QList<KREmailBoxPtr>(m_children.cbegin(), m_children.cend());
}

QList<KREmailBoxPtr> KREmailBoxBase::successors() const
{
    QList<KREmailBoxPtr> list;
    // shared_from_this() requires the box to be owned by a shared pointer, and in a const method
    // it yields a pointer to const, hence the cast.
    list.append(std::const_pointer_cast<KREmailBoxBase>(shared_from_this()));
    for (const auto &child : m_children)
        list.append(child->successors());
    return list;
}

quint64 KREmailBoxBase::numberOfMessages() const
{
    std::lock_guard lock(m_messagesMutex);
    return m_numberOfMessages;
}

QList<KREmailMessageBasePtr> KREmailBoxBase::sortedMessages() const
{
    // The copy is made under the lock, so the caller can walk it while another thread changes the
    // box.
    std::lock_guard lock(m_messagesMutex);
    return m_messages;
}

void KREmailBoxBase::removeAllEmailMessages()
{
    std::lock_guard lock(m_messagesMutex);
    m_messages.clear();
}

KREmailMessageBasePtr KREmailBoxBase::messageAtPosition(quint64 position) const
{
    std::lock_guard lock(m_messagesMutex);
    // Null when no message is stored at that position.
    return m_byNumber.value(position);
}

QList<std::shared_ptr<KREmailMessage>> KREmailBoxBase::emailMessages() const
{
    std::lock_guard lock(m_messagesMutex);
    return QList<std::shared_ptr<KREmailMessage>>(m_messages.cbegin(), m_messages.cend());
}

bool KREmailBoxBase::addChildEmailBox(const KREmailBoxBasePtr &box)
{
    if (!box)
        return false;
    // A top-level box has no parent name to match, so the root takes it directly.
    if (isRoot() && box->pathComponents().size() == 1) {
        m_children.append(box);
        return true;
    }
    return addChildEmailBox(box, box->pathComponents());
}

// Walks down one name per level. For A, B, C the root passes all three on, box A matches and
// passes on B and C, and box B, seeing two names left, takes the new box as its child. False means
// this branch does not fit and the caller tries the next sibling.
bool KREmailBoxBase::addChildEmailBox(const KREmailBoxBasePtr &box, const QStringList &components)
{
    if (components.size() < 2)
        return false;
    QStringList rest = components;
    if (!isRoot()) {
        if (components.first() != humanReadableName())
            return false;
        if (components.size() == 2) {
            m_children.append(box);
            return true;
        }
        rest.removeFirst();
    }
    for (const auto &child : std::as_const(m_children)) {
        if (child->addChildEmailBox(box, rest))
            return true;
    }
    return false;
}

void KREmailBoxBase::releaseMessage(const KREmailMessageBasePtr &message)
{
    if (!message)
        return;
    if (message->emailBox() == this)
        message->setEmailBox(nullptr);
    // The server ID may by now belong to a newer message, whose entry must stay.
    if (!message->serverID().isNull() && m_byServerID.value(message->serverID()) == message)
        m_byServerID.remove(message->serverID());
}

void KREmailBoxBase::setNumberOfMessages(quint64 count)
{
    std::lock_guard lock(m_messagesMutex);
    if (count == m_numberOfMessages)
        return;
    m_numberOfMessages = count;
    bool removed = false;
    for (auto it = m_byNumber.begin(); it != m_byNumber.end();) {
        // Positions count from 0, so a count of 3 keeps 0, 1 and 2. The message is released before
        // the erase, because the reference passed points into the map entry.
        if (it.key() >= count) {
            releaseMessage(it.value());
            it = m_byNumber.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        updateEmailMessages();
}

void KREmailBoxBase::setEmailMessages(const QList<KREmailMessageBasePtr> &messages, quint64 location, quint64 length)
{
    std::lock_guard lock(m_messagesMutex);
    // Bounded by the count and by the messages given: a short list never reads past its end.
    const quint64 available = quint64(messages.size());
    // With a count of 10, location 8 and three messages, positions 8 and 9 are filled and the
    // third message is ignored.
    for (quint64 i = 0; i < length && i < available && location + i < m_numberOfMessages; ++i) {
        const KREmailMessageBasePtr &message = messages.at(qsizetype(i));
        const quint64 position = location + i;
        const KREmailMessageBasePtr old = m_byNumber.value(position);
        if (old == message)
            continue;
        if (old && old->emailBox() == this)
            old->setEmailBox(nullptr);
        // A null message empties its position.
        if (message) {
            m_byNumber.insert(position, message);
            message->setEmailBox(this);
        } else {
            m_byNumber.remove(position);
        }
        if (old && !old->serverID().isNull() && m_byServerID.value(old->serverID()) == old)
            m_byServerID.remove(old->serverID());
        if (message && !message->serverID().isNull())
            m_byServerID.insert(message->serverID(), message);
    }
    updateEmailMessages();
}

// Files messages for messageWithServerID() only: positions and the sorted list stay as they are,
// and messages without a server ID are skipped. A message replaced under the same ID loses its
// link to this box.
void KREmailBoxBase::setEmailMessages(const QList<KREmailMessageBasePtr> &messages)
{
    std::lock_guard lock(m_messagesMutex);
    for (const auto &message : messages) {
        if (!message || message->serverID().isNull())
            continue;
        const KREmailMessageBasePtr old = m_byServerID.value(message->serverID());
        if (old && old != message && old->emailBox() == this)
            old->setEmailBox(nullptr);
        message->setEmailBox(this);
        m_byServerID.insert(message->serverID(), message);
    }
}

KREmailMessageBasePtr KREmailBoxBase::messageWithServerID(const QString &serverID) const
{
    std::lock_guard lock(m_messagesMutex);
    return m_byServerID.value(serverID);
}

void KREmailBoxBase::updateEmailMessages()
{
    // Takes no lock itself, as both callers hold it. Only messages with a position get into the
    // list.
    m_messages = sortedEmailMessages(m_byNumber.values());
}
