#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

class XmlParserHelper;

// Attribute values of one element by name; an absent attribute reads as a null text.
using XmlAttributes = QHash<QString, QString>;

// What a section parser hears of the document; every method is optional.
class XmlParserHelperProtocol
{
public:
    virtual ~XmlParserHelperProtocol() = default;
    // The path fragment whose events the parser wants; without one it hears every event.
    virtual std::optional<QString> parseSection() const { return std::nullopt; }
    virtual void startElement(const QString &path, const XmlAttributes &attributes)
    {
        Q_UNUSED(path);
        Q_UNUSED(attributes);
    }
    virtual void endElement(const QString &path, const QString &text)
    {
        Q_UNUSED(path);
        Q_UNUSED(text);
    }
};

// Base of every section parser.
class Parser : public XmlParserHelperProtocol
{
public:
    // The helper the parser is registered with; not owned.
    XmlParserHelper *parserHelper() const { return m_parserHelper; }
    void setParserHelper(XmlParserHelper *helper) { m_parserHelper = helper; }

private:
    XmlParserHelper *m_parserHelper = nullptr;
};
