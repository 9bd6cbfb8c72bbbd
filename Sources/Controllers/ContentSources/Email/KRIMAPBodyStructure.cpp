/*
 * Turns the text of an IMAP body structure into a tree with one node per MIME part. Making a node
 * through create() parses it at once, and parsing a multipart calls create() again for the text of
 * each part, so the tree is complete when the outermost call returns. Fields get their meaning
 * from their position in the list, after the IMAPAdditions helpers have split and unquoted it.
 * Part IDs are not stored: they are worked out on request from a node's index and its level in the
 * tree.
 */
#include "KRIMAPBodyStructure.h"

#include "IMAPAdditions.h"

using namespace IMAPAdditions;

KRIMAPBodyStructurePtr KRIMAPBodyStructure::create(const QString &bodyStructureString)
{
    return create(bodyStructureString, 0);
}

KRIMAPBodyStructurePtr KRIMAPBodyStructure::create(const QString &bodyStructureString, int depth)
{
    // The constructor only stores the text, so a node made without create() keeps NotFound as its
    // index and has a null part ID.
    auto structure = std::make_shared<KRIMAPBodyStructure>(bodyStructureString);
    // Must come before parse(), which checks the depth against the limit and hands depth + 1 to
    // the children.
    structure->m_depth = depth;
    if (!bodyStructureString.isNull())
        structure->parse();
    return structure;
}

KRIMAPBodyStructure::KRIMAPBodyStructure(const QString &bodyStructureString)
    : m_bodyStructureString(bodyStructureString)
{ }

QString KRIMAPBodyStructure::parameter(const QString &name) const
{
    // Keys keep the server's spelling, so a direct lookup of "charset" would miss "CHARSET"; hence
    // the scan.
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

void KRIMAPBodyStructure::parse()
{
    // Marks the node as parsed even if its text cannot be split. For a child, the parent replaces
    // this 0 with its position.
    m_partIndex = 0;
    const std::optional<QStringList> items = responseComponents(m_bodyStructureString);
    if (!items || items->isEmpty())
        return;
    // A single part starts with a string, its type; a multipart starts with the lists of its
    // parts.
    if (responseStringContentType(items->first()) != IMAPResponseStringNotList)
        parseMultipartComponents(*items);
    else
        parseSinglePartComponents(*items);
}

void KRIMAPBodyStructure::parseSinglePartComponents(const QStringList &items)
{
    auto value = [&](qsizetype i) { return responseComponentValue(items.at(i)); };
    // Both halves are needed, otherwise the type stays null. "TEXT" and "PLAIN" give "text/plain".
    if (items.size() >= 2 && !value(0).isNull() && !value(1).isNull())
        m_MIMEType = QStringLiteral("%1/%2").arg(value(0).toLower(), value(1).toLower());
    if (items.size() > 2)
        m_parameters = responsePairedComponents(items.at(2));
    if (items.size() > 3)
        m_contentID = value(3);
    if (items.size() > 4)
        m_contentDescription = value(4);
    if (items.size() > 5)
        m_contentTransferEncoding = value(5);
    // Text that is not a number reads as 0, and a negative size is raised to 0.
    if (items.size() > 6)
        m_size = qMax<qint64>(0, value(6).toLongLong());
    if (items.size() > 7)
        m_numberOfLines = value(7).toLongLong();
    fillOtherPropertiesFromComponents(items, 8);
}

void KRIMAPBodyStructure::parseMultipartComponents(const QStringList &items)
{
    if (items.size() > 1 && !responseComponentValue(items.at(1)).isNull())
        m_MIMEType = QStringLiteral("multipart/%1").arg(responseComponentValue(items.at(1)).toLower());
    const std::optional<QStringList> parts
        = responseComponentsWithStringContentType(items.first(), IMAPResponseStringListRun);
    // The root has depth 0, so nodes at depths 0 to 31 take children and one at depth 32 does not.
    // This bounds the recursion through create().
    if (parts && m_depth < MaximumNestingDepth) {
        qsizetype index = 0;
        for (const QString &text : *parts) {
            auto child = create(text, m_depth + 1);
            // Set after create(), because parse() has just put the child's index back to 0.
            child->m_partIndex = index++;
            appendNode(child);
        }
    }
    fillOtherPropertiesFromComponents(items, 2);
}

void KRIMAPBodyStructure::fillOtherPropertiesFromComponents(const QStringList &items, qsizetype startIndex)
{
    for (qsizetype i = startIndex; i < items.size(); ++i) {
        const QString value = responseComponentValue(items.at(i));
        // NIL keeps its place as a null QVariant, so it stays distinct from an empty string and
        // later fields do not shift.
        m_otherProperties.append(value.isNull() ? QVariant() : QVariant(value));
    }
}

QString KRIMAPBodyStructure::partID() const
{
    if (m_partIndex == NotFound)
        return {};
    const int depth = level();
    // A root without children is the message's only part, "1"; with children it is the container,
    // "0".
    if (depth == 0)
        return QString::number(mutableChildNodes().isEmpty() ? m_partIndex + 1 : m_partIndex);
    if (depth == 1)
        return QString::number(m_partIndex + 1);
    // The cast holds because parseMultipartComponents() appends only nodes of this class. The
    // second child of the root is "2" and its first child "2.1"; the recursion stops at level 1,
    // so the root's "0" never becomes a prefix.
    auto parent = std::static_pointer_cast<KRIMAPBodyStructure>(parentNode());
    return QStringLiteral("%1.%2").arg(parent->partID()).arg(m_partIndex + 1);
}

QList<KRIMAPBodyStructurePtr> KRIMAPBodyStructure::bodyStructures() const
{
    QList<KRIMAPBodyStructurePtr> children;
    for (const KRTreeNode::Ptr &node : mutableChildNodes())
        children.append(std::static_pointer_cast<KRIMAPBodyStructure>(node));
    return children;
}

QList<KRIMAPBodyStructurePtr> KRIMAPBodyStructure::successorBodyStructures()
{
    QList<KRIMAPBodyStructurePtr> nodes;
    for (const KRTreeNode::Ptr &node : successorNodes())
        nodes.append(std::static_pointer_cast<KRIMAPBodyStructure>(node));
    return nodes;
}

QString KRIMAPBodyStructure::description() const
{
    QStringList other;
    for (const QVariant &v : m_otherProperties)
        other.append(v.isNull() ? QStringLiteral("NIL") : v.toString());
    QStringList params;
    for (auto it = m_parameters.cbegin(); it != m_parameters.cend(); ++it)
        params.append(it.key() + QLatin1Char('=') + it.value());
    QString text = QStringLiteral("<KRIMAPBodyStructure>\nhasChildren: %1\npartID: %2\nMIMEType: %3\nparameters: %4\n"
                                  "contentID: %5\ncontentDescription: %6\ncontentTransferEncoding: %7\nsize: %8\n"
                                  "numberOfLines: %9\notherProperties: %10\n")
                       .arg(mutableChildNodes().isEmpty() ? QStringLiteral("NO") : QStringLiteral("YES"), partID(),
                           m_MIMEType, params.join(QStringLiteral(", ")), m_contentID, m_contentDescription,
                           m_contentTransferEncoding, QString::number(m_size))
                       .arg(m_numberOfLines)
                       .arg(other.join(QStringLiteral(", ")));
    for (const KRIMAPBodyStructurePtr &child : bodyStructures())
        text += QStringLiteral("bodyStructures:\n") + child->description() + QStringLiteral("----------\n");
    return text;
}
