/*
 * Runs a scripted HTTP or HTTPS server on a loopback port and checks that a client's requests have
 * the exact form expected on the wire. Each request is parsed into a StandInRequest, judged by
 * wireRefusal() while the checks are on, and recorded; then it is dropped, refused with 400,
 * answered by the test's responder or from the answer table, or held until releaseAll(). The
 * Server object is created and deleted on the worker's loop thread, while tests script it and read
 * its records from their own, so its mutex guards what both sides touch.
 */
#include "PrintLocationsStandIn.h"

#include "LoopThread.h"
#include "TestCertificateAuthority.h"
#include "TestSupport.h"

#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QUrlQuery>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtHttpServer/QHttpServerResponder>
#include <QtNetwork/QTcpSocket>

#include <list>

namespace testsupport {

namespace {

// Takes the first field of that name. The found flag tells a field sent empty from one not sent,
// which the returned value cannot.
QByteArray standInHeader(const StandInHeaders &headers, const QByteArray &name, bool *found = nullptr)
{
    for (const auto &field : headers) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return field.second;
        }
    }
    if (found)
        *found = false;
    return {};
}

// A parameter of a header value ("name" of 'form-data; name="x"'), unquoted.
QByteArray standInParameter(const QByteArray &value, const QByteArray &parameter)
{
    for (QByteArray piece : value.split(';')) {
        piece = piece.trimmed();
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0 || piece.left(equals).trimmed().toLower() != parameter)
            continue;
        QByteArray result = piece.mid(equals + 1).trimmed();
        // The size check keeps a lone quote, at once first and last character, from being cut as a
        // pair.
        if (result.size() >= 2 && result.startsWith('"') && result.endsWith('"'))
            result = result.mid(1, result.size() - 2);
        return result;
    }
    return {};
}

// Walks the body from delimiter to delimiter; anything but multipart/form-data with a boundary
// gives no parts. With boundary "b", a body of "--b", "H: v", an empty line, "xy" and "--b--"
// gives one part with the header line "H: v" and the body "xy"; the "--" after the second
// delimiter ends the walk.
QList<StandInPart> standInParts(const QByteArray &contentType, const QByteArray &body)
{
    QList<StandInPart> parts;
    if (!contentType.toLower().startsWith("multipart/form-data"))
        return parts;
    const QByteArray boundary = standInParameter(contentType, "boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            break;
        at += 2; // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter, so both are searched for together
        // and the part's body stays free of it. A part with no delimiter after it is cut short and
        // left out.
        const qsizetype next = body.indexOf("\r\n" + delimiter, at);
        if (next < 0)
            break;
        const QByteArray whole = body.mid(at, next - at);
        const qsizetype headEnd = whole.indexOf("\r\n\r\n");
        StandInPart part;
        // Without the blank line the part is still listed, with no header lines and no body, so it
        // counts in the number of parts.
        if (headEnd >= 0) {
            for (const QByteArray &line : whole.left(headEnd).split('\n')) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    part.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
            }
            part.body = whole.mid(headEnd + 4);
        }
        const QByteArray disposition = standInHeader(part.headers, "Content-Disposition");
        part.name = standInParameter(disposition, "name");
        part.fileName = standInParameter(disposition, "filename");
        part.contentType = standInHeader(part.headers, "Content-Type");
        parts.append(part);
        // Steps over the CRLF to the delimiter's dashes, where the loop expects to start.
        at = next + 2;
    }
    return parts;
}

} // namespace

