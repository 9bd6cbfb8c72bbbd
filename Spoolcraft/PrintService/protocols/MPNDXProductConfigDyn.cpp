/*
 * Decodes the product configuration from the top down: the root asks the coder for its two child
 * elements and names the class that builds each one. The children read plain strings and do not
 * interpret them.
 */
#include "MPNDXProductConfigDyn.h"

std::shared_ptr<MPNDXProductInformationCap> MPNDXProductInformationCap::createWithXMLCoder(MPXMLCoder &coder)
{
    auto info = std::make_shared<MPNDXProductInformationCap>();
    info->m_serialNumber = coder.decodeStringForKey(QStringLiteral("SerialNumber"));
    info->m_makeAndModel = coder.decodeStringForKey(QStringLiteral("MakeAndModel"));
    info->m_productNumber = coder.decodeStringForKey(QStringLiteral("ProductNumber"));
    info->m_makeAndModelBase = coder.decodeStringForKey(QStringLiteral("MakeAndModelBase"));
    return info;
}

std::shared_ptr<MPNDXProductSettings> MPNDXProductSettings::createWithXMLCoder(MPXMLCoder &coder)
{
    auto settings = std::make_shared<MPNDXProductSettings>();
    // Stored as text, not as a flag, because the duplex accessors treat a null string differently
    // from one that merely isn't "enabled".
    settings->m_duplex = coder.decodeStringForKey(QStringLiteral("Duplex"));
    return settings;
}

std::shared_ptr<MPNDXProductConfigDyn> MPNDXProductConfigDyn::createWithXMLCoder(MPXMLCoder &coder)
{
    auto config = std::make_shared<MPNDXProductConfigDyn>();
    config->m_productInformation
        = coder.decodeObjectOfClass<MPNDXProductInformationCap>(QStringLiteral("ProductInformation"));
    config->m_productSettings = coder.decodeObjectOfClass<MPNDXProductSettings>(QStringLiteral("ProductSettings"));
    return config;
}
