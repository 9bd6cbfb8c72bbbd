#pragma once

#include "platform/Error.h"
#include "platform/NoteStoreTypes.h"

#include <QtCore/QHash>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace platform {
class RestClient;
class RestRequest;
}

namespace platform::notes {

// The note store of one account: blocking calls over HTTP POST, for worker threads (never the
// main thread). Each answers its result, or sets *error (the service's exception, a transport
// failure or a malformed reply, see NoteStoreProtocol.h) and answers an empty value.
class NoteStore
{
public:
    explicit NoteStore(QUrl url) : m_url(std::move(url)) { }

    const QUrl &url() const { return m_url; }

    QList<Notebook> listNotebooks(const QString &token, ErrorPtr *error = nullptr) const;
    NoteList findNotes(const QString &token, const NoteFilter &filter, qint32 offset, qint32 maxNotes,
        ErrorPtr *error = nullptr) const;
    QByteArray getResourceData(const QString &token, const QString &guid, ErrorPtr *error = nullptr) const;
    // One note; its markup, its resources' bodies, recognition and alternate data only when asked.
    Note getNote(const QString &token, const QString &guid, bool withContent, bool withResourcesData,
        bool withResourcesRecognition, bool withResourcesAlternateData, ErrorPtr *error = nullptr) const;
    SyncState getSyncState(const QString &token, ErrorPtr *error = nullptr) const;
    SyncChunk getSyncChunk(const QString &token, qint32 afterUSN, qint32 maxEntries, bool fullSyncOnly,
        ErrorPtr *error = nullptr) const;

    // The bytes of one POST of a call, answered on this thread; a status other than 200, a body
    // larger than the limit or a transport failure is an error.
    static QByteArray post(const QUrl &url, const QByteArray &body, ErrorPtr *error);
    static constexpr qint64 MaximumReplySize = 300 * 1024 * 1024;

private:
    QUrl m_url;
};

// The user store: the signed-in user, asked from the main thread and answered there.
class UserStore
{
public:
    explicit UserStore(QUrl url);
    ~UserStore();
    UserStore(const UserStore &) = delete;
    UserStore &operator=(const UserStore &) = delete;

    const QUrl &url() const { return m_url; }

    // Dropping the store drops its calls unreported.
    void getUser(const QString &token, std::function<void(const User &)> success,
        std::function<void(const ErrorPtr &)> failure);

    // The call's body and its reply, for both stores' callers.
    static QByteArray encodeGetUser(const QString &token, qint32 sequenceId);
    static ErrorPtr decodeGetUser(const QByteArray &reply, qint32 sequenceId, User *user);

private:
    QUrl m_url;
    std::unique_ptr<RestClient> m_client;
    QHash<qint32, std::shared_ptr<RestRequest>> m_calls;
    qint32 m_serial = 0;
};

} // namespace platform::notes
