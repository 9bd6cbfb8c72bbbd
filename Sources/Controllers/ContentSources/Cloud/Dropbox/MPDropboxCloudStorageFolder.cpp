/*
 * Takes a folder's address and name from its Dropbox record, or from the base class without one.
 */
#include "MPDropboxCloudStorageFolder.h"

QUrl MPDropboxCloudStorageFolder::URL() const
{
    const DropboxMetadataPtr record = dropboxMetadata();
    return record ? record->URL() : MPCloudStorageFolder::URL();
}

QString MPDropboxCloudStorageFolder::name() const
{
    // Asked before the record, so the root stays nameless even when it has one.
    if (isStorageRootItem())
        return {};
    const DropboxMetadataPtr record = dropboxMetadata();
    return record ? record->filename() : MPCloudStorageFolder::name();
}
