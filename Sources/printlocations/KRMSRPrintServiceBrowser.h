#pragma once

#include "KRMSVPrintServiceBrowser.h"

// The print-location browsers of the printers manager: they search for the account manager's
// print-location user (anonymously without one) and only when asked to.
class KRMSRPrintServiceBrowser : public KRMSVPrintServiceBrowser
{
public:
    static inline const QString ClassName = QStringLiteral("KRMSRPrintServiceBrowser");

    QString className() const override { return ClassName; }
    bool isKindOfClass(const QString &name) const override
    {
        return name == ClassName || KRMSVPrintServiceBrowser::isKindOfClass(name);
    }

    // Searches start only through the printers manager's print-location calls.
    void start() override { }
    OVUserPtr user() const override { return KRMSVServiceManager::MSRUser(); }

protected:
    KRMSVPrintService::Ptr newMSVPrintServiceWithOVService(
        const OVServicePtr &service, const KRMSVPrintServiceDirectory::Ptr &directory) override;
};

class KRMSRNearPrintServiceBrowser : public KRMSRPrintServiceBrowser
{
public:
    static inline const QString ClassName = QStringLiteral("KRMSRNearPrintServiceBrowser");
    QString className() const override { return ClassName; }
    bool isKindOfClass(const QString &name) const override
    {
        return name == ClassName || KRMSRPrintServiceBrowser::isKindOfClass(name);
    }
};

class KRMSRSearchStringPrintServiceBrowser : public KRMSRPrintServiceBrowser
{
public:
    static inline const QString ClassName = QStringLiteral("KRMSRSearchStringPrintServiceBrowser");
    QString className() const override { return ClassName; }
    bool isKindOfClass(const QString &name) const override
    {
        return name == ClassName || KRMSRPrintServiceBrowser::isKindOfClass(name);
    }
};