// Returns the first departure from the expected form as text, or an empty string for a request in
// order. It reads nothing but the request and needs no running server; handleRequest() turns the
// text into a 400 answer.
QString PrintLocationsStandIn::wireRefusal(const StandInRequest &request)
{
    // The SDK's own fields, and those HTTP itself needs.
    static const QList<QByteArray> allowed { "host", "connection", "content-length", "content-type", "user-agent",
        "x-orvio-location", "authorization", "x-orvio-usertag", "cookie" };
    QSet<QByteArray> seen;
    for (const auto &field : request.headers) {
        const QByteArray name = field.first.toLower();
        if (!allowed.contains(name))
            return QStringLiteral("the field %1 is not one the SDK sends").arg(QString::fromLatin1(field.first));
        if (seen.contains(name))
            return QStringLiteral("the field %1 is sent twice").arg(QString::fromLatin1(field.first));
        seen.insert(name);
    }
    // "k/p/d/1" passes; a missing field splits into one empty piece and fails.
    if (request.header("User-Agent").split('/').size() < 4)
        return QStringLiteral("the User-Agent is not key/profile/device/version");
    // A request speaks for its user by the authentication header or by the user tag (the empty
    // text for none), never both. The activation carries its own Base64 "tag:key" credential as
    // "Authorization" besides the tag; for a user with a header that header stands in its place.
    const bool authorization = request.hasHeader("Authorization");
    const bool userTag = request.hasHeader("X-Orvio-UserTag");
    if (authorization && request.header("Authorization").isEmpty())
        return QStringLiteral("the Authorization field is empty");
    if (request.method == "POST" && request.path.endsWith(QLatin1String("/auth/activate/"))) {
        if (!authorization)
            return QStringLiteral("the activation carries no Authorization");
        // With a tag, the credential must decode to text that begins with it and a colon: for the
        // tag "user", "user:key" arrives as "dXNlcjprZXk=". The key itself is not compared.
        // Without a tag, a non-empty Authorization is enough.
        if (userTag) {
            const QByteArray tag = request.header("X-Orvio-UserTag");
            const auto decoded = QByteArray::fromBase64Encoding(
                request.header("Authorization"), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
            if (tag.isEmpty() || !decoded || !decoded.decoded.startsWith(tag + ':'))
                return QStringLiteral("the activation's Authorization is not the Base64 of its tag and key");
        }
    } else if (authorization == userTag) {
        // Equal flags mean both or neither, so one of them tells which.
        return authorization ? QStringLiteral("both Authorization and X-Orvio-UserTag are sent")
                             : QStringLiteral("neither Authorization nor X-Orvio-UserTag is sent");
    }
    if (request.hasHeader("X-Orvio-Location")) {
        // Takes "48.137154/11.576124/25": exactly six decimals and, if given, a whole-number
        // accuracy. The notation is checked, not the range.
        static const QRegularExpression location(QStringLiteral("^-?\\d+\\.\\d{6}/-?\\d+\\.\\d{6}(/-?\\d+)?$"));
        if (!location.match(QString::fromLatin1(request.header("X-Orvio-Location"))).hasMatch())
            return QStringLiteral("the location is not latitude/longitude[/accuracy]");
    }
    const QByteArray type = request.header("Content-Type");
    // A body sent without the field fails as well, since an absent length reads as 0.
    if (!request.body.isEmpty() && request.header("Content-Length").toLongLong() != request.body.size())
        return QStringLiteral("the Content-Length is not the body's length");
    if (type.startsWith("multipart/")) {
        static const QRegularExpression multipart(
            QStringLiteral("^multipart/form-data; charset=utf-8; boundary=[0-9A-Za-z'()+_,./:=?-]{1,70}$"));
        if (!multipart.match(QString::fromLatin1(type)).hasMatch())
            return QStringLiteral("the upload's Content-Type is %1").arg(QString::fromLatin1(type));
        // The parts come from standInParts(), so a body it cannot split has 0 parts and ends here,
        // before first() is used.
        if (request.parts.size() != 1)
            return QStringLiteral("the upload has %1 parts, not one").arg(request.parts.size());
        const StandInPart &part = request.parts.first();
        QList<QByteArray> names;
        for (const auto &line : part.headers)
            names.append(line.first);
        QList<QByteArray> expected { "Content-Disposition", "Content-Type", "Content-Transfer-Encoding" };
        if (names.size() == 4)
            expected.append("cid");
        // Comparing the lists checks the names, their case and their order at once; a fourth line
        // has to be "cid".
        if (names != expected)
            return QStringLiteral("the part's lines are %1").arg(QString::fromLatin1(names.join(", ")));
        static const QRegularExpression disposition(
            QStringLiteral("^form-data; name=\"[^\"]+\"; filename=\"[^\"]+\"$"));
        if (!disposition.match(QString::fromUtf8(standInHeader(part.headers, "Content-Disposition"))).hasMatch()
            || part.contentType.isEmpty() || standInHeader(part.headers, "Content-Transfer-Encoding") != "binary")
            return QStringLiteral("the part's disposition, type or transfer encoding is not the SDK's");
        static const QRegularExpression contentID(QStringLiteral("^\\d+$"));
        if (names.size() == 4 && !contentID.match(QString::fromLatin1(standInHeader(part.headers, "cid"))).hasMatch())
            return QStringLiteral("the part's content ID is not a file ID");
        if (request.method != "POST")
            return QStringLiteral("an upload goes with %1, not POST").arg(QString::fromLatin1(request.method));
    } else if (request.method == "PUT" && !request.body.isEmpty()) {
        // Among bodies that are not multipart, only a PUT's is read as a create; a POST's passes
        // without a look at its content.
        if (type != "application/x-www-form-urlencoded; charset=utf-8")
            return QStringLiteral("the create body's Content-Type is %1").arg(QString::fromLatin1(type));
        return createBodyRefusal(request.body);
    } else if ((request.method == "GET" || request.method == "DELETE") && !request.body.isEmpty()) {
        return QStringLiteral("a %1 carries a body").arg(QString::fromLatin1(request.method));
    }
    return {};
}

// Goes through the "name=value" pairs once for names, order and escaping, then checks the
// collected values against each other. The body is split at "&" while still encoded, so an escaped
// "&" inside a text does not end its pair.
QString PrintLocationsStandIn::createBodyRefusal(const QByteArray &body)
{
    // The parameters in this order, each at most once; the texts percent-encoded with the
    // reserved characters, the quote and the space escaped.
    static const QList<QByteArray> order { "timestamp", "delivery", "latitude", "longitude", "accuracy", "label",
        "desc", "accepted", "hash", "filenames", "settings", "password" };
    static const QList<QByteArray> encoded { "label", "desc", "hash", "filenames", "password" };
    // Reserved characters, the quote and the space must come as % and two hex digits: "Tea%20milk"
    // passes, "Tea milk" does not. Letters outside ASCII match as they are.
    static const QRegularExpression escaped(QStringLiteral("^(?:[^!*'();:@&=+$,/?#\\[\\]\" %]|%[0-9A-Fa-f]{2})*$"));
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d{6}$"));
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    // Accepts an empty list or entries such as "a.pdf"/1024/i12,"b.pdf"/20. It is applied to the
    // decoded value, after the raw one has passed the escaping check.
    static const QRegularExpression files(
        QStringLiteral("^(?:\"[^\"]*\"/\\d+(?:/i\\d*)?(?:,\"[^\"]*\"/\\d+(?:/i\\d*)?)*)?$"));
    QHash<QByteArray, QByteArray> values;
    qsizetype last = -1;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        const qsizetype at = order.indexOf(name);
        if (equals < 0 || at < 0)
            return QStringLiteral("the create body has the parameter \"%1\"").arg(QString::fromUtf8(name));
        // Positions in the order list must rise strictly, which catches disorder and repeats
        // alike: "latitude" (2) after "label" (5) is refused, and so is a second "label" (5 after
        // 5).
        if (at <= last)
            return QStringLiteral("the create body's \"%1\" is out of order or repeated").arg(QString::fromUtf8(name));
        last = at;
        if (encoded.contains(name) && !escaped.match(QString::fromUtf8(value)).hasMatch())
            return QStringLiteral("the create body's \"%1\" is not percent-encoded").arg(QString::fromUtf8(name));
        values.insert(name, value);
    }
    // A parameter not sent reads as empty and fails the number patterns, so the optional ones are
    // tested with contains() first.
    const auto matches = [&values](const char *name, const QRegularExpression &pattern) {
        return pattern.match(QString::fromUtf8(values.value(name))).hasMatch();
    };
    if (!values.contains("timestamp") || !matches("timestamp", integer) || values.value("delivery") != "1"
        || !values.contains("filenames"))
        return QStringLiteral("the create body lacks its timestamp, delivery or file list");
    if (values.contains("latitude") != values.contains("longitude")
        || (values.contains("accuracy") && !values.contains("latitude")))
        return QStringLiteral("the create body's position is incomplete");
    if ((values.contains("latitude") && (!matches("latitude", decimal) || !matches("longitude", decimal)))
        || (values.contains("accuracy") && !matches("accuracy", integer))
        || (values.contains("accepted") && !matches("accepted", integer)))
        return QStringLiteral("the create body's numbers are not written as the service reads them");
    if (!files.match(QString::fromUtf8(QByteArray::fromPercentEncoding(values.value("filenames")))).hasMatch())
        return QStringLiteral("the create body's file list is not \"name\"/size[/iID],...");
    return {};
}

