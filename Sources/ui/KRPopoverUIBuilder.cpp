/*
 * Supplies tablet variants of the bar buttons and leaves the navigation bar unstyled.
 */
#include "KRPopoverUIBuilder.h"

#include "platform/ui/View.h"

#include "KRBarButtonItem.h"

using namespace platform::ui;

// The variant is returned as its base type, so callers need not know which one they hold.
std::shared_ptr<KRBarButtonItem> KRPopoverUIBuilder::barButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRiPadBarButtonItem>());
}

std::shared_ptr<KRBarButtonItem> KRPopoverUIBuilder::backBarButtonItem()
{
    return std::shared_ptr<KRBarButtonItem>(KRBarButtonItem::barButtonItem<KRiPadBackBarButtonItem>());
}

// The popover keeps the system bar.
void KRPopoverUIBuilder::setupNavigationBar(NavigationBar *) {}
