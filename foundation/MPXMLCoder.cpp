/*
 * Reads and writes XML through a cursor, m_currentElement, that keys are looked up from and new
 * nodes are added to. Reading resolves a path with nodesAtPath and either takes the text of the
 * nodes found or moves the cursor to one of them while an object reads itself. Writing starts in
 * serializeRootObject, which builds a new document, points the cursor at its root and lets the
 * object call the encode methods, nested objects included. CursorScope moves the cursor for nested
 * objects and puts it back, so an object must not expect the cursor to stay on its own node after
 * its call ends.
 */
#include "MPXMLCoder.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

MPXMLCoder::MPXMLCoder() = default;
MPXMLCoder::~MPXMLCoder() = default;

std::unique_ptr<MPXMLCoder> MPXMLCoder::createWithXMLNodeDocument(const std::shared_ptr<GBXMLNodeDocument> &document)
{
    if (!document)
        return nullptr;
    auto coder = std::make_unique<MPXMLCoder>();
    coder->m_document = document;
    // The cursor starts at the root element, so the first keys are relative to the root and do not
    // name it.
    coder->m_currentElement = document->rootElement();
    return coder;
}

std::unique_ptr<MPXMLCoder> MPXMLCoder::createWithXMLData(const QByteArray &data, quint32 encoding)
{
    // A parser result of null needs no test here, because createWithXMLNodeDocument turns a null
    // document into a null coder.
    return createWithXMLNodeDocument(GBXMLNodeDocument::createWithXMLData(data, encoding));
}

// Null when there is no cursor and also when it rests on a node that is not an element, such as an
// attribute found at a path. Callers test for this, so reads find nothing and writes are dropped
// in that state.
GBXMLNodeElement *MPXMLCoder::cursorElement() const
{
    return dynamic_cast<GBXMLNodeElement *>(m_currentElement.get());
}

QList<GBXMLNodePtr> MPXMLCoder::nodesAtPath(const QString &key) const
{
    const GBXMLNodeElement *element = cursorElement();
    return element ? element->nodesWithPath(key) : QList<GBXMLNodePtr>();
}

GBXMLNodePtr MPXMLCoder::lastNodeAtPath(const QString &key) const
{
    const QList<GBXMLNodePtr> nodes = nodesAtPath(key);
    // The last node wins when a path matches several. The emptiness test must come first, as
    // last() may not be called on an empty list.
    return nodes.isEmpty() ? nullptr : nodes.last();
}

QStringList MPXMLCoder::decodeArrayOfStringsforKey(const QString &key) const
{
    QStringList strings;
    for (const GBXMLNodePtr &node : nodesAtPath(key)) {
        const QString text = node->text();
        // Nodes with null text are left out, so the result can be shorter than the list of nodes
        // and its indexes need not match theirs. Empty but non-null text is kept.
        if (!text.isNull())
            strings.append(text);
    }
    return strings;
}

QString MPXMLCoder::decodeStringForKey(const QString &key) const
{
    const GBXMLNodePtr node = lastNodeAtPath(key);
    return node ? node->text() : QString();
}

