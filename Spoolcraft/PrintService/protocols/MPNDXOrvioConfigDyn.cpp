/*
 * Builds the record from its XML element, reading just the PrinterID child element.
 */
#include "MPNDXOrvioConfigDyn.h"

std::shared_ptr<MPNDXOrvioConfigDyn> MPNDXOrvioConfigDyn::createWithXMLCoder(MPXMLCoder &coder)
{
    auto config = std::make_shared<MPNDXOrvioConfigDyn>();
    config->m_printerID = coder.decodeStringForKey(QStringLiteral("PrinterID"));
    return config;
}
