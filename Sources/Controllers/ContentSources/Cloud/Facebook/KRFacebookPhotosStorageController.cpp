/*
 * Lays the storage items of the base controller out as a grid on top of an ordinary table. Each
 * table row stands for a slice of documentStorageTableViewItems(), cut by
 * storageTableViewItemsForRow() and handed to a reusable cell. Taps come back through
 * facebookPhotosTableViewCell(), which either toggles the photo or opens its preview, depending on
 * multipleSelectionMode(). Changes to items or to the mode reload the whole table.
 */
#include "KRFacebookPhotosStorageController.h"

#include "KRFacebookCloudStoragePhotosFile.h"
#include "KRFacebookContentPreviewDocumentInfo.h"

#include "platform/ui/TableView.h"

void KRFacebookPhotosStorageController::viewDidLoad()
{
    KRDocumentStorageController::viewDidLoad();
    if (platform::ui::TableView *table = tableView()) {
        table->setRowHeight(80.0);
        table->setSeparatorStyle(platform::ui::TableView::SeparatorStyle::None);
    }
}

KRDocumentStorageTableViewItemPtr KRFacebookPhotosStorageController::storageTableViewItemForStorageItem(
    const MPCloudStorageItem *item)
{
    for (const KRDocumentStorageTableViewItemPtr &row : documentStorageTableViewItems()) {
        // Compared by address, so only the very object a row wraps is found.
        if (row->storageItem().get() == item)
            return row;
    }
    return nullptr;
}

QList<KRDocumentStorageTableViewItemPtr> KRFacebookPhotosStorageController::storageTableViewItemsForRow(int row)
{
    const QList<KRDocumentStorageTableViewItemPtr> &items = documentStorageTableViewItems();
    const qsizetype perRow = numberOfStorageItemsPerRow();
    // With 10 items and 4 a row, row 2 starts at 8 and takes min(12, 10) - 8 = 2 items; row 3
    // would start at 12 and gets an empty list. A negative row counts as row 0.
    const qsizetype first = qsizetype(qMax(0, row)) * perRow;
    if (first >= items.size())
        return {};
    return items.mid(first, qMin(first + perRow, items.size()) - first);
}

int KRFacebookPhotosStorageController::numberOfRowsInSection(platform::ui::TableView *, int section)
{
    if (section != 0)
        return 0;
    const qsizetype count = documentStorageTableViewItems().size();
    const qsizetype perRow = numberOfStorageItemsPerRow();
    // A partly filled last row counts as a full one: 10 items at 4 a row give 2 + 1 = 3 rows.
    return int(count / perRow + (count % perRow ? 1 : 0));
}

platform::ui::TableViewCell *KRFacebookPhotosStorageController::cellForRowAtIndexPath(
    platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath)
{
    if (indexPath.section != 0)
        return nullptr;
    auto *cell = dynamic_cast<KRFacebookPhotosTableViewCell *>(
        tableView->dequeueReusableCellWithIdentifier(KRFacebookPhotosTableViewCell::CellIdentifier));
    // Settings that are the same for every row are made once, with the cell; those below are set
    // on each use, since a reused cell may come from another row.
    if (!cell) {
        cell = new KRFacebookPhotosTableViewCell(platform::ui::TableViewCell::Style::Default);
        cell->setDelegate(this);
        cell->setAllowedNumberOfItems(numberOfStorageItemsPerRow());
        cell->setBackgroundColor(Qt::transparent);
    }
    cell->setContentInsets(cellContentInsets(indexPath.row));
    // This has to come before the items are set, because the cell shows check marks according to
    // this flag.
    cell->setShowSelection(multipleSelectionMode());
    cell->updateWithTableViewItems(storageTableViewItemsForRow(indexPath.row));
    return cell;
}

std::optional<qreal> KRFacebookPhotosStorageController::heightForRowAtIndexPath(
    platform::ui::TableView *, const platform::ui::IndexPath &)
{
    return 80.0;
}

void KRFacebookPhotosStorageController::reloadGrid()
{
    // The view is checked first, so an update that arrives before it is loaded does not touch the
    // table; the rows are then read when the table first asks for them.
    if (platform::ui::TableView *table = isViewLoaded() ? tableView() : nullptr)
        table->reloadData();
}

void KRFacebookPhotosStorageController::storageItemDidUpdate(MPCloudStorageItem *)
{
    reloadGrid();
}

void KRFacebookPhotosStorageController::cancelMultipleSelection()
{
    KRDocumentStorageController::cancelMultipleSelection();
    // The visible cells got the choosing mode when they were made up, so they are filled again
    // after the base class has changed its state.
    reloadGrid();
}

KRDocumentInfoPtr KRFacebookPhotosStorageController::contentPreviewDocumentInfoForFile(const MPCloudStorageFilePtr &file)
{
    return std::make_shared<KRFacebookContentPreviewDocumentInfo>(file);
}

void KRFacebookPhotosStorageController::facebookPhotosTableViewCell(
    KRFacebookPhotosTableViewCell *cell, const std::shared_ptr<KRFacebookCloudStoragePhotosFile> &file)
{
    const KRDocumentStorageTableViewItemPtr item = storageTableViewItemForStorageItem(file.get());
    // The item list may have changed since the cell was filled, so a photo that is no longer
    // listed is ignored.
    if (!item)
        return;
    // While choosing, a tap toggles the photo and refreshes just its cell; nothing is opened.
    if (multipleSelectionMode()) {
        item->setSelected(!item->isSelected());
        cell->updateWithTableViewItem(*item);
        setupNavigationItemButtons();
        return;
    }
    // A second tap on the photo that is already selected does not present its preview again.
    if (item->isEqual(selectedTableViewItem().get()))
        return;
    setSelectedTableViewItem(item);
    if (auto preview = contentViewControllerForTableViewItems({ item })) {
        if (presentation())
            presentation()->presentPreviewController(preview, this);
    }
}
