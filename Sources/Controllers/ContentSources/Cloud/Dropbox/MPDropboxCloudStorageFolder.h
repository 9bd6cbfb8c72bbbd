#pragma once

#include "DropboxMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFolder.h"

// A Dropbox folder: its metadata is the client's record.
class MPDropboxCloudStorageFolder : public MPCloudStorageFolder
{
public:
    using MPCloudStorageFolder::MPCloudStorageFolder;

    DropboxMetadataPtr dropboxMetadata() const { return std::dynamic_pointer_cast<DropboxMetadata>(metadata()); }
    QUrl URL() const override;
    // Nothing for the root, which the storage's name stands for.
    QString name() const override;
};
