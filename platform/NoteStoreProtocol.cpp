/*
 * Translates between the note service's structures and Thrift messages, in both directions. Each
 * structure has a writer that emits fields by id and ends with a stop, and a reader whose callback
 * tells readStruct() whether it consumed the field. Calls go out through encodeCall() and come
 * back through decodeReply(), which checks name and sequence id before looking for a result or an
 * exception. Field readers do not report read errors themselves; decodeReply() asks the reader's
 * ok() afterwards. The reply and exception encoders produce the service's side of the same
 * exchange.
 */
#include "NoteStoreProtocol.h"

namespace platform::notes {

using thrift::Reader;
using thrift::Type;
using thrift::Writer;

// The kind is compared as well as the domain, because system exceptions, missing objects and
// malformed replies use the same domain. A null error answers false.
bool isUserException(const ErrorPtr &error)
{
    return error && error->domain() == ErrorDomain && error->userInfo().value(ErrorKindKey) == UserExceptionKind;
}

namespace wire {

namespace {

// Field readers: each takes the field when its type fits (answering true), else leaves it to be
// skipped.
bool takeString(Reader &in, Type type, QString *value)
{
    if (type != thrift::String)
        return false;
    *value = in.readString();
    // True means the field was taken, not that the read succeeded; a failed read shows in the
    // reader's ok().
    return true;
}

// The optional is set just when the field came with the right type, so an absent string stays
// distinct from an empty one.
bool takeString(Reader &in, Type type, std::optional<QString> *value)
{
    if (type != thrift::String)
        return false;
    *value = in.readString();
    return true;
}

bool takeBinary(Reader &in, Type type, QByteArray *value)
{
    // Thrift has one wire type for text and bytes, so binary fields are announced as String too.
    if (type != thrift::String)
        return false;
    *value = in.readBinary();
    return true;
}

// The wire type must match the width of T exactly: 2 bytes take I16, 4 take I32, anything else
// I64. An I32 sent for a qint64 field is not widened but left to be skipped, and the optional
// stays unset.
template <class T>
bool takeInteger(Reader &in, Type type, std::optional<T> *value)
{
    if constexpr (sizeof(T) == 2) {
        if (type != thrift::I16)
            return false;
        *value = in.readI16();
    } else if constexpr (sizeof(T) == 4) {
        if (type != thrift::I32)
            return false;
        *value = in.readI32();
    } else {
        if (type != thrift::I64)
            return false;
        *value = in.readI64();
    }
    return true;
}

bool takeI32(Reader &in, Type type, qint32 *value)
{
    if (type != thrift::I32)
        return false;
    *value = in.readI32();
    return true;
}

bool takeI64(Reader &in, Type type, qint64 *value)
{
    if (type != thrift::I64)
        return false;
    *value = in.readI64();
    return true;
}

bool takeBool(Reader &in, Type type, std::optional<bool> *value)
{
    if (type != thrift::Bool)
        return false;
    *value = in.readBool();
    return true;
}

template <class T>
bool takeStruct(Reader &in, Type type, T *value, bool (*read)(Reader &, T *))
{
    if (type != thrift::Struct)
        return false;
    // The nested result is dropped on purpose: the field's bytes have been read either way, and
    // answering false would have them skipped again.
    read(in, value);
    return true;
}

// Writes nothing at all for an unset value, while a set 0 or false is written. The strings and
// bools are told apart before the sizes are compared, because a one-byte bool would otherwise fall
// through to the I64 branch.
template <class T>
void writeOptional(Writer &out, qint16 id, const std::optional<T> &value)
{
    if (!value)
        return;
    if constexpr (std::is_same_v<T, QString>)
        out.writeStringField(id, *value);
    else if constexpr (std::is_same_v<T, bool>)
        out.writeBoolField(id, *value);
    else if constexpr (sizeof(T) == 2) {
        out.writeFieldBegin(thrift::I16, id);
        out.writeI16(*value);
    } else if constexpr (sizeof(T) == 4)
        out.writeI32Field(id, *value);
    else
        out.writeI64Field(id, *value);
}

// Writes one field header, then the element type and count, then the elements with no headers of
// their own; the write function must end each struct with its stop. An empty list is written with
// count 0, so callers that want it left out test for that first.
template <class T>
void writeStructList(Writer &out, qint16 id, const QList<T> &list, void (*write)(Writer &, const T &))
{
    out.writeFieldBegin(thrift::List, id);
    out.writeListBegin(thrift::Struct, qint32(list.size()));
    for (const T &value : list)
        write(out, value);
}

void writeStringListField(Writer &out, qint16 id, const QList<QString> &list)
{
    out.writeFieldBegin(thrift::List, id);
    out.writeListBegin(thrift::String, qint32(list.size()));
    for (const QString &value : list)
        out.writeString(value);
}

} // namespace

// Consumes the field whatever its type, so the caller must not skip it afterwards. Strings are
// appended to what the list already holds.
bool readStringList(Reader &in, Type type, QList<QString> *list)
{
    Type elementType = thrift::Stop;
    qint32 size = 0;
    if (type != thrift::List)
        return in.skip(type);
    if (!in.readListBegin(&elementType, &size))
        return false;
    // The announced size is not relied on: if it says 1000 and the data ends after 3 strings, the
    // failed fourth read stops the loop. Elements of another type are skipped one by one to keep
    // the reader at the right place.
    for (qint32 i = 0; i < size && in.ok(); ++i) {
        if (elementType == thrift::String)
            list->append(in.readString());
        else
            in.skip(elementType);
    }
    return in.ok();
}

// The guid and name are written even when empty; the numbers are written when set. The ids must
// stay equal to those in readNotebook(), and the gaps between them are fields this code does not
// carry.
void writeNotebook(Writer &out, const Notebook &notebook)
{
    out.writeStringField(1, notebook.guid);
    out.writeStringField(2, notebook.name);
    writeOptional(out, 5, notebook.updateSequenceNum);
    writeOptional(out, 7, notebook.serviceCreated);
    writeOptional(out, 8, notebook.serviceUpdated);
    out.writeFieldStop();
}

bool readNotebook(Reader &in, Notebook *notebook)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeString(in, type, &notebook->guid);
        case 2: return takeString(in, type, &notebook->name);
        case 5: return takeInteger(in, type, &notebook->updateSequenceNum);
        case 7: return takeInteger(in, type, &notebook->serviceCreated);
        case 8: return takeInteger(in, type, &notebook->serviceUpdated);
        }
        // An unknown id is declined and skipped, so a reply with additional fields still reads.
        return false;
    });
}

