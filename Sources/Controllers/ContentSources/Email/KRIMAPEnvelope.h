#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

// Base of the objects read from one item of IMAP fetch data; parses once, when made.
class KRIMAPResponseComponent
{
public:
    virtual ~KRIMAPResponseComponent() = default;
    const QString &string() const { return m_string; }

protected:
    explicit KRIMAPResponseComponent(const QString &string)
        : m_string(string)
    { }

private:
    QString m_string;
};

// One address of an address list: (name route mailbox host).
class KRIMAPAddressStructure : public KRIMAPResponseComponent
{
public:
    // Null for a null or empty text.
    static std::shared_ptr<KRIMAPAddressStructure> create(const QString &string);
    explicit KRIMAPAddressStructure(const QString &string);

    const QString &name() const { return m_name; }
    const QString &route() const { return m_route; }
    const QString &mailBoxName() const { return m_mailBoxName; }
    const QString &hostName() const { return m_hostName; }
    // "mailbox@host" when both are set.
    QString address() const;
    // "name <address>", the address alone without a name; null without an address.
    QString headerString() const;

private:
    QString m_name, m_route, m_mailBoxName, m_hostName;
};
using KRIMAPAddressStructurePtr = std::shared_ptr<KRIMAPAddressStructure>;

// An address list: ((...)(...)).
class KRIMAPAddressStructures : public KRIMAPResponseComponent
{
public:
    static std::shared_ptr<KRIMAPAddressStructures> create(const QString &string);
    explicit KRIMAPAddressStructures(const QString &string);

    const QList<KRIMAPAddressStructurePtr> &addressStructures() const { return m_addressStructures; }
    KRIMAPAddressStructurePtr addressStructure() const
    {
        return m_addressStructures.isEmpty() ? nullptr : m_addressStructures.first();
    }
    // The header strings of the addresses that have one, joined with ", "; null when none.
    QString headerString() const;

private:
    QList<KRIMAPAddressStructurePtr> m_addressStructures;
};
using KRIMAPAddressStructuresPtr = std::shared_ptr<KRIMAPAddressStructures>;

// The ENVELOPE of a message, its ten fields in order. Strings are as the server sent them.
class KRIMAPEnvelope : public KRIMAPResponseComponent
{
public:
    static std::shared_ptr<KRIMAPEnvelope> create(const QString &string);
    explicit KRIMAPEnvelope(const QString &string);

    const QString &dateString() const { return m_dateString; }
    const QString &subject() const { return m_subject; }
    const KRIMAPAddressStructuresPtr &from() const { return m_from; }
    const KRIMAPAddressStructuresPtr &sender() const { return m_sender; }
    const KRIMAPAddressStructuresPtr &replyTo() const { return m_replyTo; }
    const KRIMAPAddressStructuresPtr &to() const { return m_to; }
    const KRIMAPAddressStructuresPtr &cc() const { return m_cc; }
    const KRIMAPAddressStructuresPtr &bcc() const { return m_bcc; }
    const QString &inReplyTo() const { return m_inReplyTo; }
    const QString &messageID() const { return m_messageID; }

private:
    QString m_dateString, m_subject;
    KRIMAPAddressStructuresPtr m_from, m_sender, m_replyTo, m_to, m_cc, m_bcc;
    QString m_inReplyTo, m_messageID;
};
using KRIMAPEnvelopePtr = std::shared_ptr<KRIMAPEnvelope>;
