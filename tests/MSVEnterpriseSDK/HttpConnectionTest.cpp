#include "HttpConnectionMock.h"
#include "SdkTaskTestSupport.h"

#include "OV_HttpConnection.h"

#include "TestCertificateAuthority.h"

#include "platform/Scheduler.h"

#include <thread>

using namespace sdktest;
using testsupport::PrintLocationsStandIn;
using testsupport::StandInAnswer;

namespace {

// Keeps just the latest count, which is enough to compare with the size of the file after the
// exchange.
class SdkUploadProgressRecorder : public HttpConnectionProtocol
{
public:
    void totalBytesUploaded(quint64 bytes, const QString &, const QString &) override { last = bytes; }
    quint64 last = 0;
};

} // namespace

TEST(OV_HttpConnection, FilePartsFromAPathAndFromABuffer)
{
    PrintLocationsStandIn standIn;
    // These exercise the connection alone, without the executor\'s header fields.
    standIn.setWireChecks(false);
    ASSERT_TRUE(standIn.isListening());
    standIn.setAnswer("POST", QStringLiteral("/msv/job/"), { 200, "<response/>", "application/xml", {} });
    const QString folder = testsupport::freshFolder(QStringLiteral("sdk-upload"));
    // The content is 9 + 4000 + 7 = 4016 bytes long.
    const QByteArray pdf = "%PDF-1.4\n" + QByteArray(4000, 'x') + "\n%%EOF\n";
    ASSERT_TRUE(testsupport::writeFile(folder + "/report.pdf", pdf));

    OV_HttpConnection fromPath;
    SdkUploadProgressRecorder progress;
    fromPath.setHttpRequestURL(standIn.url(QStringLiteral("/msv/job/")));
    fromPath.setHttpRequestMethod(QStringLiteral("POST"));
    fromPath.setHttpRequestFilePath(folder + "/report.pdf", QStringLiteral("report.pdf"));
    // The connection receives a plain pointer, so the recorder has to stay alive for the whole
    // exchange.
    fromPath.setHttpRequestUploadProgressDelegate(&progress);
    platform::ErrorPtr error;
    EXPECT_EQ(fromPath.executeRequest(&error), "<response/>");
    EXPECT_FALSE(error);
    EXPECT_EQ(fromPath.httpResponse()->statusCode(), 200);
    // The multipart body also holds boundaries and part lines, so the count may exceed the 4016
    // bytes of the file but must not fall short of them.
    EXPECT_GE(progress.last, quint64(pdf.size()));

    OV_HttpConnection fromBuffer;
    fromBuffer.setHttpRequestURL(standIn.url(QStringLiteral("/msv/job/")));
    fromBuffer.setHttpRequestMethod(QStringLiteral("POST"));
    fromBuffer.setHttpRequestFileData("note bytes", QStringLiteral("note.txt"));
    fromBuffer.executeRequest(&error);
    EXPECT_FALSE(error);

    // The two exchanges ran one after the other, so the first entry is the upload from the path
    // and the second the one from the buffer.
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2);
    ASSERT_EQ(requests[0].parts.size(), 1);
    // The name given with the file is used twice, as the name of the form field and as the file
    // name.
    EXPECT_EQ(requests[0].parts[0].name, "report.pdf");
    EXPECT_EQ(requests[0].parts[0].fileName, "report.pdf");
    EXPECT_EQ(requests[0].parts[0].contentType, "application/pdf");
    EXPECT_EQ(requests[0].parts[0].body, pdf);
    ASSERT_EQ(requests[1].parts.size(), 1);
    EXPECT_EQ(requests[1].parts[0].name, "note.txt");
    EXPECT_EQ(requests[1].parts[0].fileName, "note.txt");
    // The buffer named note.txt travels as plain bytes, not as a text type.
    EXPECT_EQ(requests[1].parts[0].contentType, "application/octet-stream");
    EXPECT_EQ(requests[1].parts[0].body, "note bytes");
    EXPECT_TRUE(requests[1].header("Content-Type").startsWith("multipart/form-data"));
    // Without the part-line setters a part carries only its disposition and type.
    EXPECT_EQ(requests[0].parts[0].headers.size(), 2);
    EXPECT_EQ(requests[1].parts[0].headers.size(), 2);
}

