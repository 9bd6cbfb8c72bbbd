#pragma once

#include <QtCore/QMetaObject>

#include <functional>
#include <memory>

class GBPrintersManager;
class KRPrintersListViewController;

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
    // The print-locations list of the phone printers screen (KRiPhoneMSRPrintersListViewController
    // over the given manager) and of the tablet sheet (KRiPadMSRPrintersListViewController). Unfilled,
    // the screens have only the all-printers list and the locations segment shows nothing.
    std::function<std::unique_ptr<KRPrintersListViewController>(GBPrintersManager *)> makePrintLocationsList;
    std::function<std::unique_ptr<KRPrintersListViewController>(GBPrintersManager *)> makeiPadPrintLocationsList;
    // The suggestion screen of the print-locations list (KRMSRPrintersListSuggestionViewController),
    // which the tablet sheet styles with its lists.
    const QMetaObject *printLocationsSuggestionClass = nullptr;

    static KRPrintersListScreenFactories &shared()
    {
        static KRPrintersListScreenFactories factories;
        return factories;
    }
};
