#pragma once

#include "BoxItem.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFile.h"

// A Box file: its metadata is the Box item of a listing.
class MPBoxCloudStorageFile : public MPCloudStorageFile
{
public:
    using MPCloudStorageFile::MPCloudStorageFile;

    BoxItemPtr boxFile() const { return std::dynamic_pointer_cast<BoxItem>(metadata()); }
    QString name() const override;
    // The size (-1 when the item has none) and the MIME type of the name's extension.
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
};
