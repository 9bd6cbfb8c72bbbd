/*
 * Runs libxml2's event parser over a byte buffer and passes element starts and ends to the
 * registered parsers. The callbacks in XmlParserHelperEvents convert libxml2's strings and forward
 * to the helper, which maintains the current path and a stack of open elements. Both are updated
 * around each dispatch, so parsers see the path including the element concerned. A stop is
 * recorded in m_stopped, which the event methods check before doing further work.
 */
#include "XmlParserHelper.h"

#include <libxml/entities.h>
#include <libxml/parser.h>

#include <climits>
#include <cstring>
#include <mutex>

namespace {

QString xmlParserHelperText(const xmlChar *text)
{
    return text ? QString::fromUtf8(reinterpret_cast<const char *>(text)) : QString();
}

void ensureXmlParserHelperInitialised()
{
    // libxml2's global setup has to run once before parsers are used from several threads;
    // call_once makes concurrent first callers wait for it.
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

} // namespace

// The parser's callbacks, forwarded to the helper that runs the parse.
struct XmlParserHelperEvents
{
    static XmlParserHelper *helper(void *context) { return static_cast<XmlParserHelper *>(context); }

    static void startElement(void *context, const xmlChar *name, const xmlChar **attributes)
    {
        XmlAttributes values;
        // libxml2 passes names and values alternately, ended by a null name, and passes a null
        // array when the element has no attributes.
        for (int i = 0; attributes && attributes[i]; i += 2)
            values.insert(xmlParserHelperText(attributes[i]), xmlParserHelperText(attributes[i + 1]));
        helper(context)->didStartElement(xmlParserHelperText(name), values);
    }

    static void endElement(void *context, const xmlChar *name)
    {
        helper(context)->didEndElement(xmlParserHelperText(name));
    }

    static void characters(void *context, const xmlChar *text, int length)
    {
        // The text is not null-terminated, so the byte length has to go along.
        if (length > 0)
            helper(context)->foundCharacters(QString::fromUtf8(reinterpret_cast<const char *>(text), length));
    }

    // Only the predefined entities exist: nothing outside the answer is read and no entity can
    // expand into more text.
    static xmlEntityPtr getEntity(void *, const xmlChar *name) { return xmlGetPredefinedEntity(name); }

    // Discards the parser's messages; parse() learns of errors from the context's wellFormed flag
    // instead.
    static void message(void *, const char *, ...) { }
};

XmlParserHelper::XmlParserHelper(QByteArray data)
    : m_data(std::move(data))
{ }

XmlParserHelper::~XmlParserHelper()
{
    // Parsers may outlive the helper, so their back pointers are cleared.
    for (Parser *parser : std::as_const(m_delegates))
        parser->setParserHelper(nullptr);
}

std::unique_ptr<XmlParserHelper> XmlParserHelper::xmlParserWithData(const QByteArray &data)
{
    return std::make_unique<XmlParserHelper>(data);
}

void XmlParserHelper::addDelegate(Parser *parser)
{
    if (!parser)
        return;
    // There is no check for duplicates: a parser added twice hears each matching event twice, and
    // deleteDelegate() removes both entries.
    m_delegates.append(parser);
    parser->setParserHelper(this);
}

void XmlParserHelper::deleteDelegate(Parser *parser)
{
    // The back pointer is cleared only if the parser was registered here, so one attached to
    // another helper keeps its link.
    if (m_delegates.removeAll(parser) > 0)
        parser->setParserHelper(nullptr);
}

bool XmlParserHelper::parse()
{
    // xmlParseChunk() takes its length as an int, so larger buffers are refused along with empty
    // ones.
    if (m_data.isEmpty() || m_data.size() > INT_MAX)
        return false;
    ensureXmlParserHelperInitialised();
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    // Any value other than libxml2's SAX2 magic number selects the older element callbacks, the
    // ones assigned below. Names then arrive as written, including a namespace prefix.
    handler.initialized = 1;
    handler.startElement = XmlParserHelperEvents::startElement;
    handler.endElement = XmlParserHelperEvents::endElement;
    handler.characters = XmlParserHelperEvents::characters;
    // CDATA and ignorable white space take the same route as ordinary characters, so they become
    // part of the element's text.
    handler.cdataBlock = XmlParserHelperEvents::characters;
    handler.ignorableWhitespace = XmlParserHelperEvents::characters;
    handler.getEntity = XmlParserHelperEvents::getEntity;
    handler.warning = XmlParserHelperEvents::message;
    handler.error = XmlParserHelperEvents::message;
    handler.fatalError = XmlParserHelperEvents::message;

    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (!context)
        return false;
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOENT);
    // Published for the length of the parse, so that abortParsing(), called from a parser's event,
    // can reach the running context.
    m_context = context;
    m_stopped = false;
    // The final 1 marks this chunk as the last, so a document cut short is detected as not well
    // formed.
    xmlParseChunk(context, m_data.constData(), int(m_data.size()), 1);
    // Read before the context is freed below.
    const bool wellFormed = context->wellFormed != 0;
    m_context = nullptr;
    // An entity declaration makes the parser build a document of its own to hold the entity
    // (with a placeholder DTD); the context does not free it.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xmlFreeParserCtxt(context);
    return wellFormed && !m_stopped;
}

