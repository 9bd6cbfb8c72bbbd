#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"
#include "platform/NoteStoreTypes.h"

// The notes service's note and resource records as storage metadata. A note is a directory: its
// non-image resources are its children (its images belong to its rendered body).
class EvernoteNoteMetadata : public KRCloudStorageItemMetadata
{
public:
    explicit EvernoteNoteMetadata(platform::notes::Note note) : m_note(std::move(note)) { }

    const platform::notes::Note &note() const { return m_note; }

    bool isDirectory() const override { return true; }
    QString itemID() const override { return m_note.guid; }
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override;
    QString parentID() const override { return m_note.notebookGuid; }

private:
    const platform::notes::Note m_note;
};

class EvernoteResourceMetadata : public KRCloudStorageItemMetadata
{
public:
    explicit EvernoteResourceMetadata(platform::notes::Resource resource) : m_resource(std::move(resource)) { }

    const platform::notes::Resource &resource() const { return m_resource; }

    bool isDirectory() const override { return false; }
    QString itemID() const override { return m_resource.guid; }
    QString parentID() const override { return m_resource.noteGuid; }

private:
    const platform::notes::Resource m_resource;
};

using EvernoteNoteMetadataPtr = std::shared_ptr<EvernoteNoteMetadata>;
using EvernoteResourceMetadataPtr = std::shared_ptr<EvernoteResourceMetadata>;
