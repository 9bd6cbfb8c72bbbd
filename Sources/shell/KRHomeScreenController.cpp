#include "KRHomeScreenController.h"

#include "KRiPadHomeScreenController.h"
#include "KRiPhoneHomeScreenController.h"

#include "platform/Device.h"

std::shared_ptr<platform::ui::ViewController> KRHomeScreenController::homeScreenController()
{
    // A device that reports no idiom counts as a phone.
    if (platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad)
        return KRiPadHomeScreenController::homeScreenController();
    return KRiPhoneHomeScreenController::homeScreenController();
}