TEST(OV_HttpConnection, FilePartLinesInOrderAndSetAfterTheFile)
{
    PrintLocationsStandIn standIn;
    // These exercise the connection alone, without the executor\'s header fields.
    standIn.setWireChecks(false);
    ASSERT_TRUE(standIn.isListening());
    standIn.setAnswer("POST", QStringLiteral("/msv/job/J1"), { 200, "<response/>", "application/xml", {} });
    struct Case
    {
        QString contentId;
        QList<QByteArray> lines;
    };
    const Case cases[] = {
        { QStringLiteral("7"), { "Content-Disposition", "Content-Type", "Content-Transfer-Encoding", "cid" } },
        // A file without an ID sends no "cid" line.
        { QString(), { "Content-Disposition", "Content-Type", "Content-Transfer-Encoding" } },
    };
    for (const Case &row : cases) {
        OV_HttpConnection connection;
        connection.setHttpRequestURL(standIn.url(QStringLiteral("/msv/job/J1")));
        connection.setHttpRequestMethod(QStringLiteral("POST"));
        // The part's lines are set after the file, as an upload does just before the exchange.
        connection.setHttpRequestFileData("abc", QStringLiteral("a.pdf"));
        // The string encoding adds no line of its own to the part, as the expected lists show.
        connection.setHttpRequestStringEncoding(QStringLiteral("utf-8"));
        connection.setHttpRequestFileTransferEncoding(QStringLiteral("binary"));
        connection.setHttpRequestFileContentId(row.contentId);
        platform::ErrorPtr error;
        connection.executeRequest(&error);
        EXPECT_FALSE(error);
    }
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        ASSERT_EQ(requests[i].parts.size(), 1);
        const auto &part = requests[i].parts[0];
        QList<QByteArray> names;
        // Gathering the names in the order they arrived lets one comparison check their order as
        // well as their presence.
        for (const auto &line : part.headers)
            names.append(line.first);
        EXPECT_EQ(names, cases[i].lines);
        EXPECT_EQ(part.body, "abc");
    }
    // Positions 2 and 3 follow the disposition and the type. Just the first request has a position
    // 3, because the second was sent without an ID.
    EXPECT_EQ(requests[0].parts[0].headers.value(2).second, "binary");
    EXPECT_EQ(requests[0].parts[0].headers.value(3).second, "7");
}

TEST(OV_HttpConnection, UnauthorizedAnswerComesBackWithItsBody)
{
    PrintLocationsStandIn standIn;
    // These exercise the connection alone, without the executor\'s header fields.
    standIn.setWireChecks(false);
    standIn.setAnswer("GET", QStringLiteral("/msv/auth/"),
        { 401, "<response><header/></response>", "application/xml", { { "WWW-Authenticate", "Basic realm=\"x\"" } } });
    OV_HttpConnection connection;
    // No method is set, and the answer prepared for GET comes back, so GET is what a connection
    // uses by default.
    connection.setHttpRequestURL(standIn.url(QStringLiteral("/msv/auth/")));
    platform::ErrorPtr error;
    EXPECT_EQ(connection.executeRequest(&error), "<response><header/></response>");
    // A 401 counts as a completed exchange: the error stays null and the body is handed over, so a
    // caller has to look at the status code to notice the refusal.
    EXPECT_FALSE(error);
    EXPECT_EQ(connection.httpResponse()->statusCode(), 401);
}

TEST(OV_HttpConnection, TimesOutAfterFortySeconds)
{
    // With a manual clock the forty seconds pass by calls to advance, not by real waiting.
    platform::ScopedManualScheduler clock;
    PrintLocationsStandIn standIn;
    // These exercise the connection alone, without the executor\'s header fields.
    standIn.setWireChecks(false);
    standIn.setHeld(QStringLiteral("/msv/slow"), true);
    OV_HttpConnection connection;
    connection.setHttpRequestURL(standIn.url(QStringLiteral("/msv/slow")));
    platform::ErrorPtr error;
    std::atomic<bool> ended { false };
    // executeRequest does not return before the exchange ends, so it needs a thread of its own
    // while this one moves the clock. The flag is atomic because both threads use it.
    std::thread exchange([&] {
        connection.executeRequest(&error);
        ended = true;
    });
    // The clock may move only once the request has arrived; otherwise the seconds could pass
    // before the exchange had begun.
    ASSERT_TRUE(testsupport::waitUntil([&standIn] { return standIn.heldCount() == 1; }));
    clock.advance(std::chrono::seconds(39));
    EXPECT_FALSE(ended.load());
    clock.advance(std::chrono::seconds(1));
    // The client notes its last byte sent just after writing it, which on a loaded machine can come
    // after the stand-in already holds the request and the clock has moved: the silence then counts
    // from that later moment, so the clock goes on a second at a time until the call ends.
    for (int more = 0; more < 39 && !testsupport::waitUntil([&ended] { return ended.load(); }, 2000); ++more)
        clock.advance(std::chrono::seconds(1));
    // The other thread writes the error, so it may be read only after the join.
    exchange.join();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), platform::URLError::TimedOut);
    standIn.releaseAll();
}

