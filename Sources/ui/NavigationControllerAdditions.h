#pragma once

#include <memory>
#include <vector>

namespace platform::ui {
class NavigationController;
class ViewController;
} // namespace platform::ui

namespace NavigationControllerAdditions {

// Pops the controller and everything above it; nothing (an empty list) for a null controller,
// one not in the stack, or the root.
std::vector<std::shared_ptr<platform::ui::ViewController>> popViewController(
    platform::ui::NavigationController *navigation, platform::ui::ViewController *controller, bool animated);

// Without animation; nothing for a null controller or an index beyond the stack's count.
void insertViewController(platform::ui::NavigationController *navigation,
    const std::shared_ptr<platform::ui::ViewController> &controller, int index);
void insertViewControllerBeforeController(platform::ui::NavigationController *navigation,
    const std::shared_ptr<platform::ui::ViewController> &controller, platform::ui::ViewController *existing);

} // namespace NavigationControllerAdditions
