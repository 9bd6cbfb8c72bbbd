#pragma once

#include "MPEvernoteOperation.h"

#include "platform/Error.h"
#include "platform/NoteStoreTypes.h"

#include <QtCore/QString>

#include <functional>

class MPEvernote;

// Renders one note as a small web page in the note's own folder: "index.html" and its images in
// "resources". The folder is made anew for each rendering, and only inside the storage's folder.
class MPEvernoteRenderOperation : public MPEvernoteOperation
{
public:
    static inline const QString IndexFileName = QStringLiteral("index.html");
    static inline const QString ResourcesFolderName = QStringLiteral("resources");

    // The page goes to "index.html" inside the path, a folder of the storage.
    MPEvernoteRenderOperation(platform::notes::NoteStoreSession &session, const std::shared_ptr<MPEvernote> &note,
        const QString &path);
    ~MPEvernoteRenderOperation() override;

    const std::shared_ptr<MPEvernote> &note() const { return m_note; }
    QString outputFilePath() const override { return m_outputFilePath; }
    bool servesItem(const MPCloudStorageItem &item) const override;

    // The bytes of a resource by its identifier, or the service's error.
    using ResourceDataFetcher = std::function<QByteArray(const QString &guid, platform::ErrorPtr *error)>;
    using CancelCheck = std::function<bool()>;

    // Renders the fetched note (its content and resource records) into the folder of the output
    // path: the folder is emptied and made again, then the images are fetched one at a time and
    // written, then the page. Stops without writing the page when cancelled. False with the reason
    // when the folder is not inside the storage folder, the service fails or the page cannot be
    // written.
    static bool renderNote(const platform::notes::Note &note, const QString &outputFilePath,
        const QString &storageFolder, const ResourceDataFetcher &resourceData, const CancelCheck &isCancelled,
        platform::ErrorPtr *error = nullptr);

    // Empties and makes again the folder, only when it lies inside the storage folder (a link in
    // its place is removed, never followed). False with the reason otherwise.
    static bool recreateNoteFolder(const QString &folder, const QString &storageFolder, platform::ErrorPtr *error);

    // The file name of an image resource: its identifier as one plain path component, with the
    // extension of its MIME type when the document-type table has one.
    static QString resourceFileName(const platform::notes::Resource &resource);

protected:
    platform::ErrorPtr operationBody() override;

private:
    // Read on the main thread; the body on the queue's thread uses only the copies below.
    const std::shared_ptr<MPEvernote> m_note;
    const QString m_guid;
    const QString m_outputFilePath;
    const QString m_storageFolder;
};
