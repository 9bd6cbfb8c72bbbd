/*
 * Moves from one reported listing to the next folder to list, with marks kept as properties on the
 * items themselves. Each callback asks nextItemForItem for a folder and starts its listing, whose
 * own callback takes the next step. An identifier on the folder handed out ties that later
 * callback to the current walk, and an error property keeps failed folders from being asked for
 * again.
 */
#include "KRCloudStorageBackgroundMetadataLoader.h"

#include "KRStorageItemEnumerator.h"

#include "foundation/StringExtension.h"

void KRCloudStorageBackgroundMetadataLoader::cloudStorageDidDownloadItem(MPCloudStorage *, const MPCloudStorageItemPtr &item)
{
    if (!item || !item->container())
        return;
    // A successful listing clears the failures below it, so walks visit those folders again.
    const std::unique_ptr<KRStorageItemEnumerator> walk = item->enumerator();
    while (const MPCloudStorageItemPtr each = walk->nextItem()) {
        if (each->container())
            each->setProperty(QVariant(), DownloadItemErrorKey);
    }
    if (const MPCloudStorageItemPtr next = nextItemForItem(item))
        next->downloadItem();
}

void KRCloudStorageBackgroundMetadataLoader::cloudStorageDidFailDownloadItem(
    MPCloudStorage *, const MPCloudStorageItemPtr &item, const platform::ErrorPtr &error)
{
    if (!item || !item->container())
        return;
    // Must be stored before the next step: without it shouldDownloadItem would pick this same
    // folder again for as long as it keeps failing.
    item->setProperty(QVariant::fromValue(error), DownloadItemErrorKey);
    if (const MPCloudStorageItemPtr next = nextItemForItem(item))
        next->downloadItem();
}

bool KRCloudStorageBackgroundMetadataLoader::shouldDownloadItem(const MPCloudStorageItemPtr &item) const
{
    return item && item->container() && !item->isDownloaded() && !item->propertyForKey(DownloadItemErrorKey).isValid();
}

MPCloudStorageItemPtr KRCloudStorageBackgroundMetadataLoader::nextItemForItem(const MPCloudStorageItemPtr &item)
{
    if (!item)
        return nullptr;
    const QVariant mark = item->propertyForKey(DownloadItemUUIDKey);
    // An item without a mark was not queued by this walk, so its listing starts a new one under a
    // fresh identifier.
    if (mark.isValid()) {
        if (mark.toString() != m_downloadItemUUID) {
            // A walk that a newer one replaced.
            item->setProperty(QVariant(), DownloadItemUUIDKey);
            return nullptr;
        }
    } else {
        m_downloadItemUUID = MPExtension::generateUUID();
    }
    item->setProperty(QVariant(), DownloadItemUUIDKey);

    if (shouldDownloadItem(item)) {
        item->setProperty(m_downloadItemUUID, DownloadItemUUIDKey);
        return item;
    }
    MPCloudStorageFolder *folder = item->container();
    if (folder && !item->propertyForKey(DownloadItemErrorKey).isValid()) {
        for (const MPCloudStorageItemPtr &child : folder->visibleChildren()) {
            if (shouldDownloadItem(child)) {
                child->setProperty(m_downloadItemUUID, DownloadItemUUIDKey);
                return child;
            }
        }
    }
    MPCloudStorageFolder *parent = item->parent();
    if (!parent)
        return nullptr;
    const MPCloudStorageItemPtr parentItem = parent->shared_from_this();
    // The mark makes the recursive call continue this walk at the parent instead of starting
    // another; the call then looks through the parent's remaining children.
    parentItem->setProperty(m_downloadItemUUID, DownloadItemUUIDKey);
    return nextItemForItem(parentItem);
}
