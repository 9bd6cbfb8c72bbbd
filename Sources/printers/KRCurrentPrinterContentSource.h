#pragma once

#include "Sources/shell/KRContentSourceBase.h"

// Opens the printers screen, in a navigation controller shown as a form sheet.
class KRCurrentPrinterContentSource : public KRContentSourceBase
{
public:
    std::shared_ptr<platform::ui::ViewController> contentViewController() override;
    bool isContentViewControllerModal() const override { return true; }
};
