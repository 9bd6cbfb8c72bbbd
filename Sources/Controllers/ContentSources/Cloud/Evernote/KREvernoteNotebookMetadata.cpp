/*
 * Wraps each listed note in its own metadata, keeping "not listed yet" (unset) apart from "no
 * notes" (an empty list).
 */
#include "KREvernoteNotebookMetadata.h"

#include "EvernoteMetadata.h"

std::optional<QList<KRCloudStorageItemMetadataPtr>> KREvernoteNotebookMetadata::childrenMetadata() const
{
    if (!m_noteList)
        return std::nullopt;
    QList<KRCloudStorageItemMetadataPtr> children;
    for (const platform::notes::Note &note : m_noteList->notes)
        children.append(std::make_shared<EvernoteNoteMetadata>(note));
    return children;
}
