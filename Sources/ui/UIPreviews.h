#pragma once

#include <memory>

namespace platform::ui {
class NavigationController;
class ViewController;
class Window;
} // namespace platform::ui

namespace demo {

// The UI kit's printers list in a navigation controller, made the window's root; other libraries'
// previews show their screens over it.
struct PrintersDemo
{
    std::shared_ptr<platform::ui::NavigationController> navigation;
    std::shared_ptr<platform::ui::ViewController> printers;
};
PrintersDemo showPrintersDemo(platform::ui::Window &window);

} // namespace demo

// Adds the library's screen previews to the ScreenPreviewRegistry.
void registerUIPreviews();
