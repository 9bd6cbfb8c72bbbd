#pragma once

#include "KRPrintServicesAccountManagerBinding.h"

#include <functional>

class GBPrintersManager;

// Restarts the searches a change of print-service account affects and drops the favourite
// services and job-history records of a user who went away. Main thread.
class KRPrintServicesBrowsingManager : public KRPrintServicesAccountManagerDelegate
{
public:
    // What it calls in the subsystems that own those searches and records; each is filled by its
    // subsystem at start-up, and an unfilled one does nothing.
    struct Operations
    {
        std::function<void(GBPrintersManager &)> searchForNearMSRServices;
        std::function<void(GBPrintersManager &)> stopSearchingForMSRServices;
        std::function<void(const QString &printServiceType)> resolveFavoritePrintServicesWithType;
        std::function<void(const QString &printServiceType)> removeFavoritePrintServicesWithType;
        std::function<void(const QString &printServiceType)> removeJobsWithPrintServiceType;
        std::function<void(qint64 accountType)> resetMSVServiceManagersForUsersWithAccountType;
    };
    static Operations &operations();

    static KRPrintServicesBrowsingManager &sharedPrintServicesBrowsingManager();
    static void startPrintServicesBrowsingManager() { sharedPrintServicesBrowsingManager(); }

    // Listens to the account manager and acts on the printers manager.
    KRPrintServicesBrowsingManager(
        std::shared_ptr<KRPrintServicesAccountManagerBinding> accountManager, GBPrintersManager &printersManager);
    ~KRPrintServicesBrowsingManager() override;
    KRPrintServicesBrowsingManager(const KRPrintServicesBrowsingManager &) = delete;
    KRPrintServicesBrowsingManager &operator=(const KRPrintServicesBrowsingManager &) = delete;

    const std::shared_ptr<KRPrintServicesAccountManagerBinding> &printServicesAccountManager() const
    {
        return m_accountManager;
    }
    GBPrintersManager &printersManager() const { return m_printersManager; }

    void printServicesAccountManagerDidChangeMSRUser(KRPrintServicesAccountManagerBinding *manager) override;
    void printServicesAccountManagerDidChangeCloudUser(KRPrintServicesAccountManagerBinding *manager) override;

private:
    std::shared_ptr<KRPrintServicesAccountManagerBinding> m_accountManager;
    GBPrintersManager &m_printersManager;
};
