#include "ViewControllerNavigationAdditions.h"

#include "NavigationControllerAdditions.h"

#include "platform/ui/NavigationController.h"

using platform::ui::NavigationController;
using platform::ui::ViewController;

namespace ViewControllerNavigationAdditions {

std::shared_ptr<ViewController> controllerToBePresentedInParentController(
    const std::shared_ptr<ViewController> &controller, ViewController *container)
{
    if (auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(controller.get()))
        if (auto replacement = hooks->controllerToBePresentedInParentController(container))
            return replacement;
    return controller;
}

bool canSwipeBack(ViewController *controller)
{
    auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(controller);
    return hooks ? hooks->canSwipeBack() : true;
}

void pushViewController(ViewController *controller, const std::shared_ptr<ViewController> &pushed, bool animated)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation || !pushed)
        return;
    navigation->pushViewController(controllerToBePresentedInParentController(pushed, navigation), animated);
}

std::shared_ptr<ViewController> popViewControllerAnimated(ViewController *controller, bool animated)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    return navigation ? navigation->popViewControllerAnimated(animated) : nullptr;
}

std::vector<std::shared_ptr<ViewController>> popToViewController(
    ViewController *controller, ViewController *target, bool animated)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    return navigation && target ? navigation->popToViewController(target, animated)
                                : std::vector<std::shared_ptr<ViewController>> {};
}

std::vector<std::shared_ptr<ViewController>> popViewController(
    ViewController *controller, ViewController *target, bool animated)
{
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    return navigation ? NavigationControllerAdditions::popViewController(navigation, target, animated)
                      : std::vector<std::shared_ptr<ViewController>> {};
}

} // namespace ViewControllerNavigationAdditions
