/*
 * Takes a file's size and MIME type from its metadata once the base class has accepted the update.
 */
#include "KRSkyDriveCloudStorageFile.h"

#include "foundation/MIMETypeStringExtension.h"

bool KRSkyDriveCloudStorageFile::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
        return false;
    const KRSkyDriveMetadataPtr record = skyDriveMetadata();
    const QJsonValue size = record ? record->rawObject().value(QStringLiteral("size")) : QJsonValue();
    const qint64 bytes = size.isDouble() ? size.toInteger() : 0;
    // A size of 2048 is kept; 0, a negative number or a non-number becomes -1.
    setSize(bytes > 0 ? bytes : -1);
    setMIMEType(MPMIMETypeStringExtension::MIMETypeFromPathExtension(name()));
    return true;
}
