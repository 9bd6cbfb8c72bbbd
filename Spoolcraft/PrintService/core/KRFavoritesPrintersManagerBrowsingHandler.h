#pragma once

#include "GBManualPrintServiceBrowser.h"
#include "GBPrinter.h"
#include "KRPrintersManagerBrowsingHandler.h"

class GBPrintersManager;
class KRFavoritesServiceBrowser;

// Told when the favourite services start and finish resolving, on the main thread; a printers
// manager delegate that also adopts this protocol is told.
class KRPrintersManagerDelegateFavoritesAddition
{
public:
    virtual ~KRPrintersManagerDelegateFavoritesAddition() = default;
    virtual void printersManagerDidStartResolvingFavoriteServices(GBPrintersManager *manager) { Q_UNUSED(manager); }
    virtual void printersManagerDidFinishResolvingFavoriteServices(GBPrintersManager *manager) { Q_UNUSED(manager); }
};

// The browsing handler of the favourites store.
class KRFavoritesPrintersManagerBrowsingHandler : public KRPrintersManagerBrowsingHandler,
                                                  public GBManualPrintServiceBrowserDelegate
{
public:
    using KRPrintersManagerBrowsingHandler::KRPrintersManagerBrowsingHandler;

    static bool canHandleDelegateMethodsFromServiceBrowser(const GBPrintServiceBrowser &browser)
    {
        return browser.isKindOfClass(QStringLiteral("KRFavoritesServiceBrowser"));
    }

    void manualPrintServiceBrowserDidStartServicesResolving(GBManualPrintServiceBrowser *browser) override;
    void manualPrintServiceBrowserDidFinishServicesResolving(GBManualPrintServiceBrowser *browser) override;

    void handleWillResolve();
    void handleDidResolve();
};

// The printers manager's entry points to the favourites store. All run on the main thread and do
// nothing (or answer false or null) while the manager has no favourites handler.
namespace GBPrintersManagerFavoritesAdditions {
std::shared_ptr<KRFavoritesPrintersManagerBrowsingHandler> favoritesServiceBrowserHandler(const GBPrintersManager &manager);
std::shared_ptr<KRFavoritesServiceBrowser> favoritesServiceBrowser(const GBPrintersManager &manager);
void addServicesFromFavoritePrinter(const GBPrintersManager &manager, const GBPrinter::Ptr &printer);
void removeServicesFromFavoritePrinter(const GBPrintersManager &manager, const GBPrinter::Ptr &printer);
void updateServicesForCurrentPrinter(const GBPrintersManager &manager);
void removeFavoritePrintServicesWithType(const GBPrintersManager &manager, const QString &type);
void resolveFavoritePrintServicesWithType(const GBPrintersManager &manager, const QString &type);
void resolveFavoriteServices(const GBPrintersManager &manager);
bool isResolvingFavoriteServices(const GBPrintersManager &manager);
} // namespace GBPrintersManagerFavoritesAdditions
