#pragma once

#include <memory>
#include <vector>

namespace platform::ui {
class ViewController;
}

// Hooks a screen overrides for the navigation operations below.
class KRNavigationAdditionsHooks
{
public:
    virtual ~KRNavigationAdditionsHooks() = default;
    // Called before back() pops the controller.
    virtual void viewControllerWillGoBack(platform::ui::ViewController *) { }
    // The controller to put into a container in place of this one; null means this one.
    virtual std::shared_ptr<platform::ui::ViewController> controllerToBePresentedInParentController(
        platform::ui::ViewController * /*container*/)
    {
        return nullptr;
    }
    virtual bool canSwipeBack() const { return true; }
};

// Pushing and popping on behalf of a screen, through its navigation controller.
namespace ViewControllerNavigationAdditions {

std::shared_ptr<platform::ui::ViewController> controllerToBePresentedInParentController(
    const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *container);
bool canSwipeBack(platform::ui::ViewController *controller);

void pushViewController(platform::ui::ViewController *controller,
    const std::shared_ptr<platform::ui::ViewController> &pushed, bool animated);
std::shared_ptr<platform::ui::ViewController> popViewControllerAnimated(
    platform::ui::ViewController *controller, bool animated);
std::vector<std::shared_ptr<platform::ui::ViewController>> popToViewController(
    platform::ui::ViewController *controller, platform::ui::ViewController *target, bool animated);
std::vector<std::shared_ptr<platform::ui::ViewController>> popViewController(
    platform::ui::ViewController *controller, platform::ui::ViewController *target, bool animated);

} // namespace ViewControllerNavigationAdditions
