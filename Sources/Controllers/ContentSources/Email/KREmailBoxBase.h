#pragma once

#include "KREmailBox.h"

#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <mutex>

class KREmailMessageBase;
class KREmailBoxBase;
using KREmailBoxBasePtr = std::shared_ptr<KREmailBoxBase>;
using KREmailMessageBasePtr = std::shared_ptr<KREmailMessageBase>;

// A mailbox of the server's listing. Its messages are held by position (0-based, as the engine
// numbers them) and by server ID; the message list is the position holder's messages, newest first.
// The mail engine fills a box on its worker while the screens read it: count and messages are
// guarded.
class KREmailBoxBase : public KREmailBox, public std::enable_shared_from_this<KREmailBoxBase>
{
public:
    // Null for an empty name. The name is the server's, separators and modified UTF-7 included.
    static KREmailBoxBasePtr create(const QString &name, const QString &separator = {});
    KREmailBoxBase(const QString &name, const QString &separator);
    ~KREmailBoxBase() override;

    // The top-level boxes of the tree made from a flat listing; a box whose parent is not listed is
    // left out.
    static QList<KREmailBoxBasePtr> arrangeEmailBoxes(const QList<KREmailBoxBasePtr> &boxes);
    // Newest first; messages without a date come last, in their given order.
    static QList<KREmailMessageBasePtr> sortedEmailMessages(const QList<KREmailMessageBasePtr> &messages);

    const QString &name() const { return m_name; }
    const QString &separator() const { return m_separator; }
    const QString &decodedName() const { return m_decodedName; }
    const QStringList &pathComponents() const { return m_pathComponents; }
    bool isRoot() const { return m_pathComponents.isEmpty(); }

    QString humanReadableName() const override;
    int level() const override;
    bool isCanBeSelected() const override { return m_canBeSelected; }
    void setCanBeSelected(bool v) { m_canBeSelected = v; }
    QList<KREmailBoxPtr> childEmailBoxes() const override;
    const QList<KREmailBoxBasePtr> &mutableChildEmailBoxes() const { return m_children; }
    QList<KREmailBoxPtr> successors() const override;
    quint64 numberOfMessages() const override;
    QList<std::shared_ptr<KREmailMessage>> emailMessages() const override;
    QList<KREmailMessageBasePtr> sortedMessages() const;
    QString emailBoxID() const override { return m_name; }
    void removeAllEmailMessages() override;

    bool addChildEmailBox(const KREmailBoxBasePtr &box);
    // Messages held at positions at or beyond the new count are let go.
    void setNumberOfMessages(quint64 count);
    // The messages for positions location.. location+length-1, bounded by the count and by the
    // number of messages given.
    void setEmailMessages(const QList<KREmailMessageBasePtr> &messages, quint64 location, quint64 length);
    // Found messages (search results), held by server ID only.
    void setEmailMessages(const QList<KREmailMessageBasePtr> &messages);
    KREmailMessageBasePtr messageWithServerID(const QString &serverID) const;
    KREmailMessageBasePtr messageAtPosition(quint64 position) const;

private:
    KREmailBoxBase() = default; // the tree builder's root
    bool addChildEmailBox(const KREmailBoxBasePtr &box, const QStringList &components);
    void updateEmailMessages();
    void releaseMessage(const KREmailMessageBasePtr &message);

    QString m_name;
    QString m_separator;
    QString m_decodedName;
    QStringList m_pathComponents;
    QList<KREmailBoxBasePtr> m_children;
    quint64 m_numberOfMessages = NotFound;
    bool m_canBeSelected = false;
    mutable std::recursive_mutex m_messagesMutex;
    QMap<quint64, KREmailMessageBasePtr> m_byNumber;
    QHash<QString, KREmailMessageBasePtr> m_byServerID;
    QList<KREmailMessageBasePtr> m_messages;
};