// An empty hash or body is left out, so data known by size alone, say 2048 bytes, is written as
// field 2 and the stop.
void writeData(Writer &out, const Data &data)
{
    if (!data.bodyHash.isEmpty())
        out.writeBinaryField(1, data.bodyHash);
    writeOptional(out, 2, data.size);
    if (!data.body.isEmpty())
        out.writeBinaryField(3, data.body);
    out.writeFieldStop();
}

bool readData(Reader &in, Data *data)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeBinary(in, type, &data->bodyHash);
        case 2: return takeInteger(in, type, &data->size);
        case 3: return takeBinary(in, type, &data->body);
        }
        return false;
    });
}

// Three optionals under ids 1, 10 and 11; with none set the struct is a lone stop.
void writeResourceAttributes(Writer &out, const ResourceAttributes &attributes)
{
    writeOptional(out, 1, attributes.sourceURL);
    writeOptional(out, 10, attributes.fileName);
    writeOptional(out, 11, attributes.attachment);
    out.writeFieldStop();
}

bool readResourceAttributes(Reader &in, ResourceAttributes *attributes)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeString(in, type, &attributes->sourceURL);
        case 10: return takeString(in, type, &attributes->fileName);
        case 11: return takeBool(in, type, &attributes->attachment);
        }
        return false;
    });
}

void writeResource(Writer &out, const Resource &resource)
{
    out.writeStringField(1, resource.guid);
    out.writeStringField(2, resource.noteGuid);
    // The data struct is written even when it has nothing in it, unlike the attributes below,
    // which are optional.
    out.writeFieldBegin(thrift::Struct, 3);
    writeData(out, resource.data);
    out.writeStringField(4, resource.mime);
    writeOptional(out, 5, resource.width);
    writeOptional(out, 6, resource.height);
    writeOptional(out, 8, resource.active);
    if (resource.attributes) {
        out.writeFieldBegin(thrift::Struct, 11);
        writeResourceAttributes(out, *resource.attributes);
    }
    writeOptional(out, 12, resource.updateSequenceNum);
    out.writeFieldStop();
}

