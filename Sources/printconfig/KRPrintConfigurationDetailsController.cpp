/*
 * Shows and hides one details view through the appearance, which may be null. The node counts as
 * open only while the appearance holds this very controller, so closing leaves another node's view
 * alone.
 */
#include "KRPrintConfigurationDetailsController.h"

#include "platform/ui/ViewController.h"

void KRPrintConfigurationDetailsController::didRotateFromInterfaceOrientation(int fromOrientation)
{
    if (m_detailsViewController)
        m_detailsViewController->didRotateFromInterfaceOrientation(fromOrientation);
}

bool KRPrintConfigurationDetailsController::isPresented() const
{
    return m_detailsViewController && appearance()
        && appearance()->detailsViewController() == m_detailsViewController.get();
}

void KRPrintConfigurationDetailsController::appearAnimated(bool animated)
{
    if (appearance())
        appearance()->showDetailsViewController(m_detailsViewController, animated);
}

void KRPrintConfigurationDetailsController::disapearAnimated(bool animated)
{
    if (!isPresented())
        return;
    appearance()->hideDetailsViewControllerAnimated(animated);
    // Dropped after hiding, because isPresented() compares against this pointer.
    setDetailsViewController(nullptr);
}
