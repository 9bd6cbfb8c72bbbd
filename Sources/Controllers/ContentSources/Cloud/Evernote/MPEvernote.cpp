/*
 * Presents a note record as a file of the storage and registers the functions that create such
 * documents and render them. Name, date and id are read from the current metadata on each call, so
 * they are empty until a note record has been set. A new record enters through
 * updateWithMetadata(), which recomputes the size, drops the rendering and hands the record on to
 * the attachment folder.
 */
#include "MPEvernote.h"

#include "EvernoteMetadata.h"
#include "MPEvernoteCloudStorage.h"
#include "MPEvernoteCloudStorageFolder.h"
#include "MPEvernoteRenderOperation.h"

namespace {
// The storage lists notes as these documents and renders them with this operation.
const bool evernoteNoteDocumentsRegistered = [] {
    // Runs while this file's statics are initialised; the constant exists only to trigger the
    // call.
    MPEvernoteCloudStorage::setNoteSupport({
        [](const platform::notes::Note &note, const MPCloudStorageProxyPtr &storage) -> MPCloudStorageItemPtr {
            return MPEvernote::noteForNoteRecord(note, storage);
        },
        [](platform::notes::NoteStoreSession &session, const MPCloudStorageFilePtr &file,
            const QString &path) -> MPEvernoteOperationPtr {
            // A file that is not a note gets no render operation.
            auto note = std::dynamic_pointer_cast<MPEvernote>(file);
            return note ? std::make_shared<MPEvernoteRenderOperation>(session, note, path) : nullptr;
        },
    });
    return true;
}();
} // namespace

MPEvernote::MPEvernote(const MPCloudStorageProxyPtr &storage)
    : MPCloudStorageFile(storage)
{
    setMIMEType(NoteMIMEType);
}

MPEvernote::~MPEvernote() = default;

MPEvernotePtr MPEvernote::noteForNoteRecord(const platform::notes::Note &note, const MPCloudStorageProxyPtr &storage)
{
    return itemWithMetadata<MPEvernote>(std::make_shared<EvernoteNoteMetadata>(note), storage);
}

const platform::notes::Note *MPEvernote::note() const
{
    // The cast gives null both for missing metadata and for another kind of record. The result
    // belongs to the metadata, so do not keep it across updateWithMetadata().
    const auto *record = dynamic_cast<const EvernoteNoteMetadata *>(metadata().get());
    return record ? &record->note() : nullptr;
}

QString MPEvernote::GUID() const
{
    const platform::notes::Note *record = note();
    return record ? record->guid : QString();
}

QString MPEvernote::name() const
{
    const platform::notes::Note *record = note();
    return record ? record->title : QString();
}

QDateTime MPEvernote::modificationDate() const
{
    const platform::notes::Note *record = note();
    if (!record || !record->updated)
        return {};
    // Whole seconds, as the service's milliseconds divided by 1000.
    return QDateTime::fromSecsSinceEpoch(*record->updated / 1000, Qt::UTC);
}

qint64 MPEvernote::sizeOfNote(const platform::notes::Note &note)
{
    // Unset lengths count as 0, and resources other than images are left out because they are
    // listed as attachments. Content of 1200 with a PNG of 5000 and a PDF of 9000 gives 6200.
    qint64 size = note.contentLength.value_or(0);
    for (const platform::notes::Resource &resource : note.resources) {
        if (resource.mime.startsWith(QLatin1String("image/")))
            size += resource.data.size.value_or(0);
    }
    return size;
}

std::shared_ptr<MPEvernoteCloudStorageFolder> MPEvernote::attachmentsContainer()
{
    // Built once from the current record; without a record nothing is stored, so a later call can
    // still succeed.
    if (!m_attachmentsContainer) {
        const platform::notes::Note *record = note();
        if (!record)
            return nullptr;
        m_attachmentsContainer = MPEvernoteCloudStorageFolder::folderForNote(*record, cloudStorageProxy());
    }
    // The folder sits where the note sits.
    if (m_attachmentsContainer && m_attachmentsContainer->parent() != parent())
        m_attachmentsContainer->setParent(parent());
    return m_attachmentsContainer;
}

QList<MPCloudStorageFilePtr> MPEvernote::attachments()
{
    QList<MPCloudStorageFilePtr> files;
    if (const auto folder = attachmentsContainer()) {
        // Children that are not files are skipped, and the order of the rest is kept.
        for (const MPCloudStorageItemPtr &child : folder->visibleChildren()) {
            if (auto file = std::dynamic_pointer_cast<MPCloudStorageFile>(child))
                files << file;
        }
    }
    return files;
}

bool MPEvernote::updateWithMetadata(const KRCloudStorageItemMetadataPtr &metadata, platform::ErrorPtr *error)
{
    // Only a note record: anything else is refused as the base refuses another item's record.
    if (!dynamic_cast<const EvernoteNoteMetadata *>(metadata.get())) {
        platform::setError(error, std::make_shared<platform::Error>(QStringLiteral("NSUnknownDomain"), 0));
        return false;
    }
    // The base class has to accept the record first: note() below reads the metadata it stored,
    // and a refusal leaves size and rendering as they were.
    if (!MPCloudStorageFile::updateWithMetadata(metadata, error))
        return false;
    const platform::notes::Note *record = note();
    setSize(sizeOfNote(*record));
    // Set again after the base class has run, so that a note keeps this type whatever the update
    // did to it.
    setMIMEType(NoteMIMEType);
    // The next opening renders the note again.
    setDownloadedFile(nullptr);
    // Nothing to pass on yet: attachmentsContainer() will build the folder from the new record.
    if (!m_attachmentsContainer)
        return true;
    // The answer is the folder's, so false can also mean that the note was updated but its folder
    // was not.
    return m_attachmentsContainer->updateWithMetadata(metadata, error);
}

void MPEvernote::cleanUp()
{
    // Lets go of the rendering before the base class cleans up, so that the note counts as not
    // downloaded.
    setDownloadedFile(nullptr);
    MPCloudStorageFile::cleanUp();
}
