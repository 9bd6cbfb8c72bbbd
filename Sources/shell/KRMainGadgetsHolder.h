#pragma once

#include "KRGadgetsHolder.h"
#include "KRModalViewControllerItem.h"
#include "Sources/ui/KRView.h"
#include "platform/ui/Application.h"
#include "platform/ui/PopoverController.h"

#include <QtCore/QPointer>

#include <typeinfo>

class KRContentGadget;
class KRHomeScreenGadgetsHolder;

// One page of the tablet home screen: the home-screen holder alone (home page), or the sidebar
// over the content area (content page). It presents what the gadgets ask for: in the content
// area, modally from the top screen, in a popover, or as a pseudo-modal sheet, and keeps the
// selection of the gadget whose screen is shown.
class KRMainGadgetsHolder : public KRGadgetsHolder,
                            public platform::ui::PopoverControllerDelegate,
                            public platform::ui::InterfaceObserver
{
    Q_OBJECT

public:
    static constexpr double SelectionAnimationDuration = 0.25;

    explicit KRMainGadgetsHolder(const GadgetList &gadgets);
    ~KRMainGadgetsHolder() override;

    bool shouldAutoUpdateRepresentationStyle() const { return m_shouldAutoUpdateRepresentationStyle; }
    void setShouldAutoUpdateRepresentationStyle(bool value) { m_shouldAutoUpdateRepresentationStyle = value; }

    // Sidebar: the home-screen holder and the content gadget; full: the home-screen holder only.
    GadgetList gadgets() const override;
    std::shared_ptr<KRHomeScreenGadgetsHolder> homeScreenHolder() const;
    std::shared_ptr<KRContentGadget> contentGadget() const;

    void setupAutoresizingMask() override;
    void layoutGadgets() override;
    void update() override;
    // The page's own appearance, which a content screen put in meanwhile joins.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void gadgetShouldLayoutContent(KRGadget *gadget, bool force) override;
    bool gadgetWantToPresentViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;
    bool gadgetWantToPresentModalViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;
    void gadgetRequiresAllModalAndPopoverControllersDismissal(KRGadget *gadget) override;
    bool gadgetWantToPresentViewControllerInPopover(
        KRGadget *gadget, const ViewControllerPtr &controller, platform::ui::View *fromView) override;
    void gadgetWantToPresentPseudoModalViewController(KRGadget *gadget, const ViewControllerPtr &controller) override;

    std::optional<bool> popoverControllerShouldDismissPopover(platform::ui::PopoverController *) override
    {
        return true;
    }
    void popoverControllerDidDismissPopover(platform::ui::PopoverController *) override { dismissPopover(); }

    void dismissPopover();
    void setPopoverController(const std::shared_ptr<platform::ui::PopoverController> &popover);
    void setContentController(const ViewControllerPtr &controller);
    // Opens the source of that class in the source holder below.
    void selectContentSourceGadgetOfClass(const std::type_info &sourceClass);
    void selectGadget(KRGadget *gadget);
    void deselectGadget(KRGadget *gadget);
    void unselectAllGadgets();
    void addModalController(const ViewControllerPtr &controller, KRGadget *gadget);
    void removeModalController(const ViewControllerPtr &controller);

    // A presented screen went away: a tracked modal screen is closed.
    void controllerDismissed(platform::ui::ViewController *presented) override;

    const ViewControllerPtr &contentController() const { return m_contentController; }
    platform::ui::PopoverController *popoverController() const { return m_popoverController.get(); }
    const QList<KRModalViewControllerItem> &modalViewControllerItems() const { return m_modalViewControllerItems; }
    const QList<std::shared_ptr<KRGadget>> &selectedGadgets() const { return m_selectedGadgets; }
    KRView *statusBarView() const { return m_statusBarView.data(); }

private:
    bool m_shouldAutoUpdateRepresentationStyle = true;
    ViewControllerPtr m_contentController;
    enum class PageState { Gone, Appearing, Shown };
    PageState m_pageState = PageState::Gone;
    std::shared_ptr<platform::ui::PopoverController> m_popoverController;
    ViewControllerPtr m_popoverContent;
    QList<KRModalViewControllerItem> m_modalViewControllerItems;
    QList<std::shared_ptr<KRGadget>> m_selectedGadgets;
    QPointer<KRView> m_statusBarView;
};