void XmlParserHelper::abortParsing()
{
    // Set even when no parse is running, but parse() clears it on starting, so an earlier call
    // does not stop a later parse.
    m_stopped = true;
    if (m_context)
        xmlStopParser(static_cast<xmlParserCtxtPtr>(m_context));
}

void XmlParserHelper::didStartElement(const QString &name, const XmlAttributes &attributes)
{
    if (m_stopped)
        return;
    // Once a child opens, its parent takes no more text: for "<a>x<b>y</b>z</a>" the text of a is
    // "x". The root element has no parent to mark.
    if (const auto open = m_elementStack.peek())
        open->setShouldAppendText(false);
    m_xmlPath.append(u'/').append(name);
    m_elementStack.push(std::make_shared<XmlElement>());
    executeStartElement(attributes);
}

void XmlParserHelper::didEndElement(const QString &name)
{
    if (m_stopped)
        return;
    const auto element = m_elementStack.pop();
    // Dispatched before the path is shortened, so that parsers still see the closing element at
    // its end.
    executeEndElement(element ? element->text() : QStringLiteral(""));
    const QString closing = QStringLiteral("/") + name;
    // Searching from the end finds the closing element itself, not an ancestor of the same name:
    // "/a/b/a" becomes "/a/b".
    const qsizetype at = m_xmlPath.lastIndexOf(closing);
    if (at >= 0)
        m_xmlPath.remove(at, closing.size());
}

void XmlParserHelper::foundCharacters(const QString &characters)
{
    if (m_stopped || characters.isEmpty())
        return;
    const auto element = m_elementStack.peek();
    if (element && element->shouldAppendText())
        element->text().append(characters);
}

bool XmlParserHelper::wantsEvent(const Parser *parser) const
{
    const auto fragment = parser->parseSection();
    // A plain substring test, so a fragment matches at any depth and for elements nested below it:
    // "/a/b" fits "/x/a/b/c". A parser without a fragment hears everything.
    return !fragment || m_xmlPath.contains(*fragment);
}

void XmlParserHelper::executeStartElement(const XmlAttributes &attributes)
{
    // A parser may stop the parse; the rest then hear nothing more.
    const QList<Parser *> parsers = m_delegates;
    for (Parser *parser : parsers) {
        if (m_stopped)
            return;
        if (wantsEvent(parser))
            parser->startElement(m_xmlPath, attributes);
    }
}

void XmlParserHelper::executeEndElement(const QString &text)
{
    // Iterating over a copy lets a parser add or remove delegates during its event without
    // disturbing this round.
    const QList<Parser *> parsers = m_delegates;
    for (Parser *parser : parsers) {
        if (m_stopped)
            return;
        if (wantsEvent(parser))
            parser->endElement(m_xmlPath, text);
    }
}
