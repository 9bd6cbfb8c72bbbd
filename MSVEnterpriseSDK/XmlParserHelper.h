#pragma once

#include "MutableStack.h"
#include "Parser.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <memory>

// One open element while a document is read.
class XmlElement
{
public:
    QString &text() { return m_text; }
    bool shouldAppendText() const { return m_shouldAppendText; }
    void setShouldAppendText(bool append) { m_shouldAppendText = append; }

private:
    QString m_text = QStringLiteral("");
    bool m_shouldAppendText = true;
};

// Reads one answer event by event, keeps the path of open elements and the text of each, and
// hands every start and end of an element to the registered section parsers whose fragment
// occurs in the current path, in the order they were registered.
class XmlParserHelper
{
public:
    explicit XmlParserHelper(QByteArray data);
    ~XmlParserHelper();
    XmlParserHelper(const XmlParserHelper &) = delete;
    XmlParserHelper &operator=(const XmlParserHelper &) = delete;

    static std::unique_ptr<XmlParserHelper> xmlParserWithData(const QByteArray &data);

    // The parsers are not owned; each must outlive the parse.
    void addDelegate(Parser *parser);
    void deleteDelegate(Parser *parser);

    // True when the whole document was read without error and without being stopped.
    bool parse();
    // Stops the running parse at once; parse() then answers false.
    void abortParsing();

    const QString &xmlPath() const { return m_xmlPath; }

private:
    friend struct XmlParserHelperEvents;
    void didStartElement(const QString &name, const XmlAttributes &attributes);
    void didEndElement(const QString &name);
    void foundCharacters(const QString &characters);
    void executeStartElement(const XmlAttributes &attributes);
    void executeEndElement(const QString &text);
    bool wantsEvent(const Parser *parser) const;

    QByteArray m_data;
    QList<Parser *> m_delegates;
    MutableStack<XmlElement> m_elementStack;
    QString m_xmlPath;
    void *m_context = nullptr;
    bool m_stopped = false;
};
