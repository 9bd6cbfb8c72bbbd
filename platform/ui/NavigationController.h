#pragma once

#include "ViewController.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace platform::ui {

class NavigationBar;
class NavigationController;

class NavigationControllerDelegate
{
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController *, ViewController *, bool /*animated*/)
    { }
    virtual void navigationControllerDidShowViewController(NavigationController *, ViewController *, bool /*animated*/)
    { }
};

// A stack of controllers under a navigation bar. Pushing slides the new top in from the right,
// popping slides it out; the controllers involved get their appearance calls from here (the
// stack forwards them by hand), and the delegate hears will-show before and did-show after.
class NavigationController : public ViewController
{
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<ViewController>;

    NavigationController();
    explicit NavigationController(const Ptr &rootViewController);
    ~NavigationController() override;

    std::vector<Ptr> viewControllers() const { return m_stack; }
    void setViewControllers(const std::vector<Ptr> &controllers, bool animated = false);
    virtual void pushViewController(const Ptr &controller, bool animated);
    virtual Ptr popViewControllerAnimated(bool animated);
    virtual std::vector<Ptr> popToViewController(ViewController *controller, bool animated);
    virtual std::vector<Ptr> popToRootViewControllerAnimated(bool animated);
    ViewController *topViewController() const { return m_stack.empty() ? nullptr : m_stack.back().get(); }
    // The top controller, or what it presents.
    ViewController *visibleViewController() const;

    NavigationBar *navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);

    NavigationControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(NavigationControllerDelegate *delegate) { m_delegate = delegate; }
    bool isTransitioning() const { return m_transitioning; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }

    // The area the top controller's view fills.
    QRectF contentFrame() const;
    // Unless set on the stack itself: the top controller's size in a popover, with the bar's
    // height added while the bar is shown.
    QSizeF contentSizeForViewInPopover() const override;

private:
    // Replaces the shown top with `to`, sliding forward (push) or back (pop).
    void transition(Ptr from, Ptr to, bool forward, bool animated, std::vector<Ptr> removed);
    void updateBar();
    bool isOnScreen() const;

    std::vector<Ptr> m_stack;
    // The bar goes with the view, which a window may take down first.
    QPointer<NavigationBar> m_bar;
    bool m_barHidden = false;
    bool m_transitioning = false;
    NavigationControllerDelegate *m_delegate = nullptr;
    Ptr m_shown;
};

} // namespace platform::ui