// The patterns decide what counts as a number before any conversion, since the converters alone
// would also take forms such as "1e5". "42" gives the qlonglong 42, "2.5" gives a double, and
// "+5", ".5" and "1e5" give an invalid variant.
QVariant MPXMLCoder::decodeNumberForKey(const QString &key) const
{
    const QString string = decodeStringForKey(key);
    if (string.isEmpty())
        return {};
    // Numbers in XML from peers are written the same way everywhere: never read them in the
    // user's locale, or "2.5" would not parse under a decimal comma.
    const QLocale locale = QLocale::c();
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression fraction(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    bool ok = false;
    if (integer.match(string).hasMatch()) {
        const qlonglong value = string.toLongLong(&ok);
        // Digits that overflow 64 bits fall through instead of failing: "99999999999999999999"
        // leaves ok false, also fits the fraction pattern, whose decimals are optional, and comes
        // back as a double of about 1e20.
        if (ok)
            return value;
    }
    if (!fraction.match(string).hasMatch())
        return {};
    const double value = locale.toDouble(string, &ok);
    return ok ? QVariant(value) : QVariant();
}

GBXMLNodePtr MPXMLCoder::decodeElementForKey(const QString &key) const
{
    return lastNodeAtPath(key);
}

QString MPXMLCoder::text() const
{
    return m_currentElement ? m_currentElement->text() : QString();
}

QStringList MPXMLCoder::allKeys() const
{
    QStringList keys;
    if (const GBXMLNodeElement *element = cursorElement()) {
        for (const GBXMLNodePtr &child : element->children()) {
            // Unnamed children, such as text, are skipped. A name that occurs twice among the
            // children is listed twice.
            if (!child->localName().isNull())
                keys.append(child->localName());
        }
    }
    return keys;
}

bool MPXMLCoder::setupObject(MPXMLCoding *object, const QString &key)
{
    if (!object)
        return false;
    GBXMLNodePtr node = lastNodeAtPath(key);
    if (!node)
        return false;
    // The path has been resolved from the old cursor by now. The scope lasts until the object has
    // answered and then puts the old cursor back, whether the answer is true or false.
    CursorScope scope(*this, node);
    return object->setupWithXMLCoder(*this);
}

QByteArray MPXMLCoder::serializeRootObject(const MPXMLCoding *object, const QString &key, const QVariantMap &attributes)
{
    if (!object)
        return {};
    auto document = std::make_shared<GBXMLNodeDocument>(GBXMLNode::DocumentKind);
    auto declaration = std::make_shared<GBXMLNode>(GBXMLNode::ProcessingInstructionKind);
    declaration->setName(QStringLiteral("xml"));
    // The declared encoding must agree with the toUtf8 call that makes the final bytes.
    declaration->setText(QStringLiteral("version=\"1.0\" encoding=\"UTF-8\""));
    document->addChild(declaration);
    auto root = std::make_shared<GBXMLNodeElement>(GBXMLNode::ElementKind);
    root->setName(key);
    root->addAttributes(attributes);
    document->addChild(root);
    document->setRootElement(root);

    // The old document and cursor are kept aside because a refusing object must leave the coder as
    // it was. CursorScope does not fit here: on success the new document and root stay in place.
    auto savedDocument = std::exchange(m_document, document);
    auto savedCursor = std::exchange(m_currentElement, root);
    if (!object->encodeWithXMLCoder(*this)) {
        m_document = std::move(savedDocument);
        m_currentElement = std::move(savedCursor);
        return {};
    }
    return document->XMLString().toUtf8();
}

void MPXMLCoder::encodeNamespace(const QString &uri, const QString &prefix)
{
    GBXMLNodeElement *element = cursorElement();
    // The tests are for null and not for empty, because an empty prefix is a valid argument that
    // declares the default namespace.
    if (!element || uri.isNull() || prefix.isNull())
        return;
    element->addNamespaceWithPrefix(prefix, uri);
}

void MPXMLCoder::encodeAttribute(const QString &value, const QString &key)
{
    encodeAttribute(value, key, m_defaultXMLNamespace);
}

void MPXMLCoder::encodeAttribute(const QString &value, const QString &key, const QString &XMLNamespace)
{
    GBXMLNodeElement *element = cursorElement();
    // A null value writes no attribute at all, while an empty one is written as an attribute with
    // empty text.
    if (!element || value.isNull() || key.isNull())
        return;
    auto attribute = std::make_shared<GBXMLNode>(GBXMLNode::AttributeKind);
    // The namespace first, so that a name without prefix takes the one declared for it.
    attribute->setXMLNamespace(XMLNamespace);
    attribute->setName(key);
    attribute->setText(value);
    element->addChild(attribute);
}

void MPXMLCoder::encodeObject(const MPXMLCoding *object, const QString &key, const QVariantMap &attributes)
{
    encodeObject(object, key, attributes, m_defaultXMLNamespace);
}

// The new element is added to the parent before the object writes into it, and taken out again if
// the object answers false. A refused object therefore leaves no empty element behind.
void MPXMLCoder::encodeObject(
    const MPXMLCoding *object, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace)
{
    GBXMLNodeElement *parent = cursorElement();
    if (!object || !parent || key.isNull())
        return;
    auto element = std::make_shared<GBXMLNodeElement>(GBXMLNode::ElementKind);
    element->setXMLNamespace(XMLNamespace);
    element->setName(key);
    element->addAttributes(attributes);
    parent->addChild(element);
    bool written = false;
    {
        // The inner block ends the scope before the clean-up, so the cursor is back on the parent
        // by then. The scope also holds the shared pointer to the parent while the object writes,
        // which keeps the raw pointer valid.
        CursorScope scope(*this, element);
        written = object->encodeWithXMLCoder(*this);
    }
    if (!written) {
        // The element is looked up again by pointer from the end, near which it was added.
        const qsizetype index = parent->children().lastIndexOf(element);
        parent->removeChildAtIndex(index);
    }
}

void MPXMLCoder::encodeArrayOfStrings(const QStringList &strings, const QString &key, const QVariantMap &attributes)
{
    encodeArrayOfStrings(strings, key, attributes, m_defaultXMLNamespace);
}

void MPXMLCoder::encodeArrayOfStrings(
    const QStringList &strings, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace)
{
    // Each string becomes a sibling element of the same name: "a" and "b" under the key "item"
    // give two item elements, which decodeArrayOfStringsforKey reads back in order. Null strings
    // are skipped by encodeString.
    for (const QString &string : strings)
        encodeString(string, key, attributes, XMLNamespace);
}

void MPXMLCoder::encodeNumber(const QVariant &number, const QString &key, const QVariantMap &attributes)
{
    encodeNumber(number, key, attributes, m_defaultXMLNamespace);
}

void MPXMLCoder::encodeNumber(
    const QVariant &number, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace)
{
    if (!number.isValid() || number.isNull())
        return;
    QString text;
    if (number.typeId() == QMetaType::Bool)
        text = number.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        text = number.toString();
    encodeString(text, key, attributes, XMLNamespace);
}

void MPXMLCoder::encodeString(const QString &string, const QString &key, const QVariantMap &attributes)
{
    encodeString(string, key, attributes, m_defaultXMLNamespace);
}

void MPXMLCoder::encodeString(
    const QString &string, const QString &key, const QVariantMap &attributes, const QString &XMLNamespace)
{
    GBXMLNodeElement *parent = cursorElement();
    // Null writes no element, so reading the key back finds nothing, whereas an empty string still
    // makes an element.
    if (!parent || string.isNull() || key.isNull())
        return;
    auto element = std::make_shared<GBXMLNodeElement>(GBXMLNode::ElementKind);
    element->setXMLNamespace(XMLNamespace);
    element->setName(key);
    auto text = std::make_shared<GBXMLNode>(GBXMLNode::TextKind);
    text->setText(string);
    element->addChild(text);
    element->addAttributes(attributes);
    parent->addChild(element);
}

// Adds to the text already there and does not replace it, so two calls leave two text nodes in the
// element.
void MPXMLCoder::encodeString(const QString &string)
{
    GBXMLNodeElement *element = cursorElement();
    if (!element || string.isNull())
        return;
    auto text = std::make_shared<GBXMLNode>(GBXMLNode::TextKind);
    text->setText(string);
    element->addChild(text);
}

QString MPXMLCoder::XMLNamespace() const
{
    return m_currentElement ? m_currentElement->XMLNamespace() : QString();
}

// Changes the namespace of the node under the cursor only. What later encode calls use when given
// no namespace is m_defaultXMLNamespace, which stays as it is.
void MPXMLCoder::setXMLNamespace(const QString &uri)
{
    if (m_currentElement)
        m_currentElement->setXMLNamespace(uri);
}
