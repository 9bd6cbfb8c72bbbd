/*
 * Plays an Evernote-like note service over local HTTP for tests: an OAuth sign-in with a browser
 * page, then Thrift calls for the user and the notes. A client first trades the consumer key for a
 * temporary token, has it approved on the sign-in page, and swaps it with the verifier for the
 * account token that the Thrift calls must carry. Tests fill the replies and queue failures
 * through the setters, then read back what was asked through calls(). The handlers and these
 * methods share the same members, so each of them takes m_mutex first.
 */
#include "NoteStoreStandIn.h"

#include "platform/NoteStoreProtocol.h"

#include <QtCore/QUrlQuery>

namespace testsupport {

using namespace platform::notes;
namespace thrift = platform::thrift;

namespace {

// Thrift exceptions go out through here too: they travel in the body, so the HTTP status stays
// 200. Only calls that can't be read, unknown calls and queued server errors use another status.
HttpResponse noteStoreThriftReply(const QByteArray &body)
{
    return LocalHttpServer::text(200, body, "application/x-thrift");
}

// Full decoding matters for the signature, which holds an ampersand: "secret%26" in the query
// comes back as "secret&". A missing key gives an empty string.
QString noteStoreQueryValue(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

NoteStoreStandIn::NoteStoreStandIn()
{
    // The same id is written out as edam_userId in answerOAuth(). setUser() changes only what
    // getUser returns, not that literal.
    m_user.id = 7;
    m_user.username = QStringLiteral("jane");
    m_server.route("/oauth", [this](const HttpRequest &request) { return answerOAuth(request); });
    m_server.route("/OAuth.action", [this](const HttpRequest &request) { return answerSignInPage(request); });
    m_server.route("/edam/user", [this](const HttpRequest &request) { return answerNoteStore(request, true); });
    m_server.route(NoteStorePath.toLatin1(), [this](const HttpRequest &request) { return answerNoteStore(request, false); });
}

NoteStoreStandIn::~NoteStoreStandIn() = default;

QVariantMap NoteStoreStandIn::defaults() const
{
    return { { QStringLiteral("EvernoteServiceURL"), serviceURL().toString() },
        { QStringLiteral("EvernoteConsumerKey"), ConsumerKey }, { QStringLiteral("EvernoteConsumerSecret"), ConsumerSecret } };
}

// Does what the browser would do after the user decides, without loading the page. With deny the
// callback carries the token but no verifier.
QUrl NoteStoreStandIn::browserRedirectFor(const QUrl &authorizePage, bool deny)
{
    const QMutexLocker lock(&m_mutex);
    return redirectLocked(authorizePage, deny);
}

// The lock is held across the whole answer because the callback runs redirectLocked(), which needs
// it. The callback also refers to the local page, so it is valid only during this call.
HttpResponse NoteStoreStandIn::answerSignInPage(const HttpRequest &request)
{
    const QMutexLocker lock(&m_mutex);
    const QUrl page = m_server.url(QString::fromUtf8(request.target));
    const bool known = m_temporarySecrets.contains(noteStoreQueryValue(QUrlQuery(page), QStringLiteral("oauth_token")));
    return m_signInPage.answer(request, known ? QString() : QStringLiteral("The sign-in request has expired or is unknown."),
        [&] { return redirectLocked(page, false); });
}

// The caller must hold m_mutex. Returns an empty URL for another path or for a temporary token
// that was never issued or is already spent.
QUrl NoteStoreStandIn::redirectLocked(const QUrl &authorizePage, bool deny)
{
    const QString token = noteStoreQueryValue(QUrlQuery(authorizePage), QStringLiteral("oauth_token"));
    if (authorizePage.path() != QLatin1String("/OAuth.action") || !m_temporarySecrets.contains(token))
        return {};
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("oauth_token"), token);
    if (!deny) {
        const QString verifier = QStringLiteral("verifier-%1").arg(++m_serial);
        // Approving the same token again replaces its verifier, so only the newest one can be
        // exchanged.
        m_verifiers.insert(token, verifier);
        query.addQueryItem(QStringLiteral("oauth_verifier"), verifier);
    }
    QUrl callback(QStringLiteral("en-%1://response").arg(ConsumerKey));
    callback.setQuery(query);
    return callback;
}

// Serves both OAuth steps on one path, reading the parameters from the query alone. No oauth_token
// means a request for a temporary token; with one, it is the exchange for the account token.
HttpResponse NoteStoreStandIn::answerOAuth(const HttpRequest &request)
{
    const QMutexLocker lock(&m_mutex);
    const QUrlQuery query(QUrl(QString::fromLatin1(request.target)));
    if (noteStoreQueryValue(query, QStringLiteral("oauth_consumer_key")) != ConsumerKey
        || noteStoreQueryValue(query, QStringLiteral("oauth_signature_method")) != QLatin1String("PLAINTEXT"))
        return LocalHttpServer::text(401, "unknown consumer");
    const QString signature = noteStoreQueryValue(query, QStringLiteral("oauth_signature"));
    const QString token = noteStoreQueryValue(query, QStringLiteral("oauth_token"));
    if (token.isEmpty()) {
        // A PLAINTEXT signature is the consumer secret, an ampersand and the token secret. There
        // is no token secret yet, so it ends at the ampersand.
        if (signature != ConsumerSecret + QLatin1Char('&') || !query.hasQueryItem(QStringLiteral("oauth_callback")))
            return LocalHttpServer::text(401, "bad signature");
        // Token and secret share one serial, which verifiers also draw from: if m_serial is 4,
        // this gives temp-5 and tsecret-5, and the next approval gives verifier-6.
        const QString temporary = QStringLiteral("temp-%1").arg(++m_serial);
        const QString secret = QStringLiteral("tsecret-%1").arg(m_serial);
        m_temporarySecrets.insert(temporary, secret);
        return LocalHttpServer::text(200,
            QStringLiteral("oauth_token=%1&oauth_token_secret=%2&oauth_callback_confirmed=true").arg(temporary, secret).toUtf8());
    }
    const QString verifier = noteStoreQueryValue(query, QStringLiteral("oauth_verifier"));
    // The test for an empty verifier is needed because m_verifiers.value() is also empty for a
    // token nobody approved; without it, a request lacking a verifier would match.
    if (!m_temporarySecrets.contains(token) || signature != ConsumerSecret + QLatin1Char('&') + m_temporarySecrets.value(token)
        || verifier.isEmpty() || m_verifiers.value(token) != verifier)
        return LocalHttpServer::text(401, "bad token");
    // A temporary token works once: repeating the exchange gets 401.
    m_temporarySecrets.remove(token);
    m_verifiers.remove(token);
    QUrlQuery reply;
    // Values are percent-encoded before they are added, since QUrlQuery leaves characters such as
    // a plus sign as they are.
    reply.addQueryItem(QStringLiteral("oauth_token"), QString::fromLatin1(QUrl::toPercentEncoding(AccountToken)));
    reply.addQueryItem(QStringLiteral("oauth_token_secret"), QString());
    reply.addQueryItem(QStringLiteral("edam_noteStoreUrl"), QString::fromLatin1(QUrl::toPercentEncoding(noteStoreURL().toString())));
    reply.addQueryItem(QStringLiteral("edam_userId"), QStringLiteral("7"));
    return LocalHttpServer::text(200, reply.query(QUrl::FullyEncoded).toUtf8());
}

HttpResponse NoteStoreStandIn::answerNoteStore(const HttpRequest &request, bool userStore)
{
    const QMutexLocker lock(&m_mutex);
    thrift::Reader in(request.body);
    QString name;
    thrift::MessageType type = thrift::Call;
    qint32 sequence = 0;
    if (!in.readMessageBegin(&name, &type, &sequence) || type != thrift::Call)
        return LocalHttpServer::text(400, "not a call");
    QString token;
    QString text;
    qint32 first = 0;
    qint32 second = 0;
    bool flag = false;
    NoteFilter filter;
    // Arguments are told apart by field id and type, and id 3 also by call name. findNotes with
    // 3=10 and 4=5 gives first 10 and second 5; getSyncChunk with 2=100 and 3=50 gives first 100
    // and second 50. The lambda returns false when it has read nothing.
    in.readStruct([&](thrift::Type fieldType, qint16 id) {
        if (id == 1 && fieldType == thrift::String)
            token = in.readString();
        else if (id == 2 && fieldType == thrift::String)
            text = in.readString();
        else if (id == 2 && fieldType == thrift::Struct)
            wire::readNoteFilter(in, &filter);
        else if (id == 2 && fieldType == thrift::I32)
            first = in.readI32();
        else if (id == 3 && fieldType == thrift::I32)
            (name == QLatin1String("getSyncChunk") ? second : first) = in.readI32();
        else if (id == 4 && fieldType == thrift::I32)
            second = in.readI32();
        else if (id == 4 && fieldType == thrift::Bool)
            flag = in.readBool();
        else
            return false;
        return true;
    });
    if (!in.ok())
        return LocalHttpServer::text(400, "malformed call");

    // Logged before the queued failures and the token check, so refused calls show up in calls()
    // too. Malformed ones have already returned and do not.
    QString logged = name;
    if (name == QLatin1String("findNotes"))
        logged += QStringLiteral(" notebook=%1 offset=%2 max=%3").arg(filter.notebookGuid.value_or(QString())).arg(first).arg(second);
    else if (name == QLatin1String("getSyncChunk"))
        logged += QStringLiteral(" after=%1 max=%2 full=%3").arg(first).arg(second).arg(flag ? 1 : 0);
    else if (name == QLatin1String("getResourceData") || name == QLatin1String("getNote"))
        logged += QLatin1Char(' ') + text;
    m_calls.append(logged);

    // Queued failures come before the token check, server errors first. With one of each queued
    // for a call, the first try gets 500, the second the user error, and the third goes on
    // normally.
    if (m_serverErrors.value(name) > 0) {
        --m_serverErrors[name];
        return LocalHttpServer::text(500, "unavailable");
    }
    if (!m_userErrors.value(name).isEmpty())
        return noteStoreThriftReply(wire::encodeUserException(name, sequence, m_userErrors[name].takeFirst()));
    if (token != AccountToken)
        return noteStoreThriftReply(wire::encodeUserException(name, sequence, InvalidAuth, QStringLiteral("authenticationToken")));

    if (userStore) {
        if (name != QLatin1String("getUser"))
            return LocalHttpServer::text(400, "unknown call");
        return noteStoreThriftReply(
            wire::encodeReply(name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeUser(out, m_user); }));
    }
    if (name == QLatin1String("listNotebooks"))
        return noteStoreThriftReply(wire::encodeReply(name, sequence, thrift::List, [&](thrift::Writer &out) {
            out.writeListBegin(thrift::Struct, qint32(m_notebooks.size()));
            for (const Notebook &notebook : m_notebooks)
                wire::writeNotebook(out, notebook);
        }));
    if (name == QLatin1String("findNotes")) {
        // Only the notebook of the filter is applied; without one, every note matches.
        NoteList list;
        for (const Note &note : m_notes)
            if (!filter.notebookGuid || note.notebookGuid == *filter.notebookGuid)
                list.notes.append(note);
        // The total is taken before the page is cut: with 5 matches, offset 3 and max 10,
        // totalNotes is 5 and two notes are sent.
        list.totalNotes = qint32(list.notes.size());
        list.startIndex = first;
        // A negative max is raised to 0 because mid() takes -1 as "up to the end" and would return
        // every remaining note.
        list.notes = list.notes.mid(qMax(0, first), qMax(0, second));
        return noteStoreThriftReply(
            wire::encodeReply(name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeNoteList(out, list); }));
    }
    if (name == QLatin1String("getResourceData")) {
        // Checked with contains() so that a stored empty body is still sent as data, not reported
        // as not found.
        if (!m_resourceBodies.contains(text))
            return noteStoreThriftReply(wire::encodeNotFoundException(name, sequence, QStringLiteral("Resource.guid")));
        const QByteArray body = m_resourceBodies.value(text);
        return noteStoreThriftReply(wire::encodeReply(name, sequence, thrift::String, [&](thrift::Writer &out) { out.writeBinary(body); }));
    }
    if (name == QLatin1String("getNote")) {
        // addNote() doesn't check for duplicates; if two notes share a guid, the first one added
        // is returned here, while findNotes can list both.
        for (const Note &note : std::as_const(m_notes))
            if (note.guid == text)
                return noteStoreThriftReply(
                    wire::encodeReply(name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeNote(out, note); }));
        return noteStoreThriftReply(wire::encodeNotFoundException(name, sequence, QStringLiteral("Note.guid")));
    }
    if (name == QLatin1String("getSyncState")) {
        SyncState state;
        state.currentTime = 1700000000000;
        state.updateCount = m_updateCount;
        return noteStoreThriftReply(
            wire::encodeReply(name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeSyncState(out, state); }));
    }
    if (name == QLatin1String("getSyncChunk")) {
        // A chunk is found only by the exact USN it was stored under: one set for 0 is not sent
        // for after=1, which gets a chunk with just the update count. A stored chunk goes out
        // whole, with its own updateCount. The max and full arguments affect only the log.
        SyncChunk chunk;
        chunk.updateCount = m_updateCount;
        if (m_chunks.contains(first))
            chunk = m_chunks.value(first);
        return noteStoreThriftReply(
            wire::encodeReply(name, sequence, thrift::Struct, [&](thrift::Writer &out) { wire::writeSyncChunk(out, chunk); }));
    }
    return LocalHttpServer::text(400, "unknown call");
}

