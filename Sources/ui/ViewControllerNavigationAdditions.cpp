/*
 * Sends a screen's pushes and pops to whichever container holds it. Each operation looks for an
 * enclosing column container first and turns to the navigation controller only when there is none;
 * with neither, it does nothing and returns an empty result. A pushed controller goes through its
 * replacement hook on the way, so what lands in the container may differ from what the caller
 * passed.
 */
#include "ViewControllerNavigationAdditions.h"

#include "KRColumnViewController.h"
#include "NavigationControllerAdditions.h"
#include "ViewControllerFinderAdditions.h"

#include "platform/ui/NavigationController.h"

using platform::ui::NavigationController;
using platform::ui::ViewController;

namespace ViewControllerNavigationAdditions {

std::shared_ptr<ViewController> controllerToBePresentedInParentController(
    const std::shared_ptr<ViewController> &controller, ViewController *container)
{
    // The hook receives the target container, so a controller can answer differently for columns
    // and for a navigation stack. The replacement's own hook is not asked in turn.
    if (auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(controller.get()))
        if (auto replacement = hooks->controllerToBePresentedInParentController(container))
            return replacement;
    return controller;
}

bool canSwipeBack(ViewController *controller)
{
    auto *hooks = dynamic_cast<KRNavigationAdditionsHooks *>(controller);
    // Swiping back is allowed unless a controller's hooks refuse it; null also answers true.
    return hooks ? hooks->canSwipeBack() : true;
}

void pushViewController(ViewController *controller, const std::shared_ptr<ViewController> &pushed, bool animated)
{
    // Inside a column container a push opens a column right of the pusher's own.
    if (KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(controller)) {
        if (pushed)
            columns->pushViewController(controllerToBePresentedInParentController(pushed, columns),
                ViewControllerFinderAdditions::columnChildViewController(controller), animated);
        // Returns even when there was nothing to push, so a screen inside a column never falls
        // through to a navigation controller. For columns > navigation > screen, the push
        // therefore opens a column and leaves the inner stack alone.
        return;
    }
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    if (!navigation || !pushed)
        return;
    navigation->pushViewController(controllerToBePresentedInParentController(pushed, navigation), animated);
}

std::shared_ptr<ViewController> popViewControllerAnimated(ViewController *controller, bool animated)
{
    // The controller serves only to find the container. Neither container is told who asked, so
    // the one that comes off need not be this controller.
    if (KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(controller))
        return columns->popViewControllerAnimated(animated);
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    return navigation ? navigation->popViewControllerAnimated(animated) : nullptr;
}

std::vector<std::shared_ptr<ViewController>> popToViewController(
    ViewController *controller, ViewController *target, bool animated)
{
    // The container deals in its direct children, so a target nested inside a column is mapped to
    // that column's child first. The mapping gives null when the target is null or lies outside
    // any column.
    if (KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(controller))
        return columns->popToViewController(ViewControllerFinderAdditions::columnChildViewController(target), animated);
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    return navigation && target ? navigation->popToViewController(target, animated)
                                : std::vector<std::shared_ptr<ViewController>> {};
}

std::vector<std::shared_ptr<ViewController>> popViewController(
    ViewController *controller, ViewController *target, bool animated)
{
    if (KRColumnViewController *columns = ViewControllerFinderAdditions::columnViewController(controller))
        return columns->popViewController(ViewControllerFinderAdditions::columnChildViewController(target), animated);
    NavigationController *navigation = controller ? controller->navigationController() : nullptr;
    // A null target is passed on to the helper here, while popToViewController answers it with an
    // empty list itself.
    return navigation ? NavigationControllerAdditions::popViewController(navigation, target, animated)
                      : std::vector<std::shared_ptr<ViewController>> {};
}

} // namespace ViewControllerNavigationAdditions
