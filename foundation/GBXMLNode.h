#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class GBXMLNode;
class GBXMLNodeElement;
class GBXMLNodeDocument;
using GBXMLNodePtr = std::shared_ptr<GBXMLNode>;

// One node of an in-memory XML tree. Attributes, namespace declarations, processing instructions
// and text are plain nodes; elements and the document hold children. A parent owns its children
// through shared pointers, a child only points back. A null string stands for "no value".
// Nodes are always owned by a std::shared_ptr (make them with the factories or std::make_shared).
class GBXMLNode : public std::enable_shared_from_this<GBXMLNode>
{
public:
    // Bit values, so that a set of kinds is a mask.
    enum Kind : quint64 {
        DocumentKind = 1,
        ElementKind = 2,
        AttributeKind = 4,
        NamespaceKind = 8,
        ProcessingInstructionKind = 16,
        TextKind = 32,
    };

    explicit GBXMLNode(quint64 kind);
    virtual ~GBXMLNode();
    GBXMLNode(const GBXMLNode &) = delete;
    GBXMLNode &operator=(const GBXMLNode &) = delete;

    // A document parsed from the data (encoding taken from the data itself); null when it does
    // not parse.
    static std::shared_ptr<GBXMLNodeDocument> XMLDocumentNodeWithData(const QByteArray &data);
    // A document for 1, an element for 2, a plain node for any other kind.
    static GBXMLNodePtr nodeWithKind(quint64 kind);
    // An element; a non-null text becomes its one text child, the attributes are added as by
    // GBXMLNodeElement::addAttributes.
    static std::shared_ptr<GBXMLNodeElement> XMLElementNodeWithName(
        const QString &name, const QString &text = {}, const QVariantMap &attributes = {});

    // The halves of a qualified name split at its first ":": the local name, and the prefix (null
    // when there is no ":"). Both are null for a null name.
    static QString localNameWithName(const QString &name);
    static QString prefixWithName(const QString &name);

    quint64 kind() const { return m_kind; }

    // For an attribute its local name, for a namespace declaration its prefix, for a processing
    // instruction its target; null for text.
    QString localName() const { return m_localName; }
    void setLocalName(const QString &localName) { m_localName = localName; }

    // The stored prefix, else the one the tree declares for this node's namespace.
    QString prefix() const;
    void setPrefix(const QString &prefix) { m_prefix = prefix; }

    // Splits a qualified name into prefix and local name; a null name changes nothing.
    void setName(const QString &name);
    // "prefix:localName" when the prefix is not empty, else the local name.
    QString name() const;

    // The element that holds this node; not owned. Set by the element that adopts or releases it.
    GBXMLNodeElement *parent() const { return m_parent; }
    void setParent(GBXMLNodeElement *parent) { m_parent = parent; }
    // 0 without a parent, else one more than the parent's.
    quint64 level() const;

    // The value of an attribute, the URI of a namespace declaration, the data of a processing
    // instruction, the characters of a text node.
    virtual QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    // The namespace URI this node belongs to; gives the prefix when none is set explicitly.
    QString XMLNamespace() const { return m_namespace; }
    void setXMLNamespace(const QString &uri) { m_namespace = uri; }

    // The prefix declared for the URI by the nearest enclosing declaration; null when none.
    virtual QString prefixForNamespace(const QString &uri) const;

    // Attribute name (with prefix) to value. Only elements have attributes: a plain node answers
    // an empty dictionary.
    virtual QVariantMap attributes() const;

    // Compact XML (what goes on the wire) and indented XML; null when the node writes nothing.
    virtual QString XMLString() const;
    virtual QString XMLStringFormated() const;

protected:
    QString indent() const;

private:
    quint64 m_kind;
    QString m_localName;
    QString m_prefix;
    GBXMLNodeElement *m_parent = nullptr;
    QString m_text;
    QString m_namespace;
};
