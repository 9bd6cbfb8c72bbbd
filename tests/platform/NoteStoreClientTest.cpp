#include "LocalHttpServer.h"
#include "TestSupport.h"

#include "platform/Application.h"
#include "platform/Scheduler.h"
#include "platform/Keychain.h"
#include "platform/NoteStoreClient.h"
#include "platform/NoteStoreProtocol.h"
#include "platform/NoteStoreSession.h"

#include <QtCore/QMap>
#include <QtCore/QThread>
#include <QtCore/QUrlQuery>

#include <gtest/gtest.h>

using namespace platform::notes;
namespace thrift = platform::thrift;

namespace {

QByteArray noteStoreBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int byte : bytes)
        out.append(char(byte));
    return out;
}

QByteArray noteStoreHeader(const QByteArray &name, int sequence, int type = 2)
{
    return noteStoreBytes({ 0x80, 0x01, 0x00, type, 0, 0, 0, int(name.size()) }) + name
        + noteStoreBytes({ 0, 0, 0, sequence });
}

// A reply to listNotebooks (sequence 7) with one notebook, written out by hand: the wire format
// the service uses, independent of our writer.
QByteArray handWrittenNotebooksReply()
{
    return noteStoreHeader("listNotebooks", 7)
        + noteStoreBytes({ 15, 0, 0, // field 0: list
            12, 0, 0, 0, 1, // of one struct
            11, 0, 1, 0, 0, 0, 2 })
        + "g1" + noteStoreBytes({ 11, 0, 2, 0, 0, 0, 4 }) + "Work"
        + noteStoreBytes({ 8, 0, 5, 0, 0, 0, 42, // updateSequenceNum
            0, // notebook's stop
            0 }); // result's stop
}

platform::ErrorPtr decodeNotebooks(const QByteArray &reply, QList<Notebook> *notebooks)
{
    return wire::decodeReply(reply, QStringLiteral("listNotebooks"), 7, [&](thrift::Reader &in, thrift::Type type) {
        return type == thrift::List && wire::readStructList(in, type, notebooks, wire::readNotebook);
    });
}

// Runs the blocking call on a thread of its own, as the storage's operations do.
template <class F>
void onNoteStoreThread(F call)
{
    QThread *thread = QThread::create(call);
    thread->start();
    EXPECT_TRUE(testsupport::waitUntil([&] { return thread->isFinished(); }));
    thread->wait();
    delete thread;
}

} // namespace

TEST(NoteStoreProtocolTest, ReadsTheServicesWireFormat)
{
    QList<Notebook> notebooks;
    const platform::ErrorPtr error = decodeNotebooks(handWrittenNotebooksReply(), &notebooks);
    ASSERT_FALSE(error) << error->localizedDescription().toStdString();
    ASSERT_EQ(notebooks.size(), 1);
    EXPECT_EQ(notebooks[0].guid, "g1");
    EXPECT_EQ(notebooks[0].name, "Work");
    EXPECT_EQ(notebooks[0].updateSequenceNum, 42);

    // And our writer produces the same bytes for it.
    Notebook notebook;
    notebook.guid = QStringLiteral("g1");
    notebook.name = QStringLiteral("Work");
    notebook.updateSequenceNum = 42;
    const QByteArray written = wire::encodeReply(QStringLiteral("listNotebooks"), 7, thrift::List, [&](thrift::Writer &out) {
        out.writeListBegin(thrift::Struct, 1);
        wire::writeNotebook(out, notebook);
    });
    EXPECT_EQ(written.toHex(' ').toStdString(), handWrittenNotebooksReply().toHex(' ').toStdString());
}

