/*
 * Turns account changes into calls on the printer searches, the favourites and the job records.
 * The constructor registers with the account manager, whose two callbacks each handle one print
 * service type in the same way. With a user present, the search is started and the favourites of
 * that type are resolved. With none, the search is restarted and the favourites and jobs of that
 * type are removed. Most of this work goes through the hooks in operations().
 */
#include "KRPrintServicesBrowsingManager.h"

#include "GBPrintersManager.h"
#include "KRCloudPrintPrintersManagerBrowsingHandler.h"

KRPrintServicesBrowsingManager::Operations &KRPrintServicesBrowsingManager::operations()
{
    static Operations registered;
    return registered;
}

KRPrintServicesBrowsingManager &KRPrintServicesBrowsingManager::sharedPrintServicesBrowsingManager()
{
    // The account manager is read once, on the first call. If none is installed by then,
    // m_accountManager stays null and no account change ever arrives, so setDefaultManager() must
    // come first.
    static KRPrintServicesBrowsingManager manager(
        KRPrintServicesAccountManagerBinding::defaultManager(), GBPrintersManager::defaultManager());
    return manager;
}

KRPrintServicesBrowsingManager::KRPrintServicesBrowsingManager(
    std::shared_ptr<KRPrintServicesAccountManagerBinding> accountManager, GBPrintersManager &printersManager)
    : m_accountManager(std::move(accountManager))
    , m_printersManager(printersManager)
{
    if (m_accountManager)
        m_accountManager->addDelegate(this);
}

KRPrintServicesBrowsingManager::~KRPrintServicesBrowsingManager()
{
    if (m_accountManager)
        m_accountManager->removeDelegate(this);
}

namespace {
template <class Function, class... Args> void call(const Function &function, Args &&...args)
{
    // Calling an empty std::function throws, so an unfilled hook is skipped here.
    if (function)
        function(std::forward<Args>(args)...);
}
} // namespace

void KRPrintServicesBrowsingManager::printServicesAccountManagerDidChangeMSRUser(
    KRPrintServicesAccountManagerBinding *manager)
{
    if (!m_printersManager.isStarted() || !manager)
        return;
    const auto &ops = operations();
    const QString type = GBPrintService::MSRPrintServiceType;
    if (manager->hasMSRUser()) {
        call(ops.searchForNearMSRServices, m_printersManager);
        call(ops.resolveFavoritePrintServicesWithType, type);
        return;
    }
    // Stop comes before search; the reverse order would end the search just begun.
    call(ops.stopSearchingForMSRServices, m_printersManager);
    call(ops.searchForNearMSRServices, m_printersManager);
    call(ops.removeFavoritePrintServicesWithType, type);
    call(ops.removeJobsWithPrintServiceType, type);
    call(ops.resetMSVServiceManagersForUsersWithAccountType, qint64(0));
}

void KRPrintServicesBrowsingManager::printServicesAccountManagerDidChangeCloudUser(
    KRPrintServicesAccountManagerBinding *manager)
{
    if (!m_printersManager.isStarted() || !manager)
        return;
    const auto &ops = operations();
    const QString type = GBPrintService::GBCPPrintServiceType;
    // A null and an empty address both count as signed out.
    if (!manager->cloudUser().isEmpty()) {
        GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(m_printersManager);
        call(ops.resolveFavoritePrintServicesWithType, type);
        return;
    }
    GBPrintersManagerCPAdditions::stopSearchingForWhitelistedOrvioers(m_printersManager);
    GBPrintersManagerCPAdditions::searchForWhitelistedOrvioers(m_printersManager);
    call(ops.removeFavoritePrintServicesWithType, type);
    call(ops.removeJobsWithPrintServiceType, type);
}
