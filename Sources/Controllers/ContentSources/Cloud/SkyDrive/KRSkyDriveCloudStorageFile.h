#pragma once

#include "KRSkyDriveMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFile.h"

// A OneDrive file, downloaded from its id followed by "/content".
class KRSkyDriveCloudStorageFile : public MPCloudStorageFile
{
public:
    using MPCloudStorageFile::MPCloudStorageFile;

    KRSkyDriveMetadataPtr skyDriveMetadata() const { return std::dynamic_pointer_cast<KRSkyDriveMetadata>(metadata()); }
    QString name() const override
    {
        const KRSkyDriveMetadataPtr record = skyDriveMetadata();
        return record ? record->name() : MPCloudStorageFile::name();
    }
    QString downloadPath() const
    {
        const KRSkyDriveMetadataPtr record = skyDriveMetadata();
        return record && !record->itemID().isEmpty() ? record->itemID() + QStringLiteral("/content") : QString();
    }
    // The size ("size"; -1 when missing or 0) and the MIME type of the name's extension.
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
};
