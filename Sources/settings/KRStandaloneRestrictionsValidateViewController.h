#pragma once

#include "KRValidatePinViewController.h"

#include "Sources/ui/KRViewController.h"

#include <memory>

// A screen of its own that asks for the parental lock's PIN (the web source opens it); its host
// hears pinViewControllerDidValidatePin() directly.
class KRStandaloneRestrictionsValidateViewController : public KRViewController,
                                                       public KRValidatePinViewControllerDelegate
{
    Q_OBJECT

public:
    KRStandaloneRestrictionsValidateViewController();

    KRRestrictionsValidatePinViewController *validatePinViewController();
    KRPinViewControllerDelegate *delegate() { return validatePinViewController()->delegate(); }
    void setDelegate(KRPinViewControllerDelegate *delegate) { validatePinViewController()->setDelegate(delegate); }

    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    std::shared_ptr<KRRestrictionsValidatePinViewController> m_validatePinViewController;
};
