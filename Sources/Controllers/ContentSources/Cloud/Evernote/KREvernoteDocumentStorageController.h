#pragma once

#include "Sources/Controllers/ContentSources/Cloud/KRDocumentStorageController.h"

// A notes storage row: the note's body and its attachment files.
class KREvernoteDocumentStorageTableViewItem : public KRDocumentStorageTableViewItem
{
public:
    using KRDocumentStorageTableViewItem::KRDocumentStorageTableViewItem;
    unsigned numberOfDocuments() const override;
};

// The folder browser of the notes storage: notes show their number of attachments and open on
// the note screen; several notes go to the preview with their attachments.
class KREvernoteDocumentStorageController : public KRDocumentStorageController
{
    Q_OBJECT

public:
    using KRDocumentStorageController::KRDocumentStorageController;

    void viewDidAppear(bool animated) override;
    bool isMultipleSelectionSupported() const override { return false; }
    KRDocumentStorageTableViewItemPtr makeTableViewItem(const MPCloudStorageItemPtr &item) override;
    void updateCell(KRStorageTableViewCell *cell, const KRDocumentStorageTableViewItem &item) override;
    std::shared_ptr<platform::ui::ViewController> contentViewControllerForTableViewItems(
        const QList<KRDocumentStorageTableViewItemPtr> &items) override;
};
