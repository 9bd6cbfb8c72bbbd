/*
 * Turns one note into a page on disk. operationBody() fetches the markup and the resource records,
 * then hands renderNote() two callbacks, one for a resource's bytes and one for cancellation, so
 * the static rendering code needs neither session nor operation. The folder is made anew first,
 * each image is saved before its media element is pointed at it, and the page is written last.
 * Deleting is guarded by comparing canonical paths.
 */
#include "MPEvernoteRenderOperation.h"

#include "MPEvernote.h"
#include "MPEvernoteXMLNote.h"

#include "Sources/Controllers/ContentSources/Cloud/MPCloudStorage.h"
#include "foundation/KRError.h"
#include "foundation/MIMETypeStringExtension.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

namespace {

platform::ErrorPtr evernoteRenderError(int code, const QString &path, const QString &reason)
{
    QVariantMap info;
    info.insert(platform::Error::LocalizedDescriptionKey, reason);
    info.insert(QStringLiteral("NSFilePath"), path);
    return std::make_shared<KRError>(MPCloudStorage::ErrorDomain, code, info);
}

// True only when all bytes were written and the commit worked; otherwise a file already at the
// path stays as it was.
bool evernoteWriteAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// The added slash keeps siblings out: "/data/store2/a" begins with "/data/store" but not with
// "/data/store/". An empty folder must be refused because Qt answers an empty canonical path for a
// missing one, and a bare "/" would match every absolute path. The folder does not count as inside
// itself.
bool evernoteIsInside(const QString &canonicalPath, const QString &canonicalFolder)
{
    return !canonicalFolder.isEmpty() && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

} // namespace

// The guid and the storage path are copied here, so the body need not touch the note. Without a
// note or its storage the storage path is empty, and recreateNoteFolder() then refuses to work.
MPEvernoteRenderOperation::MPEvernoteRenderOperation(
    platform::notes::NoteStoreSession &session, const std::shared_ptr<MPEvernote> &note, const QString &path)
    : MPEvernoteOperation(session)
    , m_note(note)
    , m_guid(note ? note->GUID() : QString())
    , m_outputFilePath(path + QLatin1Char('/') + IndexFileName)
    , m_storageFolder(note && note->storage() ? note->storage()->tempStorageRootPath() : QString())
{
}

MPEvernoteRenderOperation::~MPEvernoteRenderOperation() = default;

bool MPEvernoteRenderOperation::servesItem(const MPCloudStorageItem &item) const
{
    // Compared by address: another object for the same note is not served, and a null note matches
    // nothing.
    return &item == m_note.get();
}

platform::ErrorPtr MPEvernoteRenderOperation::operationBody()
{
    if (isCancelled())
        return nullptr;
    platform::ErrorPtr error;
    // The markup and the resource records; the images' bytes come one at a time below.
    const platform::notes::Note fetched
        = noteStore()->getNote(authenticationToken(), m_guid, true, false, false, false, &error);
    // Leaving here on cancellation comes before the folder is emptied, so an earlier rendering
    // survives.
    if (error || isCancelled())
        return error;
    // The boolean result can be ignored because each false return also sets the error.
    renderNote(
        fetched, m_outputFilePath, m_storageFolder,
        [this](const QString &guid, platform::ErrorPtr *failure) {
            return noteStore()->getResourceData(authenticationToken(), guid, failure);
        },
        [this] { return isCancelled(); }, &error);
    return error;
}

QString MPEvernoteRenderOperation::resourceFileName(const platform::notes::Resource &resource)
{
    // Identifiers are letters, digits and hyphens; anything else never reaches the file system.
    QString stem;
    // Characters are replaced one for one, so "ab/../c" becomes "ab____c" and cannot climb out of
    // the folder.
    for (const QChar c : resource.guid) {
        const bool plain = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        stem += plain ? c : QLatin1Char('_');
    }
    // Cut before the extension is added, so a long identifier never costs the file its extension.
    stem = stem.left(128);
    if (stem.isEmpty())
        stem = QStringLiteral("resource");
    const QString extension = MPMIMETypeStringExtension::pathExtensionFromMIMEType(resource.mime);
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

bool MPEvernoteRenderOperation::recreateNoteFolder(
    const QString &folder, const QString &storageFolder, platform::ErrorPtr *error)
{
    // The parent is resolved instead of the folder, which may not exist yet and would then have no
    // canonical path. With storage "/data/s", the folder "/data/s/a/../../x" is cleaned to
    // "/data/x"; its parent "/data" is neither the root nor inside it, so it is refused. A missing
    // parent is refused too.
    const QString root = QFileInfo(storageFolder).canonicalFilePath();
    const QFileInfo target(QDir::cleanPath(folder));
    const QString parent = target.absoluteDir().canonicalPath();
    const QString name = target.fileName();
    // The folder's name is the note's; its parent must already be inside the storage folder.
    if (root.isEmpty() || name.isEmpty() || name == QLatin1String("..") || name == QLatin1String(".")
        || (parent != root && !evernoteIsInside(parent, root))) {
        platform::setError(error, evernoteRenderError(513, folder, QStringLiteral("The note folder leaves the storage folder.")));
        return false;
    }
    const QString path = parent + QLatin1Char('/') + name;
    const QFileInfo existing(path);
    bool removed = true;
    // Links are tested first because isDir() follows them: a link to a directory would otherwise
    // reach the recursive removal. QFile::remove() deletes just the link.
    if (existing.isSymLink() || (existing.exists() && !existing.isDir()))
        removed = QFile::remove(path);
    else if (existing.isDir())
        removed = evernoteIsInside(existing.canonicalFilePath(), root) && QDir(path).removeRecursively();
    if (!removed || !QDir().mkpath(path)) {
        platform::setError(error, evernoteRenderError(512, path, QStringLiteral("The note folder cannot be made.")));
        return false;
    }
    return true;
}

bool MPEvernoteRenderOperation::renderNote(const platform::notes::Note &note, const QString &outputFilePath,
    const QString &storageFolder, const ResourceDataFetcher &resourceData, const CancelCheck &isCancelled,
    platform::ErrorPtr *error)
{
    // An empty check counts as never cancelled.
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    const QString folder = QFileInfo(outputFilePath).path();
    if (!recreateNoteFolder(folder, storageFolder, error))
        return false;

    // Null when the content does not parse. The images are still saved then, and the raw content
    // becomes the page.
    std::unique_ptr<MPEvernoteXMLNote> markup = MPEvernoteXMLNote::noteWithXMLString(note.content);
    if (!note.resources.isEmpty()) {
        const QString resources = folder + QLatin1Char('/') + ResourcesFolderName;
        QDir().mkpath(resources);
        for (const platform::notes::Resource &resource : note.resources) {
            if (cancelled())
                break;
            // Without a body hash an image could not be matched to a media element, so it is not
            // fetched at all.
            if (!resource.attributes || !resource.mime.startsWith(QLatin1String("image/"))
                || resource.data.bodyHash.isEmpty())
                continue;
            // One image's bytes at a time.
            platform::ErrorPtr fetchError;
            const QByteArray bytes = resourceData ? resourceData(resource.guid, &fetchError) : QByteArray();
            // Asked before the fetch error is looked at, so a fetch broken off by a cancellation
            // is not reported as a failure.
            if (cancelled())
                break;
            if (fetchError) {
                platform::setError(error, fetchError);
                return false;
            }
            const QString fileName = resourceFileName(resource);
            // A failed write costs only this image: its media element stays unchanged and the
            // rendering goes on, whereas a failed fetch above ends it.
            if (!evernoteWriteAtomically(resources + QLatin1Char('/') + fileName, bytes))
                continue;
            // The reference is relative to the page, so the note's folder can be moved as a whole.
            if (markup)
                markup->replaceMedia(resource.data.bodyHash, ResourcesFolderName + QLatin1Char('/') + fileName);
        }
    }
    QString text = markup ? markup->XMLString() : QString();
    if (text.isNull())
        text = note.content;
    // True is answered although no page exists, so the caller must ask about cancellation itself.
    if (cancelled())
        return true;
    if (!evernoteWriteAtomically(outputFilePath, text.toUtf8())) {
        platform::setError(error, evernoteRenderError(512, outputFilePath, QStringLiteral("The note page cannot be written.")));
        return false;
    }
    return true;
}
