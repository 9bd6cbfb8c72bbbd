/*
 * Removes or inserts controllers at a given place in a navigation stack. Each function finds a
 * position in a copy of the stack, then pops to the controller below or sets the changed list
 * back. A request that does not fit the stack leaves it as it was.
 */
#include "NavigationControllerAdditions.h"

#include "platform/ui/NavigationController.h"

#include <algorithm>

using platform::ui::NavigationController;
using platform::ui::ViewController;

namespace NavigationControllerAdditions {

namespace {

int positionOf(const std::vector<std::shared_ptr<ViewController>> &stack, const ViewController *controller)
{
    const auto it
        = std::find_if(stack.begin(), stack.end(), [controller](const auto &c) { return c.get() == controller; });
    return it == stack.end() ? -1 : int(it - stack.begin());
}

} // namespace

std::vector<std::shared_ptr<ViewController>> popViewController(
    NavigationController *navigation, ViewController *controller, bool animated)
{
    if (!navigation || !controller)
        return {};
    // This copy is taken before the pop, so the removed controllers stay alive through it and can
    // be returned.
    const auto stack = navigation->viewControllers();
    const int position = positionOf(stack, controller);
    // Position 0 is the root and -1 means not found. In a stack of A, B and C, popping B gives
    // position 1, pops to A and answers B and C.
    if (position <= 0)
        return {};
    navigation->popToViewController(stack[position - 1].get(), animated);
    // In stack order, from the given controller up.
    return std::vector<std::shared_ptr<ViewController>>(stack.begin() + position, stack.end());
}

void insertViewController(
    NavigationController *navigation, const std::shared_ptr<ViewController> &controller, int index)
{
    if (!navigation || !controller)
        return;
    auto stack = navigation->viewControllers();
    // An index equal to the count is allowed and puts the controller on top.
    if (index < 0 || index > int(stack.size()))
        return;
    stack.insert(stack.begin() + index, controller);
    navigation->setViewControllers(stack, false);
}

void insertViewControllerBeforeController(
    NavigationController *navigation, const std::shared_ptr<ViewController> &controller, ViewController *existing)
{
    if (!navigation)
        return;
    const int position = positionOf(navigation->viewControllers(), existing);
    if (position >= 0)
        insertViewController(navigation, controller, position);
}

} // namespace NavigationControllerAdditions
