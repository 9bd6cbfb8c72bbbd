#pragma once

#include "KRPrintConfigurationNumberItemController.h"
#include "KRPrintConfigurationNumberOfCopiesPopoverController.h"

// The copies item of the main bar: its icon shows the number, and tapping it opens the list in a
// popover. A number chosen is written into the print info and closes the item.
class KRPrintConfigurationNumberOfCopiesController : public KRPrintConfigurationNumberItemController
{
public:
    using KRPrintConfigurationNumberItemController::KRPrintConfigurationNumberItemController;

    // Not for print locations.
    bool isAvailable() const override;
    void setup() override;
    void update() override;

    std::shared_ptr<KRPrintConfigurationNumberOfCopiesPopoverController> popoverViewController() const
    {
        return std::static_pointer_cast<KRPrintConfigurationNumberOfCopiesPopoverController>(popover());
    }
    void setPopoverViewController(const std::shared_ptr<KRPrintConfigurationNumberOfCopiesPopoverController> &popover)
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
