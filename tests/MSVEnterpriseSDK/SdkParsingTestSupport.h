#pragma once

#include "ResponseHeaderXmlParser.h"
#include "XmlParserHelper.h"

#include "TestSupport.h"

#include <initializer_list>

namespace sdktest {

inline QString fixturePath(const QString &name)
{
    return testsupport::sourcePath(QStringLiteral("tests/support/print-location-fixtures/") + name);
}

inline QByteArray fixture(const QString &name)
{
    return testsupport::readFile(fixturePath(name));
}

// Parses the answer with a header parser first and then the given ones, as the executor does.
inline bool parseAnswer(
    const QByteArray &data, std::initializer_list<Parser *> parsers, ResponseHeaderXmlParser *header = nullptr)
{
    ResponseHeaderXmlParser ownHeader;
    auto helper = XmlParserHelper::xmlParserWithData(data);
    helper->addDelegate(header ? header : &ownHeader);
    for (Parser *parser : parsers)
        helper->addDelegate(parser);
    return helper->parse();
}

} // namespace sdktest
