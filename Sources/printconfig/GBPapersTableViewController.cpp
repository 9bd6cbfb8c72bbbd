/*
 * Shows the print info's available paper options as rows and writes the picked one back. The rows
 * are not cached: the count, the cells and the selection each read the list from the print info
 * again, so each checks the row against the list it just got. Opening the screen scrolls to the
 * current option and then tells the delegate that a change may begin; a pick is set, validated and
 * reported in that order. Without a print info the table is empty.
 */
#include "GBPapersTableViewController.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "platform/Bundle.h"

using platform::ui::IndexPath;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {
const QString kPaperOptionSetting = QStringLiteral("paper-option");
} // namespace

GBPapersTableViewController::GBPapersTableViewController(const std::shared_ptr<GBPrintInfo> &printInfo, int style)
    : MPChangeableSettingsTableViewController(printInfo, style)
{
    setTitle(platform::localizedString(QStringLiteral("cPaperSize")));
}

void GBPapersTableViewController::viewWillAppear(bool animated)
{
    MPChangeableSettingsTableViewController::viewWillAppear(animated);
    if (!printInfo())
        return;
    const auto current = printInfo()->paperOption();
    // The row is -1 when no option is set or the current one is not on offer, and then nothing is
    // scrolled.
    const qsizetype row = current ? printInfo()->availablePaperOptions().indexOf(*current) : -1;
    TableView *table = tableView();
    // The table's own row count is checked too, since it may not match the list just read.
    if (row >= 0 && table && row < table->numberOfRowsInSection(0))
        table->scrollToRowAtIndexPath(IndexPath::forRow(int(row), 0), TableView::ScrollPosition::Middle, false);
}

void GBPapersTableViewController::viewDidAppear(bool animated)
{
    MPChangeableSettingsTableViewController::viewDidAppear(animated);
    notifyDelegateWillBeginSettingChange(kPaperOptionSetting);
}

int GBPapersTableViewController::numberOfRowsInSection(TableView *, int)
{
    return printInfo() ? int(printInfo()->availablePaperOptions().size()) : 0;
}

TableViewCell *GBPapersTableViewController::cellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    const QList<GBPaperOption> options = printInfo() ? printInfo()->availablePaperOptions() : QList<GBPaperOption>();
    if (indexPath.row < 0 || indexPath.row >= options.size())
        return nullptr;
    const GBPaperOption &option = options[indexPath.row];
    return valueCell(tableView, indexPath, option.humanReadableName(), option == printInfo()->paperOption());
}

void GBPapersTableViewController::didSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    const auto info = printInfo();
    const QList<GBPaperOption> options = info ? info->availablePaperOptions() : QList<GBPaperOption>();
    if (indexPath.row < 0 || indexPath.row >= options.size())
        return;
    // Read before the option is set; afterwards the delegate would get the new value as the old
    // one.
    const QVariant old = info->valueForPrintSetting(kPaperOptionSetting);
    info->setPaperOption(options[indexPath.row]);
    info->validateForSelectedSetting(std::nullopt);
    // The new value is read back after validation, so the delegate hears what the print info holds
    // by then.
    notifyDelegateDidChangeSetting(kPaperOptionSetting, old, info->valueForPrintSetting(kPaperOptionSetting));
    tableView->reloadData();
}
