#pragma once

#include "GBXMLNodeDocument.h"
#include "MPXMLCoding.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

class MPXMLCoder;

// A class whose objects can be read from a coder: it has a static createWithXMLCoder.
template <class T>
concept MPXMLDecodable = requires(MPXMLCoder &coder)
{
    {
        T::createWithXMLCoder(coder)
        } -> std::convertible_to<std::shared_ptr<T>>;
};

// Maps objects to and from XML by keys. Keys are paths relative to the current element in the
// syntax of GBXMLNodeElement::nodesWithPath: local names separated by "/", prefixes ignored,
// attributes found like elements; single-value reads take the LAST node at the path. Reading
// starts from XML data or a parsed document; writing makes UTF-8 XML with a declaration, on one
// line. Nothing is reported as an error: a key that finds nothing reads as null, an object that
// does not take part in MPXMLCoding is not read or written.
class MPXMLCoder
{
public:
    // A coder without document, for writing.
    MPXMLCoder();
    ~MPXMLCoder();
    MPXMLCoder(const MPXMLCoder &) = delete;
    MPXMLCoder &operator=(const MPXMLCoder &) = delete;

    // A coder reading the document from its root element; null for a null document.
    static std::unique_ptr<MPXMLCoder> createWithXMLNodeDocument(const std::shared_ptr<GBXMLNodeDocument> &document);
    // A coder reading the parsed data; null for null or malformed data.
    static std::unique_ptr<MPXMLCoder> createWithXMLData(
        const QByteArray &data, quint32 encoding = GBXMLNodeDocument::NoEncoding);

    // Reading ---------------------------------------------------------------------------------

    // A new object read from the root element.
    template <class T> std::shared_ptr<T> deserializeRootObjectOfClass()
    {
        if constexpr (!MPXMLDecodable<T>) {
            return nullptr;
        } else {
            if (m_document)
                m_currentElement = m_document->rootElement();
            return T::createWithXMLCoder(*this);
        }
    }

    // A new object read from the last node at the path; null when there is none.
    template <class T> std::shared_ptr<T> decodeObjectOfClass(const QString &key)
    {
        if constexpr (!MPXMLDecodable<T>) {
            return nullptr;
        } else {
            GBXMLNodePtr node = lastNodeAtPath(key);
            if (!node)
                return nullptr;
            CursorScope scope(*this, node);
            return T::createWithXMLCoder(*this);
        }
    }

    // One new object per node at the path, in document order (objects that read as null are left
    // out); nothing when the path finds no node.
    template <class T> std::optional<QList<std::shared_ptr<T>>> decodeArrayOfObjectsOfClass(const QString &key)
    {
        if constexpr (!MPXMLDecodable<T>) {
            return std::nullopt;
        } else {
            const QList<GBXMLNodePtr> nodes = nodesAtPath(key);
            if (nodes.isEmpty())
                return std::nullopt;
            QList<std::shared_ptr<T>> objects;
            for (const GBXMLNodePtr &node : nodes) {
                CursorScope scope(*this, node);
                if (auto object = T::createWithXMLCoder(*this))
                    objects.append(std::move(object));
            }
            return objects;
        }
    }

    // The text of every node at the path that has one; empty when the path finds nothing.
    QStringList decodeArrayOfStringsforKey(const QString &key) const;
    // The text of the last node at the path (all character data of an element, the value of an
    // attribute); null when there is none.
    QString decodeStringForKey(const QString &key) const;
    // The string read as a number in the current locale: an optional minus sign, digits and an
    // optional fraction after the locale's decimal separator. A qlonglong when it has no fraction
    // and fits, else a double; invalid when there is no string or it is not such a number.
    QVariant decodeNumberForKey(const QString &key) const;
    // The last node at the path itself.
    GBXMLNodePtr decodeElementForKey(const QString &key) const;
    // The text of the current element.
    QString text() const;
    // The local name of every child of the current element that has one, in order.
    QStringList allKeys() const;

