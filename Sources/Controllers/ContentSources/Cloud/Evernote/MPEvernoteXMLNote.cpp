/*
 * Parses a note's markup with libxml2, edits the tree in place and writes it out again.
 * noteWithXMLString() makes the object and adjusts the root at once, so the other methods can
 * count on a document with a root. replaceMedia() may then run once per image, searching the tree
 * as the earlier calls left it, and XMLString() comes last. The object owns the document and an
 * XPath context made on first use.
 */
#include "MPEvernoteXMLNote.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <limits>
#include <mutex>

namespace {

// Parse errors of outside markup are answered by a null note, not written to the terminal.
constexpr int EvernoteXMLParseOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const char EvernoteContentTypeMeta[] = "<meta http-equiv=\"content-type\" content=\"text/html;charset=UTF-8\" />";

xmlDocPtr evernoteParseMemory(const QByteArray &bytes)
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    // xmlReadMemory() takes the length as an int, so a larger size would be cut by the cast below.
    if (bytes.size() > std::numeric_limits<int>::max())
        return nullptr;
    return xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, EvernoteXMLParseOptions);
}

// 'f' and 'F' both give 15, so the letter case of a hash text does not matter.
int evernoteHexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// libxml2 takes the result as the number of bytes consumed; answering the full length reports
// success.
int evernoteWriteToByteArray(void *context, const char *buffer, int length)
{
    if (length > 0)
        static_cast<QByteArray *>(context)->append(buffer, length);
    return length;
}

} // namespace

MPEvernoteXMLNote::MPEvernoteXMLNote(xmlDocPtr doc)
    : m_doc(doc)
{
}

MPEvernoteXMLNote::~MPEvernoteXMLNote()
{
    // The context refers to the document, so it is freed first.
    if (m_xPath)
        xmlXPathFreeContext(m_xPath);
    if (m_doc)
        xmlFreeDoc(m_doc);
}

std::unique_ptr<MPEvernoteXMLNote> MPEvernoteXMLNote::noteWithXMLString(const QString &markup)
{
    xmlDocPtr doc = evernoteParseMemory(markup.toUtf8());
    if (!doc)
        return nullptr;
    // No object owns the document yet, so it must be freed by hand here; after the next step the
    // note's destructor does that.
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    std::unique_ptr<MPEvernoteXMLNote> note(new MPEvernoteXMLNote(doc));
    note->adjustNote();
    return note;
}

void MPEvernoteXMLNote::adjustNote()
{
    xmlNodePtr root = xmlDocGetRootElement(m_doc);
    if (!root)
        return;
    if (xmlDocPtr fragment = evernoteParseMemory(QByteArray(EvernoteContentTypeMeta))) {
        xmlNodePtr meta = xmlDocGetRootElement(fragment);
        // Nodes belong to their document, so the "meta" element is copied into this one before the
        // fragment is freed.
        xmlNodePtr copy = meta ? xmlDocCopyNode(meta, m_doc, 1) : nullptr;
        xmlFreeDoc(fragment);
        xmlNodePtr first = xmlFirstElementChild(root);
        // A root holding <div/> ends up with <meta/><div/>. A root without child elements gets no
        // "meta", and the copy, which no tree owns, has to be freed.
        if (copy && first)
            xmlAddPrevSibling(first, copy);
        else if (copy)
            xmlFreeNode(copy);
    }
    xmlNodeSetName(root, BAD_CAST "html");
}

xmlXPathContextPtr MPEvernoteXMLNote::xPath()
{
    if (!m_xPath)
        m_xPath = xmlXPathNewContext(m_doc);
    return m_xPath;
}

QByteArray MPEvernoteXMLNote::decodeHashText(const QByteArray &text)
{
    QByteArray bytes;
    // "a1b" gives the bytes a1 and b0. The limit of 128 bytes stops the loop after 256 digits.
    for (qsizetype i = 0; i < text.size() && bytes.size() < MaximumHashBytes; i += 2) {
        const int high = evernoteHexDigitValue(text.at(i));
        const int low = i + 1 < text.size() ? evernoteHexDigitValue(text.at(i + 1)) : 0;
        bytes.append(char((high << 4) + low));
    }
    return bytes;
}

xmlNodePtr MPEvernoteXMLNote::xmlNodeForHashKey(const QByteArray &hash)
{
    xmlXPathContextPtr context = xPath();
    if (!context)
        return nullptr;
    // The expression selects the "hash" attributes, not the elements, so the element is reached
    // through the attribute's parent.
    xmlXPathObjectPtr result
        = xmlXPathEvalExpression(BAD_CAST "/descendant-or-self::node()[name()='en-media']/@hash", context);
    if (!result)
        return nullptr;
    xmlNodePtr found = nullptr;
    if (xmlNodeSetPtr nodes = result->nodesetval) {
        for (int i = 0; i < nodes->nodeNr && !found; ++i) {
            xmlNodePtr attribute = nodes->nodeTab[i];
            if (!attribute || attribute->type != XML_ATTRIBUTE_NODE)
                continue;
            xmlChar *content = xmlNodeGetContent(attribute);
            const QByteArray text = content ? QByteArray(reinterpret_cast<const char *>(content)) : QByteArray();
            xmlFree(content);
            if (decodeHashText(text) == hash)
                found = attribute->parent;
        }
    }
    // Frees the result set only; the element found belongs to the document and stays valid.
    xmlXPathFreeObject(result);
    return found;
}

void MPEvernoteXMLNote::replaceMedia(const QByteArray &hash, const QString &reference)
{
    xmlNodePtr media = xmlNodeForHashKey(hash);
    if (!media)
        return;
    // Set, not added: a second "src" would make the page malformed.
    xmlSetProp(media, BAD_CAST "src", BAD_CAST reference.toUtf8().constData());
    // The new name takes the element out of the search, so a later call with the same hash finds
    // the next media element that has it.
    xmlNodeSetName(media, BAD_CAST "img");
}

QString MPEvernoteXMLNote::XMLString() const
{
    QByteArray text;
    xmlOutputBufferPtr output = xmlOutputBufferCreateIO(evernoteWriteToByteArray, nullptr, &text, nullptr);
    if (!output)
        return {};
    xmlNodeDumpOutput(output, m_doc, xmlDocGetRootElement(m_doc), 0, 1, nullptr);
    // The buffer's bytes reach the text through the callback, so it is read only after the flush
    // and the close.
    xmlOutputBufferFlush(output);
    xmlOutputBufferClose(output);
    return QString::fromUtf8(text);
}
