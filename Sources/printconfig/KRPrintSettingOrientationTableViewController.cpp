/*
 * Lists the orientations the print info offers and applies the one tapped. The list is read afresh
 * for the row count, for a cell and for a tap, so the row index is checked against the current
 * list before use. A tap goes through KRPrintSettingValueChoice, and the delegate hears of it if a
 * change comes back.
 */
#include "KRPrintSettingOrientationTableViewController.h"

#include "KRPrintSettingValueChoice.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {
const QString kOrientationSetting = QStringLiteral("orientation");
} // namespace

KRPrintSettingOrientationTableViewController::KRPrintSettingOrientationTableViewController(
    const std::shared_ptr<GBPrintInfo> &printInfo, int style)
    : MPChangeableSettingsTableViewController(printInfo, style)
{
    const auto names = printInfo ? printInfo->localizedSettingNames() : std::nullopt;
    setTitle(names ? names->value(kOrientationSetting).toString() : QString());
}

QVariantList KRPrintSettingOrientationTableViewController::orientations() const
{
    return printInfo() ? printInfo()->availableValuesForPrintSetting(kOrientationSetting).value_or(QVariantList())
                       : QVariantList();
}

int KRPrintSettingOrientationTableViewController::numberOfRowsInSection(TableView *, int)
{
    return int(orientations().size());
}

TableViewCell *KRPrintSettingOrientationTableViewController::cellForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    const QVariantList values = orientations();
    // The list is empty without a print info, so this check also guards the printInfo() calls
    // below.
    if (indexPath.row < 0 || indexPath.row >= values.size())
        return nullptr;
    const QVariant value = values[indexPath.row];
    const auto titles = printInfo()->localizedSettingValues();
    const QString title
        = titles ? titles->value(kOrientationSetting).toMap().value(value.toString()).toString() : QString();
    // The mark is decided by comparing numbers, while the title above is found by the value's
    // text.
    return valueCell(tableView, indexPath, title, value.toULongLong() == printInfo()->printOrientation(), false);
}

void KRPrintSettingOrientationTableViewController::didSelectRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    // Deselecting comes first, so the highlight also goes away when the row turns out to be out of
    // range.
    tableView->deselectRowAtIndexPath(indexPath, true);
    const QVariantList values = orientations();
    if (indexPath.row < 0 || indexPath.row >= values.size())
        return;
    // An empty result means there is nothing to report. Otherwise it carries the old and the new
    // value for the delegate.
    if (const auto change
        = KRPrintSettingValueChoice::chooseOrientation(printInfo().get(), values[indexPath.row].toULongLong()))
        notifyDelegateDidChangeSetting(kOrientationSetting, change->from, change->to);
    // The marked row is worked out while cells are built, so a reload is needed to move the mark.
    tableView->reloadData();
}
