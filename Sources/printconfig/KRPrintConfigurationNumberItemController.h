#pragma once

#include "KRPrintConfigurationController.h"
#include "KRPrintConfigurationNumberOfCopiesViewController.h"
#include "KRPrintConfigurationPopoverController.h"

// A bar item whose icon shows a number and whose tap opens the list of numbers in a popover. The
// item listens to the open popover and its list; a number chosen closes it. What the number is and
// what a choice does belong to the item.
class KRPrintConfigurationNumberItemController : public KRPrintConfigurationController,
                                                 public MPSettingsChangeNotifierDelegate,
                                                 public KRPrintConfigurationPopoverControllerDelegate
{
public:
    using KRPrintConfigurationController::KRPrintConfigurationController;
    ~KRPrintConfigurationNumberItemController() override;

    bool shouldShowDoneButton() const override { return false; }
    bool isPresented() const override { return m_popover != nullptr; }
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;
    void hintControllerDidDismiss(KRHintController *controller) override;

protected:
    // A new popover whose list shows the current number.
    virtual std::shared_ptr<KRPrintConfigurationPopoverController> makePopover() const = 0;
    virtual KRPrintConfigurationNumberListViewController *numberList(
        const KRPrintConfigurationPopoverController &popover) const = 0;

    const std::shared_ptr<KRPrintConfigurationPopoverController> &popover() const { return m_popover; }
    // The item leaves the old popover and its list and listens to the new ones.
    void setPopover(const std::shared_ptr<KRPrintConfigurationPopoverController> &popover);

private:
    std::shared_ptr<KRPrintConfigurationPopoverController> m_popover;
    // The open popover's list, kept so that the item can leave it without asking the subclass
    // (gone by the time this destructor runs).
    QPointer<KRPrintConfigurationNumberListViewController> m_list;
    // The last popover closed, dropped at the next opening or with the node.
    std::shared_ptr<KRPrintConfigurationPopoverController> m_retiredPopover;
};
