#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>

// Whether a touch closes a print-settings popover: only a touch outside the popover and all its passthrough views
// (window coordinates), and never while the popover ignores touches. The touch goes on to the view under it either way.
namespace KRPrintConfigurationPopoverDismissal {
bool shouldAutoDismiss(
    const QPointF &touch, const QRectF &popover, const QList<QRectF> &passthroughViews, bool ignoresTouches);
} // namespace KRPrintConfigurationPopoverDismissal
