#pragma once

#include "platform/Error.h"
#include "platform/NoteStoreClient.h"
#include "platform/NoteStoreTypes.h"
#include "platform/Operation.h"

#include <optional>

namespace platform::notes {
class NoteStoreSession;
}
class MPCloudStorageItem;

// One call (or run of calls) of the notes service on the storage's queue. The note store and
// token are taken from the session when the operation is made. A cancelled operation never
// reports: its completion block is dropped.
class MPEvernoteOperation : public platform::Operation
{
public:
    static inline const QString ErrorDomain = QStringLiteral("MPEvernoteErrorDomain");
    // Any failure other than the service's user error.
    static constexpr qint64 OtherErrorCode = 1002;

    explicit MPEvernoteOperation(platform::notes::NoteStoreSession &session);

    void main() override;
    void cancel() override;

    // Set by main(); read after completion.
    const platform::ErrorPtr &error() const { return m_error; }
    // Whether the operation works for the item (cancelling the item's download cancels it).
    virtual bool servesItem(const MPCloudStorageItem &) const { return false; }
    // Where the operation writes its file; empty for operations that write none.
    virtual QString outputFilePath() const { return {}; }

    // The service's user error keeps its code in ErrorDomain; everything else is OtherErrorCode.
    static platform::ErrorPtr evernoteError(const platform::ErrorPtr &clientError);

protected:
    // The work; answers the client's error, null on success.
    virtual platform::ErrorPtr operationBody() = 0;

    const std::shared_ptr<platform::notes::NoteStore> &noteStore() const { return m_noteStore; }
    const QString &authenticationToken() const { return m_authenticationToken; }

private:
    std::shared_ptr<platform::notes::NoteStore> m_noteStore;
    QString m_authenticationToken;
    platform::ErrorPtr m_error;
};

using MPEvernoteOperationPtr = std::shared_ptr<MPEvernoteOperation>;

// The root's notebooks, or a notebook's notes (offset 0, at most 32767).
class MPEvernoteListOperation : public MPEvernoteOperation
{
public:
    static constexpr qint32 MaximumNotes = 32767;

    MPEvernoteListOperation(platform::notes::NoteStoreSession &session,
        std::optional<platform::notes::Notebook> notebook = std::nullopt);

    const std::optional<platform::notes::Notebook> &notebook() const { return m_notebook; }
    const std::optional<QList<platform::notes::Notebook>> &notebooks() const { return m_notebooks; }
    const std::optional<platform::notes::NoteList> &noteList() const { return m_noteList; }
    bool servesItem(const MPCloudStorageItem &item) const override;

protected:
    platform::ErrorPtr operationBody() override;

private:
    const std::optional<platform::notes::Notebook> m_notebook;
    std::optional<QList<platform::notes::Notebook>> m_notebooks;
    std::optional<platform::notes::NoteList> m_noteList;
};

// A resource's bytes, written atomically at the path.
class MPEvernoteDownloadOperation : public MPEvernoteOperation
{
public:
    MPEvernoteDownloadOperation(platform::notes::NoteStoreSession &session, platform::notes::Resource resource,
        QString outputFilePath);

    const platform::notes::Resource &resource() const { return m_resource; }
    QString outputFilePath() const override { return m_outputFilePath; }
    bool servesItem(const MPCloudStorageItem &item) const override;

protected:
    platform::ErrorPtr operationBody() override;

private:
    const platform::notes::Resource m_resource;
    const QString m_outputFilePath;
};
