/*
 * Arranges the notification panels in a row on the home page and reduces them to the first one in
 * the sidebar. gadgets() decides which panels take part, while update() attaches or detaches the
 * views of the rest and sets the background. layoutGadgets then adjusts the frames that the base
 * class has computed.
 */
#include "KRNotificationsGadgetsHolder.h"

#include "KRHomeScreenLayout.h"

using namespace platform::ui;

KRGadgetsHolder::GadgetList KRNotificationsGadgetsHolder::gadgets() const
{
    if (representationStyle() == KRGadgetRepresentationStyleSidebar)
        return allGadgets().mid(0, 1);
    return allGadgets();
}

void KRNotificationsGadgetsHolder::viewDidLoad()
{
    KRGadgetsHolder::viewDidLoad();
    updateBackground();
}

void KRNotificationsGadgetsHolder::update()
{
    KRGadgetsHolder::update();
    if (!isViewLoaded())
        return;
    const bool sidebar = representationStyle() == KRGadgetRepresentationStyleSidebar;
    // Starts at 1 because the first panel is shown in both styles. Panels that were not loaded are
    // skipped in the sidebar, as they have no view to remove.
    for (qsizetype i = 1; i < allGadgets().size(); ++i) {
        const auto &gadget = allGadgets().at(i);
        if (sidebar) {
            if (gadget->isViewLoaded())
                gadget->view()->removeFromSuperview();
        } else if (!gadget->view()->superview()) {
            view()->addSubview(gadget->view());
        }
    }
    updateBackground();
}

void KRNotificationsGadgetsHolder::updateBackground()
{
    if (!isViewLoaded())
        return;
    view()->setBackgroundColor(representationStyle() == KRGadgetRepresentationStyleSidebar ? QColor(Qt::transparent)
                                                                                           : QColor(224, 224, 224));
}

void KRNotificationsGadgetsHolder::setupAutoresizingMask()
{
    const GadgetList visible = visibleGadgets();
    for (qsizetype i = 0; i < visible.size(); ++i) {
        unsigned mask = FlexibleWidth | FlexibleHeight;
        // The outer edges stay fixed and the inner margins stretch. Of three panels, the first
        // gets a flexible right margin, the last a left one and the middle one both; a single
        // panel gets neither.
        if (visible.size() > 1) {
            if (i == 0)
                mask |= FlexibleRightMargin;
            else if (i == visible.size() - 1)
                mask |= FlexibleLeftMargin;
            else
                mask |= FlexibleLeftMargin | FlexibleRightMargin;
        }
        visible.at(i)->view()->setAutoresizingMask(mask);
    }
}

QSizeF KRNotificationsGadgetsHolder::gadgetSizeForSize(const QSizeF &size) const
{
    if (representationStyle() == KRGadgetRepresentationStyleSidebar)
        return QSizeF(size.width(), std::min(size.height(), SidebarStripHeight));
    return KRGadgetsHolder::gadgetSizeForSize(size);
}

// The base row of cells; on the home page every panel after the first gives up its first point,
// so a line of the holder's background separates neighbours.
void KRNotificationsGadgetsHolder::layoutGadgets()
{
    KRGadgetsHolder::layoutGadgets();
    if (representationStyle() != KRGadgetRepresentationStyleFull)
        return;
    const GadgetList visible = visibleGadgets();
    if (visible.size() < 2)
        return;
    QList<QRectF> cells;
    // The base frames are collected first and replaced together. The helper must return one frame
    // per panel, since the loop below reads them by the same index.
    for (const auto &gadget : visible)
        cells << gadget->view()->frame();
    cells = KRHomeScreenLayout::notificationPanelFrames(cells);
    for (qsizetype i = 0; i < visible.size(); ++i)
        visible.at(i)->view()->setFrame(cells.at(i));
}
