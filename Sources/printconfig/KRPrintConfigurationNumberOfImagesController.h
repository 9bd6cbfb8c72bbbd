#pragma once

#include "KRPrintConfigurationController.h"
#include "KRPrintConfigurationNumberOfCopiesPopoverController.h"

// The images-per-sheet item of the tablet bar: its icon shows the number and tapping it opens the
// list in a popover. A number chosen goes into the print info, is passed on and closes the item.
class KRPrintConfigurationNumberOfImagesController : public KRPrintConfigurationController,
                                                     public MPSettingsChangeNotifierDelegate,
                                                     public KRPrintConfigurationPopoverControllerDelegate
{
public:
    using KRPrintConfigurationController::KRPrintConfigurationController;
    ~KRPrintConfigurationNumberOfImagesController() override;

    // A photo print info with a preview image, when the options offer the item.
    bool isAvailable() const override;
    bool shouldShowDoneButton() const override { return false; }
    bool isPresented() const override { return m_popover != nullptr; }
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;
    void setup() override;
    void update() override;

    std::shared_ptr<KRPrintConfigurationNumberOfImagesPopoverController> popoverViewController() const
    {
        return m_popover;
    }
    // The controller leaves the old popover and its list and listens to the new ones.
    void setPopoverViewController(const std::shared_ptr<KRPrintConfigurationNumberOfImagesPopoverController> &popover);

    void settingsChangeNotifierDidChangeSetting(
        MPSettingsChangeNotifier *notifier, const QString &setting, const QVariant &from, const QVariant &to) override;
    void hintControllerDidDismiss(KRHintController *controller) override;

private:
    std::shared_ptr<KRPrintConfigurationNumberOfImagesPopoverController> m_popover;
    // The last popover closed, dropped at the next opening or with the node.
    std::shared_ptr<KRPrintConfigurationNumberOfImagesPopoverController> m_retiredPopover;
};
