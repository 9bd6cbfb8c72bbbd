#pragma once

#include "View.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class BarButtonItem;
class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;

// Manages one view and its place in the screens. The appearance calls (viewWillAppear, ...)
// come from beginAppearanceTransition()/endAppearanceTransition(), which containers call; a
// controller forwards them to its children whose views are inside its own, unless it answers
// false to shouldAutomaticallyForwardAppearanceMethods() and forwards by hand.
class ViewController : public QObject, public std::enable_shared_from_this<ViewController>
{
    Q_OBJECT

public:
    enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen };
    enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve };
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    ~ViewController() override;

    // The view, loaded on first use.
    View *view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(View *view);
    // Makes the view: a plain view the size of the main screen.
    virtual void loadView();
    virtual void viewDidLoad();
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    virtual void viewWillLayoutSubviews();
    virtual void viewDidLayoutSubviews();

    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }
    AppearanceState appearanceState() const { return m_appearance; }

    QString title() const { return m_title; }
    virtual void setTitle(const QString &title);
    NavigationItem *navigationItem();
    TabBarItem *tabBarItem();
    NavigationController *navigationController() const;
    TabBarController *tabBarController() const;
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool v) { m_hidesBottomBarWhenPushed = v; }

    // Containment.
    ViewController *parentViewController() const { return m_parent; }
    const std::vector<std::shared_ptr<ViewController>> &childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<ViewController> &child);
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController *parent);
    virtual void didMoveToParentViewController(ViewController *parent);
    bool isMovingToParentViewController() const { return m_movingToParent; }
    bool isMovingFromParentViewController() const { return m_movingFromParent; }

    // Modal presentation over the window. A container may hold a presentation back (until it
    // has appeared, say).
    virtual void presentViewController(
        const std::shared_ptr<ViewController> &controller, bool animated, std::function<void()> completion = {});
    virtual void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
    ViewController *presentedViewController() const { return m_presented.get(); }
    ViewController *presentingViewController() const { return m_presenting; }
    bool isBeingPresented() const { return m_beingPresented; }
    bool isBeingDismissed() const { return m_beingDismissed; }
    ModalPresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_presentationStyle = style; }
    ModalTransitionStyle modalTransitionStyle() const { return m_transitionStyle; }
    void setModalTransitionStyle(ModalTransitionStyle style) { m_transitionStyle = style; }

    QSizeF preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(const QSizeF &size) { m_preferredContentSize = size; }
    // The content's size in a popover when no preferred size is set; empty: the popover's
    // default. Only popovers read it (form sheets keep their own size).
    virtual QSizeF contentSizeForViewInPopover() const { return m_contentSizeForViewInPopover; }
    void setContentSizeForViewInPopover(const QSizeF &size) { m_contentSizeForViewInPopover = size; }

    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing, bool animated);
    // An Edit/Done item that toggles editing.
    std::shared_ptr<BarButtonItem> editButtonItem();

    // Orientation masks: 1 << orientation (portrait 1, upside down 2, landscape left 3, right 4).
    virtual unsigned supportedInterfaceOrientations() const { return 1u << 1; }
    virtual bool shouldAutorotate() const { return true; }

    // Rotation. When the window turns (Window::rotateToInterfaceOrientation()), every controller
    // on screen hears will-rotate before its view changes size, will-animate inside the turn's
    // animation, after the new layout, and did-rotate when the turn has ended.
    virtual void willRotateToInterfaceOrientation(int toOrientation, double duration);
    virtual void willAnimateRotationToInterfaceOrientation(int toOrientation, double duration);
    virtual void didRotateFromInterfaceOrientation(int fromOrientation);
    // The window and containers call these: each runs the hook above and forwards the call to the
    // children whose views are inside this controller's view, unless the controller answers false
    // to shouldAutomaticallyForwardRotationMethods() and forwards by hand.
    void beginRotationTransition(int toOrientation, double duration);
    void animateRotationTransition(int toOrientation, double duration);
    void endRotationTransition(int fromOrientation);
    virtual bool shouldAutomaticallyForwardRotationMethods() const { return true; }

    // The controller shown on top: the presented one, else this.
    ViewController *topPresentedViewController();

private:
    friend class View;
    friend class Window;

    void viewWasDestroyed(View *view);
    void forwardAppearance(bool begin, bool appearing, bool animated);
    void forwardRotation(const std::function<void(ViewController *)> &send);

    QPointer<View> m_view;
    QString m_title;
    std::unique_ptr<NavigationItem> m_navigationItem;
    std::unique_ptr<TabBarItem> m_tabBarItem;
    std::shared_ptr<BarButtonItem> m_editButtonItem;
    QPointer<ViewController> m_parent;
    std::vector<std::shared_ptr<ViewController>> m_children;
    std::shared_ptr<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<View> m_dimmingView;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_appearanceAnimated = false;
    bool m_movingToParent = false;
    bool m_movingFromParent = false;
    bool m_beingPresented = false;
    bool m_beingDismissed = false;
    bool m_hidesBottomBarWhenPushed = false;
    bool m_editing = false;
    ModalPresentationStyle m_presentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle m_transitionStyle = ModalTransitionStyle::CoverVertical;
    QSizeF m_preferredContentSize;
    QSizeF m_contentSizeForViewInPopover;
};

} // namespace platform::ui
