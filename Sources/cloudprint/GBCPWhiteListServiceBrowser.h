#pragma once

#include "GBCPServiceBrowser.h"
#include "GBCloudPrintPrinterReferences.h"
#include "GBCloudPrintServiceManager.h"

// The browser of the signed-in account's printers: every search reads the account's printer list
// and makes a cloud print service for each printer not yet known; services found through it are
// marked "whiteListed" in their owner record. The printers manager runs it on its browsing thread.
class GBCPWhiteListServiceBrowser : public GBCPServiceBrowser, public GBCloudPrintServiceManagerDelegate
{
public:
    static inline const QString ClassName = QStringLiteral("GBCPWhiteListServiceBrowser");
    static inline const QString WhiteListedKey = QStringLiteral("whiteListed");

    GBCPWhiteListServiceBrowser() = default;
    // Its pending request is dropped.
    ~GBCPWhiteListServiceBrowser() override;

    QString className() const override { return ClassName; }
    bool isKindOfClass(const QString &name) const override
    {
        return name == ClassName || GBCPServiceBrowser::isKindOfClass(name);
    }

    const std::shared_ptr<GBCloudPrintPrinterReferences> &printers();
    // The calling thread's cloud print client.
    std::shared_ptr<GBCloudPrintServiceManager> serviceManager() const;

    // Reads the printer list; the services are resolved once it arrives.
    void resolveServices() override;
    void addService(const std::shared_ptr<MPService> &service) override;
    void removeService(const std::shared_ptr<MPService> &service) override;

    void addPrintServiceWithReference(const std::shared_ptr<GBCloudPrintPrinterReference> &reference);
    void removePrintServiceWithLink(const QString &link);
    // A found service first, else an unresolved one.
    GBCPPrintService::Ptr printServiceWithLink(const QString &link) const;
    QStringList linksFromReferences();
    void setupServices();

    void serviceManagerDidResolveObject(
        GBCloudPrintServiceManager *, const std::shared_ptr<GBCloudPrintObject> &object) override;
    void serviceManagerDidFailWithError(
        GBCloudPrintServiceManager *, const platform::ErrorPtr &error, const QVariantMap &info) override;

protected:
    void didStop() override;

private:
    void obtainReferences();

    std::shared_ptr<GBCloudPrintPrinterReferences> m_printers;
    std::weak_ptr<GBCloudPrintServiceManager> m_usedServiceManager;
};
