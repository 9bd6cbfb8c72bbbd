#pragma once

#include "KRMSVPrintService.h"

// The print service of every print location: it acts for the account manager's print-location
// user and needs the Internet.
class KRMSRPrintService : public KRMSVPrintService
{
public:
    static inline const QString ArchiveClassName = QStringLiteral("KRMSRPrintService");

    QString printServiceType() const override { return MSRPrintServiceType; }
    OVUserPtr user() const override;
    bool isInternetConnectionRequired() const override { return true; }

    QString archiveClassName() const override { return ArchiveClassName; }
    static std::shared_ptr<platform::Coding> decode(platform::KeyedUnarchiver &coder);

protected:
    bool isKindOfClassOf(const GBPrintService &other) const override
    {
        return dynamic_cast<const KRMSRPrintService *>(&other) != nullptr;
    }
};
