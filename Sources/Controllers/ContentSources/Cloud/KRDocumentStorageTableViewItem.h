#pragma once

#include "MPCloudStorageItem.h"

#include <memory>

class KRDocumentStorageTableViewItem;
using KRDocumentStorageTableViewItemPtr = std::shared_ptr<KRDocumentStorageTableViewItem>;

// A folder browser's row: one storage item and whether it is chosen.
class KRDocumentStorageTableViewItem
{
public:
    explicit KRDocumentStorageTableViewItem(const MPCloudStorageItemPtr &storageItem);
    virtual ~KRDocumentStorageTableViewItem() = default;

    const MPCloudStorageItemPtr &storageItem() const { return m_storageItem; }
    QImage thumbnail() const;
    virtual unsigned numberOfDocuments() const { return 1; }
    // Not a folder.
    bool isDocument() const;
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected) { m_selected = selected; }
    // Rows of the same storage item are equal.
    bool isEqual(const KRDocumentStorageTableViewItem *other) const;

private:
    MPCloudStorageItemPtr m_storageItem;
    bool m_selected = false;
};
