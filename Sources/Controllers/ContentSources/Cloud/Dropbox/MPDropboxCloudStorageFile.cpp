/*
 * Answers a Dropbox file's address, name, size and MIME type from its metadata record, and falls
 * back on the base class for the first two when there is no such record.
 */
#include "MPDropboxCloudStorageFile.h"

#include "foundation/MIMETypeStringExtension.h"

QUrl MPDropboxCloudStorageFile::URL() const
{
    const DropboxMetadataPtr record = dropboxMetadata();
    return record ? record->URL() : MPCloudStorageFile::URL();
}

QString MPDropboxCloudStorageFile::name() const
{
    const DropboxMetadataPtr record = dropboxMetadata();
    return record ? record->filename() : MPCloudStorageFile::name();
}

bool MPDropboxCloudStorageFile::updateWithMetadata(
    const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    // dropboxMetadata() reads metadata(), so the size and type are taken only once the base has
    // accepted the update.
    if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
        return false;
    const DropboxMetadataPtr record = dropboxMetadata();
    setSize(record ? record->totalBytes() : -1);
    setMIMEType(record ? MPMIMETypeStringExtension::MIMETypeFromPathExtension(record->path()) : QString());
    return true;
}
