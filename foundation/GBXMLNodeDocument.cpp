/*
 * Turns XML bytes into a tree of nodes in one run of libxml2's push parser, and writes the tree
 * back out as text. parseWithData re-encodes the input when an encoding calls for it, then gives
 * the parser a table of callbacks that come back to the document as element, text and instruction
 * events. Those events share a cursor to the node that receives the next child, a buffer for the
 * current run of text, and counts that can stop the parse. That state is reset just before the
 * parser runs, so a document can run one parse at a time.
 */
#include "GBXMLNodeDocument.h"

#include <QtCore/QStringDecoder>

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <mutex>
#include <optional>

namespace {

constexpr quint64 DocumentChildKinds = GBXMLNode::ElementKind | GBXMLNode::ProcessingInstructionKind;

// The cast is static because the pointer already has the element type; the result is null when no
// shared_ptr owns the element.
std::shared_ptr<GBXMLNodeElement> sharedElement(GBXMLNodeElement *element)
{
    if (!element)
        return {};
    return std::static_pointer_cast<GBXMLNodeElement>(element->weak_from_this().lock());
}

// The data re-encoded as UTF-8; nothing when the encoding is unknown or the data is not valid in it.
std::optional<QByteArray> transcodedToUTF8(const QByteArray &data, quint32 encoding)
{
    std::optional<QStringConverter::Encoding> known;
    const char *name = nullptr;
    switch (encoding) {
    // ASCII bytes are valid UTF-8 as they stand, so they are checked but not converted; one byte
    // such as 0xE9 refuses the whole input.
    case GBXMLNodeDocument::ASCIIStringEncoding:
        for (const char byte : data) {
            if (static_cast<unsigned char>(byte) > 0x7F)
                return std::nullopt;
        }
        return data;
    case GBXMLNodeDocument::ISOLatin1StringEncoding:
        known = QStringConverter::Latin1;
        break;
    // Without a stated byte order Qt goes by a byte order mark, and by the machine's own order
    // when there is none.
    case GBXMLNodeDocument::UnicodeStringEncoding:
        known = QStringConverter::Utf16;
        break;
    case GBXMLNodeDocument::UTF16BigEndianStringEncoding:
        known = QStringConverter::Utf16BE;
        break;
    case GBXMLNodeDocument::UTF16LittleEndianStringEncoding:
        known = QStringConverter::Utf16LE;
        break;
    case GBXMLNodeDocument::UTF32StringEncoding:
        known = QStringConverter::Utf32;
        break;
    case GBXMLNodeDocument::UTF32BigEndianStringEncoding:
        known = QStringConverter::Utf32BE;
        break;
    case GBXMLNodeDocument::UTF32LittleEndianStringEncoding:
        known = QStringConverter::Utf32LE;
        break;
    // Qt has no enum value for this encoding, so it is looked up by name; whether it is found
    // depends on the Qt build, which is why isValid is tested below.
    case GBXMLNodeDocument::WindowsCP1252StringEncoding:
        name = "windows-1252";
        break;
    default:
        return std::nullopt;
    }
    QStringDecoder decoder = known ? QStringDecoder(*known) : QStringDecoder(name);
    if (!decoder.isValid())
        return std::nullopt;
    const QString text = decoder.decode(data);
    // The decoder replaces malformed input instead of stopping, so without this test damaged data
    // would reach the parser looking well formed. Latin-1 "é" (0xE9) leaves here as the two bytes
    // 0xC3 0xA9.
    if (decoder.hasError())
        return std::nullopt;
    return text.toUtf8();
}

// Keeps null apart from empty: an instruction without data gets a null text, not "".
QString fromXmlChars(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

void ensureParserInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

// The parser's callbacks, forwarded to the document that runs the parse.
struct GBXMLParserEvents
{
    // The context is the pointer given to xmlCreatePushParserCtxt, so that call must pass a
    // GBXMLNodeDocument.
    static GBXMLNodeDocument *document(void *context) { return static_cast<GBXMLNodeDocument *>(context); }

    static void startElement(void *context, const xmlChar *name, const xmlChar **attributes)
    {
        QList<std::pair<QString, QString>> pairs;
        // Names and values alternate up to a null name: a="1" b="2" arrives as a, 1, b, 2, null.
        // The array itself is null when the element has no attributes.
        for (int i = 0; attributes && attributes[i]; i += 2)
            pairs.append({ fromXmlChars(attributes[i]), fromXmlChars(attributes[i + 1]) });
        document(context)->parserDidStartElement(fromXmlChars(name), pairs);
    }

    static void endElement(void *context, const xmlChar *) { document(context)->parserDidEndElement(); }

    static void characters(void *context, const xmlChar *text, int length)
    {
        // The text is not null-terminated; the length alone marks its end.
        if (length > 0)
            document(context)->parserFoundCharacters(QString::fromUtf8(reinterpret_cast<const char *>(text), length));
    }

    static void processingInstruction(void *context, const xmlChar *target, const xmlChar *data)
    {
        document(context)->parserFoundProcessingInstruction(fromXmlChars(target), fromXmlChars(data));
    }

    // Only the predefined entities exist: declarations in a DTD are never recorded, so nothing
    // outside the data is ever read and no entity can expand into more text.
    static xmlEntityPtr getEntity(void *, const xmlChar *name) { return xmlGetPredefinedEntity(name); }

    // Messages are read back from the context once the parse ends; printing nothing here.
    static void message(void *, const char *, ...) { }
};

GBXMLNodeDocument::GBXMLNodeDocument(quint64 kind)
    : GBXMLNodeElement(kind)
{
    // Replaces the wider set of kinds the element constructor allows, so text, attributes and
    // namespace declarations directly under the document are refused by addChild.
    setAllowedChildKinds(DocumentChildKinds);
}

GBXMLNodeDocument::~GBXMLNodeDocument() = default;

std::shared_ptr<GBXMLNodeDocument> GBXMLNodeDocument::createWithXMLData(const QByteArray &data, quint32 encoding)
{
    if (data.isNull())
        return nullptr;
    // Must be a shared object before it parses, since the end of the parse takes a shared pointer
    // to the document itself.
    auto document = std::make_shared<GBXMLNodeDocument>(DocumentKind);
    if (document->parseWithData(data, encoding))
        return nullptr;
    return document;
}

platform::ErrorPtr GBXMLNodeDocument::parseWithData(const QByteArray &data, quint32 encoding)
{
    QByteArray input = data;
    bool transcoded = false;
    // With no encoding or UTF-8 the bytes go to the parser unchanged and the XML declaration stays
    // in force.
    if (encoding != NoEncoding && encoding != UTF8StringEncoding) {
        const auto utf8 = transcodedToUTF8(data, encoding);
        if (!utf8)
            return platform::makeError(ErrorDomain, XML_ERR_UNSUPPORTED_ENCODING,
                QStringLiteral("The data cannot be read in the given encoding."));
        input = *utf8;
        transcoded = true;
    }
    // xmlParseChunk takes its length as an int; the check comes after re-encoding because that can
    // make the data longer.
    if (input.size() > INT_MAX)
        return platform::makeError(ErrorDomain, XML_ERR_NO_MEMORY, QStringLiteral("The XML data is too large."));

    ensureParserInitialised();
    xmlSAXHandler handler;
    // Callbacks left null drop their event, so comments leave no node. CDATA sections have no
    // callback of their own either, and libxml2 then delivers them through characters.
    std::memset(&handler, 0, sizeof handler);
    // Version 1 callbacks: qualified names and "xmlns" attributes arrive as written.
    handler.initialized = 1;
    handler.startElement = GBXMLParserEvents::startElement;
    handler.endElement = GBXMLParserEvents::endElement;
    handler.characters = GBXMLParserEvents::characters;
    handler.ignorableWhitespace = GBXMLParserEvents::characters;
    handler.processingInstruction = GBXMLParserEvents::processingInstruction;
    handler.getEntity = GBXMLParserEvents::getEntity;
    handler.warning = GBXMLParserEvents::message;
    handler.error = GBXMLParserEvents::message;
    handler.fatalError = GBXMLParserEvents::message;

    // Made without any data, so the options below are in place before the first byte is parsed.
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (!context)
        return platform::makeError(ErrorDomain, XML_ERR_NO_MEMORY, QStringLiteral("The XML parser cannot be made."));
    // Entity references in attribute values are replaced (only the predefined ones exist); a
    // re-encoded input is UTF-8 whatever its declaration says.
    int options = XML_PARSE_NONET | XML_PARSE_NOENT;
    if (transcoded)
        options |= XML_PARSE_IGNORE_ENC;
    xmlCtxtUseOptions(context, options);

    // The document may already have children; a failed parse removes just those past this count.
    const qsizetype childrenBefore = children().size();
    m_parseCursor = this;
    m_parseContext = context;
    m_parseDepth = 0;
    m_parseNodes = 0;
    m_limitMessage.clear();
    xmlParseChunk(context, input.constData(), int(input.size()), 1);
    // A parse that stops inside a run of text leaves it in the buffer. Flushing also drops the raw
    // pointer to the text node before a failure can remove that node.
    flushPendingText();
    m_parseContext = nullptr;

    platform::ErrorPtr error;
    // Tested first, so that a passed limit is reported with its own message whatever state
    // stopping left in the parser.
    if (!m_limitMessage.isEmpty()) {
        error = platform::makeError(ErrorDomain, XML_ERR_USER_STOP, m_limitMessage);
    } else if (!context->wellFormed) {
        // The error belongs to the context, so its code and message are copied before the context
        // is freed.
        const xmlError *last = xmlCtxtGetLastError(context);
        const int code = last && last->code ? last->code : (context->errNo ? context->errNo : XML_ERR_INTERNAL_ERROR);
        QString message = last && last->message ? QString::fromUtf8(last->message).trimmed() : QString();
        if (message.isEmpty())
            message = QStringLiteral("The XML data is not well formed.");
        error = platform::makeError(ErrorDomain, code, message);
    }
    // Entity declarations make the parser keep a document of its own even in this event mode;
    // freeing the context leaves it to us.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xmlFreeParserCtxt(context);

    if (error) {
        // Removes from the end, which keeps the indexes of the older children valid. The cursor
        // may point into the removed nodes, so it goes back to the document before it is used
        // again.
        while (children().size() > childrenBefore)
            removeChildAtIndex(children().size() - 1);
        m_parseCursor = this;
    }
    // After a successful parse the end tags have brought the cursor back up to the document. The
    // member is a weak pointer, so the document does not keep itself alive.
    m_currentElement = sharedElement(m_parseCursor);
    m_parseCursor = nullptr;
    return error;
}

bool GBXMLNodeDocument::admitNodes(qsizetype count)
{
    // Once a limit is passed, later events add nothing and the first message stays.
    if (!m_limitMessage.isEmpty())
        return false;
    // An element counts together with its attributes: with 199,998 nodes so far, one with three
    // attributes makes 200,002 and fails. The 128th nested element still passes, the 129th does
    // not.
    m_parseNodes += count;
    if (m_parseDepth > MaximumElementDepth)
        m_limitMessage = QStringLiteral("The XML data nests elements deeper than %1.").arg(MaximumElementDepth);
    else if (m_parseNodes > MaximumNodeCount)
        m_limitMessage = QStringLiteral("The XML data holds more than %1 nodes.").arg(MaximumNodeCount);
    else
        return true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(m_parseContext));
    return false;
}

void GBXMLNodeDocument::parserDidStartElement(
    const QString &qualifiedName, const QList<std::pair<QString, QString>> &attributes)
{
    flushPendingText();
    // Raised before admitNodes, which compares the depth including this element.
    ++m_parseDepth;
    if (!admitNodes(1 + attributes.size()))
        return;
    auto element = std::make_shared<GBXMLNodeElement>(ElementKind);
    element->setName(qualifiedName);
    element->addAttributes(attributes);
    // The cursor is the document itself just for a top-level element.
    if (m_parseCursor == this)
        m_rootElement = element;
    m_parseCursor->addChild(element);
    // The raw pointer outlives the local shared pointer because the parent's child list now owns
    // the element.
    m_parseCursor = element.get();
}

void GBXMLNodeDocument::parserDidEndElement()
{
    flushPendingText();
    --m_parseDepth;
    // The document has no parent here, so the cursor cannot climb above it.
    if (m_parseCursor->parent())
        m_parseCursor = m_parseCursor->parent();
}

void GBXMLNodeDocument::parserFoundCharacters(const QString &characters)
{
    // The parser has already resolved entities and character references: the text is final.
    // Pieces of one run of text are gathered in a buffer and stored once the run ends.
    const QList<GBXMLNodePtr> &siblings = m_parseCursor->children();
    // A run may come in pieces, around an entity for example. They join the last text node without
    // being counted again, and as comments leave no node, "a<!--x-->b" becomes the one text "ab".
    if (!siblings.isEmpty() && siblings.last()->kind() == TextKind) {
        if (m_pendingTextNode != siblings.last().get()) {
            flushPendingText();
            m_pendingTextNode = siblings.last().get();
            m_pendingText = m_pendingTextNode->text();
        }
        m_pendingText += characters;
        return;
    }
    flushPendingText();
    if (!admitNodes(1))
        return;
    auto text = std::make_shared<GBXMLNode>(TextKind);
    text->setText(characters);
    m_parseCursor->addChild(text);
    // The parent is null when the cursor refuses text; the node then dies on return and must not
    // be remembered.
    if (text->parent()) {
        m_pendingTextNode = text.get();
        m_pendingText = characters;
    }
}

// Until this runs the node holds just the first piece of its text, so it is called before another
// node is added or the cursor moves.
void GBXMLNodeDocument::flushPendingText()
{
    if (m_pendingTextNode)
        m_pendingTextNode->setText(m_pendingText);
    m_pendingTextNode = nullptr;
    m_pendingText.clear();
}

void GBXMLNodeDocument::parserFoundProcessingInstruction(const QString &target, const QString &data)
{
    flushPendingText();
    if (!admitNodes(1))
        return;
    // A target is one name, colons and all: split into prefix and local name it would be written
    // back as another target (":xml" as "xml", a declaration).
    auto instruction = std::make_shared<GBXMLNode>(ProcessingInstructionKind);
    instruction->setLocalName(target);
    instruction->setText(data);
    m_parseCursor->addChild(instruction);
}

QString GBXMLNodeDocument::XMLString() const
{
    // Starts from an empty, non-null string, so a document without children writes "" and not
    // null.
    QString out(QLatin1String(""));
    for (const GBXMLNodePtr &child : children())
        out += child->XMLString();
    return out;
}

QString GBXMLNodeDocument::XMLStringFormated() const
{
    QString out(QLatin1String(""));
    for (const GBXMLNodePtr &child : children())
        out += child->XMLStringFormated();
    return out;
}
