#pragma once

#include "MSVResponseHeader.h"
#include "Parser.h"

#include <optional>

class ResponseHeaderXmlParser;

// Told when the header has been read; answering true stops the parse before the body.
class ResponseHeaderXmlParserProtocol
{
public:
    virtual ~ResponseHeaderXmlParserProtocol() = default;
    virtual std::optional<bool> finishedHeaderParsing(ResponseHeaderXmlParser *parser)
    {
        Q_UNUSED(parser);
        return std::nullopt;
    }
};

// Reads "/response/header" into an MSVResponseHeader.
class ResponseHeaderXmlParser : public Parser
{
public:
    static inline const QString Section = QStringLiteral("/response/header");

    std::optional<QString> parseSection() const override { return Section; }
    void startElement(const QString &path, const XmlAttributes &attributes) override;
    void endElement(const QString &path, const QString &text) override;

    // Null until a header element has started.
    const MSVResponseHeaderPtr &header() const { return m_header; }
    // Not owned.
    ResponseHeaderXmlParserProtocol *delegate() const { return m_delegate; }
    void setDelegate(ResponseHeaderXmlParserProtocol *delegate) { m_delegate = delegate; }

private:
    MSVResponseHeaderPtr m_header;
    ResponseHeaderXmlParserProtocol *m_delegate = nullptr;
};
