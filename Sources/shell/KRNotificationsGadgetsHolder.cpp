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

QSizeF KRNotificationsGadgetsHolder::sizeThatFits(const QSizeF &size) const
{
    return KRHomeScreenLayout::cellRowPreferredSize(
        size, gadgetSizeForSize(size), isVerticalLayoutForSize(size), static_cast<int>(visibleGadgets().size()));
}

void KRNotificationsGadgetsHolder::layoutGadgets()
{
    if (!isViewLoaded())
        return;
    const QSizeF size = view()->frame().size();
    const QMarginsF insets = contentEdgeInsets();
    const GadgetList visible = visibleGadgets();
    QList<QRectF> cells = KRHomeScreenLayout::cellRowFrames(QPointF(insets.left(), insets.top()),
        gadgetSizeForSize(size), isVerticalLayoutForSize(size), static_cast<int>(visible.size()));
    if (representationStyle() == KRGadgetRepresentationStyleFull)
        cells = KRHomeScreenLayout::notificationPanelFrames(cells);
    int cell = 0;
    for (const auto &gadget : gadgets()) {
        if (gadget->isVisible()) {
            if (!gadget->view()->superview())
                view()->addSubview(gadget->view());
            gadget->view()->setFrame(cells.value(cell++));
        } else if (gadget->isViewLoaded() && gadget->view()->superview()) {
            gadget->view()->removeFromSuperview();
        }
    }
}
