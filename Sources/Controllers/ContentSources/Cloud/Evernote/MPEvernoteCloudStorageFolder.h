/*
 * Gives the three levels of the notes storage one common interface, with factories that build the
 * folder for each level. The base class answers that it is not the root and has no notebook and no
 * note; each subclass overrides the one answer that fits it. Code holding a base pointer can
 * therefore learn the level by asking, as the list operation does when it decides whether it works
 * for a folder.
 */
#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFolder.h"
#include "platform/NoteStoreTypes.h"

class KREvernoteCloudStorageRootFolder;
class KREvernoteCloudStorageNotebookFolder;
class KREvernoteCloudStorageNoteFolder;

// A folder of the notes storage: the root (the notebooks), a notebook (its notes) or a note's
// hidden folder of attachments.
class MPEvernoteCloudStorageFolder : public MPCloudStorageFolder
{
public:
    using MPCloudStorageFolder::MPCloudStorageFolder;

    static std::shared_ptr<KREvernoteCloudStorageRootFolder> rootFolderWithStorage(const MPCloudStorageProxyPtr &storage);
    static std::shared_ptr<KREvernoteCloudStorageNotebookFolder> folderForNotebook(
        const platform::notes::Notebook &notebook, const MPCloudStorageProxyPtr &storage);
    static std::shared_ptr<KREvernoteCloudStorageNoteFolder> folderForNote(
        const platform::notes::Note &note, const MPCloudStorageProxyPtr &storage);

    // A folder that overrides none of these three is served by no list operation: without a
    // notebook it could only match as the root, and isRoot() is false.
    virtual bool isRoot() const { return false; }
    virtual std::optional<platform::notes::Notebook> notebook() const { return std::nullopt; }
    virtual std::optional<platform::notes::Note> note() const { return std::nullopt; }
};

class KREvernoteCloudStorageRootFolder : public MPEvernoteCloudStorageFolder
{
public:
    // The URL is fixed, so roots of different storages differ only by the storage they are given.
    explicit KREvernoteCloudStorageRootFolder(const MPCloudStorageProxyPtr &storage)
        : MPEvernoteCloudStorageFolder(QUrl(QStringLiteral("file:///")), storage, true)
    { }
    bool isRoot() const override { return true; }
};

class KREvernoteCloudStorageNotebookFolder : public MPEvernoteCloudStorageFolder
{
public:
    KREvernoteCloudStorageNotebookFolder(const platform::notes::Notebook &notebook, const MPCloudStorageProxyPtr &storage);
    QString name() const override;
    std::optional<platform::notes::Notebook> notebook() const override;
};

class KREvernoteCloudStorageNoteFolder : public MPEvernoteCloudStorageFolder
{
public:
    KREvernoteCloudStorageNoteFolder(const platform::notes::Note &note, const MPCloudStorageProxyPtr &storage);
    QString name() const override;
    std::optional<platform::notes::Note> note() const override;
};
