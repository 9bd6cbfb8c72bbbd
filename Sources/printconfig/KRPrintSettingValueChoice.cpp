/*
 * Writes a picked value into the print info and reads it back, so the caller learns what was kept
 * even when that differs from what was asked. The old value has to be read before the write, since
 * the print info is changed in place.
 */
#include "KRPrintSettingValueChoice.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

namespace KRPrintSettingValueChoice {

std::optional<Change> chooseValue(GBPrintInfo *printInfo, const QString &setting, const QVariant &value)
{
    if (!printInfo)
        return std::nullopt;
    const QVariant old = printInfo->valueForPrintSetting(setting);
    printInfo->setValue(value, setting);
    printInfo->validateValueForKey(setting);
    // The two values can be equal: unlike chooseOrientation(), a repeated choice is still
    // reported.
    return Change { old, printInfo->valueForPrintSetting(setting) };
}

std::optional<Change> chooseOrientation(GBPrintInfo *printInfo, quint64 orientation)
{
    if (!printInfo)
        return std::nullopt;
    const quint64 old = printInfo->printOrientation();
    printInfo->setPrintOrientation(orientation);
    // Compares what the print info now holds, not the argument, so an orientation it did not take
    // also reports nothing.
    if (printInfo->printOrientation() == old)
        return std::nullopt;
    return Change { QVariant::fromValue(old), QVariant::fromValue(printInfo->printOrientation()) };
}

std::optional<Change> choosePageRange(GBPrintInfo *printInfo, const GBRange &range)
{
    // Stopping here leaves the earlier page selection untouched.
    if (!printInfo || range.length == 0)
        return std::nullopt;
    const QVariant old = printInfo->valueForPrintSetting(QStringLiteral("selectedPageRange"));
    printInfo->selectPagesInRange(range);
    return Change { old, printInfo->valueForPrintSetting(QStringLiteral("selectedPageRange")) };
}

QSet<QString> settingsRequiringAttributesUpdate(const QString &valueScreenSetting)
{
    if (valueScreenSetting == QStringLiteral("selectedPageRange"))
        return { QStringLiteral("orientation"), QStringLiteral("paper-option") };
    return {};
}

} // namespace KRPrintSettingValueChoice
