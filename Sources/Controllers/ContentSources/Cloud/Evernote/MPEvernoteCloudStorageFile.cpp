/*
 * Presents a note's attachment as a downloadable file backed by the resource record in its
 * metadata. The file-name check guards both creation and later updates, so a nameless resource is
 * refused by either path. The accessors read the current metadata at each call, and the storage
 * uses resource() to build the download.
 */
#include "MPEvernoteCloudStorageFile.h"

#include "EvernoteMetadata.h"

#include "foundation/MIMETypeStringExtension.h"

namespace {

bool evernoteResourceHasFileName(const platform::notes::Resource &resource)
{
    return resource.attributes && resource.attributes->fileName && !resource.attributes->fileName->isEmpty();
}

} // namespace

std::shared_ptr<MPEvernoteCloudStorageFile> MPEvernoteCloudStorageFile::fileForResource(
    const platform::notes::Resource &resource, const MPCloudStorageProxyPtr &storage)
{
    if (!evernoteResourceHasFileName(resource))
        return nullptr;
    return MPCloudStorageItem::itemWithMetadata<MPEvernoteCloudStorageFile>(
        std::make_shared<EvernoteResourceMetadata>(resource), storage);
}

std::optional<platform::notes::Resource> MPEvernoteCloudStorageFile::resource() const
{
    // Empty when the metadata is missing or of another kind.
    const auto record = std::dynamic_pointer_cast<EvernoteResourceMetadata>(metadata());
    return record ? std::optional(record->resource()) : std::nullopt;
}

QString MPEvernoteCloudStorageFile::name() const
{
    const auto record = std::dynamic_pointer_cast<EvernoteResourceMetadata>(metadata());
    return record && evernoteResourceHasFileName(record->resource()) ? *record->resource().attributes->fileName
                                                                     : MPCloudStorageFile::name();
}

bool MPEvernoteCloudStorageFile::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    const auto record = std::dynamic_pointer_cast<EvernoteResourceMetadata>(metadata);
    // Refused before the base class sees it, so the item keeps its previous metadata.
    if (!record || !evernoteResourceHasFileName(record->resource()))
        return false;
    if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
        return false;
    setMIMEType(MPMIMETypeStringExtension::MIMETypeFromPathExtension(*record->resource().attributes->fileName));
    // A size of -1 stands for unknown, which keeps it apart from an empty attachment of size 0.
    setSize(record->resource().data.size.value_or(-1));
    return true;
}
