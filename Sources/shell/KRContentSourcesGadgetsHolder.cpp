/*
 * Places the content-source gadgets for the current representation style and keeps popovers and
 * content screens of different sources from standing open together. The sidebar column is left to
 * the base class, while the home page takes its tile frames from KRGadgetsLayout. A presentation
 * request from an inactive gadget is preceded by a null request on the other channel, then follows
 * the base class's path.
 */
#include "KRContentSourcesGadgetsHolder.h"

#include "KRGadgetsLayout.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

using namespace platform::ui;

std::shared_ptr<KRContentSourcesGadgetsHolder> KRContentSourcesGadgetsHolder::gadgetsHolderWithGadgets(
    const GadgetList &gadgets)
{
    return std::make_shared<KRContentSourcesGadgetsHolder>(gadgets);
}

// Outer tiles stay tied to the page's edges and the gaps stretch: with three tiles, the first gets
// a flexible right margin, the second both side margins and the third a flexible left one. A
// single tile has no flexible side margin, so only its width follows the page.
void KRContentSourcesGadgetsHolder::setupAutoresizingMask()
{
    const GadgetList visible = visibleGadgets();
    if (visible.isEmpty())
        return;
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        for (const auto &gadget : visible)
            gadget->view()->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
        return;
    }
    if (visible.size() == 1) {
        visible.first()->view()->setAutoresizingMask(FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin);
        return;
    }
    for (qsizetype i = 0; i < visible.size(); ++i) {
        unsigned mask = FlexibleWidth | FlexibleTopMargin | FlexibleBottomMargin;
        if (i == 0)
            mask |= FlexibleRightMargin;
        else if (i == visible.size() - 1)
            mask |= FlexibleLeftMargin;
        else
            mask |= FlexibleLeftMargin | FlexibleRightMargin;
        visible[i]->view()->setAutoresizingMask(mask);
    }
}

void KRContentSourcesGadgetsHolder::layoutGadgets()
{
    if (representationStyle() == KRGadgetRepresentationStyleSidebar) {
        KRGadgetsHolder::layoutGadgets();
        return;
    }
    const GadgetList visible = visibleGadgets();
    const QList<QRectF> tiles = KRGadgetsLayout::contentSourceTileFrames(view()->frame().size(),
        KRGadgetsLayout::contentSourceRows(Application::shared().statusBarOrientation()), int(visible.size()));
    // Counts cells, not gadgets, so hidden ones leave no gap: with four gadgets and the second
    // hidden, gadgets 0, 2 and 3 take cells 0, 1 and 2.
    int tile = 0;
    for (const auto &gadget : gadgets()) {
        if (!gadget)
            continue;
        if (!gadget->isVisible()) {
            // An unavailable source takes no cell.
            if (gadget->isViewLoaded() && gadget->view()->superview())
                gadget->view()->removeFromSuperview();
            continue;
        }
        View *gadgetView = gadget->view();
        if (!gadgetView->superview())
            view()->addSubview(gadgetView);
        gadgetView->setFrame(tiles.value(tile++));
    }
}

QMarginsF KRContentSourcesGadgetsHolder::contentEdgeInsets() const
{
    // The insets depend on the view's height; asking for them loads the view.
    auto *self = const_cast<KRContentSourcesGadgetsHolder *>(this);
    return KRGadgetsLayout::contentSourcesInsets(
        representationStyle(), self->view()->frame().size(), GBSystemVersion::version());
}

bool KRContentSourcesGadgetsHolder::gadgetWantToPresentViewController(
    KRGadget *gadget, const ViewControllerPtr &controller)
{
    // The null controller closes a popover left by another source; an active gadget skips this,
    // since the popover may be its own.
    if (gadget && !gadget->isActive())
        notifyGadgetWantToPresentViewControllerInPopover(gadget, nullptr, nullptr);
    return KRGadgetsHolder::gadgetWantToPresentViewController(gadget, controller);
}

bool KRContentSourcesGadgetsHolder::gadgetWantToPresentViewControllerInPopover(
    KRGadget *gadget, const ViewControllerPtr &controller, View *fromView)
{
    if (gadget && !gadget->isActive())
        notifyGadgetWantToPresentViewController(gadget, nullptr);
    return KRGadgetsHolder::gadgetWantToPresentViewControllerInPopover(gadget, controller, fromView);
}