    // Updates the object from the last node at the path; false when it does not take part or the
    // path finds nothing.
    bool setupObject(MPXMLCoding *object, const QString &key);
    template <class Ptr> bool setupObject(const std::shared_ptr<Ptr> &object, const QString &key)
    {
        return setupObject(static_cast<MPXMLCoding *>(object.get()), key);
    }
    // Updates the objects from the nodes at the path, pairwise by index; false, changing nothing,
    // when the path finds nothing or the counts differ.
    template <class List> bool setupArrayOfObjects(const List &objects, const QString &key)
    {
        const QList<GBXMLNodePtr> nodes = nodesAtPath(key);
        if (nodes.isEmpty() || qsizetype(std::size(objects)) != nodes.size())
            return false;
        qsizetype index = 0;
        for (const auto &object : objects) {
            CursorScope scope(*this, nodes.at(index++));
            if (MPXMLCoding *coding = codingObject(object))
                coding->setupWithXMLCoder(*this);
        }
        return true;
    }

    // Writing ---------------------------------------------------------------------------------

    // The object written under a new root element named key (with the attributes) as UTF-8 XML
    // after the XML declaration; empty when the object does not write itself. The coder keeps the
    // new document and its root element as cursor.
    QByteArray serializeRootObject(const MPXMLCoding *object, const QString &key, const QVariantMap &attributes = {});

    // A namespace declaration of the prefix ("" for the default namespace).
    void encodeNamespace(const QString &uri, const QString &prefix);
    void encodeAttribute(const QString &value, const QString &key);
    void encodeAttribute(const QString &value, const QString &key, const QString &XMLNamespace);
    // A new element named key that the object writes itself into.
    void encodeObject(const MPXMLCoding *object, const QString &key, const QVariantMap &attributes);
    void encodeObject(
        const MPXMLCoding *object, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace);
    template <class List>
    void encodeArrayOfObjects(const List &objects, const QString &key, const QVariantMap &attributes)
    {
        encodeArrayOfObjects(objects, key, attributes, m_defaultXMLNamespace);
    }
    template <class List>
    void encodeArrayOfObjects(
        const List &objects, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace)
    {
        for (const auto &object : objects)
            encodeObject(codingObject(object), key, attributes, XMLNamespace);
    }
    void encodeArrayOfStrings(const QStringList &strings, const QString &key, const QVariantMap &attributes);
    void encodeArrayOfStrings(
        const QStringList &strings, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace);
    // A boolean as "true" or "false", any other number as its plain text (5, 2.5).
    void encodeNumber(const QVariant &number, const QString &key, const QVariantMap &attributes);
    void encodeNumber(
        const QVariant &number, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace);
    // A new element named key holding the string as its text.
    void encodeString(const QString &string, const QString &key, const QVariantMap &attributes);
    void encodeString(
        const QString &string, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace);
    // A text child of the current element.
    void encodeString(const QString &string);

    // The namespace URI of the current element.
    QString XMLNamespace() const;
    void setXMLNamespace(const QString &uri);

    // The namespace given to what the operations without a namespace argument write.
    QString defaultXMLNamespace() const { return m_defaultXMLNamespace; }
    void setDefaultXMLNamespace(const QString &uri) { m_defaultXMLNamespace = uri; }

    std::shared_ptr<GBXMLNodeDocument> document() const { return m_document; }
    void setDocument(const std::shared_ptr<GBXMLNodeDocument> &document) { m_document = document; }
    // The node keys are relative to and new nodes go into. While reading it may rest on an
    // attribute found at a path; such a cursor has no children.
    GBXMLNodePtr currentElement() const { return m_currentElement; }
    void setCurrentElement(const GBXMLNodePtr &element) { m_currentElement = element; }

private:
    // Moves the cursor for its lifetime and puts it back afterwards.
    class CursorScope
    {
    public:
        CursorScope(MPXMLCoder &coder, GBXMLNodePtr node)
            : m_coder(coder)
            , m_saved(std::exchange(coder.m_currentElement, std::move(node)))
        { }
        ~CursorScope() { m_coder.m_currentElement = std::move(m_saved); }
        CursorScope(const CursorScope &) = delete;
        CursorScope &operator=(const CursorScope &) = delete;

    private:
        MPXMLCoder &m_coder;
        GBXMLNodePtr m_saved;
    };

    template <class Object> static auto codingObject(const Object &object)
    {
        if constexpr (std::is_pointer_v<Object>)
            return object;
        else if constexpr (requires { object.get(); })
            return object.get();
        else
            return &object;
    }

    GBXMLNodeElement *cursorElement() const;
    QList<GBXMLNodePtr> nodesAtPath(const QString &key) const;
    GBXMLNodePtr lastNodeAtPath(const QString &key) const;

    std::shared_ptr<GBXMLNodeDocument> m_document;
    GBXMLNodePtr m_currentElement;
    QString m_defaultXMLNamespace;
};
