/*
 * Plugs user interface code into the printing core by filling two function hooks on its shared
 * bindings object. The core calls the hooks and gets an activity box behind the
 * KRActivityOverlayBinding interface, or an alert shown at once.
 */
#include "KRCloudPrinterProviderUI.h"

#include "KRActivityViewController.h"
#include "KRAlertController.h"

#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProviderBinding.h"

namespace {

// Forwards each call to a controller of its own. Destruction dismisses the box, so it does not
// stay up when the core drops its last reference.
class ActivityOverlay : public KRActivityOverlayBinding
{
public:
    ActivityOverlay()
        : m_controller(std::make_shared<KRActivityViewController>())
    { }
    ~ActivityOverlay() override { m_controller->dismiss(); }

    void setMessage(const QString &message) override { m_controller->setMessage(message); }
    void setProcessing(bool processing) override { m_controller->setProcessing(processing); }
    void show() override { m_controller->show(); }
    void dismiss() override { m_controller->dismiss(); }

private:
    std::shared_ptr<KRActivityViewController> m_controller;
};

// Initialising this constant is what runs install() during static initialisation, so shared() has
// to work that early.
const bool registered = [] {
    KRCloudPrinterProviderUI::install();
    return true;
}();

} // namespace

void KRCloudPrinterProviderUI::install()
{
    auto &bindings = KRPrinterCPServiceProviderBindings::shared();
    bindings.makeActivityViewController = [] { return std::make_shared<ActivityOverlay>(); };
    bindings.showDismissableAlert = [](const QString &title, const QString &message, const QString &cancel) {
        auto *alert = new KRDismissableAlertView(title, message, nullptr, cancel);
        alert->show();
    };
}
