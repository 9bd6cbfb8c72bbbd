#pragma once

#include "KRViewController.h"

#include <memory>
#include <vector>

// The base of the custom containers: appearance and rotation calls reach the children only
// through this class, which forwards them by hand.
class KRContainerViewController : public KRViewController
{
    Q_OBJECT

public:
    using Ptr = std::shared_ptr<platform::ui::ViewController>;

    KRContainerViewController();
    ~KRContainerViewController() override;

    virtual std::vector<Ptr> viewControllers() const { return childViewControllers(); }

    void willAddChildViewController(platform::ui::ViewController *child);
    void didAddChildViewController(platform::ui::ViewController *child);
    void willRemoveChildViewController(platform::ui::ViewController *child);
    void didRemoveChildViewController(platform::ui::ViewController *child);
    // Takes a child out of the container; null is ignored.
    void detachChildViewController(platform::ui::ViewController *child);

    bool shouldAutomaticallyForwardAppearanceMethods() const override { return false; }
    bool shouldAutomaticallyForwardRotationMethods() const override { return false; }
    bool automaticallyForwardAppearanceAndRotationMethodsToChildViewControllers() const { return false; }

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(int orientation, double duration) override;
    void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
    void didRotateFromInterfaceOrientation(int fromOrientation) override;
};
