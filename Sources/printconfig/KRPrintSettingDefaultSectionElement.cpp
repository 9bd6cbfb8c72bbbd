/*
 * Builds a settings row from what the print info reports for one setting name, and the screen
 * behind it. The value list drives both the look of the row and whether a screen opens. Titles
 * come from the localized maps, keyed by setting name and then by the value's string form.
 */
#include "KRPrintSettingDefaultSectionElement.h"

#include "GBSettingTableViewController.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/ui/Label.h"

// No print info and no list for the setting both give an empty list, so callers need no null check
// of their own.
QVariantList KRPrintSettingDefaultSectionElement::values() const
{
    const auto info = printInfo();
    if (!info)
        return {};
    return info->availableValuesForPrintSetting(settingName()).value_or(QVariantList());
}

QString KRPrintSettingDefaultSectionElement::titleText() const
{
    const auto info = printInfo();
    const auto names = info ? info->localizedSettingNames() : std::nullopt;
    return names ? names->value(settingName()).toString() : QString();
}

QString KRPrintSettingDefaultSectionElement::valueText() const
{
    const auto info = printInfo();
    const auto values = info ? info->localizedSettingValues() : std::nullopt;
    if (!values)
        return {};
    const QVariantMap titles = values->value(settingName()).toMap();
    // info is non-null here, since values can only be filled through it.
    return titles.value(info->valueForPrintSetting(settingName()).toString()).toString();
}

platform::ui::TableViewCell *KRPrintSettingDefaultSectionElement::cell()
{
    return valueRowCell(titleText());
}

platform::ui::TableViewCell *KRPrintSettingDefaultSectionElement::cellInTableView(platform::ui::TableView *)
{
    platform::ui::TableViewCell *made = cell();
    made->detailTextLabel()->setText(valueText());
    applyChoiceLook(made, offersChoice());
    return made;
}

void KRPrintSettingDefaultSectionElement::didSetupCell()
{
    applyChoiceLook(cell(), offersChoice());
}

std::shared_ptr<platform::ui::ViewController> KRPrintSettingDefaultSectionElement::contentSourceViewController()
{
    // Fewer than two values ends the method. This also covers a missing print info, so the
    // printInfo() calls below need no check.
    const QVariantList offered = values();
    if (offered.size() < 2)
        return nullptr;
    const auto titles = printInfo()->localizedSettingValues();
    auto screen = std::make_shared<GBSettingTableViewController>(
        printInfo(), settingName(), offered, titles ? titles->value(settingName()).toMap() : QVariantMap(), 1);
    screen->setTitle(titleText());
    trackValueScreen();
    return screen;
}
