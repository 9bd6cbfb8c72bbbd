#pragma once

#include "GBXMLNode.h"

#include <utility>

// A node with an ordered list of children. Attributes and namespace declarations are ordinary
// children, kept in the same list as elements, text and processing instructions.
class GBXMLNodeElement : public GBXMLNode
{
public:
    explicit GBXMLNodeElement(quint64 kind = ElementKind);
    ~GBXMLNodeElement() override;

    const QList<GBXMLNodePtr> &children() const { return m_children; }

    // Ignored for a null node, a node that already has a parent or one of a kind not allowed here.
    void addChild(const GBXMLNodePtr &node);
    // The same checks; an index past the end is ignored as well.
    void insertChild(const GBXMLNodePtr &node, qsizetype index);
    // Ignored when the index is out of range; the child's parent is cleared.
    void removeChildAtIndex(qsizetype index);

    void addAttributeWithName(const QString &name, const QString &value);
    void addNamespaceWithPrefix(const QString &prefix, const QString &uri);
    // "xmlns" and "xmlns:p" keys declare namespaces (prefix "" and "p"); every other key becomes
    // an attribute. The ordered form keeps the order given.
    void addAttributes(const QVariantMap &attributes);
    void addAttributes(const QList<std::pair<QString, QString>> &attributes);

    // Nodes found by local names separated by "/": "a/b" gives every b child of every a child
    // in document order; an empty step gives all children. Prefixes are not compared.
    QList<GBXMLNodePtr> nodesWithPath(const QString &path) const;

    quint64 allowedChildKinds() const { return m_allowedChildKinds; }
    void setAllowedChildKinds(quint64 kinds) { m_allowedChildKinds = kinds; }

    QString prefixForNamespace(const QString &uri) const override;
    // All descendant character data joined in document order (never null).
    QString text() const override;
    QVariantMap attributes() const override;
    QString XMLString() const override;
    QString XMLStringFormated() const override;

protected:
    bool accepts(const GBXMLNodePtr &node) const;

private:
    QList<GBXMLNodePtr> m_children;
    quint64 m_allowedChildKinds;
};
