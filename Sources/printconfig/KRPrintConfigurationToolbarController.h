#pragma once

#include "KRPrintConfigurationController.h"
#include "KRPrintConfigurationPopoverController.h"

#include "Sources/ui/KRTabBar.h"

// A node with a bar of its own, shown in a popover that hangs from the node's item. On a tablet an
// empty grey details bar slides out under the main bar while the popover is up.
class KRPrintConfigurationToolbarController : public KRPrintConfigurationController,
                                              public KRTabBarDelegate,
                                              public KRPrintConfigurationPopoverControllerDelegate
{
public:
    using KRPrintConfigurationController::KRPrintConfigurationController;
    ~KRPrintConfigurationToolbarController() override;

    // Made on first use, with the node as its delegate and a clear background.
    KRPrintConfigurationTabBar *toolbar();
    std::shared_ptr<KRPrintConfigurationTabBarPopoverController> popoverViewController() const { return m_popover; }
    // The node leaves the old popover and listens to the new one.
    void setPopoverViewController(const std::shared_ptr<KRPrintConfigurationTabBarPopoverController> &popover);

    bool isPresented() const override { return m_popover != nullptr; }
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;

    void tabBarDidSelectItem(KRTabBar *, KRTabBarItem *) override { }
    void hintControllerDidDismiss(KRHintController *) override;
    std::optional<std::vector<platform::ui::View *>> popoverControllerRequiresPassthroughViews(
        KRPrintConfigurationPopoverController *) override;

private:
    QPointer<KRPrintConfigurationTabBar> m_toolbar;
    std::shared_ptr<KRPrintConfigurationTabBarPopoverController> m_popover;
    // The last popover closed, dropped at the next opening or with the node.
    std::shared_ptr<KRPrintConfigurationTabBarPopoverController> m_retiredPopover;
};