bool readResource(Reader &in, Resource *resource)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeString(in, type, &resource->guid);
        case 2: return takeString(in, type, &resource->noteGuid);
        case 3: return takeStruct(in, type, &resource->data, readData);
        case 4: return takeString(in, type, &resource->mime);
        case 5: return takeInteger(in, type, &resource->width);
        case 6: return takeInteger(in, type, &resource->height);
        case 8: return takeBool(in, type, &resource->active);
        case 11:
            if (type != thrift::Struct)
                return false;
            // Emplaced before reading, so an empty attributes struct still leaves the optional
            // set, and a repeated field starts from fresh values.
            resource->attributes.emplace();
            readResourceAttributes(in, &*resource->attributes);
            return true;
        case 12: return takeInteger(in, type, &resource->updateSequenceNum);
        }
        return false;
    });
}

// Empty content and an empty resource list are left out, so after a round trip a note fetched
// without its markup looks the same as one whose markup is empty. The guid, title and notebook
// guid are written regardless.
void writeNote(Writer &out, const Note &note)
{
    out.writeStringField(1, note.guid);
    out.writeStringField(2, note.title);
    if (!note.content.isEmpty())
        out.writeStringField(3, note.content);
    writeOptional(out, 5, note.contentLength);
    writeOptional(out, 6, note.created);
    writeOptional(out, 7, note.updated);
    writeOptional(out, 8, note.deleted);
    writeOptional(out, 9, note.active);
    writeOptional(out, 10, note.updateSequenceNum);
    out.writeStringField(11, note.notebookGuid);
    if (!note.resources.isEmpty())
        writeStructList(out, 13, note.resources, writeResource);
    out.writeFieldStop();
}

bool readNote(Reader &in, Note *note)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeString(in, type, &note->guid);
        case 2: return takeString(in, type, &note->title);
        case 3: return takeString(in, type, &note->content);
        case 5: return takeInteger(in, type, &note->contentLength);
        case 6: return takeInteger(in, type, &note->created);
        case 7: return takeInteger(in, type, &note->updated);
        case 8: return takeInteger(in, type, &note->deleted);
        case 9: return takeBool(in, type, &note->active);
        case 10: return takeInteger(in, type, &note->updateSequenceNum);
        case 11: return takeString(in, type, &note->notebookGuid);
        // Answers true whatever the list reader said, since it has already moved through the field
        // and a false would make readStruct() skip from the wrong place. A failure still shows in
        // the reader's ok().
        case 13: return readStructList(in, type, &note->resources, readResource) || true;
        }
        return false;
    });
}

// The notebook guid is the one criterion carried; without it the filter is an empty struct.
void writeNoteFilter(Writer &out, const NoteFilter &filter)
{
    writeOptional(out, 4, filter.notebookGuid);
    out.writeFieldStop();
}

bool readNoteFilter(Reader &in, NoteFilter *filter)
{
    return in.readStruct([&](Type type, qint16 id) { return id == 4 && takeString(in, type, &filter->notebookGuid); });
}

// The counts and the list are written even for an empty page, which gives a list of count 0.
void writeNoteList(Writer &out, const NoteList &list)
{
    out.writeI32Field(1, list.startIndex);
    out.writeI32Field(2, list.totalNotes);
    writeStructList(out, 3, list.notes, writeNote);
    out.writeFieldStop();
}

bool readNoteList(Reader &in, NoteList *list)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeI32(in, type, &list->startIndex);
        case 2: return takeI32(in, type, &list->totalNotes);
        case 3: return readStructList(in, type, &list->notes, readNote) || true;
        }
        return false;
    });
}

// These three are plain numbers, not optionals, so a 0 is written like any other value.
void writeSyncState(Writer &out, const SyncState &state)
{
    out.writeI64Field(1, state.currentTime);
    out.writeI64Field(2, state.fullSyncBefore);
    out.writeI32Field(3, state.updateCount);
    out.writeFieldStop();
}

bool readSyncState(Reader &in, SyncState *state)
{
    // A field that is missing or of the wrong type leaves the member as the caller passed it.
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeI64(in, type, &state->currentTime);
        case 2: return takeI64(in, type, &state->fullSyncBefore);
        case 3: return takeI32(in, type, &state->updateCount);
        }
        return false;
    });
}

