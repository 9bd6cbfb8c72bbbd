// Installs the settings subsystem's screens behind the interfaces of the libraries below it.
#include "KRAppServicesBinding.h"
#include "KRDiagnosticViewController.h"
#include "KRInformationViewControllerBase.h"
#include "KRTuneYourAppController.h"
#include "KRWhatsNewPagesViewController.h"

namespace {

// The constant exists for its initializer: the lambda runs during static initialization and puts
// the factories in place without a call from elsewhere.
const bool kSettingsServicesRegistered = [] {
    // Only the factory is handed over here; a screen is asked for when it is called, with the
    // caller's delegate.
    KRAppServicesBinding::setDiagnosticViewControllerFactory([](KRDiagnosticViewControllerDelegate *delegate) {
        return KRDiagnosticViewController::diagnosticViewControllerWithDelegate(delegate);
    });
    // The return type is spelled out to give a pointer to the base controller.
    KRAppServicesBinding::setWhatsNewPagesViewControllerFactory([]() -> std::shared_ptr<platform::ui::ViewController> {
        return std::make_shared<KRWhatsNewPagesViewController>();
    });
    KRAppServicesBinding::setTuneYourAppViewControllerFactory(
        []() -> std::shared_ptr<platform::ui::ViewController> { return std::make_shared<KRTuneYourAppController>(); });
    KRInformationViewControllerBase::installDeviceVariants();
    return true;
}();

} // namespace
