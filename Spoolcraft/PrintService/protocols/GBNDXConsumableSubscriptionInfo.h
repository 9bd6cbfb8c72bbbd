#pragma once

#include "MPNDXTree.h"

// Whether the printer is enrolled in the supplies subscription, as the printer words it.
class GBNDXConsumableSubscriptionInfo : public MPNDXRecord
{
public:
    static QString manifestResourceType() { return QStringLiteral("ndx:nqNdxConsumableSubscriptionManifest"); }
    static QString resourceType() { return QStringLiteral("ConsumableSubscriptionInfo"); }
    static std::shared_ptr<GBNDXConsumableSubscriptionInfo> createWithXMLCoder(MPXMLCoder &coder);
    QString status() const { return m_status; }

private:
    QString m_status;
};

using GBNDXConsumableSubscriptionInfoPtr = std::shared_ptr<GBNDXConsumableSubscriptionInfo>;
