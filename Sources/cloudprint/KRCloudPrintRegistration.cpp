// Start-up wiring of the cloud printers into the services built before them: the account manager
// the printing core reads, cloud print services made from an ID or an e-mail address, the cloud
// answers about printers and services, the printer's saved e-mail address and the favourites of a
// signed-in or signed-out account. Nothing is made at load; each piece is made on first use.
#include "GBCPPrintService.h"
#include "GBPrinterCloudPrintAdditions.h"
#include "KRPrintServicesAccountManager.h"

// The controller's header needs its label type complete.
#include "platform/ui/Label.h"

#include "Sources/printers/KRAddPrinterController.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRFavoritesPrintersManagerBrowsingHandler.h"
#include "Spoolcraft/PrintService/core/KRPrintServicesBrowsingManager.h"
#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProviderBinding.h"

namespace {

// Stands for the shared account manager until it is first asked for something, so that
// installing it at load does not sign-in-check, read the keychain or configure the SDK then.
class KRPrintServicesAccountManagerOnFirstUse : public KRPrintServicesAccountManagerBinding
{
public:
    void addDelegate(KRPrintServicesAccountManagerDelegate *delegate) override
    {
        KRPrintServicesAccountManager::defaultManager()->addDelegate(delegate);
    }
    void removeDelegate(KRPrintServicesAccountManagerDelegate *delegate) override
    {
        KRPrintServicesAccountManager::defaultManager()->removeDelegate(delegate);
    }
    QString cloudUser() const override { return KRPrintServicesAccountManager::defaultManager()->cloudUser(); }
    bool hasMSRUser() const override { return KRPrintServicesAccountManager::defaultManager()->hasMSRUser(); }
    void setupGANCustomVariables() override
    {
        KRPrintServicesAccountManager::defaultManager()->setupGANCustomVariables();
    }
};

const GBCPPrintService *cloudServiceOf(const GBPrintService &service)
{
    return dynamic_cast<const GBCPPrintService *>(&service);
}

const bool cloudPrintWiringRegistered = [] {
    // Installed before any browsing starts: the shared browsing manager reads it once, when made.
    KRPrintServicesAccountManagerBinding::setDefaultManager(
        std::make_shared<KRPrintServicesAccountManagerOnFirstUse>());

    KRPrinterCPServiceProviderBindings::shared().makeCloudPrintService
        = [](const QString &printerID, bool addedManually) -> GBPrintService::Ptr {
        return GBCPPrintService::createWithID(printerID, addedManually);
    };
    KRAddPrinterController::setCloudPrintServiceFactory(
        [](const QString &email, bool addedManually) -> GBPrintService::Ptr {
            return GBCPPrintService::createWithEmail(email, addedManually);
        });

    auto &kinds = GBPrinterKinds::hooks();
    kinds.cloudPrinterID = [](const GBPrintService &service) {
        const auto *cloud = cloudServiceOf(service);
        return cloud ? cloud->orvioerID() : QString();
    };
    kinds.cloudPrintServiceEmail = [](const GBPrintService &service) {
        const auto *cloud = cloudServiceOf(service);
        return cloud ? cloud->email() : QString();
    };
    kinds.email = &GBPrinterCloudPrintAdditions::email;

    // The printer keeps its cloud e-mail address while the cloud print service is away.
    GBPrinter::registerStateKey(GBPrinterCloudPrintAdditions::EmailStateKey, [](const GBPrinter &printer) -> QVariant {
        const QString address = GBPrinterCloudPrintAdditions::email(printer);
        return address.isEmpty() ? QVariant() : QVariant(address);
    });

    auto &browsing = KRPrintServicesBrowsingManager::operations();
    browsing.resolveFavoritePrintServicesWithType = [](const QString &type) {
        GBPrintersManagerFavoritesAdditions::resolveFavoritePrintServicesWithType(
            GBPrintersManager::defaultManager(), type);
    };
    browsing.removeFavoritePrintServicesWithType = [](const QString &type) {
        GBPrintersManagerFavoritesAdditions::removeFavoritePrintServicesWithType(
            GBPrintersManager::defaultManager(), type);
    };
    return true;
}();

} // namespace
