#pragma once

#include "GBCPPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrintServiceBrowser.h"

// The common browser of cloud print services: services it made wait, unreported, until their
// first resolution; found services are resolved again on every search. Driven on the thread of
// its run loop (the printers manager's browsing thread).
class GBCPServiceBrowser : public GBPrintServiceBrowser, public MPServiceDelegate
{
public:
    GBCPServiceBrowser() = default;
    // Leaves every service it listens to.
    ~GBCPServiceBrowser() override;

    QString className() const override { return QStringLiteral("GBCPServiceBrowser"); }
    bool isKindOfClass(const QString &name) const override
    {
        return name == QStringLiteral("GBCPServiceBrowser") || GBPrintServiceBrowser::isKindOfClass(name);
    }

    const QList<GBCPPrintService::Ptr> &unresolvedServices() const { return m_unresolvedServices; }
    const QList<GBCPPrintService::Ptr> &resolvingServices() const { return m_resolvingServices; }

    void addUnresolvedService(const GBCPPrintService::Ptr &service);
    // Found and reported on its first resolution, reported as updated on later ones.
    void onResolveService(const GBCPPrintService::Ptr &service);
    void onFailedResolveService(const GBCPPrintService::Ptr &service);
    // Every found service that is not printing, and every unresolved one, goes.
    void removeUnusedServices() override;
    void removeAllServices() override;
    // A found service is reported removed; an unresolved one goes silently.
    void removeService(const std::shared_ptr<MPService> &service) override;
    virtual void resolveServices();

    void serviceDidResolveAttributes(MPService *service) override;
    void serviceDidNotResolve(MPService *service, const platform::ErrorPtr &error) override;

protected:
    void didStart() override;
    void didStop() override;
    void didRemoveFromRunLoop(platform::RunLoop *runLoop, const QString &mode) override;
    // The found service or the unresolved one behind a callback's pointer.
    GBCPPrintService::Ptr knownService(const MPService *service) const;
    // The found or unresolved service equal to the given one (the same printer ID), else the given one.
    std::shared_ptr<MPService> heldService(const std::shared_ptr<MPService> &service) const;
    QList<GBCPPrintService::Ptr> foundCloudServices() const;

private:
    void serviceDidEndResolving(MPService *service, bool resolved);

    QList<GBCPPrintService::Ptr> m_unresolvedServices;
    QList<GBCPPrintService::Ptr> m_resolvingServices;
};
