/*
 * Runs calls of the notes service as queued operations. main() checks for cancellation and for a
 * note store, lets the subclass work in operationBody() and keeps the translated error. Results
 * stay in members of the operation and are left unset on failure, so a reader looks at them after
 * completion. servesItem() links an operation to a storage item by comparing guids, not object
 * addresses.
 */
#include "MPEvernoteOperation.h"

#include "MPEvernoteCloudStorageFile.h"
#include "MPEvernoteCloudStorageFolder.h"

#include "platform/NoteStoreProtocol.h"
#include "platform/NoteStoreSession.h"

#include <QtCore/QSaveFile>

MPEvernoteOperation::MPEvernoteOperation(platform::notes::NoteStoreSession &session)
    : m_noteStore(session.noteStore())
    , m_authenticationToken(session.authenticationToken())
{ }

// Null gives null, so main() can pass the body's result straight through. A user exception with
// code 5 comes out as code 5 in ErrorDomain; a failure of another kind with code 5 comes out as
// OtherErrorCode, with the original kept under UnderlyingErrorKey.
platform::ErrorPtr MPEvernoteOperation::evernoteError(const platform::ErrorPtr &clientError)
{
    if (!clientError)
        return nullptr;
    QVariantMap userInfo = clientError->userInfo();
    if (platform::notes::isUserException(clientError))
        return std::make_shared<platform::Error>(ErrorDomain, clientError->code(), userInfo);
    userInfo.insert(platform::Error::UnderlyingErrorKey, QVariant::fromValue(clientError));
    return std::make_shared<platform::Error>(ErrorDomain, OtherErrorCode, userInfo);
}

void MPEvernoteOperation::main()
{
    // Leaves the error null, so a null error alone does not prove that the work was done.
    if (isCancelled())
        return;
    // The missing store is reported as a client error and translated like the others, so readers
    // of error() meet one domain only.
    if (!m_noteStore) {
        m_error = evernoteError(std::make_shared<platform::Error>(platform::notes::ErrorDomain,
            platform::notes::NotSignedIn, QVariantMap { { platform::Error::LocalizedDescriptionKey, QStringLiteral("Not signed in.") } }));
        return;
    }
    m_error = evernoteError(operationBody());
}

void MPEvernoteOperation::cancel()
{
    // The base is cancelled first, so a body that is already running can notice at its next
    // isCancelled() check.
    platform::Operation::cancel();
    setCompletionBlock(nullptr);
}

MPEvernoteListOperation::MPEvernoteListOperation(
    platform::notes::NoteStoreSession &session, std::optional<platform::notes::Notebook> notebook)
    : MPEvernoteOperation(session)
    , m_notebook(std::move(notebook))
{ }

platform::ErrorPtr MPEvernoteListOperation::operationBody()
{
    platform::ErrorPtr error;
    if (!m_notebook) {
        QList<platform::notes::Notebook> notebooks = noteStore()->listNotebooks(authenticationToken(), &error);
        // Stored only on success: an unset list means failure, an empty one means the service has
        // no notebooks.
        if (!error)
            m_notebooks = notebooks;
        return error;
    }
    platform::notes::NoteFilter filter;
    filter.notebookGuid = m_notebook->guid;
    platform::notes::NoteList list = noteStore()->findNotes(authenticationToken(), filter, 0, MaximumNotes, &error);
    if (!error)
        m_noteList = list;
    return error;
}

bool MPEvernoteListOperation::servesItem(const MPCloudStorageItem &item) const
{
    const auto *folder = dynamic_cast<const MPEvernoteCloudStorageFolder *>(&item);
    if (!folder || folder->note())
        return false;
    const std::optional<platform::notes::Notebook> notebook = folder->notebook();
    // When either side lacks a notebook, both must lack it and the folder must be the root. A root
    // listing thus never serves a notebook's folder, nor the reverse.
    if (!notebook || !m_notebook)
        return !notebook && !m_notebook && folder->isRoot();
    return notebook->guid == m_notebook->guid;
}

MPEvernoteDownloadOperation::MPEvernoteDownloadOperation(
    platform::notes::NoteStoreSession &session, platform::notes::Resource resource, QString outputFilePath)
    : MPEvernoteOperation(session)
    , m_resource(std::move(resource))
    , m_outputFilePath(std::move(outputFilePath))
{ }

platform::ErrorPtr MPEvernoteDownloadOperation::operationBody()
{
    platform::ErrorPtr error;
    const QByteArray data = noteStore()->getResourceData(authenticationToken(), m_resource.guid, &error);
    // Bytes that arrive after a cancellation are dropped before the file is touched.
    if (error || isCancelled())
        return error;
    // QSaveFile writes to a temporary file and replaces the target in commit(). A failed open, a
    // short write or a failed commit leaves an earlier file at the path as it was.
    QSaveFile file(m_outputFilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        return std::make_shared<platform::Error>(platform::Error::CocoaDomain, 512,
            QVariantMap { { platform::Error::FilePathKey, m_outputFilePath },
                { platform::Error::LocalizedDescriptionKey, file.errorString() } });
    return nullptr;
}

bool MPEvernoteDownloadOperation::servesItem(const MPCloudStorageItem &item) const
{
    const auto *file = dynamic_cast<const MPEvernoteCloudStorageFile *>(&item);
    const std::optional<platform::notes::Resource> resource = file ? file->resource() : std::nullopt;
    return resource && resource->guid == m_resource.guid;
}