bool StandInRequest::hasHeader(const QByteArray &name) const
{
    bool found = false;
    standInHeader(headers, name, &found);
    return found;
}

QByteArray StandInRequest::header(const QByteArray &name) const
{
    return standInHeader(headers, name);
}

class PrintLocationsStandIn::Server : public QAbstractHttpServer
{
public:
    struct Held
    {
        QHttpServerResponder responder;
        StandInAnswer answer;
        // The client may have gone meanwhile.
        QPointer<QTcpSocket> socket;
    };

    mutable QMutex mutex;
    QHash<QString, StandInAnswer> answers; // "METHOD path" or " path"
    StandInAnswer fallback { 404, {}, "text/plain", {} };
    QSet<QString> heldPaths;
    // Maps a path to the number of answers still to drop; a request that passes the wire checks
    // takes one.
    QHash<QString, int> droppedAnswers;
    std::list<Held> held;
    QList<StandInRequest> recorded;
    bool wireChecks = true;
    PrintLocationsStandIn::Responder responder;

    // The responder writes straight to the connection, so the calls must follow the order of an
    // HTTP message: status line, fields, body. Content-Type and Content-Length are written here
    // and should not be repeated in the answer's own headers.
    static void send(QHttpServerResponder &responder, const StandInAnswer &answer)
    {
        responder.writeStatusLine(QHttpServerResponder::StatusCode(answer.status));
        responder.writeHeader("Content-Type", answer.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(answer.body.size()));
        for (const auto &field : answer.headers)
            responder.writeHeader(field.first, field.second);
        responder.writeBody(answer.body);
    }

protected:
    // The order of the steps decides what a test sees. The request is recorded whatever becomes of
    // it, so requests() includes refused and dropped ones. A refusal comes ahead of the scripted
    // answers and does not use up a pending drop. Each path returns true, which tells Qt that the
    // request was handled.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        StandInRequest record;
        record.method
            = QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
        // The decoded path is what the scripts are matched against; rawPath keeps the escapes.
        record.path = request.url().path();
        record.rawPath = request.url().path(QUrl::FullyEncoded);
        record.query = request.url().query(QUrl::FullyEncoded);
        record.headers = request.headers();
        record.body = request.body();
        record.parts = standInParts(record.header("Content-Type"), record.body);
        QMutexLocker lock(&mutex);
        if (wireChecks)
            record.refusal = PrintLocationsStandIn::wireRefusal(record);
        recorded.append(record);
        if (record.refusal.isEmpty() && droppedAnswers.value(record.path) > 0) {
            --droppedAnswers[record.path];
            // Read whole, then the connection drops before a byte of the answer.
            QMetaObject::invokeMethod(
                socket,
                [socket = QPointer<QTcpSocket>(socket)] {
                    // The call is queued until the handler has returned, and by then the socket
                    // may be deleted; the QPointer is null in that case.
                    if (socket)
                        socket->abort();
                },
                Qt::QueuedConnection);
            return true;
        }
        if (!record.refusal.isEmpty()) {
            lock.unlock();
            QHttpServerResponder responder = makeResponder(request, socket);
            send(responder, StandInAnswer { 400, record.refusal.toUtf8(), "text/plain", {} });
            return true;
        }
        // For a GET of "/a" the key "GET /a" is tried first, then " /a", which stands for any
        // method, then the fallback.
        StandInAnswer answer = answers.value(QString::fromLatin1(record.method) + QLatin1Char(' ') + record.path,
            answers.value(QLatin1Char(' ') + record.path, fallback));
        if (responder) {
            if (const auto given = responder(record)) {
                lock.unlock();
                QHttpServerResponder reply = makeResponder(request, socket);
                send(reply, *given);
                return true;
            }
        }
        // An answer set for the part's name wins over the path's; without one, the answer found so
        // far stays.
        if (record.parts.size() == 1)
            answer = answers.value(QStringLiteral("POST ") + record.path + QStringLiteral(" #")
                    + QString::fromUtf8(record.parts.first().name),
                answer);
        QHttpServerResponder responder = makeResponder(request, socket);
        // The answer is fixed at this point: a setAnswer() while the request is held does not
        // change it.
        if (heldPaths.contains(record.path)) {
            held.push_back(Held { std::move(responder), answer, socket });
            return true;
        }
        lock.unlock();
        send(responder, answer);
        return true;
    }

    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        QHttpServerResponder responder = makeResponder(request, socket);
        send(responder, StandInAnswer { 404, {}, "text/plain", {} });
    }
};

