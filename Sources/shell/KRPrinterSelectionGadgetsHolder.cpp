/*
 * Creates and holds the single printer-selection gadget, and offers no gadgets in the sidebar
 * style.
 */
#include "KRPrinterSelectionGadgetsHolder.h"

#include "KRGadgetsLayout.h"
#include "KRPrinterSelectionGadget.h"

#include "platform/ui/View.h"

using namespace platform::ui;

KRPrinterSelectionGadgetsHolder::KRPrinterSelectionGadgetsHolder()
    : KRGadgetsHolder(GadgetList { KRPrinterSelectionGadget::gadget() })
{ }

std::shared_ptr<KRPrinterSelectionGadgetsHolder> KRPrinterSelectionGadgetsHolder::gadgetsHolder()
{
    return std::make_shared<KRPrinterSelectionGadgetsHolder>();
}

void KRPrinterSelectionGadgetsHolder::setupAutoresizingMask()
{
    const GadgetList visible = visibleGadgets();
    // last() needs an element, and the list can be empty. With all four margins flexible the
    // gadget keeps its size and the margins take up a resize.
    if (!visible.isEmpty())
        visible.last()->view()->setAutoresizingMask(
            FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin | FlexibleBottomMargin);
}

QMarginsF KRPrinterSelectionGadgetsHolder::contentEdgeInsets() const
{
    // The cast allows view() to be called from this const method; the insets follow the view's
    // current frame.
    auto *self = const_cast<KRPrinterSelectionGadgetsHolder *>(this);
    return KRGadgetsLayout::printerSelectionInsets(self->view()->frame().size());
}

KRGadgetsHolder::GadgetList KRPrinterSelectionGadgetsHolder::gadgets() const
{
    if (representationStyle() == KRGadgetRepresentationStyleSidebar)
        return {};
    return allGadgets();
}
