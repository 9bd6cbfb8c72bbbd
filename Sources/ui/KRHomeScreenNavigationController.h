/*
 * Declares a container that pairs a wrapped navigation controller with a separate bottom bar.
 * Callers push and pop here rather than on the wrapped controller directly, so that both the
 * screens and the bar's items follow. As delegate of the wrapped controller it learns which screen
 * is about to show. The view, the holder and the bar come into being at different times, so the
 * bar and holder accessors can return null.
 */
#pragma once

#include "KRNavigationBar.h"
#include "KRNavigationController.h"

#include "platform/ui/ViewController.h"

#include <QtCore/QPointer>

// Wraps a navigation stack whose system bar is hidden and shows the application's own bar in a
// holder along the bottom edge, fed with the custom navigation item of each screen on the stack.
class KRHomeScreenNavigationController : public platform::ui::ViewController,
                                         public platform::ui::NavigationControllerDelegate
{
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<platform::ui::ViewController>;

    explicit KRHomeScreenNavigationController(const Ptr &rootViewController);
    ~KRHomeScreenNavigationController() override;

    KRNavigationController *navigationController() const { return m_navigationController.get(); }
    KRNavigationBar *navigationBar() const { return m_navigationBar; }
    platform::ui::View *navigationBarHolder() const { return m_navigationBarHolder; }
    std::vector<Ptr> viewControllers() const { return m_navigationController->viewControllers(); }
    double navigationBarHeight() const { return m_navigationBarHeight; }
    // Only stores the height; frames pick it up at the next layout, such as a show, a hide or a
    // reappearance.
    void setNavigationBarHeight(double height) { m_navigationBarHeight = height; }
    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    // Unanimated form of the overload below.
    void setNavigationBarHidden(bool hidden) { setNavigationBarHidden(hidden, false); }
    void setNavigationBarHidden(bool hidden, bool animated);

    void pushViewController(const Ptr &controller, bool animated);
    Ptr popViewControllerAnimated(bool animated);
    std::vector<Ptr> popToViewController(platform::ui::ViewController *controller, bool animated);
    std::vector<Ptr> popToRootViewControllerAnimated(bool animated);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The wrapped controller gets its appearance calls from the four overrides above; forwarding
    // them automatically as well would deliver them twice.
    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    bool shouldAutorotate() const override { return m_navigationController->shouldAutorotate(); }
    unsigned supportedInterfaceOrientations() const override
    {
        return m_navigationController->supportedInterfaceOrientations();
    }
    // Rotation reaches the wrapped controller by hand, after this one; a turn sets the bar up again.
    bool shouldAutomaticallyForwardRotationMethods() const override { return false; }
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;

    void navigationControllerWillShowViewController(
        platform::ui::NavigationController *, platform::ui::ViewController *shown, bool animated) override;

private:
    void layoutFrames();
    void setupNavigationBar();
    void showNavigationBarAnimated(bool animated);
    void hideNavigationBarAnimated(bool animated);

    // Made in the constructor and never replaced, so it is used without null checks.
    std::shared_ptr<KRNavigationController> m_navigationController;
    // Null until the bar is first shown, and again after an animated hide has finished and deleted
    // it.
    QPointer<KRNavigationBar> m_navigationBar;
    QPointer<platform::ui::View> m_navigationBarHolder;
    // Starts hidden, so no bar is built until setNavigationBarHidden(false) is called.
    bool m_navigationBarHidden = true;
    double m_navigationBarHeight = 50;
};
