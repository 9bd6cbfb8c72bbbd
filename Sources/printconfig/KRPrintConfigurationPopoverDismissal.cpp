/*
 * Decides from plain rectangles whether a touch closes a popover; QRectF::contains counts edges as
 * inside, so a touch on a border keeps it open.
 */
#include "KRPrintConfigurationPopoverDismissal.h"

namespace KRPrintConfigurationPopoverDismissal {

bool shouldAutoDismiss(
    const QPointF &touch, const QRectF &popover, const QList<QRectF> &passthroughViews, bool ignoresTouches)
{
    if (ignoresTouches || popover.contains(touch))
        return false;
    for (const QRectF &view : passthroughViews) {
        if (view.contains(touch))
            return false;
    }
    return true;
}

} // namespace KRPrintConfigurationPopoverDismissal
