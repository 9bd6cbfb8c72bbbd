#pragma once

#include "Sources/ui/KRViewController.h"
#include "foundation/GBDelegateMultiplexer.h"

#include <QtGui/QColor>

#include <memory>

namespace platform::ui {
class View;
}

class KRGadget;

// How a gadget draws itself: large on the full-screen home page, or as an icon in the narrow bar
// beside a content screen. A holder hands its own style down to its whole subtree.
enum KRGadgetRepresentationStyle { KRGadgetRepresentationStyleFull = 0, KRGadgetRepresentationStyleSidebar = 1 };

// How a gadget asks the objects that hold it (its holder, and for the two top holders the home
// screen controller) to show screens for it. Every method is optional; the three that answer
// say "not taken" by default, so a delegate that does not take a screen need not override them.
class KRGadgetDelegate
{
public:
    virtual ~KRGadgetDelegate() = default;

    // The gadget's content changed size; with force the shown content screen lays itself out too.
    virtual void gadgetShouldLayoutContent(KRGadget *, bool /*force*/) { }
    // Show the screen in the content area; null closes the shown one. True: the screen was taken.
    virtual bool gadgetWantToPresentViewController(KRGadget *, const std::shared_ptr<platform::ui::ViewController> &)
    {
        return false;
    }
    virtual bool gadgetWantToPresentModalViewController(
        KRGadget *, const std::shared_ptr<platform::ui::ViewController> &)
    {
        return false;
    }
    // Close every modal screen, pseudo-modal sheet and popover.
    virtual void gadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *) { }
    // Show the screen in a popover pointing at the view; a null screen closes the popover.
    virtual bool gadgetWantToPresentViewControllerInPopover(
        KRGadget *, const std::shared_ptr<platform::ui::ViewController> &, platform::ui::View * /*fromView*/)
    {
        return false;
    }
    virtual void gadgetWantToPresentPseudoModalViewController(
        KRGadget *, const std::shared_ptr<platform::ui::ViewController> &)
    { }
};

// A view controller that shows one function of the tablet home screen and asks its holders,
// through its delegates, to present screens for it.
class KRGadget : public KRViewController
{
    Q_OBJECT

public:
    KRGadget();
    ~KRGadget() override;

    static std::shared_ptr<KRGadget> gadget();

    // Whether the gadget takes part in its holder's layout.
    virtual bool isVisible() const { return true; }

    // Kept unretained; a delegate removes itself before it goes.
    void addDelegate(KRGadgetDelegate *delegate);
    void removeDelegate(KRGadgetDelegate *delegate);
    const GBDelegateMultiplexer<KRGadgetDelegate> &delegatesHolder() const { return m_delegatesHolder; }

    // Sets the autoresizing masks of the gadget's subviews for the current style.
    virtual void setupAutoresizingMask() { }

    int representationStyle() const { return m_representationStyle; }
    // Stores a new style and runs update(); the same style again does nothing.
    virtual void setRepresentationStyle(int style);
    // Redraws the gadget for its current style.
    virtual void update() { }

    bool isSelected() const { return m_selected; }
    // On a change, the view's background becomes selectionColor() (selected) or clear.
    virtual void setSelected(bool selected);
    virtual QColor selectionColor() const;

    bool isActive() const { return m_active; }
    virtual void setActive(bool active) { m_active = active; }

    // A screen shown on this gadget's behalf was closed.
    virtual void didDismissViewController(const std::shared_ptr<platform::ui::ViewController> &) { }

private:
    GBDelegateMultiplexer<KRGadgetDelegate> m_delegatesHolder;
    int m_representationStyle = KRGadgetRepresentationStyleFull;
    bool m_active = false;
    bool m_selected = false;
};