// Pairs the loop thread with the server living on it. The server is a plain pointer because the
// destructor has to delete it on that thread.
class PrintLocationsStandIn::Worker
{
public:
    LoopThread thread;
    Server *server = nullptr;
};

PrintLocationsStandIn::PrintLocationsStandIn(Scheme scheme, const TestCertificateAuthority *authority)
    : m_worker(std::make_unique<Worker>())
    , m_scheme(scheme)
{
    if (scheme == Scheme::Https && !authority)
        authority = &TestCertificateAuthority::shared();
    // The server is created inside the loop's callback because a QObject belongs to the thread
    // that creates it.
    m_worker->thread.loop()->performAndWait([this, scheme, authority] {
        m_worker->server = new Server;
        if (scheme == Scheme::Https) {
            // With an invalid authority the server exists but does not listen, and m_port is not
            // set here.
            if (!authority->isValid())
                return;
            m_worker->server->sslSetup(authority->serverCertificate(), authority->serverKey());
        }
        // Port 0 lets the system choose a free port, which listen() returns; hostAndPort() and
        // url() are built from it.
        m_port = m_worker->server->listen(QHostAddress::LocalHost, 0);
    });
}

PrintLocationsStandIn::~PrintLocationsStandIn()
{
    m_worker->thread.loop()->performAndWait([this] {
        {
            // Held responders go while the server still exists. The inner block ends the lock
            // before the delete, as the mutex is part of the server.
            QMutexLocker lock(&m_worker->server->mutex);
            m_worker->server->held.clear();
        }
        delete m_worker->server;
        m_worker->server = nullptr;
    });
}

