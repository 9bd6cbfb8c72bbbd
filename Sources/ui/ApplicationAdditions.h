#pragma once

namespace platform::ui {
class ViewController;
class Window;
} // namespace platform::ui

namespace ApplicationAdditions {

// The window at the normal level: the application's key window (alerts and sheets are overlays
// inside it); null when there is none.
platform::ui::Window *keyNormalWindow();
// The root controller of that window, followed through the modal children.
platform::ui::ViewController *topViewController();
// Analytics variable 1: "WiFi", "3G" or "NONE" by the Internet's reachability.
void setupGANConnectionTypeCustomVariable();

} // namespace ApplicationAdditions
