// The note store's answers come from its server. The input is an HTTP body as the client gets it:
// a Thrift reply read as the answer of every call the client makes (notebooks, note lists, notes
// with their resources, sync state and chunks, the user), and a note's markup (its own content,
// and the input itself) read into the page the application prints. A malformed answer must be an
// error, never a crash, a hang or an allocation the reply's lengths ask for.
#include "FuzzSupport.h"

#include "MPEvernoteXMLNote.h"

#include "platform/NoteStoreClient.h"
#include "platform/NoteStoreProtocol.h"
#include "platform/ThriftBinary.h"

namespace {

using namespace platform::notes;
using platform::thrift::Reader;
using platform::thrift::Type;

void noteFuzzMarkup(const QString &markup)
{
    const auto note = MPEvernoteXMLNote::noteWithXMLString(markup);
    if (!note)
        return;
    note->replaceMedia(MPEvernoteXMLNote::decodeHashText(markup.left(64).toLatin1()), QStringLiteral("media-1.png"));
    (void)note->XMLString();
}

void noteFuzzNote(const Note &note)
{
    (void)note.createdDate();
    (void)note.updatedDate();
    if (!note.content.isEmpty())
        noteFuzzMarkup(note.content);
    for (const Resource &resource : note.resources)
        (void)MPEvernoteXMLNote::decodeHashText(resource.data.bodyHash.toHex());
}

// The reply as the answer of each call, with the header's own name and sequence number so that
// the body is what gets read.
void noteFuzzReply(const QByteArray &reply)
{
    Reader header(reply);
    QString name;
    platform::thrift::MessageType type {};
    qint32 sequenceId = 0;
    if (!header.readMessageBegin(&name, &type, &sequenceId))
        return;
    const auto structOf = [&](auto read, auto *value) {
        return wire::decodeReply(reply, name, sequenceId,
            [&](Reader &in, Type t) { return t == platform::thrift::Struct && read(in, value); });
    };
    QList<Notebook> notebooks;
    (void)wire::decodeReply(reply, name, sequenceId,
        [&](Reader &in, Type t) { return wire::readStructList(in, t, &notebooks, wire::readNotebook); });
    NoteList list;
    if (!structOf(wire::readNoteList, &list)) {
        for (const Note &note : list.notes)
            noteFuzzNote(note);
    }
    Note note;
    if (!structOf(wire::readNote, &note))
        noteFuzzNote(note);
    SyncState state;
    (void)structOf(wire::readSyncState, &state);
    SyncChunk chunk;
    if (!structOf(wire::readSyncChunk, &chunk)) {
        for (const Note &n : chunk.notes)
            noteFuzzNote(n);
    }
    QByteArray data;
    (void)wire::decodeReply(reply, name, sequenceId, [&](Reader &in, Type t) {
        if (t != platform::thrift::String)
            return false;
        data = in.readBinary();
        return in.ok();
    });
    User user;
    (void)UserStore::decodeGetUser(reply, sequenceId, &user);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = orviofuzz::bytes(data, size);
    noteFuzzReply(body);
    // Every value type the reader skips, from the first byte on, as an unknown field would be.
    if (size > 1) {
        Reader reader(body.mid(1));
        (void)reader.skip(Type(data[0] % 16));
    }
    noteFuzzMarkup(QString::fromUtf8(body));
    return 0;
}
