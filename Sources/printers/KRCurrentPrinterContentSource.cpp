/*
 * Wraps the screen that KRPrintersViewController supplies in a new navigation controller on each
 * call, and sets the form-sheet style before handing it out.
 */
#include "KRCurrentPrinterContentSource.h"

#include "KRPrintersViewController.h"

#include "Sources/ui/KRNavigationController.h"

std::shared_ptr<platform::ui::ViewController> KRCurrentPrinterContentSource::contentViewController()
{
    auto navigation = std::make_shared<KRNavigationController>(KRPrintersViewController::printersViewController());
    navigation->setModalPresentationStyle(platform::ui::ViewController::ModalPresentationStyle::FormSheet);
    return navigation;
}