void NoteStoreStandIn::addNotebook(const Notebook &notebook)
{
    const QMutexLocker lock(&m_mutex);
    m_notebooks.append(notebook);
}

void NoteStoreStandIn::addNote(const Note &note)
{
    const QMutexLocker lock(&m_mutex);
    m_notes.append(note);
}

void NoteStoreStandIn::setResourceBody(const QString &resourceGuid, const QByteArray &body)
{
    const QMutexLocker lock(&m_mutex);
    m_resourceBodies.insert(resourceGuid, body);
}

void NoteStoreStandIn::setUser(const User &user)
{
    const QMutexLocker lock(&m_mutex);
    m_user = user;
}

void NoteStoreStandIn::setUpdateCount(qint32 count)
{
    const QMutexLocker lock(&m_mutex);
    m_updateCount = count;
}

void NoteStoreStandIn::setSyncChunk(qint32 afterUSN, const SyncChunk &chunk)
{
    const QMutexLocker lock(&m_mutex);
    m_chunks.insert(afterUSN, chunk);
}

// Errors for one call name queue up and are used oldest first, one per call.
void NoteStoreStandIn::failNextWithUserError(const QString &call, qint32 errorCode)
{
    const QMutexLocker lock(&m_mutex);
    m_userErrors[call].append(errorCode);
}

// Adds one failure to the count for this call name, so calling it twice makes the next two such
// calls fail.
void NoteStoreStandIn::failNextWithServerError(const QString &call)
{
    const QMutexLocker lock(&m_mutex);
    ++m_serverErrors[call];
}

// Returns a copy, which the caller can go through without the lock while new calls are logged.
QStringList NoteStoreStandIn::calls() const
{
    const QMutexLocker lock(&m_mutex);
    return m_calls;
}

void NoteStoreStandIn::clearCalls()
{
    const QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

} // namespace testsupport
