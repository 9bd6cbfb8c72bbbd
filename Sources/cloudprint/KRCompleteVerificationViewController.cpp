/*
 * Adapts the shared code step to phone and tablet, adding the navigation buttons and the tablet's
 * side margins.
 */
#include "KRCompleteVerificationViewController.h"

#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRTextField.h"
#include "platform/ui/Label.h"

void KRCompleteVerificationViewController::viewWillAppear(bool animated)
{
    KRCompleteVerificationBaseViewController::viewWillAppear(animated);
    // The base class has emptied the field by now, so the right item starts disabled.
    setupNavigationButtons();
}

void KRIPadCompleteVerificationViewController::viewDidLoad()
{
    KRCompleteVerificationViewController::viewDidLoad();
    // The link is left out because it is already centred by its own width.
    for (platform::ui::View *part : std::initializer_list<platform::ui::View *> {
             instructionLabel(), activateLabel(), resendLabel(), PINTextFieldHolder() })
        adjustViewFrame(part);
}

void KRIPadCompleteVerificationViewController::adjustViewFrame(platform::ui::View *view)
{
    if (!view)
        return;
    const QRectF frame = view->frame();
    view->setFrame(QRectF(XOffset, frame.top(), this->view()->frame().width() - 2 * XOffset, frame.height()));
}
