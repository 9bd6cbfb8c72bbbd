#pragma once

#include "KRGadgetBase.h"

#include <QtCore/QMarginsF>
#include <QtCore/QSizeF>

// A gadget that holds gadgets, fixed at creation, and lays them out in one row or column of equal
// cells. It is the delegate of each of its gadgets and passes their requests on to its own
// delegates, so requests climb the tree to the home screen.
class KRGadgetsHolder : public KRGadgetBase, public KRGadgetDelegate
{
    Q_OBJECT

public:
    using GadgetPtr = std::shared_ptr<KRGadget>;
    using GadgetList = QList<GadgetPtr>;

    KRGadgetsHolder();
    // Becomes a delegate of every gadget and keeps each as a sub-controller.
    explicit KRGadgetsHolder(const GadgetList &gadgets);
    ~KRGadgetsHolder() override;

    static std::shared_ptr<KRGadgetsHolder> gadgetsHolder();
    static std::shared_ptr<KRGadgetsHolder> gadgetsHolderWithGadgets(const GadgetList &gadgets);

    // The gadgets in layout order. Subclasses may offer fewer in a given style; the layout, the
    // update and the forwarding below use this, creation and lookups use the whole array.
    virtual GadgetList gadgets() const { return m_gadgets; }
    // Those of gadgets() that are visible, in order.
    GadgetList visibleGadgets() const;
    virtual QMarginsF contentEdgeInsets() const { return QMarginsF(); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Deactivates every gadget; the holder's own flag stays.
    void deactivateGadget() override;
    // The holder's masks, then every gadget takes the holder's style and sets its own masks.
    void update() override;
    // Places the visible gadgets in their cells; an invisible gadget's view is taken out and
    // leaves no gap.
    virtual void layoutGadgets();
    virtual QSizeF sizeThatFits(const QSizeF &size) const;
    virtual QSizeF gadgetSizeForSize(const QSizeF &size) const;
    virtual bool isVerticalLayoutForSize(const QSizeF &size) const;

    // The first gadget of the whole array that is a T; null if none.
    template <class T> std::shared_ptr<T> gadgetForClass() const
    {
        for (const auto &gadget : m_gadgets)
            if (auto found = std::dynamic_pointer_cast<T>(gadget))
                return found;
        return nullptr;
    }
    // Whether the gadget is held here or by a holder below, at any depth.
    bool containtsGadget(const KRGadget *gadget) const;

    // Requests of the gadgets, passed on to the holder's own delegates.
    void gadgetShouldLayoutContent(KRGadget *gadget, bool force) override;
    bool gadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;
    bool gadgetWantToPresentModalViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;
    void gadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *gadget) override;
    bool gadgetWantToPresentViewControllerInPopover(
        KRGadget *gadget, const ViewControllerPtr &controller, platform::ui::View *fromView) override;
    void gadgetWantToPresentPseudoModalViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;

    // Forgets the screen, then tells every gadget.
    void didDismissViewController(const ViewControllerPtr &controller) override;

protected:
    // Every gadget, whatever gadgets() offers.
    const GadgetList &allGadgets() const { return m_gadgets; }

private:
    const GadgetList m_gadgets;
};
