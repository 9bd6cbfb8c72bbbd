#pragma once

#include "KRGadgetsHolder.h"

// The content-source gadgets: a grid of tiles on the home page, a column of icons in the sidebar.
// A source that takes the content area closes another source's popover, and the other way round.
class KRContentSourcesGadgetsHolder : public KRGadgetsHolder
{
    Q_OBJECT

public:
    using KRGadgetsHolder::KRGadgetsHolder;

    static std::shared_ptr<KRContentSourcesGadgetsHolder> gadgetsHolderWithGadgets(const GadgetList &gadgets);

    void setupAutoresizingMask() override;
    void layoutGadgets() override;
    QMarginsF contentEdgeInsets() const override;

    bool gadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;
    bool gadgetWantToPresentViewControllerInPopover(
        KRGadget *gadget, const ViewControllerPtr &controller, platform::ui::View *fromView) override;
};