// Lists are left out when empty, so a chunk without changes is just its time, its update count
// and, if set, the high USN. Changed objects travel whole in fields 4 and 5, expunged ones as guid
// strings in 9 and 10.
void writeSyncChunk(Writer &out, const SyncChunk &chunk)
{
    out.writeI64Field(1, chunk.currentTime);
    writeOptional(out, 2, chunk.chunkHighUSN);
    out.writeI32Field(3, chunk.updateCount);
    if (!chunk.notes.isEmpty())
        writeStructList(out, 4, chunk.notes, writeNote);
    if (!chunk.notebooks.isEmpty())
        writeStructList(out, 5, chunk.notebooks, writeNotebook);
    if (!chunk.expungedNotes.isEmpty())
        writeStringListField(out, 9, chunk.expungedNotes);
    if (!chunk.expungedNotebooks.isEmpty())
        writeStringListField(out, 10, chunk.expungedNotebooks);
    out.writeFieldStop();
}

bool readSyncChunk(Reader &in, SyncChunk *chunk)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeI64(in, type, &chunk->currentTime);
        case 2: return takeInteger(in, type, &chunk->chunkHighUSN);
        case 3: return takeI32(in, type, &chunk->updateCount);
        case 4: return readStructList(in, type, &chunk->notes, readNote) || true;
        case 5: return readStructList(in, type, &chunk->notebooks, readNotebook) || true;
        // readStringList() skips a field that is not a list by itself, so its answer must not
        // cause a second skip here or in the next case.
        case 9: return readStringList(in, type, &chunk->expungedNotes) || true;
        case 10: return readStringList(in, type, &chunk->expungedNotebooks) || true;
        }
        return false;
    });
}

// An empty name is left out while the username is written regardless; the id is written when set.
void writeUser(Writer &out, const User &user)
{
    writeOptional(out, 1, user.id);
    out.writeStringField(2, user.username);
    if (!user.name.isEmpty())
        out.writeStringField(4, user.name);
    out.writeFieldStop();
}

bool readUser(Reader &in, User *user)
{
    return in.readStruct([&](Type type, qint16 id) {
        switch (id) {
        case 1: return takeInteger(in, type, &user->id);
        case 2: return takeString(in, type, &user->username);
        case 4: return takeString(in, type, &user->name);
        }
        return false;
    });
}

// The arguments form a struct without a header of its own: the function writes fields, and the
// stop that closes them is added here. It may be empty for a call without arguments, and must not
// write the stop itself.
QByteArray encodeCall(const QString &name, qint32 sequenceId, const std::function<void(Writer &)> &arguments)
{
    Writer out;
    out.writeMessageBegin(name, thrift::Call, sequenceId);
    if (arguments)
        arguments(out);
    out.writeFieldStop();
    return out.data();
}

namespace {

ErrorPtr malformed(const QString &reason)
{
    return std::make_shared<Error>(ErrorDomain, MalformedReply,
        QVariantMap { { Error::LocalizedDescriptionKey, QStringLiteral("Malformed reply: %1").arg(reason) } });
}

// The kind and description are inserted after the details and so replace entries with the same
// keys. The code is kept both as the error's code and in the readable text.
ErrorPtr exceptionError(const QString &kind, qint64 code, const QVariantMap &details)
{
    QVariantMap userInfo = details;
    userInfo.insert(ErrorKindKey, kind);
    userInfo.insert(Error::LocalizedDescriptionKey, QStringLiteral("The notes service refused the call (%1 %2)").arg(kind).arg(code));
    return std::make_shared<Error>(ErrorDomain, code, userInfo);
}

} // namespace

