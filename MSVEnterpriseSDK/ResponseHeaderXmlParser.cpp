/*
 * Builds the response header while the document is being read: the opening header tag creates the
 * object, later tags and texts fill it, and the closing tag offers it to the delegate. Attributes
 * arrive in startElement and element text in endElement, so a secure item is put together in two
 * steps. Both methods share m_header and ignore what comes before it exists.
 */
#include "ResponseHeaderXmlParser.h"

#include "StringHelper.h"
#include "XmlParserHelper.h"
#include "XmlValueReading.h"

using namespace XmlValueReading;

void ResponseHeaderXmlParser::startElement(const QString &path, const XmlAttributes &attributes)
{
    if (path == Section) {
        m_header = std::make_shared<MSVResponseHeader>();
        // A null attribute is stored as empty text here, while the secure item's attributes below
        // are stored just as they were read.
        m_header->setQueryTime(StringHelper::valueOrEmptyString(attributes.value(QStringLiteral("querytime"))));
        m_header->setVersion(StringHelper::valueOrEmptyString(attributes.value(QStringLiteral("version"))));
        return;
    }
    if (!m_header)
        return;
    if (path == QLatin1String("/response/header/general/secure/item")) {
        auto service = std::make_shared<OVService>();
        service->setServiceId(attributes.value(QStringLiteral("id")));
        service->setNetworkHost(attributes.value(QStringLiteral("host")));
        service->setNetworkContentAccount(attributes.value(QStringLiteral("account")));
        service->setServiceHash(attributes.value(QStringLiteral("hash")));
        m_header->addSecure(service);
    }
}

void ResponseHeaderXmlParser::endElement(const QString &path, const QString &text)
{
    if (!m_header)
        return;
    if (path == QLatin1String("/response/header/status/code"))
        m_header->setStatusCode(integerValue(text));
    else if (path == QLatin1String("/response/header/status/severity"))
        m_header->setStatusSeverity(integerValue(text));
    else if (path == QLatin1String("/response/header/status/message"))
        m_header->setStatusMessage(text);
    else if (path == QLatin1String("/response/header/status/optionalmessage"))
        m_header->setStatusOptionalMessage(text);
    else if (path == QLatin1String("/response/header/general/info/type"))
        m_header->setInfoType(integerValue(text));
    else if (path == QLatin1String("/response/header/general/info/data"))
        m_header->setInfoData(text);
    else if (path == QLatin1String("/response/header/general/info/display"))
        m_header->setInfoDisplay(text);
    else if (path == QLatin1String("/response/header/general/secure/item")) {
        // startElement adds the service before its text is known, so the name goes to the last one
        // in the list; the check keeps last() off an empty list.
        if (!m_header->secure().isEmpty())
            m_header->secure().last()->setName(text);
    } else if (path == Section && m_delegate) {
        // The children of the header have closed by now, so their values are in place. No answer
        // counts as false and parsing goes on.
        const auto stop = m_delegate->finishedHeaderParsing(this);
        if (stop.value_or(false) && parserHelper())
            parserHelper()->abortParsing();
    }
}
