/*
 * Declares two popovers that each create their own number list and give typed access to it.
 */
#pragma once

#include "KRPrintConfigurationPopoverController.h"

// Forward declarations are enough for the pointers returned here; code that uses the lists must
// include their header.
class KRPrintConfigurationNumberOfCopiesViewController;
class KRPrintConfigurationNumberOfImagesViewController;

// The small popover of the copies list, 70 × 178 points.
class KRPrintConfigurationNumberOfCopiesPopoverController : public KRPrintConfigurationPopoverController
{
    Q_OBJECT

public:
    KRPrintConfigurationNumberOfCopiesPopoverController();
    // The pointer is borrowed from the popover's content and may be null.
    KRPrintConfigurationNumberOfCopiesViewController *numberOfCopiesController() const;
};

// The same for the images-per-sheet list.
class KRPrintConfigurationNumberOfImagesPopoverController : public KRPrintConfigurationPopoverController
{
    Q_OBJECT

public:
    KRPrintConfigurationNumberOfImagesPopoverController();
    KRPrintConfigurationNumberOfImagesViewController *numberOfImagesController() const;
};