QString PrintLocationsStandIn::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QUrl PrintLocationsStandIn::url(const QString &pathAndQuery) const
{
    const QString scheme = m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http");
    return QUrl(scheme + QStringLiteral("://") + hostAndPort() + pathAndQuery);
}

// The method is stored in upper case to match the keys handleRequest() builds; an empty one gives
// the " path" key for any method. Setting the same pair again replaces the answer.
void PrintLocationsStandIn::setAnswer(const QByteArray &method, const QString &path, const StandInAnswer &answer)
{
    QMutexLocker lock(&m_worker->server->mutex);
    m_worker->server->answers.insert(QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path, answer);
}

void PrintLocationsStandIn::setResponder(Responder responder)
{
    QMutexLocker lock(&m_worker->server->mutex);
    m_worker->server->responder = std::move(responder);
}

void PrintLocationsStandIn::setUploadAnswer(
    const QString &path, const QByteArray &partName, const StandInAnswer &answer)
{
    QMutexLocker lock(&m_worker->server->mutex);
    m_worker->server->answers.insert(
        QStringLiteral("POST ") + path + QStringLiteral(" #") + QString::fromUtf8(partName), answer);
}

void PrintLocationsStandIn::setFixture(
    const QByteArray &method, const QString &path, const QString &fixtureName, int status)
{
    setAnswer(method, path, StandInAnswer { status, fixture(fixtureName), "application/xml", {} });
}

