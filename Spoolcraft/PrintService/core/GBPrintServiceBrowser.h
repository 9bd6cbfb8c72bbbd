#pragma once

#include "KRPrintServiceOwner.h"
#include "KRServiceBrowserBase.h"

// The base of every browser of print services: it stamps each service it adds with an owner
// record naming the browser, and carries the printers manager's extended-resolve flag.
class GBPrintServiceBrowser : public KRServiceBrowserBase
{
public:
    QString className() const override { return QStringLiteral("GBPrintServiceBrowser"); }
    bool isKindOfClass(const QString &name) const override
    {
        return name == QStringLiteral("GBPrintServiceBrowser") || KRServiceBrowserBase::isKindOfClass(name);
    }
    // Only the print service class itself, not a class derived from it.
    static bool canBrowseForServiceClass(const QString &serviceClassName)
    {
        return serviceClassName == QStringLiteral("GBPrintService");
    }

    // A new record whose owner ID is the browser's class name.
    std::shared_ptr<KRPrintServiceOwner> printServiceOwner() const;
    // A service without an owner gets this browser's owner record.
    void addService(const std::shared_ptr<MPService> &service) override;

    bool isPerformingExtendedResolve() const { return m_performingExtendedResolve.load(); }
    void setPerformingExtendedResolve(bool extended) { m_performingExtendedResolve.store(extended); }

private:
    std::atomic<bool> m_performingExtendedResolve { false };
};
