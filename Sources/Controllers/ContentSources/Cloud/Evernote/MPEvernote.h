#pragma once

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorageFile.h"
#include "platform/NoteStoreTypes.h"

class MPEvernoteCloudStorageFolder;
class MPEvernote;
using MPEvernotePtr = std::shared_ptr<MPEvernote>;

// A note as a printable document of the notes storage: rendered as a web page when downloaded.
// Its metadata is the note record; its attachments (the non-image resources) sit in a folder of
// their own beside it.
class MPEvernote : public MPCloudStorageFile
{
public:
    static inline const QString NoteMIMEType = QStringLiteral("text/html");

    explicit MPEvernote(const MPCloudStorageProxyPtr &storage);
    ~MPEvernote() override;

    static MPEvernotePtr noteForNoteRecord(const platform::notes::Note &note, const MPCloudStorageProxyPtr &storage);

    // The note record; null before the first metadata.
    const platform::notes::Note *note() const;
    QString GUID() const;
    QString name() const override;
    // Null without an update time.
    QDateTime modificationDate() const;
    // The note's attachment folder, made on first use, with the note's parent as its parent.
    std::shared_ptr<MPEvernoteCloudStorageFolder> attachmentsContainer();
    // Its visible attachment files, in order.
    QList<MPCloudStorageFilePtr> attachments();

    // A new note record also goes to the attachment folder and drops the rendering.
    bool updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error = nullptr) override;
    void cleanUp() override;

    // The content length plus the sizes of the image resources.
    static qint64 sizeOfNote(const platform::notes::Note &note);

private:
    std::shared_ptr<MPEvernoteCloudStorageFolder> m_attachmentsContainer;
};
