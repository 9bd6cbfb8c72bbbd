#pragma once

#include "KRGadgetsHolder.h"

// The notification panels: side by side on the home page with 1-point lines between them; in the
// sidebar only the first (the job history badge), in a strip up to 34 points high.
class KRNotificationsGadgetsHolder : public KRGadgetsHolder
{
    Q_OBJECT

public:
    static constexpr qreal SidebarStripHeight = 34;

    using KRGadgetsHolder::KRGadgetsHolder;

    GadgetList gadgets() const override;
    void viewDidLoad() override;
    void update() override;
    void updateBackground();
    void setupAutoresizingMask() override;
    QSizeF gadgetSizeForSize(const QSizeF &size) const override;
    void layoutGadgets() override;
};
