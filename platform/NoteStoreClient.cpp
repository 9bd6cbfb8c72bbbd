/*
 * Carries the note service's calls over HTTP POST as Thrift messages. NoteStore methods go through
 * callNoteStore(), which encodes the arguments, blocks in post() and decodes the reply, so a
 * method supplies just its name, its extra fields and a reader for the result. UserStore sends its
 * one call through a RestClient and answers by callback instead. Both draw sequence ids from the
 * same process-wide counter, and the decoder refuses a reply whose id differs from the call's.
 */
#include "NoteStoreClient.h"

#include "NoteStoreProtocol.h"
#include "RestClient.h"

#include <QtCore/QEventLoop>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <atomic>

namespace platform::notes {

using thrift::Reader;
using thrift::Type;
using thrift::Writer;

namespace {

const QByteArray kThriftContentType = QByteArrayLiteral("application/x-thrift");

// Atomic because worker threads and the main thread draw from it at once; the first id is 1.
qint32 nextNoteStoreSequenceId()
{
    static std::atomic<qint32> counter { 0 };
    return ++counter;
}

ErrorPtr noteStoreTransportError(const QString &text)
{
    return std::make_shared<Error>(ErrorDomain, TransportFailed, QVariantMap { { Error::LocalizedDescriptionKey, text } });
}

// One call: the arguments written after the token (field 1), the reply's value read by the function.
template <class T>
T callNoteStore(const QUrl &url, const QString &name, const QString &token,
    const std::function<void(Writer &)> &arguments, const std::function<bool(Reader &, Type, T *)> &read,
    ErrorPtr *error)
{
    const qint32 sequenceId = nextNoteStoreSequenceId();
    const QByteArray body = wire::encodeCall(name, sequenceId, [&](Writer &out) {
        // The token is field 1 in every call, so the methods below number their own arguments from
        // 2.
        out.writeStringField(1, token);
        if (arguments)
            arguments(out);
    });
    ErrorPtr failure;
    const QByteArray reply = NoteStore::post(url, body, &failure);
    T value {};
    // Decoding is skipped after a transport failure, since reply is then empty and would hide the
    // real cause behind a malformed-reply error.
    if (!failure)
        failure = wire::decodeReply(reply, name, sequenceId, [&](Reader &in, Type type) { return read(in, type, &value); });
    // A fresh T is returned on failure because value may be half filled by a reader that broke
    // off.
    if (failure) {
        setError(error, failure);
        return T {};
    }
    return value;
}

// Adapts a struct reader to the form callNoteStore() takes. A result that is not a struct answers
// false, which decodeReply() treats as no value.
template <class T>
std::function<bool(Reader &, Type, T *)> structReader(bool (*read)(Reader &, T *))
{
    return [read](Reader &in, Type type, T *value) { return type == thrift::Struct && read(in, value); };
}

} // namespace

QByteArray NoteStore::post(const QUrl &url, const QByteArray &body, ErrorPtr *error)
{
    // Made for this call alone: a network access manager belongs to the thread it was created on,
    // and post() may run on different worker threads.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, kThriftContentType);
    request.setRawHeader("Accept", kThriftContentType);
    // Redirects would re-send the token elsewhere; the service does not use them.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager.post(request, body);
    bool tooLarge = false;
    QEventLoop loop;
    // Both numbers are tested because total is -1 when the server announces no length; received
    // then catches the excess as it arrives. The limit is 300 * 1024 * 1024 = 314572800 bytes.
    // Aborting makes the reply finish, which ends the loop below.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
        if (received > MaximumReplySize || total > MaximumReplySize) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would not emit the signal again, and the loop would wait
    // forever.
    if (!reply->isFinished())
        loop.exec();
    // Everything needed is copied out before the reply is deleted.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray answer = reply->readAll();
    const int networkError = reply->error();
    const QString text = reply->errorString();
    delete reply;
    // Tested before the status, because an aborted reply may already carry status 200 from its
    // headers.
    if (tooLarge) {
        setError(error, noteStoreTransportError(QStringLiteral("The notes service's reply is too large.")));
        return {};
    }
    if (status != 200) {
        // A success status other than 200 is passed on as 599, so it is not handed over as a
        // success: 204 becomes 599, 404 stays 404, and 0 stands for no HTTP answer. If no error
        // comes back, the transport text is used, so this branch does not leave without one.
        ErrorPtr failure = RestClient::errorForResponse(status == 0 ? 0 : (status >= 200 && status < 300 ? 599 : status),
            answer, networkError, text);
        setError(error, failure ? failure : noteStoreTransportError(text));
        return {};
    }
    return answer;
}

QList<Notebook> NoteStore::listNotebooks(const QString &token, ErrorPtr *error) const
{
    return callNoteStore<QList<Notebook>>(m_url, QStringLiteral("listNotebooks"), token, {},
        [](Reader &in, Type type, QList<Notebook> *list) {
            // The type is tested before the list reader runs, so a result of another type counts
            // as no value and not as an empty list.
            return type == thrift::List && wire::readStructList(in, type, list, wire::readNotebook);
        },
        error);
}

NoteList NoteStore::findNotes(const QString &token, const NoteFilter &filter, qint32 offset, qint32 maxNotes,
    ErrorPtr *error) const
{
    return callNoteStore<NoteList>(m_url, QStringLiteral("findNotes"), token,
        [&](Writer &out) {
            // A struct argument needs just its field header here, as writeNoteFilter() ends the
            // struct with its own stop.
            out.writeFieldBegin(thrift::Struct, 2);
            wire::writeNoteFilter(out, filter);
            out.writeI32Field(3, offset);
            out.writeI32Field(4, maxNotes);
        },
        structReader(wire::readNoteList), error);
}

QByteArray NoteStore::getResourceData(const QString &token, const QString &guid, ErrorPtr *error) const
{
    return callNoteStore<QByteArray>(m_url, QStringLiteral("getResourceData"), token,
        [&](Writer &out) { out.writeStringField(2, guid); },
        [](Reader &in, Type type, QByteArray *data) {
            if (type != thrift::String)
                return false;
            *data = in.readBinary();
            // Answers by the reader's state, so a body cut short is not accepted as the resource's
            // data.
            return in.ok();
        },
        error);
}

Note NoteStore::getNote(const QString &token, const QString &guid, bool withContent, bool withResourcesData,
    bool withResourcesRecognition, bool withResourcesAlternateData, ErrorPtr *error) const
{
    return callNoteStore<Note>(m_url, QStringLiteral("getNote"), token,
        [&](Writer &out) {
            out.writeStringField(2, guid);
            out.writeBoolField(3, withContent);
            out.writeBoolField(4, withResourcesData);
            out.writeBoolField(5, withResourcesRecognition);
            out.writeBoolField(6, withResourcesAlternateData);
        },
        structReader(wire::readNote), error);
}

SyncState NoteStore::getSyncState(const QString &token, ErrorPtr *error) const
{
    return callNoteStore<SyncState>(m_url, QStringLiteral("getSyncState"), token, {}, structReader(wire::readSyncState), error);
}

SyncChunk NoteStore::getSyncChunk(const QString &token, qint32 afterUSN, qint32 maxEntries, bool fullSyncOnly,
    ErrorPtr *error) const
{
    return callNoteStore<SyncChunk>(m_url, QStringLiteral("getSyncChunk"), token,
        [&](Writer &out) {
            out.writeI32Field(2, afterUSN);
            out.writeI32Field(3, maxEntries);
            out.writeBoolField(4, fullSyncOnly);
        },
        structReader(wire::readSyncChunk), error);
}

// Needs no store or network, so a caller with its own transport can use it with decodeGetUser(),
// passing both the same sequence id.
QByteArray UserStore::encodeGetUser(const QString &token, qint32 sequenceId)
{
    return wire::encodeCall(QStringLiteral("getUser"), sequenceId, [&](Writer &out) { out.writeStringField(1, token); });
}

ErrorPtr UserStore::decodeGetUser(const QByteArray &reply, qint32 sequenceId, User *user)
{
    return wire::decodeReply(reply, QStringLiteral("getUser"), sequenceId,
        [&](Reader &in, Type type) { return type == thrift::Struct && wire::readUser(in, user); });
}

UserStore::UserStore(QUrl url) : m_url(std::move(url)), m_client(std::make_unique<RestClient>()) { }

// Defined here because the header just forward-declares RestClient, and unique_ptr needs the
// complete type to delete it.
UserStore::~UserStore() = default;

void UserStore::getUser(const QString &token, std::function<void(const User &)> success,
    std::function<void(const ErrorPtr &)> failure)
{
    // Two numbers with different uses: sequenceId goes on the wire and is matched against the
    // reply, while serial is this store's own key for finding the request in m_calls.
    const qint32 sequenceId = nextNoteStoreSequenceId();
    const qint32 serial = ++m_serial;
    m_calls.insert(serial, m_client->send("POST", m_url,
        { { "Content-Type", kThriftContentType }, { "Accept", kThriftContentType } },
        encodeGetUser(token, sequenceId), false,
        [this, serial, sequenceId, success, failure](const RestResponse &response) {
            ErrorPtr error = response.error;
            User user;
            if (!error)
                error = decodeGetUser(response.body, sequenceId, &user);
            // Let go of the call before reporting: the report may drop the store.
            const RestRequestPtr call = m_calls.take(serial);
            // The request is held by the local until this function returns, so it outlives the
            // report made from its own callback.
            if (error)
                failure(error);
            else
                success(user);
        }));
}

} // namespace platform::notes
