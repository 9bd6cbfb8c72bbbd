/*
 * Builds the root, notebook and note folders and lets the last two read their names and records
 * from the metadata they hold. Each accessor casts that metadata to its own kind, so a later
 * updateWithMetadata shows up without any copy to refresh. The storage uses notebook() and note()
 * to decide how a folder is listed.
 */
#include "MPEvernoteCloudStorageFolder.h"

#include "EvernoteMetadata.h"
#include "KREvernoteNotebookMetadata.h"

std::shared_ptr<KREvernoteCloudStorageRootFolder> MPEvernoteCloudStorageFolder::rootFolderWithStorage(
    const MPCloudStorageProxyPtr &storage)
{
    return std::make_shared<KREvernoteCloudStorageRootFolder>(storage);
}

std::shared_ptr<KREvernoteCloudStorageNotebookFolder> MPEvernoteCloudStorageFolder::folderForNotebook(
    const platform::notes::Notebook &notebook, const MPCloudStorageProxyPtr &storage)
{
    return std::make_shared<KREvernoteCloudStorageNotebookFolder>(notebook, storage);
}

std::shared_ptr<KREvernoteCloudStorageNoteFolder> MPEvernoteCloudStorageFolder::folderForNote(
    const platform::notes::Note &note, const MPCloudStorageProxyPtr &storage)
{
    return std::make_shared<KREvernoteCloudStorageNoteFolder>(note, storage);
}

KREvernoteCloudStorageNotebookFolder::KREvernoteCloudStorageNotebookFolder(
    const platform::notes::Notebook &notebook, const MPCloudStorageProxyPtr &storage)
    : MPEvernoteCloudStorageFolder(storage)
{
    // Only the notebook record is known here; the notes arrive later, when the storage applies a
    // finished listing.
    updateWithMetadata(std::make_shared<KREvernoteNotebookMetadata>(notebook));
    cancelUpdateNotification();
}

QString KREvernoteCloudStorageNotebookFolder::name() const
{
    const auto record = std::dynamic_pointer_cast<KREvernoteNotebookMetadata>(metadata());
    return record ? record->notebook().name : MPEvernoteCloudStorageFolder::name();
}

std::optional<platform::notes::Notebook> KREvernoteCloudStorageNotebookFolder::notebook() const
{
    const auto record = std::dynamic_pointer_cast<KREvernoteNotebookMetadata>(metadata());
    // Empty without a notebook record, as the cast yields null.
    return record ? std::optional(record->notebook()) : std::nullopt;
}

KREvernoteCloudStorageNoteFolder::KREvernoteCloudStorageNoteFolder(
    const platform::notes::Note &note, const MPCloudStorageProxyPtr &storage)
    : MPEvernoteCloudStorageFolder(storage)
{
    updateWithMetadata(std::make_shared<EvernoteNoteMetadata>(note));
    // Setting the initial record is part of construction, so no update is announced for it.
    cancelUpdateNotification();
}

QString KREvernoteCloudStorageNoteFolder::name() const
{
    const auto record = std::dynamic_pointer_cast<EvernoteNoteMetadata>(metadata());
    return record ? record->note().title : MPEvernoteCloudStorageFolder::name();
}

std::optional<platform::notes::Note> KREvernoteCloudStorageNoteFolder::note() const
{
    const auto record = std::dynamic_pointer_cast<EvernoteNoteMetadata>(metadata());
    // A non-empty result makes the storage complete a listing at once, without asking the service.
    return record ? std::optional(record->note()) : std::nullopt;
}
