/*
 * Gives a cloud folder typed access to its Drive record and takes the folder's name from it. Each
 * accessor starts again from metadata(), so no copy here can go stale.
 */
#pragma once

#include "KRGoogleDocsMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFolder.h"

// A Drive folder: its metadata is a KRGoogleDocsMetadata; the root's is one without a record.
class MPGoogleDocsCloudStorageFolder : public MPCloudStorageFolder
{
public:
    using MPCloudStorageFolder::MPCloudStorageFolder;

    KRGoogleDocsMetadataPtr googleDocsMetadata() const
    {
        // Null when the metadata is absent or of another class.
        return std::dynamic_pointer_cast<KRGoogleDocsMetadata>(metadata());
    }
    std::optional<QJsonObject> driveFile() const
    {
        const KRGoogleDocsMetadataPtr record = googleDocsMetadata();
        return record ? record->driveFile() : std::nullopt;
    }
    QString name() const override
    {
        const KRGoogleDocsMetadataPtr record = googleDocsMetadata();
        // The root has no record, so its name is the base class's.
        return record && record->driveFile() ? record->title() : MPCloudStorageFolder::name();
    }
};
