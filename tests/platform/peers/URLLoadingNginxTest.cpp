// URL loading against a real web server (nginx on loopback, reached by names of the private
// network): TLS with a name per certificate, packed and chunked answers, redirects, Basic
// authentication, answers without a body, and large uploads.
#include "URLLoadingPeers.h"

#include <gtest/gtest.h>

namespace {

using testsupport::NginxServer;
using urlloadingpeers::load;
using urlloadingpeers::Loaded;
using urlloadingpeers::requestFor;

// Shares the base class's peers among the tests that check the server's log. Such a test notes the
// log's length with logged(), runs load(), then reads only the entries after that mark, so
// requests logged by earlier rows and tests don't count. The result the client saw and the
// requests nginx logged are checked separately, because a correct result can hide a request that
// was sent twice.
class URLLoadingNginxTest : public urlloadingpeers::URLLoadingPeersTest
{
protected:
    // Plain http unless secure is passed, so a row that means to test TLS has to say so. The host
    // is a name, which lets one server be asked for under several names.
    QUrl url(const QString &host, const QString &path, bool secure = false) const
    {
        return peers->nginx.url(host, path, secure);
    }
    // Has to be read before load(): taken afterwards, the mark would already include the requests
    // under test.
    qsizetype logged() const { return peers->nginx.requests().size(); }
};

// "METHOD target" of each request, one to a line.
std::string nginxLines(const QList<testsupport::NginxRequest> &requests)
{
    QStringList lines;
    for (const testsupport::NginxRequest &request : requests)
        lines << request.method + QLatin1Char(' ') + request.target;
    // The same joining is applied to the expected steps in the redirect test, so two strings are
    // equal only if number, order, method and target of the requests all agree.
    return urlloadingpeers::joined(lines);
}

// Every kind of answer arrives whole and once: a file with its length, a name-chosen server over
// TLS, bodies packed (stored packed, with the packed length; or packed on the fly) and bodies
// rewritten on the fly (without a length). https goes over HTTP/2.
TEST_F(URLLoadingNginxTest, EveryKindOfAnswerArrivesWhole)
{
    struct Row
    {
        const char *host;
        const char *path;
        bool secure;
        QByteArray body;
        // What nginx logged of its answer.
        const char *encoding;
        const char *transfer;
    };
    // The same path can log differently per scheme. /gzip/page.txt is packed on the fly, so its
    // length isn't known beforehand: HTTP/1.1 has to send it chunked, while HTTP/2 frames bodies
    // itself and has no Transfer-Encoding, hence the empty last column in the https rows.
    // /packed/page.txt is stored packed and has a length, so it is not chunked even over http.
    const Row rows[] = {
        { "origin.test", "/page.txt", false, NginxServer::pageText(), "", "" },
        { "origin.test", "/page.txt", true, NginxServer::pageText(), "", "" },
        { "origin.test", "/whoami", true, "origin.test\n", "", "" },
        { "other.test", "/whoami", true, "other.test\n", "", "" },
        { "other.test", "/whoami", false, "other.test\n", "", "" },
        { "origin.test", "/packed/page.txt", false, NginxServer::pageText(), "gzip", "" },
        { "origin.test", "/packed/page.txt", true, NginxServer::pageText(), "gzip", "" },
        { "origin.test", "/gzip/page.txt", false, NginxServer::pageText(), "gzip", "chunked" },
        { "other.test", "/gzip/page.txt", true, NginxServer::pageText(), "gzip", "" },
        { "origin.test", "/chunked/page.txt", false, NginxServer::chunkedPageText(), "", "chunked" },
        { "origin.test", "/chunked/page.txt", true, NginxServer::chunkedPageText(), "", "" },
    };
    for (const Row &row : rows) {
        const QUrl address = url(QLatin1String(row.host), QLatin1String(row.path), row.secure);
        SCOPED_TRACE(address.toString().toStdString());
        const qsizetype mark = logged();
        const Loaded loaded = load(requestFor(address));
        // Fatal, unlike most checks below, because the response is dereferenced further down. A
        // failure here ends the whole test, so the remaining rows are not run.
        ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
        EXPECT_EQ(loaded.status(), 200);
        EXPECT_EQ(loaded.responses, 1);
        EXPECT_EQ(loaded.callsAfterEnd, 0);
        // Compared inside EXPECT_TRUE so that a mismatch prints the two sizes and not both whole
        // bodies.
        EXPECT_TRUE(loaded.body == row.body) << loaded.body.size() << " bytes, not " << row.body.size();
        // A length passed on is the length of what was delivered, never the packed one.
        const QString length = loaded.response->valueForHTTPHeaderField(QStringLiteral("Content-Length"));
        // The field may be absent, but if present it must give the unpacked size. For a gzip row,
        // passing on the server's own Content-Length would fail here, since a reader would then
        // expect fewer bytes than it gets.
        EXPECT_TRUE(length.isEmpty() || length.toLongLong() == row.body.size()) << qPrintable(length);
        // -1 stands for an unknown length, which is right for chunked answers and allowed for the
        // unpacked ones.
        EXPECT_TRUE(loaded.response->expectedContentLength() == -1
            || loaded.response->expectedContentLength() == row.body.size());

        const auto requests = urlloadingpeers::nginxRequestsAfter(peers->nginx, mark, 1);
        // Guards first() below, which must not be called on an empty list, and shows that the
        // answer took exactly one request.
        ASSERT_EQ(requests.size(), 1) << nginxLines(requests);
        const testsupport::NginxRequest &seen = requests.first();
        EXPECT_EQ(seen.server, QLatin1String(row.host));
        // The name is sent in the TLS handshake, so a plain http request has none and the expected
        // value is empty. Over https it is what lets the server choose the certificate for
        // origin.test or other.test.
        EXPECT_EQ(seen.serverNameIndication, row.secure ? QLatin1String(row.host) : QString());
        EXPECT_EQ(seen.protocol, row.secure ? QStringLiteral("HTTP/2.0") : QStringLiteral("HTTP/1.1"));
        EXPECT_EQ(seen.contentEncoding, QLatin1String(row.encoding));
        EXPECT_EQ(seen.transferEncoding, QLatin1String(row.transfer));
    }
}

// A name that resolves to the server but that neither certificate names is refused before any
// request is sent.
TEST_F(URLLoadingNginxTest, ANameNoCertificateCoversIsRefused)
{
    const qsizetype mark = logged();
    const Loaded loaded = load(requestFor(url(QStringLiteral("stranger.test"), QStringLiteral("/whoami"), true)));
    ASSERT_TRUE(loaded.error);
    // The exact code matters: a failed name lookup or a refused connection would also give an
    // error, without showing that the certificate was checked.
    EXPECT_EQ(loaded.error->code(), platform::URLError::ServerCertificateUntrusted)
        << qPrintable(loaded.error->localizedDescription());
    EXPECT_EQ(loaded.responses, 0);
    EXPECT_EQ(loaded.callsAfterEnd, 0);
    // The certificate is judged during the handshake, before any HTTP is spoken, so the log must
    // be as long as it was at the mark.
    EXPECT_EQ(peers->nginx.requests().size(), mark);
}

// The numeric value appears in the failure traces as "body N": 0 is None, 1 Memory, 2 Stream and 3
// StreamWithoutLength. Reordering the enumerators changes what those traces mean.
enum class Body { None, Memory, Stream, StreamWithoutLength };

// Works on its own copy of the request and returns it, so the caller's request stays as it was.
// The size is ignored for Body::None.
platform::URLRequest withBody(platform::URLRequest request, Body body, qint64 size)
{
    switch (body) {
    case Body::None:
        break;
    case Body::Memory:
        request.setHTTPBody(urlloadingpeers::pattern(size));
        break;
    case Body::Stream:
    case Body::StreamWithoutLength:
        // Hands over a factory, not a stream: a stream that has been read can't be sent again, so
        // a 307 or 308 needs a new one that starts at the first byte. The size is captured by
        // value because the factory is called after this function has returned. The length is
        // given apart from the stream, with -1 for unknown.
        request.setHTTPBodyStream([size] { return std::make_unique<urlloadingpeers::PatternStream>(size); },
            body == Body::Stream ? size : -1);
        break;
    }
    // Set for Body::None too, so a request without a body still carries the field. The upload test
    // reads it back from what the sink saw.
    request.setValue(QStringLiteral("application/octet-stream"), QStringLiteral("Content-Type"));
    return request;
}

// Each redirect code, and a chain of them, as the connection promises: 303, and 301 or 302 for a
// POST, go on as a GET without the body; otherwise the method goes on, and 307 and 308 send the
// same body again (a stream is asked for anew). One request per step, none sent twice.
TEST_F(URLLoadingNginxTest, RedirectsKeepOrDropTheMethodAndBodyAsPromised)
{
    struct Row
    {
        const char *method;
        Body body;
        bool secure;
        const char *path;
        QStringList steps; // what nginx saw, in order
        bool bodyKept;
    };
    // PUT sets the codes apart: it stays PUT after 302 but becomes GET after 303, while POST
    // becomes GET after both. In the chain the method holds up to /chain/3 and the last step is a
    // GET even for PUT, so the body is dropped only there. The plain GET row has bodyKept false
    // because it never had a body.
    const Row rows[] = {
        { "GET", Body::None, false, "/redirect/301", { "GET /redirect/301", "GET /sink/after-301" }, false },
        { "POST", Body::Memory, false, "/redirect/301", { "POST /redirect/301", "GET /sink/after-301" }, false },
        { "POST", Body::Memory, false, "/redirect/302", { "POST /redirect/302", "GET /sink/after-302" }, false },
        { "PUT", Body::Memory, false, "/redirect/302", { "PUT /redirect/302", "PUT /sink/after-302" }, true },
        { "POST", Body::Memory, false, "/redirect/303", { "POST /redirect/303", "GET /sink/after-303" }, false },
        { "PUT", Body::Stream, true, "/redirect/303", { "PUT /redirect/303", "GET /sink/after-303" }, false },
        { "POST", Body::Memory, false, "/redirect/307", { "POST /redirect/307", "POST /sink/after-307" }, true },
        { "POST", Body::Stream, false, "/redirect/307", { "POST /redirect/307", "POST /sink/after-307" }, true },
        { "PUT", Body::StreamWithoutLength, false, "/redirect/308", { "PUT /redirect/308", "PUT /sink/after-308" },
            true },
        { "POST", Body::Memory, true, "/redirect/308", { "POST /redirect/308", "POST /sink/after-308" }, true },
        { "POST", Body::Stream, false, "/chain/1",
            { "POST /chain/1", "POST /chain/2", "POST /chain/3", "GET /sink/chain" }, false },
        { "PUT", Body::Memory, true, "/chain/1", { "PUT /chain/1", "PUT /chain/2", "PUT /chain/3", "GET /sink/chain" },
            false },
    };
    constexpr qint64 size = 300 * 1024;
    const QString fullDigest = urlloadingpeers::patternDigest(size);
    // The sink reports a digest for an empty body as well, so a dropped body is checked against
    // the digest of zero bytes and not against an empty string.
    const QString emptyDigest = urlloadingpeers::patternDigest(0);
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 (body %4)")
                         .arg(QLatin1String(row.method), row.secure ? QStringLiteral("https") : QStringLiteral("http"),
                             QLatin1String(row.path))
                         .arg(int(row.body))
                         .toStdString());
        const qsizetype mark = logged();
        const Loaded loaded
            = load(withBody(requestFor(url(QStringLiteral("origin.test"), QLatin1String(row.path), row.secure),
                                QLatin1String(row.method)),
                row.body, size));
        ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
        EXPECT_EQ(loaded.status(), 200);
        EXPECT_EQ(loaded.responses, 1);
        // Takes everything after the first space: "GET /sink/after-301" gives "/sink/after-301".
        // The method check below takes the part before it, "GET".
        const QString finalPath = row.steps.last().section(QLatin1Char(' '), 1);
        // The response must carry the address of the last step, not the one first asked for, with
        // scheme and port unchanged by these redirects.
        EXPECT_EQ(loaded.response->URL(), url(QStringLiteral("origin.test"), finalPath, row.secure));
        const QJsonObject sink = loaded.sinkSaw();
        EXPECT_EQ(sink.value(QStringLiteral("method")).toString(), row.steps.last().section(QLatin1Char(' '), 0, 0));
        // A kept body arrives at the sink as all 307200 bytes, a dropped one as 0. Together with
        // the digest this rules out a body that was cut short or resent from the middle.
        EXPECT_EQ(sink.value(QStringLiteral("bytes")).toInteger(), row.bodyKept ? size : 0);
        EXPECT_EQ(sink.value(QStringLiteral("sha256")).toString(), row.bodyKept ? fullDigest : emptyDigest);
        const auto requests = urlloadingpeers::nginxRequestsAfter(peers->nginx, mark, row.steps.size());
        EXPECT_EQ(nginxLines(requests), urlloadingpeers::joined(row.steps));
    }
}

