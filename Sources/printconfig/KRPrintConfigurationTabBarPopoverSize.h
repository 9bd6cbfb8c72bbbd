#pragma once

#include <QtCore/QSizeF>

// The size of a popover showing a tab bar: the bar's needed width × 40 while it fits the available width A; a phone
// whose bar does not fit gets A × 50, a tablet keeps the needed width.
namespace KRPrintConfigurationTabBarPopoverSize {
QSizeF hintContentSize(qreal neededWidth, qreal availableWidth, bool isTablet);
} // namespace KRPrintConfigurationTabBarPopoverSize
