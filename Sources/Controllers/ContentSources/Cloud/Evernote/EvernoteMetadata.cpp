/*
 * Builds a note's children afresh on each call; a note with images only answers an empty list, not
 * nullopt.
 */
#include "EvernoteMetadata.h"

std::optional<QList<KRCloudStorageItemMetadataPtr>> EvernoteNoteMetadata::childrenMetadata() const
{
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const platform::notes::Resource &resource : m_note.resources)
        if (!resource.mime.startsWith(QLatin1String("image/")))
            children.append(std::make_shared<EvernoteResourceMetadata>(resource));
    return children;
}
