#pragma once

#include "KRGadgetsHolder.h"

// Holds one printer-selection gadget in a band centred near the top of its area on the home
// page; the sidebar has no printer button.
class KRPrinterSelectionGadgetsHolder : public KRGadgetsHolder
{
    Q_OBJECT

public:
    KRPrinterSelectionGadgetsHolder();

    static std::shared_ptr<KRPrinterSelectionGadgetsHolder> gadgetsHolder();

    void setupAutoresizingMask() override;
    QMarginsF contentEdgeInsets() const override;
    // The printer gadget in the full style, none in the sidebar.
    GadgetList gadgets() const override;
};
