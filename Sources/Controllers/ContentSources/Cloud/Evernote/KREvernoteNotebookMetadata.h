/*
 * Presents a notebook to the storage as a folder directly below the root. Both records are
 * constant, so a notebook that gets listed needs a new object that carries its notes.
 */
#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageProtocols.h"
#include "platform/NoteStoreTypes.h"

// A notebook and, once listed, its notes.
class KREvernoteNotebookMetadata : public KRCloudStorageItemMetadata
{
public:
    explicit KREvernoteNotebookMetadata(platform::notes::Notebook notebook,
        std::optional<platform::notes::NoteList> noteList = std::nullopt)
        : m_notebook(std::move(notebook))
        , m_noteList(std::move(noteList))
    { }

    const platform::notes::Notebook &notebook() const { return m_notebook; }
    // Unset for a notebook known only from the root's listing.
    const std::optional<platform::notes::NoteList> &noteList() const { return m_noteList; }

    bool isDirectory() const override { return true; }
    QString itemID() const override { return m_notebook.guid; }
    // The note list's notes; nothing before the notebook was listed.
    std::optional<QList<KRCloudStorageItemMetadataPtr>> childrenMetadata() const override;
    // Has to equal the itemID() of KREvernoteRootMetadata, or notebooks would name a parent that
    // does not exist.
    QString parentID() const override { return QStringLiteral("root"); }

private:
    const platform::notes::Notebook m_notebook;
    const std::optional<platform::notes::NoteList> m_noteList;
};

using KREvernoteNotebookMetadataPtr = std::shared_ptr<KREvernoteNotebookMetadata>;
