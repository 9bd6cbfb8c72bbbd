#pragma once

#include "KRSkyDriveMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFolder.h"

// A OneDrive folder, listed at its id followed by "/files".
class KRSkyDriveCloudStorageFolder : public MPCloudStorageFolder
{
public:
    using MPCloudStorageFolder::MPCloudStorageFolder;

    KRSkyDriveMetadataPtr skyDriveMetadata() const { return std::dynamic_pointer_cast<KRSkyDriveMetadata>(metadata()); }
    QString name() const override
    {
        const KRSkyDriveMetadataPtr record = skyDriveMetadata();
        return record ? record->name() : MPCloudStorageFolder::name();
    }
    // Null when there is no id.
    QString filesPath() const
    {
        const KRSkyDriveMetadataPtr record = skyDriveMetadata();
        return record && !record->itemID().isEmpty() ? record->itemID() + QStringLiteral("/files") : QString();
    }
    // Marks the folder for an update when its modification time changed, and keeps its own
    // entries under a listing reply that carries only "data".
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
};
