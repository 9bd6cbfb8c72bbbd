/*
 * Holds the print info that a value-choosing screen works on, reloads the table when a different
 * one is set, and builds the rows that mark the chosen value. The two notify methods pass a change
 * on to the delegate and do nothing while none is set. Cell styling and row heights come from the
 * UI builder found for the screen.
 */
#include "MPChangeableSettingsTableViewController.h"

#include "Sources/ui/GBCompatibilityExtension.h"
#include "Sources/ui/MPUIManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {
const QString kValueCellIdentifier = QStringLiteral("GBConfigurationCellID");
} // namespace

MPChangeableSettingsTableViewController::MPChangeableSettingsTableViewController(
    const std::shared_ptr<GBPrintInfo> &printInfo, int style)
    : KRTableViewController(style)
    , m_printInfo(printInfo)
{ }

MPChangeableSettingsTableViewController::~MPChangeableSettingsTableViewController() = default;

void MPChangeableSettingsTableViewController::setPrintInfo(const std::shared_ptr<GBPrintInfo> &printInfo)
{
    // The pointers are compared, not the contents: after values change inside the same print info,
    // call update() to refresh the rows.
    if (printInfo == m_printInfo)
        return;
    m_printInfo = printInfo;
    update();
}

void MPChangeableSettingsTableViewController::update()
{
    // Until the view is loaded this does nothing, so a print info can be set before the screen is
    // shown.
    if (isViewLoaded())
        tableView()->reloadData();
}

void MPChangeableSettingsTableViewController::notifyDelegateWillBeginSettingChange(const QString &setting)
{
    if (m_delegate)
        m_delegate->settingsChangeNotifierWillBeginSettingChange(this, setting);
}

void MPChangeableSettingsTableViewController::notifyDelegateDidChangeSetting(
    const QString &setting, const QVariant &from, const QVariant &to)
{
    if (m_delegate)
        m_delegate->settingsChangeNotifierDidChangeSetting(this, setting, from, to);
}

void MPChangeableSettingsTableViewController::setupTableView()
{
    KRTableViewController::setupTableView();
    if (auto *table = tableView())
        table->setSeparatorStyle(TableView::SeparatorStyle::SingleLine);
}

TableViewCell *MPChangeableSettingsTableViewController::valueCell(
    TableView *tableView, const IndexPath &indexPath, const QString &title, bool chosen, bool colourChosen)
{
    TableViewCell *cell = tableView->dequeueReusableCellWithIdentifier(kValueCellIdentifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kValueCellIdentifier);
    // A reused cell still carries the look of its former row, so the text and the accessory are
    // set for chosen and unchosen rows alike.
    GBCompatibilityExtension::setGb_text(cell, title);
    cell->setAccessoryType(chosen ? TableViewCell::AccessoryType::Checkmark : TableViewCell::AccessoryType::None);
    UIBuilderOrPlain(this)->setupCell(cell, tableView, indexPath);
    // After the builder, which colours labels its own way.
    if (colourChosen)
        GBCompatibilityExtension::setGb_textColor(cell, chosen ? QColor::fromRgbF(0.2, 0.3, 0.5) : QColor(Qt::black));
    return cell;
}

std::optional<qreal> MPChangeableSettingsTableViewController::heightForRowAtIndexPath(
    TableView *tableView, const IndexPath &indexPath)
{
    return UIBuilderOrPlain(this)->heightForRowAtIndexPath(indexPath, tableView);
}