// A redirect loop ends after 50 redirects; a redirect from https down to http is not followed; the
// Authorization and Cookie fields given with the request go to its own origin only.
TEST_F(URLLoadingNginxTest, RedirectsStayWithinLimitsAndOrigins)
{
    {
        SCOPED_TRACE("a loop");
        const qsizetype mark = logged();
        const Loaded loaded = load(requestFor(url(QStringLiteral("origin.test"), QStringLiteral("/loop"))));
        ASSERT_TRUE(loaded.error);
        EXPECT_EQ(loaded.error->code(), platform::URLError::HTTPTooManyRedirects);
        EXPECT_EQ(loaded.responses, 0);
        // The first request plus the 50 redirects followed make 51; the redirect in the 51st
        // answer is the one that is refused.
        EXPECT_EQ(urlloadingpeers::nginxRequestsAfter(peers->nginx, mark, 51).size(), 51);
    }
    {
        SCOPED_TRACE("https to http");
        const qsizetype mark = logged();
        const Loaded loaded = load(requestFor(url(QStringLiteral("origin.test"), QStringLiteral("/to-http"), true)));
        ASSERT_TRUE(loaded.error);
        // The redirect answer itself must not be passed on as the response when the load fails.
        EXPECT_EQ(loaded.responses, 0);
        // The single log line shows that the plain http target was never asked for.
        EXPECT_EQ(nginxLines(urlloadingpeers::nginxRequestsAfter(peers->nginx, mark, 1)), "GET /to-http");
    }
    struct Row
    {
        bool secure;
        const char *path;
        bool kept;
    };
    // An origin is scheme, host and port together, so a change in any one of them has to strip
    // both fields. The two kept rows cover http and https, each staying on the origin it began
    // with.
    const Row rows[] = {
        { false, "/redirect/302", true }, // same origin
        { true, "/redirect/307", true }, { false, "/to-other", false }, // another host
        { false, "/to-https", false }, // another scheme and port
    };
    const QString authorization = QStringLiteral("Bearer peers-token");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        platform::URLRequest request
            = requestFor(url(QStringLiteral("origin.test"), QLatin1String(row.path), row.secure));
        request.setValue(authorization, QStringLiteral("Authorization"));
        request.setValue(QStringLiteral("peer=1"), QStringLiteral("Cookie"));
        const qsizetype mark = logged();
        const Loaded loaded = load(request);
        ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
        EXPECT_EQ(loaded.status(), 200);
        const QJsonObject sink = loaded.sinkSaw();
        EXPECT_EQ(sink.value(QStringLiteral("authorization")).toString(), row.kept ? authorization : QString());
        EXPECT_EQ(sink.value(QStringLiteral("cookie")).toString(), row.kept ? QStringLiteral("peer=1") : QString());
        const auto requests = urlloadingpeers::nginxRequestsAfter(peers->nginx, mark, 2);
        ASSERT_EQ(requests.size(), 2);
        // Shows that the field did go out with the first request, so its absence at the sink comes
        // from the redirect and not from a request that never had it.
        EXPECT_EQ(requests.first().authorization, authorization);
    }
}

