/*
 * Styles the rows of a grouped settings table on top of the grouped-table base class. Cell set-up
 * and row height first ask whether the row's section is the last one, and cell set-up also asks a
 * process-wide query whether the cloud account is signed in. Rows that neither case claims go to
 * the base class.
 */
#include "KRApplicationSettingsUIBuilder.h"

#include "platform/ui/View.h"

#include "foundation/GBSystemVersion.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

using namespace platform::ui;

namespace {

std::function<bool()> &authorizedQuery()
{
    // Built on first use, so it exists whatever order static objects are initialised in.
    static std::function<bool()> query;
    return query;
}

} // namespace

void KRApplicationSettingsUIBuilder::setCloudAccountAuthorizedQuery(std::function<bool()> query)
{
    authorizedQuery() = std::move(query);
}

bool KRApplicationSettingsUIBuilder::isCloudAccountAuthorized()
{
    // Calling an empty std::function throws, so the emptiness test has to come first.
    return authorizedQuery() && authorizedQuery()();
}

bool KRApplicationSettingsUIBuilder::isLastSection(TableView *tableView, int section)
{
    if (!tableView)
        return false;
    const int sections = tableView->dataSource() ? tableView->dataSource()->numberOfSectionsInTableView(tableView)
                                                 : tableView->numberOfSections();
    // With 3 sections, section 2 is the last. Without the test for a positive count, section -1
    // would match an empty table.
    return sections > 0 && section == sections - 1;
}

void KRApplicationSettingsUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    const bool authorized = isCloudAccountAuthorized();
    // Tested before section 0: in a table with a single section, section 0 is also the last one
    // and gets the bold font.
    if (isLastSection(tableView, indexPath.section)) {
        cell->textLabel()->setFont(boldDefaultFontOfSize(20));
    } else if (indexPath.section == 0 && !authorized) {
        // The sign-in row styles itself.
    } else {
        KRGroupedTableViewUIBuilder::setupCell(cell, tableView, indexPath);
        if (!isTablet() && authorized && cell->detailTextLabel()) {
            cell->detailTextLabel()->setFont(defaultFontOfSize(14));
            cell->detailTextLabel()->setTextColor(linkTextColor());
        }
    }
    // Runs after the base set-up, so it replaces a background set there.
    cell->setBackgroundColor(Qt::transparent);
}

qreal KRApplicationSettingsUIBuilder::heightForRowAtIndexPath(const IndexPath &indexPath, TableView *tableView)
{
    if (isLastSection(tableView, indexPath.section))
        return 0;
    return KRGroupedTableViewUIBuilder::heightForRowAtIndexPath(indexPath, tableView);
}

qreal KRApplicationSettingsUIBuilder::headerViewTextInset()
{
    if (isTablet())
        return KRGroupedTableViewUIBuilder::headerViewTextInset();
    return GBSystemVersion::version() >= 70000 ? 15 : 20;
}

qreal KRApplicationSettingsUIBuilder::footerViewTextInset()
{
    return isTablet() ? KRGroupedTableViewUIBuilder::footerViewTextInset() : 52;
}
