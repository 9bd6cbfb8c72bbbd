/*
 * Keeps the ordered child list of an element and reads names, text and XML out of it. The add
 * methods build plain nodes and pass them through accepts, which guards the rule that a node has
 * one parent and the tree no cycles. Attributes and namespace declarations share the list with the
 * content, so the readers pick nodes by kind. Lookups and writing recurse through the children,
 * while a prefix search goes up through the parents.
 */
#include "GBXMLNodeElement.h"

namespace {
// DocumentKind is left out: a document cannot be put inside an element by default.
constexpr quint64 ElementChildKinds = GBXMLNode::ElementKind | GBXMLNode::AttributeKind | GBXMLNode::NamespaceKind
    | GBXMLNode::ProcessingInstructionKind | GBXMLNode::TextKind;

bool isStartTagPart(const GBXMLNode &node)
{
    return node.kind() == GBXMLNode::AttributeKind || node.kind() == GBXMLNode::NamespaceKind;
}

// "xmlns" declares the default namespace, "xmlns:p" the prefix p.
bool isNamespaceDeclaration(const QString &key)
{
    return key == QLatin1String("xmlns") || key.startsWith(QLatin1String("xmlns:"));
}
} // namespace

GBXMLNodeElement::GBXMLNodeElement(quint64 kind)
    : GBXMLNode(kind)
    , m_allowedChildKinds(ElementChildKinds)
{ }

GBXMLNodeElement::~GBXMLNodeElement()
{
    // Children that outlive their parent must not point at it.
    for (const GBXMLNodePtr &child : std::as_const(m_children))
        child->setParent(nullptr);
}

bool GBXMLNodeElement::accepts(const GBXMLNodePtr &node) const
{
    // A node that has a parent must be removed from it first. The kind is one bit and the allowed
    // kinds a mask, so a zero result of the AND means not allowed.
    if (!node || node->parent() || (node->kind() & m_allowedChildKinds) == 0)
        return false;
    // A node may not become a descendant of itself.
    for (const GBXMLNode *ancestor = this; ancestor; ancestor = ancestor->parent()) {
        if (ancestor == node.get())
            return false;
    }
    return true;
}

void GBXMLNodeElement::addChild(const GBXMLNodePtr &node)
{
    if (!accepts(node))
        return;
    m_children.append(node);
    node->setParent(this);
}

void GBXMLNodeElement::insertChild(const GBXMLNodePtr &node, qsizetype index)
{
    // An index equal to the size is valid and appends.
    if (!accepts(node) || index < 0 || index > m_children.size())
        return;
    m_children.insert(index, node);
    node->setParent(this);
}

void GBXMLNodeElement::removeChildAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_children.size())
        return;
    // The parent is cleared first, because removing the entry may drop the last reference and
    // destroy the child.
    m_children.at(index)->setParent(nullptr);
    m_children.removeAt(index);
}

void GBXMLNodeElement::addAttributeWithName(const QString &name, const QString &value)
{
    auto attribute = std::make_shared<GBXMLNode>(AttributeKind);
    // The name is split at its first colon: "xlink:href" is stored as prefix "xlink" and local
    // name "href".
    attribute->setName(name);
    attribute->setText(value);
    addChild(attribute);
}

void GBXMLNodeElement::addNamespaceWithPrefix(const QString &prefix, const QString &uri)
{
    auto declaration = std::make_shared<GBXMLNode>(NamespaceKind);
    declaration->setName(prefix);
    declaration->setText(uri);
    addChild(declaration);
}

void GBXMLNodeElement::addAttributes(const QVariantMap &attributes)
{
    QList<std::pair<QString, QString>> ordered;
    ordered.reserve(attributes.size());
    // A QVariantMap is sorted by key, so the attributes are added in key order and not in the
    // order they were put in.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        ordered.append({ it.key(), it.value().toString() });
    addAttributes(ordered);
}

void GBXMLNodeElement::addAttributes(const QList<std::pair<QString, QString>> &attributes)
{
    for (const auto &[key, value] : attributes) {
        // "xmlns:p" without its first five characters is ":p", and without the colon "p"; a plain
        // "xmlns" leaves "".
        if (isNamespaceDeclaration(key))
            addNamespaceWithPrefix(key.mid(5).remove(QLatin1Char(':')), value);
        else
            addAttributeWithName(key, value);
    }
}

