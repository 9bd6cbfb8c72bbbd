// The tablet preview toolbar's printer button is the printers screens' printer info button.

#include "KRiPadContentPreviewPrinterInfoButton.h"

namespace {

const bool iPadPreviewPrinterInfoButtonInstalled = [] {
    KRiPadContentPreviewPrinterButton::setMaker(
        []() -> KRiPadContentPreviewPrinterButton * { return new KRiPadContentPreviewPrinterInfoButton; });
    return true;
}();

} // namespace