TEST(NoteStoreProtocolTest, MalformedRepliesAreErrorsNotCrashes)
{
    const QByteArray good = handWrittenNotebooksReply();
    QByteArray deep = noteStoreHeader("listNotebooks", 7);
    for (int i = 0; i < 100; ++i)
        deep += noteStoreBytes({ 12, 0, 9 }); // struct fields nested in struct fields
    deep += QByteArray(101, '\0');
    QByteArray hugeString = good;
    hugeString.replace(QByteArray("\x0b\x00\x01\x00\x00\x00\x02", 7), QByteArray("\x0b\x00\x01\x7f\xff\xff\xff", 7));
    QByteArray negativeString = good;
    negativeString.replace(QByteArray("\x0b\x00\x01\x00\x00\x00\x02", 7), QByteArray("\x0b\x00\x01\xff\xff\xff\xfe", 7));
    QByteArray hugeList = good;
    hugeList.replace(QByteArray("\x0c\x00\x00\x00\x01", 5), QByteArray("\x0c\x0f\xff\xff\xff", 5));
    QByteArray negativeList = good;
    negativeList.replace(QByteArray("\x0c\x00\x00\x00\x01", 5), QByteArray("\x0c\xff\xff\xff\xff", 5));
    QByteArray unknownType = good;
    unknownType[noteStoreHeader("listNotebooks", 7).size()] = char(99);
    // Fields the reader does not know are skipped, and their lengths are checked all the same.
    const auto withUnknownField = [&good](const QByteArray &field) {
        QByteArray reply = good;
        return reply.insert(reply.size() - 2, field);
    };
    const QByteArray hugeSkippedBinary = withUnknownField(noteStoreBytes({ 11, 0, 99, 0x7f, 0xff, 0xff, 0xff }));
    const QByteArray hugeSkippedMap = withUnknownField(noteStoreBytes({ 13, 0, 98, 11, 11, 0x00, 0xff, 0xff, 0xff }));
    const QByteArray mapOfUnknownType = withUnknownField(noteStoreBytes({ 13, 0, 98, 99, 11, 0, 0, 0, 1 }));
    const QByteArray hugeSkippedList = withUnknownField(noteStoreBytes({ 15, 0, 97, 10, 0x00, 0x10, 0x00, 0x00 }));
    const QByteArray wrongResultType = noteStoreHeader("listNotebooks", 7) + noteStoreBytes({ 8, 0, 0, 0, 0, 0, 1, 0 });

    struct Case
    {
        const char *name;
        QByteArray reply;
    };
    const QList<Case> cases {
        { "empty", QByteArray() },
        { "half a header", good.left(2) },
        { "old unversioned header",
            noteStoreBytes({ 0, 0, 0, 13 }) + "listNotebooks" + noteStoreBytes({ 2, 0, 0, 0, 7, 0 }) },
        { "unknown message type", noteStoreHeader("listNotebooks", 7, 9) + noteStoreBytes({ 0 }) },
        { "a call, not a reply", noteStoreHeader("listNotebooks", 7, 1) + noteStoreBytes({ 0 }) },
        { "reply to another call",
            noteStoreHeader("listNotebookz", 7) + good.mid(noteStoreHeader("listNotebooks", 7).size()) },
        { "another sequence number",
            noteStoreHeader("listNotebooks", 8) + good.mid(noteStoreHeader("listNotebooks", 7).size()) },
        { "string longer than the reply", hugeString },
        { "negative string length", negativeString },
        { "list longer than the reply", hugeList },
        { "negative list size", negativeList },
        { "field of unknown type", unknownType },
        { "result of the wrong type", wrongResultType },
        { "no result at all", noteStoreHeader("listNotebooks", 7) + noteStoreBytes({ 0 }) },
        { "nested too deeply", deep },
        { "skipped binary longer than the reply", hugeSkippedBinary },
        { "skipped map longer than the reply", hugeSkippedMap },
        { "skipped map of an unknown type", mapOfUnknownType },
        { "skipped list longer than the reply", hugeSkippedList },
    };
    for (const Case &c : cases) {
        QList<Notebook> notebooks;
        const platform::ErrorPtr error = decodeNotebooks(c.reply, &notebooks);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), ErrorDomain) << c.name;
        EXPECT_EQ(error->code(), MalformedReply) << c.name;
        EXPECT_FALSE(isUserException(error)) << c.name;
    }
    // Every truncation of a good reply is refused.
    for (qsizetype length = 0; length < good.size(); ++length) {
        QList<Notebook> notebooks;
        const platform::ErrorPtr error = decodeNotebooks(good.left(length), &notebooks);
        ASSERT_TRUE(error) << "cut at " << length;
        EXPECT_EQ(error->code(), MalformedReply) << "cut at " << length;
    }
}

