/*
 * Reads a Box folder's item, collections and name out of its metadata. The accessors cast the
 * metadata afresh on each call, so metadata that is absent or of another type gives null or
 * nullopt instead of a failure, and name() then falls back.
 */
#pragma once

#include "KRBoxFolderMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFolder.h"

// A Box folder: its metadata is a KRBoxFolderMetadata.
class MPBoxCloudStorageFolder : public MPCloudStorageFolder
{
public:
    using MPCloudStorageFolder::MPCloudStorageFolder;

    KRBoxFolderMetadataPtr folderMetadata() const { return std::dynamic_pointer_cast<KRBoxFolderMetadata>(metadata()); }
    BoxItemPtr boxFolder() const
    {
        const KRBoxFolderMetadataPtr folder = folderMetadata();
        return folder ? folder->folder() : nullptr;
    }
    // Nullopt also covers a folder without KRBoxFolderMetadata, so callers have one case to check.
    std::optional<QList<QJsonObject>> boxCollections() const
    {
        const KRBoxFolderMetadataPtr folder = folderMetadata();
        return folder ? folder->collections() : std::nullopt;
    }
    // Nothing for the root until its first listing arrives.
    QString name() const override
    {
        const BoxItemPtr folder = boxFolder();
        if (folder)
            return folder->name();
        return isStorageRootItem() ? QString() : MPCloudStorageFolder::name();
    }
};
