/*
 * Installs the look of the mailboxes screen and draws the phone's rows. install makes a builder
 * for the current device and gives it to the shared UI manager under the controller's meta-object;
 * the table and cell methods then apply the dark colours and the row backgrounds.
 */
#include "KREmailBoxesUIBuilder.h"

#include "KREmailBoxesViewController.h"

#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/MPUIManager.h"
#include "foundation/GBSystemVersion.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

void KREmailBoxesUIBuilder::install()
{
    // The static runs its registration on the first call only, and before a builder is made below.
    // The builder itself is made anew on each call.
    static const bool twinRegistered = [] {
        KRUIBuilder::registerBuilderClass(
            QStringLiteral("KRiPadEmailBoxesUIBuilder"), [] { return std::make_shared<KRiPadEmailBoxesUIBuilder>(); });
        return true;
    }();
    (void)twinRegistered;
    MPUIManager::sharedManager().setUIBuilder(
        KRUIBuilder::initForDeviceIdiom<KREmailBoxesUIBuilder>(KRUIBuilder::currentDeviceIdiom()),
        &KREmailBoxesViewController::staticMetaObject);
}

void KREmailBoxesUIBuilder::setupTableView(TableView *tableView)
{
    KRUIBuilder::setupTableView(tableView);
    if (!tableView)
        return;
    tableView->setBackgroundColor(QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f));
    tableView->setSeparatorStyle(TableView::SeparatorStyle::None);
    tableView->setRowHeight(45);
}

void KREmailBoxesUIBuilder::setupCell(TableViewCell *cell, TableView *tableView, const IndexPath &indexPath)
{
    if (!cell)
        return;
    cell->setBackgroundColor(Qt::transparent);
    // The last row has no bottom line: with 5 rows, row 4 gives 4 + 1 >= 5 and width 0, row 3
    // gives width 1. Without a table no row counts as last.
    const bool lastRow = tableView && indexPath.row + 1 >= tableView->numberOfRowsInSection(indexPath.section);
    const qreal bottom = lastRow ? 0 : 1;
    const QColor border = QColor::fromRgbF(0.24f, 0.24f, 0.24f, 1.0f);
    auto makeBackground = [&](const QColor &fill, qreal bottomWidth) {
        auto *holder = new View(cell->bounds());
        auto *band = new KRCellBackgroundView(holder->bounds());
        // The band follows its holder when the cell is resized after this call.
        band->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
        band->setColor(fill);
        band->setBorderColor(border);
        band->setBorderInsets(EdgeInsets(8, 0, 8, 0));
        band->setBorderWidth(EdgeInsets(0, 0, 0, bottomWidth));
        holder->addSubview(band);
        return holder;
    };
    cell->setBackgroundView(makeBackground(QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f), bottom));
    // From version value 70000 on, a selected row's line is 2 wide instead of 1; the last row
    // stays at 0.
    const qreal selectedBottom = bottom != 0 && GBSystemVersion::version() >= 70000 ? bottom + 1 : bottom;
    cell->setSelectedBackgroundView(makeBackground(QColor::fromRgbF(0.23f, 0.58f, 0.84f, 1.0f), selectedBottom));
}