QList<GBXMLNodePtr> GBXMLNodeElement::nodesWithPath(const QString &path) const
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString step = slash < 0 ? path : path.left(slash);
    // An empty step ends the search even when more path follows. "a/" therefore gives all children
    // of every a child, and this is the one case in which text nodes are returned.
    if (step.isEmpty())
        return m_children;
    QList<GBXMLNodePtr> found;
    for (const GBXMLNodePtr &child : m_children) {
        if (child->kind() == TextKind || child->localName() != step)
            continue;
        // For "a/b" the first call matches "a" and passes "b" on to each match; the call without a
        // slash collects the nodes. Attributes and instructions can match the last step too.
        if (slash < 0) {
            found.append(child);
        } else if (auto element = std::dynamic_pointer_cast<GBXMLNodeElement>(child)) {
            // Only elements have children to walk into; an attribute on the way adds nothing.
            found.append(element->nodesWithPath(path.mid(slash + 1)));
        }
    }
    return found;
}

QString GBXMLNodeElement::prefixForNamespace(const QString &uri) const
{
    // Qt treats a null and an empty string as equal, so a null URI would otherwise match a
    // declaration whose URI is empty.
    if (uri.isNull())
        return {};
    // Searched from the end, so the later of two declarations of one URI in the same element wins.
    for (auto it = m_children.crbegin(); it != m_children.crend(); ++it) {
        if ((*it)->kind() == NamespaceKind && (*it)->text() == uri)
            return (*it)->name();
    }
    return GBXMLNode::prefixForNamespace(uri);
}

QString GBXMLNodeElement::text() const
{
    QString joined(QLatin1String(""));
    for (const GBXMLNodePtr &child : m_children) {
        // Recurses into elements: <a>x<b>y</b>z</a> gives "xyz". Attribute values and instruction
        // data stay out.
        if (child->kind() == TextKind || dynamic_cast<const GBXMLNodeElement *>(child.get()))
            joined += child->text();
    }
    return joined;
}

QVariantMap GBXMLNodeElement::attributes() const
{
    QVariantMap attributes;
    for (const GBXMLNodePtr &child : m_children) {
        if (child->kind() != AttributeKind)
            continue;
        const QString name = child->name();
        const QString value = child->text();
        // An empty value is kept, a null one is left out. A later attribute of the same name
        // replaces an earlier one in the map.
        if (!name.isNull() && !value.isNull())
            attributes.insert(name, value);
    }
    return attributes;
}

QString GBXMLNodeElement::XMLString() const
{
    const QString elementName = name();
    // An element without a name writes nothing, and its children are lost from the output with it.
    if (elementName.isEmpty())
        return {};
    QString out = QLatin1Char('<') + elementName;
    // Two passes over the list, since an attribute may have been added after content and still
    // belongs in the start tag.
    for (const GBXMLNodePtr &child : m_children) {
        if (!isStartTagPart(*child))
            continue;
        const QString part = child->XMLString();
        if (!part.isNull())
            out += QLatin1Char(' ') + part;
    }
    out += QLatin1Char('>');
    for (const GBXMLNodePtr &child : m_children) {
        if (!isStartTagPart(*child))
            out += child->XMLString();
    }
    // The end tag is written even without content: <a></a>, never <a/>.
    out += QLatin1String("</") + elementName + QLatin1Char('>');
    return out;
}

QString GBXMLNodeElement::XMLStringFormated() const
{
    const QString elementName = name();
    if (elementName.isEmpty())
        return {};
    const QString space = indent();
    QString out = space + QLatin1Char('<') + elementName;
    for (const GBXMLNodePtr &child : m_children) {
        if (!isStartTagPart(*child))
            continue;
        // Uses the compact form, as the indented one is meant for nodes on a line of their own.
        const QString part = child->XMLString();
        if (!part.isNull())
            out += QLatin1Char(' ') + part;
    }
    out += QLatin1String(">\n");
    for (const GBXMLNodePtr &child : m_children) {
        if (!isStartTagPart(*child))
            out += child->XMLStringFormated();
    }
    // The end tag repeats the indent of the start tag, so the two line up.
    out += space + QLatin1String("</") + elementName + QLatin1String(">\n");
    return out;
}