TEST(NoteStoreProtocolTest, ServiceExceptionsKeepTheirCodeAndKind)
{
    const QString name = QStringLiteral("listNotebooks");
    QByteArray applicationException = noteStoreHeader("listNotebooks", 7, 3) + noteStoreBytes({ 11, 0, 1, 0, 0, 0, 3 }) + "bad"
        + noteStoreBytes({ 8, 0, 2, 0, 0, 0, 1, 0 });
    struct Case
    {
        const char *name;
        QByteArray reply;
        qint64 code;
        QString kind;
        bool userException;
    };
    const QList<Case> cases {
        { "user exception, token expired", wire::encodeUserException(name, 7, AuthExpired, QStringLiteral("token")), 9,
            UserExceptionKind, true },
        { "user exception, other code", wire::encodeUserException(name, 7, 3), 3, UserExceptionKind, true },
        { "system exception", wire::encodeSystemException(name, 7, 19, QStringLiteral("slow down")), 19, SystemExceptionKind, false },
        { "not found", wire::encodeNotFoundException(name, 7, QStringLiteral("Resource.guid")), NotFound, NotFoundExceptionKind,
            false },
        { "remote failure", applicationException, ApplicationException, QString(), false },
    };
    for (const Case &c : cases) {
        QList<Notebook> notebooks;
        const platform::ErrorPtr error = decodeNotebooks(c.reply, &notebooks);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), ErrorDomain) << c.name;
        EXPECT_EQ(error->code(), c.code) << c.name;
        EXPECT_EQ(error->userInfo().value(ErrorKindKey).toString(), c.kind) << c.name;
        EXPECT_EQ(isUserException(error), c.userException) << c.name;
    }
}

TEST(NoteStoreProtocolTest, NoteRecordsRoundTripWithTheirOptionalFields)
{
    Note note;
    note.guid = QStringLiteral("n1");
    note.title = QStringLiteral("Trip");
    note.contentLength = 120;
    note.updated = 1700000000000;
    note.deleted = 1700000001000;
    note.notebookGuid = QStringLiteral("b1");
    Resource withName;
    withName.guid = QStringLiteral("r1");
    withName.noteGuid = QStringLiteral("n1");
    withName.mime = QStringLiteral("application/pdf");
    withName.data.size = 3;
    withName.data.bodyHash = QByteArray::fromHex("00ff10");
    withName.attributes = ResourceAttributes { QStringLiteral("plan.pdf"), std::nullopt, std::nullopt };
    Resource bare;
    bare.guid = QStringLiteral("r2");
    bare.mime = QStringLiteral("image/png");
    Resource nameless = bare;
    nameless.attributes = ResourceAttributes {};
    note.resources = { withName, bare, nameless };

    thrift::Writer out;
    wire::writeNote(out, note);
    thrift::Reader in(out.data());
    Note read;
    ASSERT_TRUE(wire::readNote(in, &read)) << in.errorText().toStdString();
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(read.guid, "n1");
    EXPECT_EQ(read.title, "Trip");
    EXPECT_EQ(read.contentLength, 120);
    EXPECT_EQ(read.updated, 1700000000000);
    EXPECT_TRUE(read.isDeleted());
    EXPECT_FALSE(read.created.has_value());
    EXPECT_EQ(read.notebookGuid, "b1");
    ASSERT_EQ(read.resources.size(), 3);
    EXPECT_EQ(read.resources[0].attributes->fileName, "plan.pdf");
    EXPECT_EQ(read.resources[0].data.size, 3);
    EXPECT_EQ(read.resources[0].data.bodyHash, QByteArray::fromHex("00ff10"));
    EXPECT_FALSE(read.resources[1].attributes.has_value());
    ASSERT_TRUE(read.resources[2].attributes.has_value());
    EXPECT_FALSE(read.resources[2].attributes->fileName.has_value());
}

