/*
 * Builds a subscription record from XML, keeping the "Status" text as decoded; interpreting it is
 * left to the loader.
 */
#include "GBNDXConsumableSubscriptionInfo.h"

std::shared_ptr<GBNDXConsumableSubscriptionInfo> GBNDXConsumableSubscriptionInfo::createWithXMLCoder(MPXMLCoder &coder)
{
    auto info = std::make_shared<GBNDXConsumableSubscriptionInfo>();
    info->m_status = coder.decodeStringForKey(QStringLiteral("Status"));
    return info;
}