void PrintLocationsStandIn::setDefaultAnswer(const StandInAnswer &answer)
{
    QMutexLocker lock(&m_worker->server->mutex);
    m_worker->server->fallback = answer;
}

void PrintLocationsStandIn::dropAnswerNext(const QString &path)
{
    QMutexLocker lock(&m_worker->server->mutex);
    // Calls add up: two of them drop the next two answers for the path, whatever the method.
    ++m_worker->server->droppedAnswers[path];
}

// Affects requests that arrive later; ending the hold leaves those already held waiting for
// releaseAll().
void PrintLocationsStandIn::setHeld(const QString &path, bool held)
{
    QMutexLocker lock(&m_worker->server->mutex);
    if (held)
        m_worker->server->heldPaths.insert(path);
    else
        m_worker->server->heldPaths.remove(path);
}

int PrintLocationsStandIn::heldCount() const
{
    QMutexLocker lock(&m_worker->server->mutex);
    return int(m_worker->server->held.size());
}

// The list is swapped out under the lock and the answers are sent without it, on the loop thread
// that the server's sockets belong to. A client that hung up meanwhile, its socket deleted or no
// longer connected, is passed over.
void PrintLocationsStandIn::releaseAll()
{
    m_worker->thread.loop()->performAndWait([this] {
        std::list<Server::Held> released;
        {
            QMutexLocker lock(&m_worker->server->mutex);
            released.swap(m_worker->server->held);
        }
        for (auto &held : released) {
            if (held.socket && held.socket->state() == QAbstractSocket::ConnectedState)
                Server::send(held.responder, held.answer);
        }
    });
}

QList<StandInRequest> PrintLocationsStandIn::requests() const
{
    QMutexLocker lock(&m_worker->server->mutex);
    return m_worker->server->recorded;
}

void PrintLocationsStandIn::setWireChecks(bool on)
{
    QMutexLocker lock(&m_worker->server->mutex);
    m_worker->server->wireChecks = on;
}

QStringList PrintLocationsStandIn::refusals() const
{
    QMutexLocker lock(&m_worker->server->mutex);
    QStringList reasons;
    // Collected from the records, so the reasons come in order of arrival, and requests that came
    // while the checks were off add none.
    for (const StandInRequest &request : std::as_const(m_worker->server->recorded))
        if (!request.refusal.isEmpty())
            reasons.append(request.refusal);
    return reasons;
}

int PrintLocationsStandIn::requestCount() const
{
    QMutexLocker lock(&m_worker->server->mutex);
    return int(m_worker->server->recorded.size());
}

QByteArray PrintLocationsStandIn::fixture(const QString &name)
{
    return readFile(sourcePath(QStringLiteral("tests/support/print-location-fixtures/") + name));
}

} // namespace testsupport
