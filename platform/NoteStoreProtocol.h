#pragma once

#include "platform/Error.h"
#include "platform/NoteStoreTypes.h"
#include "platform/ThriftBinary.h"

#include <functional>

// The notes service's records and calls on Thrift's binary protocol: what a client writes and
// reads, and what a server (the tests' stand-in) reads and writes.
namespace platform::notes {

// Errors of the notes service client. Exceptions the service throws keep their error code and
// name their kind under ErrorKindKey; failures of the client itself have codes of their own.
inline const QString ErrorDomain = QStringLiteral("NotesServiceErrorDomain");
inline const QString ErrorKindKey = QStringLiteral("kind");
inline const QString UserExceptionKind = QStringLiteral("userException");
inline const QString SystemExceptionKind = QStringLiteral("systemException");
inline const QString NotFoundExceptionKind = QStringLiteral("notFoundException");
inline const QString ParameterKey = QStringLiteral("parameter");
inline const QString MessageKey = QStringLiteral("message");
inline const QString IdentifierKey = QStringLiteral("identifier");

// The service's error codes that the application acts on.
enum ServiceErrorCode : qint32 {
    InvalidAuth = 8,
    AuthExpired = 9,
};

// The client's own codes.
enum ClientErrorCode : qint32 {
    SignInCancelled = -2998,
    SignInFailed = -2999,
    MalformedReply = -3000,
    TransportFailed = -3001,
    NotSignedIn = -3002,
    NotFound = -3003,
    ApplicationException = -3004,
};

bool isUserException(const ErrorPtr &error);

namespace wire {

void writeNotebook(thrift::Writer &out, const Notebook &notebook);
void writeData(thrift::Writer &out, const Data &data);
void writeResourceAttributes(thrift::Writer &out, const ResourceAttributes &attributes);
void writeResource(thrift::Writer &out, const Resource &resource);
void writeNote(thrift::Writer &out, const Note &note);
void writeNoteFilter(thrift::Writer &out, const NoteFilter &filter);
void writeNoteList(thrift::Writer &out, const NoteList &list);
void writeSyncState(thrift::Writer &out, const SyncState &state);
void writeSyncChunk(thrift::Writer &out, const SyncChunk &chunk);
void writeUser(thrift::Writer &out, const User &user);

// Each reads one struct; false when the input is malformed.
bool readNotebook(thrift::Reader &in, Notebook *notebook);
bool readData(thrift::Reader &in, Data *data);
bool readResourceAttributes(thrift::Reader &in, ResourceAttributes *attributes);
bool readResource(thrift::Reader &in, Resource *resource);
bool readNote(thrift::Reader &in, Note *note);
bool readNoteFilter(thrift::Reader &in, NoteFilter *filter);
bool readNoteList(thrift::Reader &in, NoteList *list);
bool readSyncState(thrift::Reader &in, SyncState *state);
bool readSyncChunk(thrift::Reader &in, SyncChunk *chunk);
bool readUser(thrift::Reader &in, User *user);
// A list of structs, each read by the reader; false when malformed.
template <class T>
bool readStructList(thrift::Reader &in, thrift::Type type, QList<T> *list, bool (*read)(thrift::Reader &, T *))
{
    thrift::Type elementType = thrift::Stop;
    qint32 size = 0;
    if (type != thrift::List || !in.readListBegin(&elementType, &size))
        return type == thrift::List ? false : in.skip(type);
    if (elementType != thrift::Struct) {
        for (qint32 i = 0; i < size && in.ok(); ++i)
            in.skip(elementType);
        return in.ok();
    }
    for (qint32 i = 0; i < size && in.ok(); ++i) {
        T value;
        if (read(in, &value))
            list->append(value);
    }
    return in.ok();
}
bool readStringList(thrift::Reader &in, thrift::Type type, QList<QString> *list);

// A call: the message header and the arguments struct, written by the function.
QByteArray encodeCall(const QString &name, qint32 sequenceId, const std::function<void(thrift::Writer &)> &arguments);

// A reply to the call: the success value (field 0) read by the function, or the service's
// exception, a remote failure or a malformed reply as an error in ErrorDomain.
ErrorPtr decodeReply(const QByteArray &reply, const QString &name, qint32 sequenceId,
    const std::function<bool(thrift::Reader &, thrift::Type)> &success);

// Server side: a reply carrying the value written by the function as field 0 of type type.
QByteArray encodeReply(const QString &name, qint32 sequenceId, thrift::Type type,
    const std::function<void(thrift::Writer &)> &value);
// Server side: a reply carrying an exception in field 1 (user), 2 (system) or 3 (not found).
QByteArray encodeUserException(const QString &name, qint32 sequenceId, qint32 errorCode, const QString &parameter = {});
QByteArray encodeSystemException(const QString &name, qint32 sequenceId, qint32 errorCode, const QString &message = {});
QByteArray encodeNotFoundException(const QString &name, qint32 sequenceId, const QString &identifier);

} // namespace wire
} // namespace platform::notes