TEST(OV_HttpConnection, CookiesOfTheSharedStoreTravel)
{
    // A cookie left in the shared store by an earlier exchange would make the first request carry
    // one.
    platform::HTTPCookieStorage::sharedStorage().deleteAllCookies();
    PrintLocationsStandIn standIn;
    // These exercise the connection alone, without the executor\'s header fields.
    standIn.setWireChecks(false);
    standIn.setAnswer("GET", QStringLiteral("/msv/sync/"),
        { 200, "<response/>", "application/xml", { { "Set-Cookie", "session=abc; Path=/" } } });
    // Each turn uses a new connection, so the cookie of the second request can have come only from
    // the shared store.
    for (int i = 0; i < 2; ++i) {
        OV_HttpConnection connection;
        connection.setHttpRequestURL(standIn.url(QStringLiteral("/msv/sync/")));
        connection.executeRequest();
    }
    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[0].hasHeader("Cookie"));
    // The name and value go back to the server; the Path attribute only governs where the cookie
    // applies and is not sent.
    EXPECT_EQ(requests[1].header("Cookie"), "session=abc");
    platform::HTTPCookieStorage::sharedStorage().deleteAllCookies();
}

TEST(OV_HttpConnection, HttpsIsVerified)
{
    if (!testsupport::haveProgram(QStringLiteral("openssl")))
        GTEST_SKIP() << "openssl is not installed";
    const auto &authority = testsupport::TestCertificateAuthority::shared();
    ASSERT_TRUE(authority.isValid());
    const testsupport::TestCertificateAuthority stranger(QStringLiteral("Untrusted Test Authority"));
    ASSERT_TRUE(stranger.isValid());
    // The authority is trusted for as long as this object lives. The stranger is never added, so a
    // certificate it issued must be refused.
    testsupport::ScopedTrustedAuthority trust(authority);

    PrintLocationsStandIn trusted(PrintLocationsStandIn::Scheme::Https);
    PrintLocationsStandIn untrusted(PrintLocationsStandIn::Scheme::Https, &stranger);
    trusted.setWireChecks(false);
    untrusted.setWireChecks(false);
    ASSERT_TRUE(trusted.isListening());
    ASSERT_TRUE(untrusted.isListening());
    for (auto *standIn : { &trusted, &untrusted })
        standIn->setAnswer("GET", QStringLiteral("/msv/"), { 200, "<response/>", "application/xml", {} });

    OV_HttpConnection accepted;
    accepted.setHttpRequestURL(trusted.url(QStringLiteral("/msv/")));
    platform::ErrorPtr error;
    EXPECT_EQ(accepted.executeRequest(&error), "<response/>");
    EXPECT_FALSE(error);

    OV_HttpConnection refused;
    refused.setHttpRequestURL(untrusted.url(QStringLiteral("/msv/")));
    // The error must still be null here, as checked above, so that whatever it holds afterwards
    // comes from this call.
    EXPECT_TRUE(refused.executeRequest(&error).isEmpty());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), platform::URLError::ServerCertificateUntrusted);
    EXPECT_EQ(untrusted.requestCount(), 0);
}

namespace {

using MockConnectionTest = SdkTaskTest;

} // namespace

// The alias gives this test a suite name of its own on top of the SdkTaskTest fixture.
TEST_F(MockConnectionTest, CannedAnswersInOrderAndNoneLeft)
{
    HttpConnectionMock::MockMode mode(testsupport::sourcePath(QStringLiteral("tests/support/print-location-fixtures")));
    // With no answer queued the result is null, not an empty response.
    EXPECT_EQ(mode.getNextMockedData(), nullptr);
    mode.addMockedResponse(std::make_shared<TaskResponseMock>(QStringLiteral("header"), 403));
    // The second answer names a file that does not exist in the fixture folder, to show what a
    // task makes of an unreadable answer.
    mode.addMockedResponse(std::make_shared<TaskResponseMock>(QStringLiteral("no-such-file"), 200));

    auto canned = probe(QStringLiteral("/msv/never"));
    // The probe is fetched before the run so that its counters can be read at the end.
    ProbeTask *cannedTask = probeOf(canned);
    ASSERT_TRUE(runToEnd(canned)); // header.xml carries status 12: 403/12 is 108
    auto missingFile = probe(QStringLiteral("/msv/never"));
    ProbeTask *missingFileTask = probeOf(missingFile);
    ASSERT_TRUE(runToEnd(missingFile));
    auto none = probe(QStringLiteral("/msv/never"));
    ProbeTask *noneTask = probeOf(none);
    ASSERT_TRUE(runToEnd(none));

    EXPECT_EQ(cannedTask->reportedStatus.load(), 108);
    // A missing file and an exhausted queue end the same way for a task: one cancel report each.
    EXPECT_EQ(missingFileTask->cancelReports.load(), 1);
    EXPECT_EQ(noneTask->cancelReports.load(), 1);
    EXPECT_EQ(standIn.requestCount(), 0);
}
