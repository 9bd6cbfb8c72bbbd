/*
 * Shows the current orientation in a row and opens the orientation screen if the print info allows
 * a choice. Without a choice the row can still show its text, since availability depends on the
 * printer alone. Texts are read from the print info when asked for, so they follow its current
 * state.
 */
#include "KRPrintSettingOrientationSectionElement.h"

#include "KRPrintSettingOrientationTableViewController.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/ui/Label.h"

namespace {
// Initializing this constant is what registers the row; its value is not read.
const bool orientationRowRegistered = [] {
    KRPrintSettingSectionElement::registerPrintSettingSectionElementClass(
        [](const QString &setting, const std::shared_ptr<GBPrintInfo> &printInfo) {
            return std::make_shared<KRPrintSettingOrientationSectionElement>(setting, printInfo);
        },
        QStringLiteral("orientation"));
    return true;
}();
} // namespace

// Mode 1 is the one that permits a choice. A missing print info counts as no choice, which lets
// contentSourceViewController() rely on this test alone.
bool KRPrintSettingOrientationSectionElement::offersChoice() const
{
    return printInfo() && printInfo()->printOrientationMode() == 1;
}

QString KRPrintSettingOrientationSectionElement::titleText() const
{
    const auto names = printInfo() ? printInfo()->localizedSettingNames() : std::nullopt;
    return names ? names->value(settingName()).toString() : QString();
}

QString KRPrintSettingOrientationSectionElement::valueText() const
{
    const auto values = printInfo() ? printInfo()->localizedSettingValues() : std::nullopt;
    if (!values)
        return {};
    // The inner map is keyed by the number as text, so orientation 1 is looked up as "1". A number
    // without an entry gives an empty text.
    return values->value(settingName()).toMap().value(QString::number(printInfo()->printOrientation())).toString();
}

platform::ui::TableViewCell *KRPrintSettingOrientationSectionElement::cell()
{
    return valueRowCell(titleText());
}

platform::ui::TableViewCell *KRPrintSettingOrientationSectionElement::cellInTableView(platform::ui::TableView *)
{
    platform::ui::TableViewCell *made = cell();
    made->detailTextLabel()->setText(valueText());
    applyChoiceLook(made, offersChoice());
    return made;
}

void KRPrintSettingOrientationSectionElement::didSetupCell()
{
    applyChoiceLook(cell(), offersChoice());
}

std::shared_ptr<platform::ui::ViewController> KRPrintSettingOrientationSectionElement::contentSourceViewController()
{
    if (!offersChoice())
        return nullptr;
    // Tracking comes after the choice test, so a tap that opens nothing is not counted.
    trackValueScreen();
    return std::make_shared<KRPrintSettingOrientationTableViewController>(printInfo(), 1);
}
