#pragma once

#include <functional>
#include <memory>

namespace platform::ui {
class ViewController;
}

// Screens the printers lists open but do not build themselves, filled at start-up by the code
// that builds them. Unfilled, the lists open nothing.
struct KRPrintersListScreenFactories
{
    // The add-printer screen (without its navigation controller).
    std::function<std::shared_ptr<platform::ui::ViewController>()> makeAddPrinterController;
    // The screen the all-printers list shows while it has no printer.
    std::function<std::unique_ptr<platform::ui::ViewController>()> makeNoPrintersGuidance;

    static KRPrintersListScreenFactories &shared()
    {
        static KRPrintersListScreenFactories factories;
        return factories;
    }
};
