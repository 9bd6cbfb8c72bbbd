/*
 * Gives the details views shown over the tablet preview their light grey background on each
 * appearance.
 */
#include "KRiPadPrintConfigurationDetailsViewController.h"

#include "Sources/ui/MPUIManager.h"

void KRiPadPrintConfigurationDetailsViewController::viewWillAppear(bool animated)
{
    KRViewController::viewWillAppear(animated);
    view()->setBackgroundColor(UIBuilderOrPlain(this)->lightGreyBackgroundColor());
}
