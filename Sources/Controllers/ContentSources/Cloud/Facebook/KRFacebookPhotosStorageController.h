/*
 * Declares the grid controller, which is both the table's source of rows and the delegate of its
 * cells. A subclass can change the number of photos in a row and the insets of a cell; the row
 * count, the slices and the widths in the cells all follow from these.
 */
#pragma once

#include "KRFacebookPhotosTableViewCell.h"

#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"

// The photos of one album as a grid of numberOfStorageItemsPerRow() photos a row. Rows are never
// selected; the cells report taps on their photos.
class KRFacebookPhotosStorageController : public KRDocumentStorageController, public KRFacebookPhotosTableViewCellDelegate
{
    Q_OBJECT

public:
    using KRDocumentStorageController::KRDocumentStorageController;

    // Must be at least 1, as the row count is divided by it. A cell reads it once when made, so
    // the value should not change while cells are in use.
    virtual unsigned numberOfStorageItemsPerRow() const { return 4; }
    // Null when no row wraps the item.
    KRDocumentStorageTableViewItemPtr storageTableViewItemForStorageItem(const MPCloudStorageItem *item);
    // Shorter than a full row at the end of the list, empty past it.
    QList<KRDocumentStorageTableViewItemPtr> storageTableViewItemsForRow(int row);

    void viewDidLoad() override;
    int numberOfRowsInSection(platform::ui::TableView *, int section) override;
    platform::ui::TableViewCell *cellForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
    // An empty result refuses the selection, leaving taps to the recognizers of the cell.
    std::optional<platform::ui::IndexPath> willSelectRowAtIndexPath(
        platform::ui::TableView *, const platform::ui::IndexPath &) override
    {
        return std::nullopt;
    }
    void storageItemDidUpdate(MPCloudStorageItem *item) override;
    void cancelMultipleSelection() override;
    KRDocumentInfoPtr contentPreviewDocumentInfoForFile(const MPCloudStorageFilePtr &file) override;

    void facebookPhotosTableViewCell(
        KRFacebookPhotosTableViewCell *cell, const std::shared_ptr<KRFacebookCloudStoragePhotosFile> &file) override;

protected:
    // The per-row insets of a cell; none on phones.
    virtual platform::ui::EdgeInsets cellContentInsets(int) const { return {}; }
    void reloadGrid();
};
