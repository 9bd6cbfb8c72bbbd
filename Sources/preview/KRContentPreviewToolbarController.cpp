/*
 * Passes the toolbar's print and printer selection requests to its delegate, and drops them when
 * none is set.
 */
#include "KRContentPreviewToolbarController.h"

void KRContentPreviewToolbarControllerBase::notifyRequiresPrint()
{
    if (auto *target = delegate())
        target->contentPreviewToolbarControllerRequiresPrint(this);
}

void KRContentPreviewToolbarControllerBase::notifyRequiresPrinterSelection()
{
    if (auto *target = delegate())
        target->contentPreviewToolbarControllerRequiresPrinterSelection(this);
}
