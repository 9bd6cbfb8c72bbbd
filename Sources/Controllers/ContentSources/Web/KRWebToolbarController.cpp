/*
 * Chooses the toolbar class for the device and gives the phone's toolbar its own look, keyed by
 * this class's meta-object.
 */
#include "KRWebToolbarController.h"

#include "KRiPadWebToolbarController.h"
#include "KRiPhoneWebToolbarController.h"

#include "Sources/ui/KRWebToolbarUIBuilder.h"
#include "Sources/ui/MPUIManager.h"

std::shared_ptr<KRWebToolbarController> KRWebToolbarController::webToolbarController()
{
    // Registered first, so that the builder is in place before the toolbar is made.
    registerUIBuilder();
    if (MPUIBuilder::isTablet())
        return std::make_shared<KRiPadWebToolbarController>();
    return std::make_shared<KRiPhoneWebToolbarController>();
}

void KRWebToolbarController::registerUIBuilder()
{
    if (!MPUIBuilder::isTablet())
        MPUIManager::sharedManager().setUIBuilder(
            std::make_shared<KRWebToolbarUIBuilder>(), &KRWebToolbarController::staticMetaObject);
}
