#pragma once

#include "GBXMLNodeElement.h"

#include "platform/Error.h"

// The node at the top of a tree; it allows elements and processing instructions as children and
// builds itself from XML data with an event-driven parser. The parser never loads anything from
// outside: no external DTD, no external entity, no network; only the predefined entities and
// character references are expanded.
class GBXMLNodeDocument : public GBXMLNodeElement
{
public:
    // String encoding identifiers: none given (the data says itself) and UTF-8.
    static constexpr quint32 NoEncoding = 0xFFFFFFFFu;
    static constexpr quint32 ASCIIStringEncoding = 1;
    static constexpr quint32 UTF8StringEncoding = 4;
    static constexpr quint32 ISOLatin1StringEncoding = 5;
    static constexpr quint32 UnicodeStringEncoding = 10;
    static constexpr quint32 WindowsCP1252StringEncoding = 12;
    static constexpr quint32 UTF16BigEndianStringEncoding = 0x90000100u;
    static constexpr quint32 UTF16LittleEndianStringEncoding = 0x94000100u;
    static constexpr quint32 UTF32StringEncoding = 0x8C000100u;
    static constexpr quint32 UTF32BigEndianStringEncoding = 0x98000100u;
    static constexpr quint32 UTF32LittleEndianStringEncoding = 0x9C000100u;

    // The error domain of parse failures; the code is the parser's.
    static inline const QString ErrorDomain = QStringLiteral("NSXMLParserErrorDomain");
    // Limits of a parse, whatever the size of the data: elements nested deeper, or more nodes
    // (elements, attributes, text runs, instructions) in all, fail the parse.
    static constexpr int MaximumElementDepth = 128;
    static constexpr qsizetype MaximumNodeCount = 200000;

    explicit GBXMLNodeDocument(quint64 kind = DocumentKind);
    ~GBXMLNodeDocument() override;

    // A document parsed from the data; null for null data, data that cannot be decoded in the
    // encoding, or XML the parser refuses (no partial tree is kept).
    static std::shared_ptr<GBXMLNodeDocument> createWithXMLData(const QByteArray &data, quint32 encoding = NoEncoding);

    // Parses the data into this document; the parser's error, or null on success. On failure the
    // nodes the parse added are removed again.
    platform::ErrorPtr parseWithData(const QByteArray &data, quint32 encoding = NoEncoding);

    // The element the parse put directly under the document; not owned beyond being a child.
    std::shared_ptr<GBXMLNodeElement> rootElement() const { return m_rootElement.lock(); }
    void setRootElement(const std::shared_ptr<GBXMLNodeElement> &element) { m_rootElement = element; }
    // The parse cursor: the element (or this document) that receives the next nodes.
    std::shared_ptr<GBXMLNodeElement> currentElement() const { return m_currentElement.lock(); }
    void setCurrentElement(const std::shared_ptr<GBXMLNodeElement> &element) { m_currentElement = element; }

    // A document has no text of its own.
    QString text() const override { return {}; }
    QString XMLString() const override;
    QString XMLStringFormated() const override;

private:
    friend struct GBXMLParserEvents;
    void parserDidStartElement(const QString &qualifiedName, const QList<std::pair<QString, QString>> &attributes);
    void parserDidEndElement();
    void parserFoundCharacters(const QString &characters);
    void parserFoundProcessingInstruction(const QString &target, const QString &data);
    void flushPendingText();
    // Counts nodes the parse adds; false, stopping the parser, once a limit is passed.
    bool admitNodes(qsizetype count);

    std::weak_ptr<GBXMLNodeElement> m_rootElement;
    std::weak_ptr<GBXMLNodeElement> m_currentElement;
    // Raw cursor while a parse runs; nothing removes nodes meanwhile.
    GBXMLNodeElement *m_parseCursor = nullptr;
    GBXMLNode *m_pendingTextNode = nullptr;
    QString m_pendingText;
    // The running parse's context and counts; the message of a passed limit.
    void *m_parseContext = nullptr;
    int m_parseDepth = 0;
    qsizetype m_parseNodes = 0;
    QString m_limitMessage;
};
