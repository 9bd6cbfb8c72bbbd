#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFile.h"
#include "platform/NoteStoreTypes.h"

// A note's attachment: one of its resources that carries a file name.
class MPEvernoteCloudStorageFile : public MPCloudStorageFile
{
public:
    using MPCloudStorageFile::MPCloudStorageFile;

    // Null unless the resource has attributes with a file name.
    static std::shared_ptr<MPEvernoteCloudStorageFile> fileForResource(
        const platform::notes::Resource &resource, const MPCloudStorageProxyPtr &storage);

    std::optional<platform::notes::Resource> resource() const;
    QString name() const override;
    // Takes the MIME type from the file name's extension and the size from the resource's data.
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
};
