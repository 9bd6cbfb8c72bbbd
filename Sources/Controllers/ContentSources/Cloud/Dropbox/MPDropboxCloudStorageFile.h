#pragma once

#include "DropboxMetadata.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFile.h"

// A Dropbox file: its metadata is the client's record.
class MPDropboxCloudStorageFile : public MPCloudStorageFile
{
public:
    using MPCloudStorageFile::MPCloudStorageFile;

    DropboxMetadataPtr dropboxMetadata() const { return std::dynamic_pointer_cast<DropboxMetadata>(metadata()); }
    QUrl URL() const override;
    QString name() const override;
    // The size of the record's bytes (-1 without) and the MIME type of its path's extension.
    bool updateWithMetadata(
        const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
};