// Answers null on success, otherwise one error. The success function is given the type of field 0
// and must answer whether it got a value; what it stores is meaningful just when null comes back.
ErrorPtr decodeReply(const QByteArray &reply, const QString &name, qint32 sequenceId,
    const std::function<bool(Reader &, Type)> &success)
{
    Reader in(reply);
    QString replyName;
    thrift::MessageType type = thrift::Call;
    qint32 replySequence = 0;
    if (!in.readMessageBegin(&replyName, &type, &replySequence))
        return malformed(in.errorText());
    // Tested ahead of the message type, so an exception meant for another call is not reported as
    // this call's failure.
    if (replyName != name || replySequence != sequenceId)
        return malformed(QStringLiteral("reply to another call"));
    // This message type means the call failed at the protocol level, before a declared exception
    // could be given; those arrive in an ordinary reply and are read further down.
    if (type == thrift::Exception) {
        QString message;
        qint32 kind = 0;
        in.readStruct([&](Type fieldType, qint16 id) {
            return (id == 1 && takeString(in, fieldType, &message)) || (id == 2 && takeI32(in, fieldType, &kind));
        });
        if (!in.ok())
            return malformed(in.errorText());
        return std::make_shared<Error>(ErrorDomain, ApplicationException,
            QVariantMap { { MessageKey, message }, { Error::LocalizedDescriptionKey, message } });
    }
    if (type != thrift::Reply)
        return malformed(QStringLiteral("not a reply"));

    // A reply is a struct in which field 0 holds the result and fields 1 to 3 hold the user,
    // system and not-found exceptions.
    bool gotValue = false;
    ErrorPtr thrown;
    in.readStruct([&](Type fieldType, qint16 id) {
        if (fieldType == thrift::Struct && id >= 1 && id <= 3) {
            // One set of locals serves three layouts. Exceptions 1 and 2 have a number in field 1
            // and a string in field 2; exception 3 has strings in both. For id 3, field 1 goes to
            // text and field 2 to other; for id 2, field 1 goes to code and field 2 to other.
            qint32 code = 0;
            QString text;
            QString other;
            in.readStruct([&](Type t, qint16 field) {
                if (id != 3 && field == 1)
                    return takeI32(in, t, &code);
                // Field 1 gets this far just for exception 3, as the test above has returned for
                // the other two.
                if (field == 1 || field == 2)
                    return takeString(in, t, field == 1 ? &text : &other);
                return false;
            });
            // The meaning of other depends on the exception: the parameter for 1 and 3, the
            // message for 2. The not-found exception has no number on the wire, so NotFound is
            // used as its code.
            if (id == 1)
                thrown = exceptionError(UserExceptionKind, code, { { ParameterKey, other } });
            else if (id == 2)
                thrown = exceptionError(SystemExceptionKind, code, { { MessageKey, other } });
            else
                thrown = exceptionError(NotFoundExceptionKind, NotFound, { { IdentifierKey, text }, { ParameterKey, other } });
            return true;
        }
        if (id == 0) {
            gotValue = success(in, fieldType);
            return true;
        }
        return false;
    });
    // The order matters: a broken read comes first because whatever was collected may be
    // incomplete, then an exception wins over a value, and a reply with neither is an error.
    if (!in.ok())
        return malformed(in.errorText());
    if (thrown)
        return thrown;
    if (!gotValue)
        return malformed(QStringLiteral("no result"));
    return nullptr;
}

// Puts the value in field 0, where decodeReply() looks for it. The function writes the bare value,
// since the field header is written here, and must not be empty. A struct value brings its own
// stop; the one added here closes the reply.
QByteArray encodeReply(const QString &name, qint32 sequenceId, Type type, const std::function<void(Writer &)> &value)
{
    Writer out;
    out.writeMessageBegin(name, thrift::Reply, sequenceId);
    out.writeFieldBegin(type, 0);
    value(out);
    out.writeFieldStop();
    return out.data();
}

namespace {

// The message type is Reply and not Exception, because a declared exception is a field of the
// result struct. The field number chooses the kind that decodeReply() reports: 1 user, 2 system, 3
// not found.
QByteArray encodeException(const QString &name, qint32 sequenceId, qint16 field, const std::function<void(Writer &)> &body)
{
    Writer out;
    out.writeMessageBegin(name, thrift::Reply, sequenceId);
    out.writeFieldBegin(thrift::Struct, field);
    body(out);
    // Two stops: the first ends the exception struct, the second the reply around it. The body
    // writes neither.
    out.writeFieldStop();
    out.writeFieldStop();
    return out.data();
}

} // namespace

// An empty parameter is left out and is read back as an empty string, so the decoded error is the
// same either way.
QByteArray encodeUserException(const QString &name, qint32 sequenceId, qint32 errorCode, const QString &parameter)
{
    return encodeException(name, sequenceId, 1, [&](Writer &out) {
        out.writeI32Field(1, errorCode);
        if (!parameter.isEmpty())
            out.writeStringField(2, parameter);
    });
}

// Same layout as the user exception, but field 2 is a message, which decodeReply() stores under
// MessageKey.
QByteArray encodeSystemException(const QString &name, qint32 sequenceId, qint32 errorCode, const QString &message)
{
    return encodeException(name, sequenceId, 2, [&](Writer &out) {
        out.writeI32Field(1, errorCode);
        if (!message.isEmpty())
            out.writeStringField(2, message);
    });
}

// Field 1 is a string here, not a code. No field 2 is written, so the decoded error has an empty
// parameter beside the identifier.
QByteArray encodeNotFoundException(const QString &name, qint32 sequenceId, const QString &identifier)
{
    return encodeException(name, sequenceId, 3, [&](Writer &out) { out.writeStringField(1, identifier); });
}

} // namespace wire
} // namespace platform::notes
