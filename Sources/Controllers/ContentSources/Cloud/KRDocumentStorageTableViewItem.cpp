/*
 * Answers a row's questions from its storage item and tolerates a null one: such a row has no
 * thumbnail, counts as a document and equals another row without an item.
 */
#include "KRDocumentStorageTableViewItem.h"

KRDocumentStorageTableViewItem::KRDocumentStorageTableViewItem(const MPCloudStorageItemPtr &storageItem)
    : m_storageItem(storageItem)
{ }

QImage KRDocumentStorageTableViewItem::thumbnail() const
{
    return m_storageItem ? m_storageItem->thumbnail() : QImage();
}

bool KRDocumentStorageTableViewItem::isDocument() const
{
    return !m_storageItem || !m_storageItem->container();
}

bool KRDocumentStorageTableViewItem::isEqual(const KRDocumentStorageTableViewItem *other) const
{
    return other && other->m_storageItem == m_storageItem;
}
