#pragma once

#include "platform/Error.h"
#include "platform/NoteStoreTypes.h"

#include <QtCore/QString>

#include <functional>

// Writes one note as a small web page in the note's own folder: "index.html" and its images in
// "resources". The folder is made anew for each rendering, and only inside the storage's folder.
class MPEvernoteRenderOperation
{
public:
    static inline const QString IndexFileName = QStringLiteral("index.html");
    static inline const QString ResourcesFolderName = QStringLiteral("resources");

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
};
