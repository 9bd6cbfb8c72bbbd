/*
 * Takes a Box file's name, size and MIME type from the Box item in its metadata, with the base
 * class's name as the fallback.
 */
#include "MPBoxCloudStorageFile.h"

#include "foundation/MIMETypeStringExtension.h"

QString MPBoxCloudStorageFile::name() const
{
    const BoxItemPtr item = boxFile();
    return item ? item->name() : MPCloudStorageFile::name();
}

bool MPBoxCloudStorageFile::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    // Runs first: boxFile() and name() below read metadata(), not the argument.
    if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
        return false;
    const BoxItemPtr item = boxFile();
    const std::optional<quint64> size = item ? item->size() : std::nullopt;
    setSize(size ? static_cast<qint64>(*size) : -1);
    setMIMEType(MPMIMETypeStringExtension::MIMETypeFromPathExtension(name()));
    return true;
}
