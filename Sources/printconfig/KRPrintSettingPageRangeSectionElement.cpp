/*
 * Shows the chosen page range of a document and opens the screen that edits it. The row does not
 * know that screen's class: a factory registered from outside builds it and the row calls the
 * factory on demand. The row needs an available Wi-Fi printer to appear, and a document with a
 * page count above zero to open the screen.
 */
#include "KRPrintSettingPageRangeSectionElement.h"

#include "KRPageRangeValues.h"
#include "MPChangeableSettingsTableViewController.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrinter.h"
#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"
#include "platform/Bundle.h"
#include "platform/ui/Label.h"

namespace {
const bool pageRangeRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingPageRangeSectionElement>(setting, printInfo);
        },
        QStringLiteral("selectedPageRange"));
    return true;
}();
} // namespace

bool KRPrintSettingPageRangeSectionElement::isAvailable() const
{
    // The cast gives null for a missing printer or one of another type, and the row is then
    // unavailable.
    const auto printer = printInfo() ? std::dynamic_pointer_cast<GBPrinter>(printInfo()->printer()) : nullptr;
    return printer && printer->isAvailable() && GBPrinterKinds::isWiFiPrinter(*printer);
}

bool KRPrintSettingPageRangeSectionElement::offersChoice() const
{
    return printInfo() && printInfo()->documentPageCount() != 0;
}

QString KRPrintSettingPageRangeSectionElement::valueText() const
{
    if (!printInfo())
        return {};
    return KRPageRangeValues::rowValueText(printInfo()->selectedPageRange(), printInfo()->documentPageCount());
}

namespace {
// The factory is set from a static initializer in another source file, and the order of those
// across files is not fixed. A static inside a function is built on first use, so the slot exists
// whichever initializer runs first.
KRPrintSettingPageRangeSectionElement::PageRangeScreenFactory &pageRangeScreenFactorySlot()
{
    static KRPrintSettingPageRangeSectionElement::PageRangeScreenFactory factory;
    return factory;
}
} // namespace

void KRPrintSettingPageRangeSectionElement::setPageRangeViewControllerFactory(PageRangeScreenFactory factory)
{
    pageRangeScreenFactorySlot() = std::move(factory);
}

KRPrintSettingPageRangeSectionElement::PageRangeScreenFactory
KRPrintSettingPageRangeSectionElement::pageRangeViewControllerFactory()
{
    return pageRangeScreenFactorySlot();
}

platform::ui::TableViewCell *KRPrintSettingPageRangeSectionElement::cell()
{
    // The base class's cell() is named explicitly; a plain cell() would call this method again
    // without end. An existing cell is returned untouched, so the setup below runs for a new one.
    if (auto *made = KRTableViewSectionElement::cell())
        return made;
    platform::ui::TableViewCell *made = valueRowCell(platform::localizedString(QStringLiteral("cPageRange")),
        QStringLiteral("PrintSettingPageRangeCellReuseIdentifier"));
    // These are starting values; cellInTableView() adjusts them to whether there is a choice.
    made->setAccessoryType(platform::ui::TableViewCell::AccessoryType::DisclosureIndicator);
    made->setSelectionStyle(platform::ui::TableViewCell::SelectionStyle::Blue);
    return made;
}

platform::ui::TableViewCell *KRPrintSettingPageRangeSectionElement::cellInTableView(platform::ui::TableView *)
{
    platform::ui::TableViewCell *made = cell();
    made->detailTextLabel()->setText(valueText());
    // Only the accessory and the selection follow the page count here.
    applyChoiceLook(made, offersChoice(), false);
    return made;
}

std::shared_ptr<platform::ui::ViewController> KRPrintSettingPageRangeSectionElement::contentSourceViewController()
{
    const auto factory = pageRangeViewControllerFactory();
    // Calling an empty std::function is an error, so a missing factory is handled like a missing
    // choice.
    if (!offersChoice() || !factory)
        return nullptr;
    // The factory may return null, so delegate and tracking wait until a screen exists.
    auto screen = factory(printInfo());
    if (!screen)
        return nullptr;
    // The print-settings screen takes the delegate over when it pushes the screen.
    screen->setDelegate(this);
    trackValueScreen();
    return screen;
}