// Basic authentication with the credential the delegate gives or the one in the address; a refused
// credential brings the challenge again with one failure counted, and an unanswered one ends with
// the server's refusal as the response.
TEST_F(URLLoadingNginxTest, BasicAuthenticationIsAnsweredAndRefusalsCounted)
{
    const platform::URLCredential right { NginxServer::user(), NginxServer::password() };
    const platform::URLCredential wrong { NginxServer::user(), QStringLiteral("not-it") };
    // The answers are used in order, one per challenge, and a challenge beyond the end of the list
    // goes unanswered. With { wrong } the first challenge counts 0 failures, the refused
    // credential brings a second that counts 1, and the load ends with 401. With { wrong, right }
    // the second challenge is answered and the status is 200.
    struct Row
    {
        const char *what;
        bool secure;
        QString userInfo;
        QList<std::optional<platform::URLCredential>> answers;
        int status;
        std::optional<QList<qint64>> failureCounts; // unset: not looked at
    };
    const Row rows[] = {
        { "the delegate's credential", false, {}, { right }, 200, QList<qint64> { 0 } },
        { "the delegate's credential over https", true, {}, { right }, 200, QList<qint64> { 0 } },
        { "no answer", false, {}, {}, 401, QList<qint64> { 0 } },
        { "a wrong one, then none", false, {}, { wrong }, 401, QList<qint64> { 0, 1 } },
        { "a wrong one, then the right one", true, {}, { wrong, right }, 200, QList<qint64> { 0, 1 } },
        { "the address's user and password", false, QStringLiteral("ann:s3cret"), {}, 200, std::nullopt },
        { "the address's user and password over https", true, QStringLiteral("ann:s3cret"), {}, 200, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QUrl address = url(QStringLiteral("origin.test"), QStringLiteral("/private/page.txt"), row.secure);
        // Rows without user information leave the address untouched, so there the credential can
        // come only from the delegate.
        if (!row.userInfo.isEmpty())
            address.setUserInfo(row.userInfo);
        const Loaded loaded = load(requestFor(address), row.answers);
        ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
        EXPECT_EQ(loaded.status(), row.status);
        EXPECT_EQ(loaded.responses, 1);
        // A 401 also ends as a finished load, but its body is the server's refusal, so the page
        // text is compared for 200 only.
        if (row.status == 200) {
            EXPECT_TRUE(loaded.body == NginxServer::pageText());
        }
        if (row.failureCounts) {
            EXPECT_EQ(loaded.failureCounts, *row.failureCounts);
            // Each challenge must name the same space: host, port, scheme and realm. The port and
            // scheme follow the row, so a credential for http is not taken to be one for https.
            const platform::URLProtectionSpace space { QStringLiteral("origin.test"),
                row.secure ? peers->nginx.httpsPort() : peers->nginx.httpPort(),
                row.secure ? QStringLiteral("https") : QStringLiteral("http"), NginxServer::realm() };
            for (const platform::URLProtectionSpace &seen : loaded.spaces)
                EXPECT_EQ(seen, space) << qPrintable(seen.host) << ' ' << seen.port << ' ' << qPrintable(seen.realm);
        }
    }
}

// An error status is a finished exchange with its body; a HEAD answer has a length and no body.
TEST_F(URLLoadingNginxTest, ErrorPagesAndHeadAnswersEndAsFinishedExchanges)
{
    // Length is kept apart from body because the two differ for HEAD: the answer announces the
    // page's length while the body stays empty.
    struct Row
    {
        const char *method;
        const char *path;
        bool secure;
        int status;
        QByteArray body;
        qint64 length;
    };
    const qint64 pageLength = NginxServer::pageText().size();
    const Row rows[] = {
        { "GET", "/missing", false, 404, NginxServer::missingText(), NginxServer::missingText().size() },
        { "GET", "/missing", true, 404, NginxServer::missingText(), NginxServer::missingText().size() },
        { "HEAD", "/page.txt", false, 200, {}, pageLength },
        { "HEAD", "/page.txt", true, 200, {}, pageLength },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(row.method), QLatin1String(row.path))
                         .arg(row.secure ? QStringLiteral("https") : QStringLiteral("http"))
                         .toStdString());
        const qsizetype mark = logged();
        const Loaded loaded = load(requestFor(
            url(QStringLiteral("origin.test"), QLatin1String(row.path), row.secure), QLatin1String(row.method)));
        ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
        EXPECT_EQ(loaded.status(), row.status);
        EXPECT_EQ(loaded.body, row.body);
        // For the HEAD rows this is the full page length although nothing was delivered. A loader
        // that waited for that many bytes would never finish.
        EXPECT_EQ(loaded.response->expectedContentLength(), row.length);
        EXPECT_EQ(loaded.callsAfterEnd, 0);
        EXPECT_EQ(nginxLines(urlloadingpeers::nginxRequestsAfter(peers->nginx, mark, 1)),
            std::string(row.method) + ' ' + row.path);
    }
}

