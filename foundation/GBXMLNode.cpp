/*
 * Builds XML nodes and writes the simple kinds (attribute, namespace, processing instruction and
 * text) as markup. Factory functions choose the class for a kind; setName() splits a name into
 * prefix and local name, and name() joins them again. A node without its own prefix looks one up
 * through its parents by namespace, so its written name can depend on its place in the tree. A
 * null string from the writers means there is nothing to write, while an empty one is real output.
 */
#include "GBXMLNode.h"

#include "GBXMLNodeDocument.h"
#include "GBXMLNodeElement.h"

namespace {

// "" rather than a null string: the node writes something, if only nothing.
QString nonNull(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// Characters XML 1.0 cannot carry at all, not even as references: control characters other than
// tab, line feed and carriage return, and the two non-characters U+FFFE and U+FFFF. They are
// written as U+FFFD so that what is written stays a document.
bool isForbiddenInXML(QChar c)
{
    const char16_t u = c.unicode();
    // The test looks at single UTF-16 units, so both halves of a surrogate pair pass and
    // characters beyond U+FFFF are kept.
    return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF;
}

// Character data: the five predefined entities.
void appendEscaped(QString &out, QChar c)
{
    switch (c.unicode()) {
    case '&':
        out += QLatin1String("&amp;");
        break;
    case '<':
        out += QLatin1String("&lt;");
        break;
    case '>':
        out += QLatin1String("&gt;");
        break;
    case '"':
        out += QLatin1String("&quot;");
        break;
    case '\'':
        out += QLatin1String("&apos;");
        break;
    default:
        out += isForbiddenInXML(c) ? QChar(QChar::ReplacementCharacter) : c;
    }
}

QString escapedText(const QString &text)
{
    // Starting from a non-null string keeps empty text from coming back as null, which the writers
    // use for nothing to write.
    QString out = nonNull({});
    out.reserve(text.size());
    for (const QChar c : text)
        appendEscaped(out, c);
    return out;
}

// A value between double quotes: the predefined entities, and tab, line feed and carriage return
// as character references so that a parser gives them back instead of turning them into blanks.
QString escapedAttributeValue(const QString &value)
{
    QString out = nonNull({});
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\t':
            out += QLatin1String("&#9;");
            break;
        case '\n':
            out += QLatin1String("&#10;");
            break;
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default:
            appendEscaped(out, c);
        }
    }
    return out;
}

} // namespace

GBXMLNode::GBXMLNode(quint64 kind)
    : m_kind(kind)
{ }

GBXMLNode::~GBXMLNode() = default;

std::shared_ptr<GBXMLNodeDocument> GBXMLNode::XMLDocumentNodeWithData(const QByteArray &data)
{
    return GBXMLNodeDocument::createWithXMLData(data);
}

GBXMLNodePtr GBXMLNode::nodeWithKind(quint64 kind)
{
    // Documents and elements need their own classes: XMLString() here has no case for those kinds
    // and would return null.
    if (kind == DocumentKind)
        return std::make_shared<GBXMLNodeDocument>(kind);
    if (kind == ElementKind)
        return std::make_shared<GBXMLNodeElement>(kind);
    return std::make_shared<GBXMLNode>(kind);
}

std::shared_ptr<GBXMLNodeElement> GBXMLNode::XMLElementNodeWithName(
    const QString &name, const QString &text, const QVariantMap &attributes)
{
    auto element = std::make_shared<GBXMLNodeElement>(ElementKind);
    element->setName(name);
    if (!text.isNull()) {
        auto textNode = std::make_shared<GBXMLNode>(TextKind);
        textNode->setText(text);
        element->addChild(textNode);
    }
    element->addAttributes(attributes);
    return element;
}

QString GBXMLNode::localNameWithName(const QString &name)
{
    if (name.isNull())
        return {};
    // The split is at the first colon: "a:b:c" gives the local name "b:c" here and the prefix "a"
    // in prefixWithName().
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

QString GBXMLNode::prefixWithName(const QString &name)
{
    if (name.isNull())
        return {};
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : name.left(colon);
}

QString GBXMLNode::prefix() const
{
    // Only a null prefix leads to the lookup; setName("item") leaves it null, so the prefix then
    // follows from m_namespace.
    if (!m_prefix.isNull())
        return m_prefix;
    return prefixForNamespace(m_namespace);
}

void GBXMLNode::setName(const QString &name)
{
    if (name.isNull())
        return;
    m_localName = localNameWithName(name);
    m_prefix = prefixWithName(name);
}

QString GBXMLNode::name() const
{
    const QString p = prefix();
    if (p.isEmpty())
        return m_localName;
    return p + QLatin1Char(':') + m_localName;
}

quint64 GBXMLNode::level() const
{
    quint64 level = 0;
    // The node itself is not counted: one without a parent is at level 0, one with two ancestors
    // at level 2 and indented by two blanks.
    for (const GBXMLNode *node = m_parent; node; node = node->parent())
        ++level;
    return level;
}

QString GBXMLNode::prefixForNamespace(const QString &uri) const
{
    // This class keeps no namespace declarations, so the question climbs to the parent and ends
    // with a null string at a node that has none.
    return m_parent ? m_parent->prefixForNamespace(uri) : QString();
}

QVariantMap GBXMLNode::attributes() const
{
    return {};
}

QString GBXMLNode::indent() const
{
    return QString(qsizetype(level()), QLatin1Char(' '));
}

QString GBXMLNode::XMLString() const
{
    switch (m_kind) {
    case AttributeKind: {
        const QString attributeName = name();
        if (attributeName.isEmpty())
            return {};
        return attributeName + QLatin1String("=\"") + escapedAttributeValue(m_text) + QLatin1Char('"');
    }
    case NamespaceKind:
        // Null text means no declaration, but empty text is still written; without a local name it
        // gives xmlns="", which in XML undeclares the default namespace.
        if (m_text.isNull())
            return {};
        if (m_localName.isEmpty())
            return QLatin1String("xmlns=\"") + escapedAttributeValue(m_text) + QLatin1Char('"');
        return QLatin1String("xmlns:") + m_localName + QLatin1String("=\"") + escapedAttributeValue(m_text)
            + QLatin1Char('"');
    case ProcessingInstructionKind:
        if (m_localName.isEmpty())
            return {};
        // The text is not escaped, because references are not recognised inside a processing
        // instruction.
        return QLatin1String("<?") + m_localName + QLatin1Char(' ') + nonNull(m_text) + QLatin1String("?>");
    case TextKind:
        return escapedText(m_text);
    default:
        return {};
    }
}

QString GBXMLNode::XMLStringFormated() const
{
    switch (m_kind) {
    case TextKind:
        // The indent and line feed become part of the character data when the output is parsed
        // again.
        return indent() + escapedText(m_text) + QLatin1Char('\n');
    case ProcessingInstructionKind: {
        const QString pi = XMLString();
        return pi.isNull() ? QString() : indent() + pi + QLatin1Char('\n');
    }
    default:
        return XMLString();
    }
}
