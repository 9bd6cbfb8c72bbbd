/*
 * Compares the two widths; an exact fit counts as fitting, so 320 in 320 gives 320 × 40.
 */
#include "KRPrintConfigurationTabBarPopoverSize.h"

namespace KRPrintConfigurationTabBarPopoverSize {

QSizeF hintContentSize(qreal neededWidth, qreal availableWidth, bool isTablet)
{
    if (neededWidth <= availableWidth || isTablet)
        return { neededWidth, 40 };
    return { availableWidth, 50 };
}

} // namespace KRPrintConfigurationTabBarPopoverSize
