/*
 * Reads the ENVELOPE item of an IMAP fetch, and the address lists inside it, into plain objects.
 * Each constructor splits its own text and takes the fields by position; the envelope passes its
 * six address fields on to the list class, which makes one object per address. A text with the
 * wrong number of fields leaves an object whose fields are all null, so callers must expect null
 * strings and null pointers.
 */
#include "KRIMAPEnvelope.h"

#include "IMAPAdditions.h"

#include <QtCore/QStringList>

using namespace IMAPAdditions;

std::shared_ptr<KRIMAPAddressStructure> KRIMAPAddressStructure::create(const QString &string)
{
    return string.isEmpty() ? nullptr : std::make_shared<KRIMAPAddressStructure>(string);
}

KRIMAPAddressStructure::KRIMAPAddressStructure(const QString &string)
    : KRIMAPResponseComponent(string)
{
    const std::optional<QStringList> items = responseComponents(string);
    // The fields are told apart only by position, so a group of another length is not read at all.
    if (!items || items->size() != 4)
        return;
    m_name = responseComponentValue(items->at(0));
    m_route = responseComponentValue(items->at(1));
    m_mailBoxName = responseComponentValue(items->at(2));
    m_hostName = responseComponentValue(items->at(3));
}

QString KRIMAPAddressStructure::address() const
{
    // A NIL host is how IMAP marks the start or end of an address group. Such an entry has no
    // address, and the list's headerString() leaves it out.
    if (m_mailBoxName.isNull() || m_hostName.isNull())
        return {};
    return QStringLiteral("%1@%2").arg(m_mailBoxName, m_hostName);
}

QString KRIMAPAddressStructure::headerString() const
{
    const QString mailbox = address();
    if (mailbox.isNull())
        return {};
    // Covers both a NIL name and an empty quoted one, so no stray blank comes before the address.
    if (m_name.isEmpty())
        return mailbox;
    return QStringLiteral("%1 <%2>").arg(m_name, mailbox);
}

std::shared_ptr<KRIMAPAddressStructures> KRIMAPAddressStructures::create(const QString &string)
{
    return string.isEmpty() ? nullptr : std::make_shared<KRIMAPAddressStructures>(string);
}

KRIMAPAddressStructures::KRIMAPAddressStructures(const QString &string)
    : KRIMAPResponseComponent(string)
{
    // The list's groups, with or without blanks between them, read as one run of lists.
    QString inner = stringByTrimmingParenthesis(string).trimmed();
    std::optional<QStringList> groups = responseComponentsWithStringContentType(inner, IMAPResponseStringListRun);
    if (!groups)
        return;
    for (const QString &group : *groups) {
        const QString trimmed = group.trimmed();
        if (trimmed.isEmpty())
            continue;
        // Only a parenthesised list counts as an address; other text between the groups is
        // dropped.
        if (auto address = KRIMAPAddressStructure::create(trimmed);
            address && !address->string().isEmpty() && responseStringContentType(trimmed) == IMAPResponseStringList)
            m_addressStructures.append(address);
    }
}

QString KRIMAPAddressStructures::headerString() const
{
    QStringList strings;
    for (const KRIMAPAddressStructurePtr &address : m_addressStructures) {
        const QString header = address->headerString();
        if (!header.isNull())
            strings.append(header);
    }
    return strings.isEmpty() ? QString() : strings.join(QStringLiteral(", "));
}

std::shared_ptr<KRIMAPEnvelope> KRIMAPEnvelope::create(const QString &string)
{
    return string.isEmpty() ? nullptr : std::make_shared<KRIMAPEnvelope>(string);
}

KRIMAPEnvelope::KRIMAPEnvelope(const QString &string)
    : KRIMAPResponseComponent(string)
{
    const std::optional<QStringList> items = responseComponents(string);
    // All ten fields or none: with one missing, the later ones would land in the wrong members.
    if (!items || items->size() != 10)
        return;
    // A NIL field has a null value, for which create() returns a null pointer, so a message
    // without Cc has a null m_cc and not an empty list.
    auto addresses = [&](int i) { return KRIMAPAddressStructures::create(responseComponentValue(items->at(i))); };
    m_dateString = responseComponentValue(items->at(0));
    m_subject = responseComponentValue(items->at(1));
    m_from = addresses(2);
    m_sender = addresses(3);
    m_replyTo = addresses(4);
    m_to = addresses(5);
    m_cc = addresses(6);
    m_bcc = addresses(7);
    m_inReplyTo = responseComponentValue(items->at(8));
    m_messageID = responseComponentValue(items->at(9));
}
