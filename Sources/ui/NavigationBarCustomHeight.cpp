/*
 * Picks the navigation bar height from the kind of device and sets it as the bars' default.
 */
#include "NavigationBarCustomHeight.h"

#include "MPUIBuilder.h"
#include "platform/ui/NavigationBar.h"

namespace NavigationBarCustomHeight {

qreal heightForCurrentDevice()
{
    return MPUIBuilder::isTablet() ? 46 : 44;
}

void install()
{
    platform::ui::NavigationBar::setDefaultHeight(heightForCurrentDevice());
}

} // namespace NavigationBarCustomHeight