TEST(NoteStoreClientTest, CallsArePostsOfTheTokenAndArguments)
{
    testsupport::LocalHttpServer server;
    server.route("/shard/notestore", [](const testsupport::HttpRequest &request) {
        thrift::Reader in(request.body);
        QString name;
        thrift::MessageType type;
        qint32 sequence = 0;
        in.readMessageBegin(&name, &type, &sequence);
        QString token;
        qint32 afterUSN = -1;
        qint32 maxEntries = -1;
        in.readStruct([&](thrift::Type fieldType, qint16 id) {
            if (id == 1 && fieldType == thrift::String)
                token = in.readString();
            else if (id == 2 && fieldType == thrift::I32)
                afterUSN = in.readI32();
            else if (id == 3 && fieldType == thrift::I32)
                maxEntries = in.readI32();
            else
                return false;
            return true;
        });
        if (token != QLatin1String("secret-token"))
            return testsupport::LocalHttpServer::text(200, wire::encodeUserException(name, sequence, InvalidAuth), "application/x-thrift");
        SyncChunk chunk;
        chunk.chunkHighUSN = afterUSN + maxEntries;
        chunk.updateCount = 5000;
        chunk.expungedNotes = { QStringLiteral("gone") };
        return testsupport::LocalHttpServer::text(200,
            wire::encodeReply(name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeSyncChunk(out, chunk); }),
            "application/x-thrift");
    });
    server.route("/broken", [](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(500, "down"); });

    SyncChunk chunk;
    platform::ErrorPtr error;
    platform::ErrorPtr refused;
    platform::ErrorPtr broken;
    onNoteStoreThread([&] {
        const NoteStore store(server.url(QStringLiteral("/shard/notestore")));
        chunk = store.getSyncChunk(QStringLiteral("secret-token"), 10, 1000, false, &error);
        store.getSyncChunk(QStringLiteral("other"), 10, 1000, false, &refused);
        NoteStore(server.url(QStringLiteral("/broken"))).listNotebooks(QStringLiteral("secret-token"), &broken);
    });
    ASSERT_FALSE(error) << error->localizedDescription().toStdString();
    EXPECT_EQ(chunk.chunkHighUSN, 1010);
    EXPECT_EQ(chunk.updateCount, 5000);
    EXPECT_EQ(chunk.expungedNotes, QList<QString> { QStringLiteral("gone") });
    ASSERT_TRUE(refused);
    EXPECT_TRUE(isUserException(refused));
    EXPECT_EQ(refused->code(), InvalidAuth);
    ASSERT_TRUE(broken);
    EXPECT_FALSE(isUserException(broken));
    EXPECT_EQ(server.requests().value(0).header("Content-Type"), "application/x-thrift");
}

