#pragma once

#include "KRPrintConfigurationNumberItemController.h"
#include "KRPrintConfigurationNumberOfCopiesPopoverController.h"

// The images-per-sheet item of the tablet bar: its icon shows the number and tapping it opens the
// list in a popover. A number chosen goes into the print info, is passed on and closes the item.
class KRPrintConfigurationNumberOfImagesController : public KRPrintConfigurationNumberItemController
{
public:
    using KRPrintConfigurationNumberItemController::KRPrintConfigurationNumberItemController;

    // A photo print info with a preview image, when the options offer the item.
    bool isAvailable() const override;
    void setup() override;
    void update() override;

    std::shared_ptr<KRPrintConfigurationNumberOfImagesPopoverController> popoverViewController() const
    {
        return std::static_pointer_cast<KRPrintConfigurationNumberOfImagesPopoverController>(popover());
    }
    void setPopoverViewController(const std::shared_ptr<KRPrintConfigurationNumberOfImagesPopoverController> &popover)
    {
        setPopover(popover);
    }

    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;

protected:
    std::shared_ptr<KRPrintConfigurationPopoverController> makePopover() const override;
    KRPrintConfigurationNumberListViewController *numberList(
        const KRPrintConfigurationPopoverController &popover) const override;
};
