/*
 * Runs the phone setup and then narrows five of its views for the tablet; with an offset of 40, a
 * 540 wide screen gives views 460 wide.
 */
#include "KRIPadEmailActivationViewController.h"

#include "Sources/ui/KRLinkLabel.h"
#include "platform/ui/Label.h"

void KRIPadEmailActivationViewController::viewDidLoad()
{
    KREmailActivationViewController::viewDidLoad();
    for (platform::ui::View *part : std::initializer_list<platform::ui::View *> { confirmationLabel(),
             reviewingAndPrintingLabel(), emailTextFieldHolder(), instructionLabel(), privacyLinkLabel() })
        adjustViewFrame(part);
}

void KRIPadEmailActivationViewController::adjustViewFrame(platform::ui::View *view)
{
    // Parts arrive as plain pointers and may be null.
    if (!view)
        return;
    const QRectF frame = view->frame();
    view->setFrame(QRectF(XOffset, frame.top(), this->view()->frame().width() - 2 * XOffset, frame.height()));
}