TEST(NoteStoreClientTest, GetNoteSendsItsFlagsAndReadsTheNoteWithItsResources)
{
    // What the service received, field by field, and the reply it gives: a note with content and
    // one image resource whose data carries only its hash and size.
    struct GetNoteArguments
    {
        QString name;
        QString token;
        QString guid;
        QMap<qint16, bool> flags;
    };
    GetNoteArguments received;
    testsupport::LocalHttpServer server;
    server.route("/shard/notestore", [&received](const testsupport::HttpRequest &request) {
        thrift::Reader in(request.body);
        thrift::MessageType type;
        qint32 sequence = 0;
        in.readMessageBegin(&received.name, &type, &sequence);
        in.readStruct([&](thrift::Type fieldType, qint16 id) {
            if (id == 1 && fieldType == thrift::String)
                received.token = in.readString();
            else if (id == 2 && fieldType == thrift::String)
                received.guid = in.readString();
            else if (id >= 3 && id <= 6 && fieldType == thrift::Bool)
                received.flags.insert(id, in.readBool());
            else
                return false;
            return true;
        });
        Note note;
        note.guid = received.guid;
        note.title = QStringLiteral("Trip");
        note.content = QStringLiteral("<en-note><en-media hash=\"00ff\"/></en-note>");
        Resource image;
        image.guid = QStringLiteral("r1");
        image.mime = QStringLiteral("image/png");
        image.data.size = 2;
        image.data.bodyHash = QByteArray::fromHex("00ff");
        note.resources = { image };
        return testsupport::LocalHttpServer::text(200,
            wire::encodeReply(
                received.name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeNote(out, note); }),
            "application/x-thrift");
    });
    server.route("/cut", [](const testsupport::HttpRequest &request) {
        thrift::Reader in(request.body);
        QString name;
        thrift::MessageType type;
        qint32 sequence = 0;
        in.readMessageBegin(&name, &type, &sequence);
        Note note;
        note.guid = QStringLiteral("n1");
        note.content = QStringLiteral("<en-note/>");
        const QByteArray whole = wire::encodeReply(
            name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeNote(out, note); });
        return testsupport::LocalHttpServer::text(200, whole.left(whole.size() - 3), "application/x-thrift");
    });

    Note note;
    platform::ErrorPtr error;
    platform::ErrorPtr truncated;
    onNoteStoreThread([&] {
        note = NoteStore(server.url(QStringLiteral("/shard/notestore")))
                   .getNote(QStringLiteral("secret-token"), QStringLiteral("n1"), true, false, false, false, &error);
        NoteStore(server.url(QStringLiteral("/cut")))
            .getNote(QStringLiteral("secret-token"), QStringLiteral("n1"), true, false, false, false, &truncated);
    });
    ASSERT_FALSE(error) << error->localizedDescription().toStdString();
    EXPECT_EQ(received.name, "getNote");
    EXPECT_EQ(received.token, "secret-token");
    EXPECT_EQ(received.guid, "n1");
    const QMap<qint16, bool> expectedFlags { { 3, true }, { 4, false }, { 5, false }, { 6, false } };
    EXPECT_EQ(received.flags, expectedFlags);
    EXPECT_EQ(note.guid, "n1");
    EXPECT_EQ(note.content, "<en-note><en-media hash=\"00ff\"/></en-note>");
    ASSERT_EQ(note.resources.size(), 1);
    EXPECT_EQ(note.resources[0].mime, "image/png");
    EXPECT_EQ(note.resources[0].data.bodyHash, QByteArray::fromHex("00ff"));
    ASSERT_TRUE(truncated);
    EXPECT_EQ(truncated->code(), MalformedReply);
}

namespace {

// The service's OAuth endpoint: a temporary token for the consumer, then the account's token for
// that temporary token and its verifier.
struct NoteStoreOAuthEndpoint
{
    testsupport::LocalHttpServer server;
    QList<QUrlQuery> requests;
    QString noteStoreURL;

    NoteStoreOAuthEndpoint()
    {
        noteStoreURL = server.url(QStringLiteral("/shard/s1/notestore")).toString();
        server.route("/oauth", [this](const testsupport::HttpRequest &request) {
            const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
            requests.append(query);
            if (query.queryItemValue(QStringLiteral("oauth_signature"), QUrl::FullyDecoded) != QLatin1String("s3cret&")
                && query.queryItemValue(QStringLiteral("oauth_signature"), QUrl::FullyDecoded) != QLatin1String("s3cret&temp-secret"))
                return testsupport::LocalHttpServer::text(401, "bad signature");
            if (!query.hasQueryItem(QStringLiteral("oauth_verifier")))
                return testsupport::LocalHttpServer::text(200, "oauth_token=temp-1&oauth_token_secret=temp-secret&oauth_callback_confirmed=true");
            QUrlQuery reply;
            reply.addQueryItem(QStringLiteral("oauth_token"), QStringLiteral("S=s1:U=1:A=key"));
            reply.addQueryItem(QStringLiteral("edam_noteStoreUrl"), QString::fromLatin1(QUrl::toPercentEncoding(noteStoreURL)));
            reply.addQueryItem(QStringLiteral("edam_userId"), QStringLiteral("1"));
            return testsupport::LocalHttpServer::text(200, reply.query(QUrl::FullyEncoded).toUtf8());
        });
    }
};

} // namespace

