/*
 * Prepares new folder metadata before the base class receives it.
 */
#include "KRSkyDriveCloudStorageFolder.h"

bool KRSkyDriveCloudStorageFolder::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    const auto incoming = std::dynamic_pointer_cast<KRSkyDriveMetadata>(metadata);
    if (incoming) {
        const QDateTime newTime = incoming->lastModificationTime();
        const QDateTime oldTime = lastModificationTime();
        // Both times must be valid, so a listing reply without "updated_time" marks nothing.
        if (isDownloaded() && newTime.isValid() && oldTime.isValid() && newTime != oldTime)
            setNeedsUpdate(true);
        // Merging fills the incoming object, so the base class gets the complete one.
        if (const KRSkyDriveMetadataPtr current = skyDriveMetadata())
            incoming->mergeWithMetadata(*current);
    }
    return MPCloudStorageFolder::updateWithMetadata(metadata, error);
}
