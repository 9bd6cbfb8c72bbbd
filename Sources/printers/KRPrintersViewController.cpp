/*
 * Chooses between the tablet and phone printers screens and connects them to the rest of the app.
 * Static initialization registers a reset handler and a screen factory, so other code can reach
 * both without naming the concrete classes. A screen instance keeps its printers manager and
 * remembers whether it started the shared search criteria, which decides what its destructor does.
 */
#include "KRPrintersViewController.h"

#include "KRPrintersListSearchViewController.h"
#include "KRiPadPrintersViewController.h"
#include "KRiPhonePrintersViewController.h"

#include "Sources/shell/KRPrintersUIBinding.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRFavoritesPrinterManager.h"
#include "Spoolcraft/PrintService/core/KRPrinterSearchCriteriaManager.h"
#include "foundation/KRResetAppDataHandler.h"

namespace {

// The constant exists to run the lambda once; no code here reads its value.
const bool printersScreensRegistered = [] {
    KRResetAppDataHandler::registerResetConsumerClass(
        QStringLiteral("KRPrintersViewController"), &KRPrintersViewController::resetData);
    // The home screen's current-printer row opens this screen.
    KRPrintersUIBinding::setPrintersViewControllerFactory([]() -> std::shared_ptr<platform::ui::ViewController> {
        return KRPrintersViewController::printersViewController();
    });
    return true;
}();

} // namespace

std::shared_ptr<KRPrintersViewController> KRPrintersViewController::printersViewController()
{
    if (MPUIBuilder::isTablet())
        return std::make_shared<KRiPadPrintersViewController>();
    return std::make_shared<KRiPhonePrintersViewController>();
}

void KRPrintersViewController::resetData()
{
    KRFavoritesPrinterManager::sharedFavoritesPrinterManager().removeAllPrinters();
    KRPrintersListSearchViewController::resetUserData();
}

KRPrintersViewController::KRPrintersViewController(GBPrintersManager *printersManager)
    : m_printersManager(printersManager ? printersManager : &GBPrintersManager::defaultManager())
{ }

KRPrintersViewController::~KRPrintersViewController()
{
    // The criteria manager is shared, so a screen that never called startSearchCriteria must not
    // stop it for another user.
    if (m_searchCriteriaStarted)
        KRPrinterSearchCriteriaManager::sharedManager().stop();
}

void KRPrintersViewController::startSearchCriteria()
{
    KRPrinterSearchCriteriaManager::sharedManager().start();
    m_searchCriteriaStarted = true;
}