TEST(NoteStoreSessionTest, SignInTakesOnlyTheCallbackForItsOwnTemporaryToken)
{
    platform::MemoryKeychainBackend keychain;
    platform::ScopedKeychainBackend scopedKeychain(&keychain);
    NoteStoreOAuthEndpoint endpoint;
    NoteStoreSession session;
    session.setupSharedSession({ endpoint.server.url(QString()), QStringLiteral("qz-deskprint-4062"), QStringLiteral("s3cret") });
    EXPECT_EQ(session.callbackScheme(), "en-qz-deskprint-4062");
    EXPECT_FALSE(session.isAuthenticated());

    QList<QUrl> opened;
    std::optional<platform::ErrorPtr> outcome;
    session.authenticate([&](const QUrl &url) { opened.append(url); return true; },
        [&](const platform::ErrorPtr &error) { outcome = error; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened[0].path(), NoteStoreSession::AuthorizePath);
    EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue(QStringLiteral("oauth_token")), "temp-1");
    EXPECT_EQ(endpoint.requests[0].queryItemValue(QStringLiteral("oauth_callback"), QUrl::FullyDecoded),
        "en-qz-deskprint-4062://response");

    const QList<QUrl> refused {
        QUrl(QStringLiteral("en-other-key://response?oauth_token=temp-1&oauth_verifier=v")),
        QUrl(QStringLiteral("https://response?oauth_token=temp-1&oauth_verifier=v")),
        QUrl(QStringLiteral("en-qz-deskprint-4062://response?oauth_token=temp-2&oauth_verifier=v")),
        QUrl(QStringLiteral("en-qz-deskprint-4062://response?oauth_verifier=v")),
    };
    for (const QUrl &url : refused)
        EXPECT_FALSE(session.handleOpenURL(url)) << url.toString().toStdString();
    EXPECT_FALSE(outcome.has_value());

    EXPECT_TRUE(session.handleOpenURL(QUrl(QStringLiteral("en-qz-deskprint-4062://response?oauth_token=temp-1&oauth_verifier=v1"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(session.isAuthenticated());
    EXPECT_EQ(session.authenticationToken(), "S=s1:U=1:A=key");
    EXPECT_EQ(session.noteStore()->url().toString(), endpoint.noteStoreURL);
    EXPECT_EQ(endpoint.requests.value(1).queryItemValue(QStringLiteral("oauth_verifier")), "v1");
    // The same callback again is not a second sign-in.
    EXPECT_FALSE(session.handleOpenURL(QUrl(QStringLiteral("en-qz-deskprint-4062://response?oauth_token=temp-1&oauth_verifier=v1"))));

    // The token is kept in the keychain, and a new session finds it there; sign-out removes it.
    ASSERT_EQ(keychain.items().size(), 1);
    EXPECT_TRUE(keychain.items()[0].data.contains("S=s1:U=1:A=key"));
    NoteStoreSession later;
    later.setupSharedSession(session.settings());
    EXPECT_TRUE(later.isAuthenticated());
    later.logout();
    EXPECT_FALSE(later.isAuthenticated());
    EXPECT_TRUE(keychain.items().isEmpty());
}

TEST(NoteStoreSessionTest, DeclinedOrUnusableSignInsFail)
{
    platform::MemoryKeychainBackend keychain;
    platform::ScopedKeychainBackend scopedKeychain(&keychain);
    NoteStoreOAuthEndpoint endpoint;
    struct Case
    {
        const char *name;
        QString callback; // empty: the browser could not be opened
        QString noteStoreURL;
        qint64 code;
    };
    const QList<Case> cases {
        { "declined on the page", QStringLiteral("en-k://response?oauth_token=temp-1"), {}, SignInCancelled },
        { "no browser", QString(), {}, SignInFailed },
        { "note store downgraded to another host", QStringLiteral("en-k://response?oauth_token=temp-1&oauth_verifier=v"),
            QStringLiteral("http://elsewhere.example/notestore"), SignInFailed },
    };
    for (const Case &c : cases) {
        if (!c.noteStoreURL.isEmpty())
            endpoint.noteStoreURL = c.noteStoreURL;
        NoteStoreSession session;
        session.setupSharedSession({ endpoint.server.url(QString()), QStringLiteral("k"), QStringLiteral("s3cret") });
        std::optional<platform::ErrorPtr> outcome;
        session.authenticate([&](const QUrl &) { return !c.callback.isEmpty(); },
            [&](const platform::ErrorPtr &error) { outcome = error; });
        if (!c.callback.isEmpty()) {
            ASSERT_TRUE(testsupport::waitUntil([&] { return session.handleOpenURL(QUrl(c.callback)); })) << c.name;
        }
        ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.has_value(); })) << c.name;
        ASSERT_TRUE(*outcome) << c.name;
        EXPECT_EQ((*outcome)->code(), c.code) << c.name;
        EXPECT_FALSE(session.isAuthenticated()) << c.name;
        EXPECT_TRUE(keychain.items().isEmpty()) << c.name;
    }
}

TEST(NoteStoreSessionTest, ASignInInTheBrowserOutlastsFocusChangesAndFailsOnlyAfterTheTimeOut)
{
    platform::MemoryKeychainBackend keychain;
    platform::ScopedKeychainBackend scopedKeychain(&keychain);
    platform::ScopedManualScheduler clock;
    NoteStoreOAuthEndpoint endpoint;
    NoteStoreSession session;
    session.setupSharedSession({ endpoint.server.url(QString()), QStringLiteral("k"), QStringLiteral("s3cret") });
    QList<QUrl> opened;
    QList<platform::ErrorPtr> outcomes;
    const auto start = [&] {
        session.authenticate(
            [&](const QUrl &url) {
                opened.append(url);
                return true;
            },
            [&](const platform::ErrorPtr &error) { outcomes.append(error); });
    };

    start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 1; }));
    // The person goes back and forth between the browser and the application.
    session.applicationDidBecomeActive();
    clock.advance(platform::Application::BrowserSignInTimeout - std::chrono::milliseconds(1));
    session.applicationDidBecomeActive();
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_TRUE(session.isAuthenticating());

    // No answer in time: failed, once, and a late return is refused.
    clock.advance(std::chrono::milliseconds(1));
    clock.advance(platform::Application::BrowserSignInTimeout);
    ASSERT_EQ(outcomes.size(), 1);
    ASSERT_TRUE(outcomes[0]);
    EXPECT_EQ(outcomes[0]->code(), SignInFailed);
    EXPECT_FALSE(session.isAuthenticating());
    EXPECT_FALSE(session.handleOpenURL(QUrl(QStringLiteral("en-k://response?oauth_token=temp-1&oauth_verifier=v"))));

    // A new sign-in goes through; its time-out, long past, undoes nothing.
    start();
    ASSERT_TRUE(testsupport::waitUntil([&] { return opened.size() == 2; }));
    EXPECT_TRUE(session.handleOpenURL(QUrl(QStringLiteral("en-k://response?oauth_token=temp-1&oauth_verifier=v"))));
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcomes.size() == 2; }));
    clock.advance(platform::Application::BrowserSignInTimeout);
    EXPECT_EQ(outcomes.size(), 2);
    EXPECT_FALSE(outcomes[1]);
    EXPECT_TRUE(session.isAuthenticated());
}
