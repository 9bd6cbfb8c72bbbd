/*
 * Fits one child controller's view to the gadget's bounds; the controller may be set before or
 * after the gadget's view loads, because layout waits until both exist.
 */
#include "KRContentGadget.h"

#include "Sources/ui/MPUIManager.h"

void KRContentGadget::viewDidLoad()
{
    KRGadgetBase::viewDidLoad();
    view()->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
}

void KRContentGadget::setContentController(const ViewControllerPtr &controller)
{
    if (controller == m_contentController)
        return;
    // Asking isViewLoaded() first keeps view() from loading a screen merely to remove it.
    if (m_contentController && m_contentController->isViewLoaded())
        m_contentController->view()->removeFromSuperview();
    m_contentController = controller;
    layoutGadgets();
}

void KRContentGadget::layoutGadgets()
{
    if (!m_contentController || !isViewLoaded())
        return;
    platform::ui::View *screen = m_contentController->view();
    screen->setFrame(view()->bounds());
    if (!screen->superview())
        view()->addSubview(screen);
}