// 50 MB bodies, from memory and from a stream with and without a length, arrive intact, in one
// request each, with the upload reported to its end when its length is known.
TEST_F(URLLoadingNginxTest, LargeUploadsArriveIntact)
{
    // 52428800 bytes, sent twelve times: two schemes, two methods and three kinds of body. The
    // digest is worked out once, before the loops, as the content is the same each time.
    constexpr qint64 size = 50 * 1024 * 1024;
    const QString digest = urlloadingpeers::patternDigest(size);
    for (const bool secure : { false, true }) {
        for (const char *method : { "PUT", "POST" }) {
            for (const Body body : { Body::Memory, Body::Stream, Body::StreamWithoutLength }) {
                SCOPED_TRACE(QStringLiteral("%1 %2 (body %3)")
                                 .arg(QLatin1String(method), secure ? QStringLiteral("https") : QStringLiteral("http"))
                                 .arg(int(body))
                                 .toStdString());
                const qsizetype mark = logged();
                const Loaded loaded = load(
                    withBody(requestFor(url(QStringLiteral("origin.test"), QStringLiteral("/sink/upload"), secure),
                                 QLatin1String(method)),
                        body, size));
                ASSERT_TRUE(loaded.finished) << (loaded.error ? qPrintable(loaded.error->localizedDescription()) : "");
                EXPECT_EQ(loaded.status(), 200);
                const QJsonObject sink = loaded.sinkSaw();
                EXPECT_EQ(sink.value(QStringLiteral("method")).toString(), QLatin1String(method));
                EXPECT_EQ(sink.value(QStringLiteral("bytes")).toInteger(), size);
                EXPECT_EQ(sink.value(QStringLiteral("sha256")).toString(), digest);
                EXPECT_EQ(
                    sink.value(QStringLiteral("contentType")).toString(), QStringLiteral("application/octet-stream"));
                // Without a length there is no total to report against, so the progress figures
                // are checked only for the other two kinds. Those must end exactly at the size; a
                // larger figure would mean that bytes were counted twice.
                if (body != Body::StreamWithoutLength) {
                    EXPECT_EQ(loaded.sentSoFar, size);
                    EXPECT_EQ(loaded.sentExpected, size);
                    EXPECT_EQ(loaded.sentInSteps, size);
                }
                // A single line means the body was not sent a second time, which the sink's byte
                // count alone would not show.
                EXPECT_EQ(nginxLines(urlloadingpeers::nginxRequestsAfter(peers->nginx, mark, 1)),
                    std::string(method) + " /sink/upload");
            }
        }
    }
}

} // namespace
