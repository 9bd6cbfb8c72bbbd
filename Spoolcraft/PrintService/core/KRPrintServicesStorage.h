#pragma once

#include "GBPrintService.h"
#include "KRPrintServiceOwner.h"

#include <QtCore/QHash>

class KRPrintServicesStorage;

// Told on the main thread; every callback is optional.
class KRPrintServicesStorageDelegate
{
public:
    virtual ~KRPrintServicesStorageDelegate() = default;
    virtual void printServicesStorageDidAddService(KRPrintServicesStorage *storage, const GBPrintService::Ptr &service)
    {
        Q_UNUSED(storage);
        Q_UNUSED(service);
    }
    virtual void printServicesStorageDidUpdateService(
        KRPrintServicesStorage *storage, const GBPrintService::Ptr &service)
    {
        Q_UNUSED(storage);
        Q_UNUSED(service);
    }
    virtual void printServicesStorageDidRemoveService(
        KRPrintServicesStorage *storage, const GBPrintService::Ptr &service)
    {
        Q_UNUSED(storage);
        Q_UNUSED(service);
    }
};

// One service object per storage identifier, with the owners (one per browser) that currently
// report it. A service leaves only when the last of its owners removes it. Main thread only.
class KRPrintServicesStorage
{
public:
    using Owners = QList<std::shared_ptr<KRPrintServiceOwner>>;

    void addPrintService(const GBPrintService::Ptr &service);
    void updatePrintService(const GBPrintService::Ptr &service);
    void removePrintService(const GBPrintService::Ptr &service);
    // Forgets everything without telling the delegate.
    void removeAllServices();
    // The stored service with the same storage identifier.
    GBPrintService::Ptr containsPrintService(const GBPrintService::Ptr &service) const;
    QList<GBPrintService::Ptr> services() const { return m_servicesHolder.values(); }

    // The service's search information becomes the union of its owners' (later owners win).
    void setupPrintServiceSearchInfo(const GBPrintService::Ptr &service);

    const QHash<QString, GBPrintService::Ptr> &servicesHolder() const { return m_servicesHolder; }
    const QHash<QString, Owners> &servicesOwners() const { return m_servicesOwners; }

    KRPrintServicesStorageDelegate *delegate() const { return m_delegate; }
    void setDelegate(KRPrintServicesStorageDelegate *delegate) { m_delegate = delegate; }

private:
    QHash<QString, GBPrintService::Ptr> m_servicesHolder;
    QHash<QString, Owners> m_servicesOwners;
    KRPrintServicesStorageDelegate *m_delegate = nullptr;
};
