#include "KRPrintSettingDefaultSectionElement.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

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
    return titles.value(info->valueForPrintSetting(settingName()).toString()).toString();
}
