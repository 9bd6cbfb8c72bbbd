// Start-up wiring of the sign-in center into the services built before it: the connectivity
// tracker follows the account host, and the processors and the settings screen ask the center
// whether the user is signed in. The center itself is made on first use of any of them.
#include "MPOAuth1Center.h"

#include "Sources/ui/KRApplicationSettingsUIBuilder.h"
#include "documents/Processors/KRPrintProcessorsContext.h"
#include "foundation/KRResetAppDataHandler.h"
#include "foundation/MPNetworkTasksManager.h"

namespace {

const bool mpOAuthCenterRegistered = [] {
    KRResetAppDataHandler::registerResetConsumerClass(QStringLiteral("MPOAuthCenter"), &MPOAuthCenter::resetData);
    MPNetworkTasksManager::setSignInHostProvider([] { return MPOAuthCenter::defaultCenter().host(); });
    const auto isAuthorized = [] { return MPOAuthCenter::defaultCenter().isAuthorized(); };
    KRPrintProcessorsContext::setAuthorizationCheck(isAuthorized);
    KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery(isAuthorized);
    return true;
}();

} // namespace
