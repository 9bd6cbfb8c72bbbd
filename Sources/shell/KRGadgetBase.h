#pragma once

#include "KRGadget.h"

#include <QtCore/QList>

// A gadget that owns the screens it shows or asked for (its sub-controllers): it is active while
// it has any, forwards appearance and rotation calls to them, and asks its delegates to present.
class KRGadgetBase : public KRGadget
{
    Q_OBJECT

public:
    using ViewControllerPtr = std::shared_ptr<platform::ui::ViewController>;

    KRGadgetBase();
    ~KRGadgetBase() override;

    const QList<ViewControllerPtr> &subControllers() const { return m_subControllers; }

    virtual void deactivateGadget();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(int toOrientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    // Keeps the controller and makes the gadget active; the caller places its view.
    void addSubController(const ViewControllerPtr &controller);
    // Takes the controller's view out when it lies directly in the gadget's view (with the
    // disappearance calls), forgets the controller and stays active only while others are left.
    void removeSubController(const ViewControllerPtr &controller);

    // The delegate chain. The three questions ask the delegates in order; the first that takes
    // the screen ends the questioning; none (or no delegate) answers false.
    void notifyGadgetShouldRelayoutContent(KRGadget *gadget, bool force);
    virtual bool notifyGadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller);
    virtual bool notifyGadgetWantToPresentModalViewController(KRGadget *gadget, const ViewControllerPtr &controller);
    virtual bool notifyGadgetWantToPresentViewControllerInPopover(
        KRGadget *gadget, const ViewControllerPtr &controller, platform::ui::View *fromView);
    void notifyGadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *gadget);
    void notifyGadgetWantToPresentPseudoModalViewController(KRGadget *gadget, const ViewControllerPtr &controller);

    void didDismissViewController(const ViewControllerPtr &controller) override;

private:
    bool forwardsRotationTo(const ViewControllerPtr &controller);

    QList<ViewControllerPtr> m_subControllers;
};
