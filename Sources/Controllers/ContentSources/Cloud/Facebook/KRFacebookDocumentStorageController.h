#pragma once

#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"

// The album list of the social network's storage: one row per album with its cover; no multiple
// selection. A tap on an album opens its photo grid.
class KRFacebookDocumentStorageController : public KRDocumentStorageController
{
    Q_OBJECT

public:
    using KRDocumentStorageController::KRDocumentStorageController;

    // The grid for an album, the album list for the storage's root, null for anything else.
    static std::shared_ptr<KRDocumentStorageController> controllerForCloudStorageItem(const MPCloudStorageItemPtr &item);

    bool isMultipleSelectionSupported() const override { return false; }
    KRStorageTableViewCell *makeCell() override;
    void viewDidLoad() override;
    std::optional<qreal> heightForRowAtIndexPath(
        platform::ui::TableView *tableView, const platform::ui::IndexPath &indexPath) override;
};
