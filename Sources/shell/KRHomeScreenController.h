#pragma once

#include "Sources/ui/KRViewController.h"

#include <memory>

// The home screen the user returns to between prints. The factory picks the device's: on a
// tablet the gadgets surface, otherwise the phone table inside its navigation controller.
class KRHomeScreenController : public KRViewController
{
    Q_OBJECT

public:
    // The controller to install; null when it cannot be made.
    static std::shared_ptr<platform::ui::ViewController> homeScreenController();
};
