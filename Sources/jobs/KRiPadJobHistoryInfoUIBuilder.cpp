/*
 * Styles the job detail screens on tablets and installs itself there through a maker function that
 * runs during static initialisation. Calls for tables, cells, headers and labels go to one grouped
 * builder, while the holder background and the button font are set directly. Each forwarded call
 * goes through groupedUIBuilder(), so no set-up call is needed first.
 */
#include "KRiPadJobHistoryInfoUIBuilder.h"

#include "KRInterfaceConditions.h"
#include "KRPrintJobHistoryInfoViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

namespace {

// The detail screens take this builder on tablets.
const bool tabletJobInfoBuilderInstalled = [] {
    KRPrintJobHistoryInfoViewController::setTabletUIBuilderMaker(
        [] { return std::make_shared<KRiPadJobHistoryInfoUIBuilder>(); });
    return true;
}();

} // namespace

KRiPadJobHistoryGroupedTableViewUIBuilder *KRiPadJobHistoryInfoUIBuilder::groupedUIBuilder()
{
    // Only marks the constant as used; it does nothing at run time.
    Q_UNUSED(tabletJobInfoBuilderInstalled);
    // Created by the first call that needs it; later calls return the same object.
    if (!m_groupedUIBuilder)
        m_groupedUIBuilder = std::make_unique<KRiPadJobHistoryGroupedTableViewUIBuilder>();
    return m_groupedUIBuilder.get();
}

void KRiPadJobHistoryInfoUIBuilder::setupHolderView(View *view)
{
    if (view)
        view->setBackgroundColor(grey(250));
}

void KRiPadJobHistoryInfoUIBuilder::setupButton(Button *button, int style)
{
    KRiPadUIBuilder::setupButton(button, style);
    // Keeps the point size the title has after the base setup and changes only the typeface to the
    // bold list font.
    if (button && button->titleLabel())
        button->titleLabel()->setFont(boldListFontOfSize(Font::pointSize(button->titleLabel()->font())));
}

void KRiPadJobHistoryInfoUIBuilder::setupTableView(TableView *tableView)
{
    groupedUIBuilder()->setupTableView(tableView);
}

void KRiPadJobHistoryInfoUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    groupedUIBuilder()->setupCell(cell, tableView, indexPath);
}

View *KRiPadJobHistoryInfoUIBuilder::headerForSection(int section, TableView *tableView)
{
    return groupedUIBuilder()->headerForSection(section, tableView);
}

qreal KRiPadJobHistoryInfoUIBuilder::heightForRowAtIndexPath(const IndexPath &indexPath, TableView *tableView)
{
    // The grouped builder does not override this method itself, so the answer is the one it
    // inherits.
    return groupedUIBuilder()->heightForRowAtIndexPath(indexPath, tableView);
}

void KRiPadJobHistoryInfoUIBuilder::setupLabel(Label *label)
{
    groupedUIBuilder()->setupLabel(label);
}

qreal KRiPadJobHistoryInfoUIBuilder::headerViewTextInset()
{
    return groupedUIBuilder()->headerViewTextInset();
}

qreal KRiPadJobHistoryInfoUIBuilder::headerHeightForSection(int section, TableView *tableView)
{
    return groupedUIBuilder()->headerHeightForSection(section, tableView);
}
