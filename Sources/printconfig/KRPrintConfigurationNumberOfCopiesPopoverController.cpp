/*
 * Builds the two number-list popovers, which differ only in the content controller they create.
 * Both take their background and size from one helper, so a change there affects copies and images
 * per sheet alike.
 */
#include "KRPrintConfigurationNumberOfCopiesPopoverController.h"

#include "KRPrintConfigurationNumberOfCopiesViewController.h"
#include "KRPrintConfigurationPopoverBackgroundView.h"

namespace {

void setUpNumberListPopover(KRPrintConfigurationPopoverController &popover)
{
    popover.setHintBackgrountViewClass(
        KRHintBackgroundViewClass::of<KRPrintConfigurationNumberOfCopiesBackgroundView>());
    // At the 30 points given by the number cell's height(), 178 points make five whole rows with
    // 28 points left over.
    popover.setHintContentSize(QSizeF(70, 178));
}

} // namespace

KRPrintConfigurationNumberOfCopiesPopoverController::KRPrintConfigurationNumberOfCopiesPopoverController()
    : KRPrintConfigurationPopoverController(std::make_shared<KRPrintConfigurationNumberOfCopiesViewController>())
{
    setUpNumberListPopover(*this);
}

KRPrintConfigurationNumberOfCopiesViewController *
KRPrintConfigurationNumberOfCopiesPopoverController::numberOfCopiesController() const
{
    // The list is looked up in the popover's content on each call; content of another type gives
    // null, so callers must check.
    return qobject_cast<KRPrintConfigurationNumberOfCopiesViewController *>(contentViewController());
}

KRPrintConfigurationNumberOfImagesPopoverController::KRPrintConfigurationNumberOfImagesPopoverController()
    : KRPrintConfigurationPopoverController(std::make_shared<KRPrintConfigurationNumberOfImagesViewController>())
{
    setUpNumberListPopover(*this);
}

KRPrintConfigurationNumberOfImagesViewController *
KRPrintConfigurationNumberOfImagesPopoverController::numberOfImagesController() const
{
    return qobject_cast<KRPrintConfigurationNumberOfImagesViewController *>(contentViewController());
}
