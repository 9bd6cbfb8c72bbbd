/*
 * Lists a fixed set of values for one named setting and applies the picked one. The values and
 * titles come in through the constructor, while the checked row is worked out from the print info
 * each time a cell is built. A pick goes through KRPrintSettingValueChoice, whose result decides
 * whether the delegate is told.
 */
#include "GBSettingTableViewController.h"

#include "KRPrintSettingValueChoice.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

GBSettingTableViewController::GBSettingTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo,
    const QString &settingName, const QVariantList &values, const QVariantMap &itemTitles, int style)
    : MPChangeableSettingsTableViewController(printInfo, style)
    , m_settingName(settingName)
    , m_values(values)
    , m_itemTitles(itemTitles)
{ }

QVariant GBSettingTableViewController::currentValue() const
{
    // Without a print info this is an invalid QVariant.
    return printInfo() ? printInfo()->valueForKey(m_settingName) : QVariant();
}

void GBSettingTableViewController::viewDidAppear(bool animated)
{
    MPChangeableSettingsTableViewController::viewDidAppear(animated);
    notifyDelegateWillBeginSettingChange(m_settingName);
}

int GBSettingTableViewController::numberOfRowsInSection(TableView *, int)
{
    return int(m_values.size());
}

TableViewCell *GBSettingTableViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_values.size())
        return nullptr;
    const QVariant value = m_values[indexPath.row];
    // Titles are looked up by the value's text, so an integer 2 finds the title under "2"; a value
    // without a title gets an empty one.
    return valueCell(tableView, indexPath, m_itemTitles.value(value.toString()).toString(), value == currentValue());
}

void GBSettingTableViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_values.size())
        return;
    const auto change
        = KRPrintSettingValueChoice::chooseValue(printInfo().get(), m_settingName, m_values[indexPath.row]);
    // No result means there is no change to report; the table is reloaded either way.
    if (change)
        notifyDelegateDidChangeSetting(m_settingName, change->from, change->to);
    tableView->reloadData();
}
