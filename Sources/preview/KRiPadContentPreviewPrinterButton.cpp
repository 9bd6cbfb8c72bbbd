/*
 * Holds one replaceable factory for the toolbar's printer button, so the toolbar can create a
 * button without depending on the class behind it.
 */
#include "KRiPadContentPreviewPrinterButton.h"

namespace {

KRiPadContentPreviewPrinterButton::Maker &iPadContentPreviewPrinterButtonMaker()
{
    // Constructed on first use, so another file's static initialiser can install a maker whatever
    // the initialisation order.
    static KRiPadContentPreviewPrinterButton::Maker maker;
    return maker;
}

} // namespace

void KRiPadContentPreviewPrinterButton::setMaker(Maker maker)
{
    iPadContentPreviewPrinterButtonMaker() = std::move(maker);
}

KRiPadContentPreviewPrinterButton::Maker KRiPadContentPreviewPrinterButton::maker()
{
    return iPadContentPreviewPrinterButtonMaker();
}

KRiPadContentPreviewPrinterButton *KRiPadContentPreviewPrinterButton::make()
{
    const auto &maker = iPadContentPreviewPrinterButtonMaker();
    return maker ? maker() : nullptr;
}

KRiPadContentPreviewPrinterButton::KRiPadContentPreviewPrinterButton()
    : platform::ui::Button(Type::Custom)
{ }
