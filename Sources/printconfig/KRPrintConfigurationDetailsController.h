#pragma once

#include "KRPrintConfigurationController.h"

// A leaf that shows a details view over the preview while it is open. Subclasses set the details view
// controller before the inherited appearAnimated().
class KRPrintConfigurationDetailsController : public KRPrintConfigurationController
{
public:
    using KRPrintConfigurationController::KRPrintConfigurationController;

    std::shared_ptr<platform::ui::ViewController> detailsViewController() const { return m_detailsViewController; }
    virtual void setDetailsViewController(const std::shared_ptr<platform::ui::ViewController> &controller)
    {
        m_detailsViewController = controller;
    }

    void didRotateFromInterfaceOrientation(int fromOrientation) override;
    // The appearance shows this node's details view.
    bool isPresented() const override;
    void appearAnimated(bool animated) override;
    void disapearAnimated(bool animated) override;

private:
    std::shared_ptr<platform::ui::ViewController> m_detailsViewController;
};
