#include "platform/FormDataRequest.h"
#include "platform/URLConnection.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include "LocalHttpServer.h"
#include "LoopThread.h"
#include "PrintLocationsStandIn.h"
#include "TcpSink.h"
#include "TestSupport.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <gtest/gtest.h>

#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
// The address checker's allocator statistics (GCC ships no header for them).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define ORVIO_TEST_HEAP_IN_USE 1
#endif

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

using platform::FormDataRequest;
using testsupport::PrintLocationsStandIn;

TEST(FormDataRequest, OnlyHttpAndHttpsAddressesAreFetched)
{
    PrintLocationsStandIn standIn;
    standIn.setWireChecks(false);
    ASSERT_TRUE(standIn.isListening());
    const QString refused[] = {
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("ftp://") + standIn.hostAndPort() + QStringLiteral("/msv"),
        QString(),
    };
    for (const QString &address : refused) {
        SCOPED_TRACE(address.toStdString());
        FormDataRequest request;
        request.setURL(QUrl(address));
        request.startSynchronous();
        ASSERT_TRUE(request.error());
        EXPECT_EQ(request.error()->code(), platform::URLError::UnsupportedURL);
        EXPECT_EQ(request.responseStatusCode(), 0);
        EXPECT_TRUE(request.responseData().isEmpty());
    }
    EXPECT_EQ(standIn.requestCount(), 0);
}

TEST(FormDataRequest, CancelledBeforeItStartsSendsNothing)
{
    PrintLocationsStandIn standIn;
    standIn.setWireChecks(false);
    FormDataRequest request;
    request.setURL(standIn.url(QStringLiteral("/msv/")));
    request.cancel();
    request.startSynchronous();
    ASSERT_TRUE(request.error());
    EXPECT_EQ(request.error()->code(), platform::URLError::Cancelled);
    EXPECT_EQ(standIn.requestCount(), 0);
}

// Names in a part's disposition cannot end the header line and smuggle in fields of their own.
TEST(FormDataRequest, PartNamesStayInsideTheirDisposition)
{
    PrintLocationsStandIn standIn;
    standIn.setWireChecks(false);
    standIn.setAnswer("POST", QStringLiteral("/msv/job/"), { 200, "<response/>", "application/xml", {} });
    FormDataRequest request;
    request.setURL(standIn.url(QStringLiteral("/msv/job/")));
    request.addData("payload", QStringLiteral("a\"b\r\nX-Smuggled: 1\r\n\r\nc.pdf"), QString(),
        QStringLiteral("fi\"eld\nX-Other: 2"), { { "X-Part-Id", "7" } });
    request.startSynchronous();
    EXPECT_FALSE(request.error());
    EXPECT_EQ(request.responseStatusCode(), 200);

    const auto requests = standIn.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    ASSERT_EQ(requests[0].parts.size(), 1);
    const auto &part = requests[0].parts[0];
    EXPECT_EQ(part.body, "payload");
    EXPECT_EQ(part.contentType, "application/octet-stream");
    EXPECT_EQ(part.fileName, "a%22b%0D%0AX-Smuggled: 1%0D%0A%0D%0Ac.pdf");
    EXPECT_EQ(part.name, "fi%22eld%0AX-Other: 2");
    for (const auto &field : part.headers) {
        EXPECT_NE(field.first, "X-Smuggled");
        EXPECT_NE(field.first, "X-Other");
    }
    bool tagged = false;
    for (const auto &field : part.headers)
        tagged = tagged || (field.first == "X-Part-Id" && field.second == "7");
    EXPECT_TRUE(tagged);
}

// The request goes out once with the fields it was given: no language, agent or encoding of the
// HTTP layer's, and a multipart body labelled with its charset.
TEST(FormDataRequest, SendsItsOwnFieldsOnly)
{
    testsupport::LocalHttpServer server;
    server.setFallback([](const testsupport::HttpRequest &) { return testsupport::LocalHttpServer::text(200, "ok"); });
    FormDataRequest request;
    request.setURL(server.url(QStringLiteral("/msv/job/7")));
    request.addRequestHeader("User-Agent", "key/profile/device/1.0");
    request.addRequestHeader("X-Orvio-UserTag", "TAG");
    request.addData("payload", QStringLiteral("a.pdf"), QStringLiteral("application/octet-stream"),
        QStringLiteral("a.pdf"), { { "Content-Transfer-Encoding", "binary" }, { "cid", "1" } });
    request.startSynchronous();
    ASSERT_FALSE(request.error());
    ASSERT_EQ(server.requestCount(), 1);
    const testsupport::HttpRequest sent = server.requests().first();
    QList<QByteArray> names;
    for (const auto &field : sent.headers)
        names.append(field.first.toLower());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
        (QList<QByteArray> { "content-length", "content-type", "host", "user-agent", "x-orvio-usertag" }));
    const QByteArray type = sent.header("Content-Type");
    ASSERT_TRUE(type.startsWith("multipart/form-data; charset=utf-8; boundary=")) << type.constData();
    const QByteArray boundary = type.mid(type.indexOf("boundary=") + 9);
    EXPECT_EQ(sent.body,
        "--" + boundary
            + "\r\nContent-Disposition: form-data; name=\"a.pdf\"; filename=\"a.pdf\"\r\n"
              "Content-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\ncid: "
              "1\r\n\r\npayload\r\n--"
            + boundary + "--\r\n");
}

// A service that read the whole request, acted on it and lost the connection before answering
// sees the request once; the exchange ends with a lost connection.
TEST(FormDataRequest, ADroppedRequestIsNeverSentAgain)
{
    for (const QByteArray method : { "POST", "PUT", "GET", "DELETE" }) {
        SCOPED_TRACE(method.constData());
        testsupport::LocalHttpServer server;
        server.setFallback([](const testsupport::HttpRequest &) {
            testsupport::HttpResponse dropped;
            dropped.dropWithoutAnswer = true;
            return dropped;
        });
        FormDataRequest request;
        request.setURL(server.url(QStringLiteral("/msv/job/")));
        request.setRequestMethod(method);
        if (method == "POST" || method == "PUT")
            request.setPostBody("timestamp=1&delivery=1");
        request.startSynchronous();
        ASSERT_TRUE(request.error());
        EXPECT_EQ(request.error()->code(), platform::URLError::NetworkConnectionLost);
        EXPECT_EQ(request.responseStatusCode(), 0);
        EXPECT_EQ(server.requestCount(), 1);
        if (method == "POST" || method == "PUT") {
            EXPECT_EQ(server.requests().value(0).body, "timestamp=1&delivery=1");
        }
    }
}

namespace {

// Takes one request and keeps only the SHA-256 of its body, so that what the client holds in
// memory shows on its own; answers 200 once the announced length has arrived.
class HashingServer
{
public:
    HashingServer()
    {
        m_thread.loop()->performAndWait([this] {
            m_server = new QTcpServer;
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
            m_server->listen(QHostAddress::LocalHost);
        });
    }
    ~HashingServer()
    {
        m_thread.loop()->performAndWait([this] { delete m_server; });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/msv/job/1/content").arg(m_server->serverPort()));
    }

    struct Received
    {
        QByteArray head;
        qint64 length = 0;
        QByteArray sha256;
    };
    std::optional<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    void accept()
    {
        QTcpSocket *socket = m_server->nextPendingConnection();
        // The client's pace, not a buffer of the server's, decides what is held.
        socket->setReadBufferSize(64 * 1024);
        auto head = std::make_shared<QByteArray>();
        auto expected = std::make_shared<qint64>(-1);
        auto hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
        auto length = std::make_shared<qint64>(0);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [=, this] {
            QByteArray bytes = socket->readAll();
            if (*expected < 0) {
                *head += bytes;
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                bytes = head->mid(end + 4);
                head->truncate(end + 4);
                const qsizetype at = head->toLower().indexOf("content-length: ");
                *expected = at < 0 ? 0 : head->mid(at + 16, head->indexOf("\r\n", at) - at - 16).toLongLong();
            }
            hash->addData(bytes);
            *length += bytes.size();
            if (*length < *expected)
                return;
            {
                std::lock_guard lock(m_mutex);
                m_received = Received { *head, *length, hash->result() };
            }
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
            socket->disconnectFromHost();
        });
    }

    testsupport::LoopThread m_thread;
    QTcpServer *m_server = nullptr;
    mutable std::mutex m_mutex;
    std::optional<Received> m_received;
};

qint64 peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

#ifdef ORVIO_TEST_HEAP_IN_USE
// The address checker keeps freed blocks in quarantine, so the resident size grows with every
// buffer freed; the heap in use leaves them out.
qint64 heapInUseKiB()
{
    return qint64(__sanitizer_get_current_allocated_bytes() / 1024);
}
#endif

} // namespace

// A file of some megabytes goes out as it is read: the service receives it byte for byte in a
// body of the announced length, and the client's peak memory grows by far less than the file.
TEST(FormDataRequest, AFileIsStreamedByteForByte)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/upload-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("big.pdf"));
    constexpr qint64 FileSize = 24 * 1024 * 1024 + 123;
    QCryptographicHash expected(QCryptographicHash::Sha256);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QRandomGenerator random(7);
        QByteArray block(1024 * 1024, Qt::Uninitialized);
        for (qint64 left = FileSize; left > 0; left -= block.size()) {
            random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
            const QByteArray piece = block.left(qMin<qint64>(left, block.size()));
            file.write(piece);
        }
    }
    HashingServer server;
    FormDataRequest request;
    request.setURL(server.url());
    request.addFile(path, QStringLiteral("big.pdf"), {}, {}, { { "Content-Transfer-Encoding", "binary" } });
    qint64 lastSent = 0;
    qint64 lastTotal = 0;
#ifdef ORVIO_TEST_HEAP_IN_USE
    const qint64 before = heapInUseKiB();
    qint64 peak = before;
#endif
    request.setUploadProgressHandler([&](qint64 sent, qint64 total) {
        lastSent = sent;
        lastTotal = total;
#ifdef ORVIO_TEST_HEAP_IN_USE
        peak = std::max(peak, heapInUseKiB());
#endif
    });
#ifndef ORVIO_TEST_HEAP_IN_USE
    const qint64 before = peakResidentKiB();
#endif
    request.startSynchronous();
#ifdef ORVIO_TEST_HEAP_IN_USE
    const qint64 growthKiB = std::max(peak, heapInUseKiB()) - before;
#else
    const qint64 growthKiB = peakResidentKiB() - before;
#endif
    ASSERT_FALSE(request.error()) << request.error()->localizedDescription().toStdString();
    EXPECT_EQ(request.responseStatusCode(), 200);

    const auto received = server.received();
    ASSERT_TRUE(received);
    const QByteArray head = received->head;
    const qsizetype at = head.indexOf("boundary=");
    ASSERT_GT(at, 0);
    const QByteArray boundary = head.mid(at + 9, head.indexOf("\r\n", at) - at - 9);
    const QByteArray prefix = "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"big.pdf\"; filename=\"big.pdf\"\r\n"
          "Content-Type: application/pdf\r\nContent-Transfer-Encoding: binary\r\n\r\n";
    const QByteArray suffix = "\r\n--" + boundary + "--\r\n";
    expected.addData(prefix);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(expected.addData(&file));
    expected.addData(suffix);
    EXPECT_EQ(received->length, prefix.size() + FileSize + suffix.size());
    EXPECT_TRUE(head.contains("Content-Length: " + QByteArray::number(received->length) + "\r\n"));
    EXPECT_FALSE(head.toLower().contains("transfer-encoding"));
    EXPECT_EQ(received->sha256.toHex(), expected.result().toHex());
    EXPECT_EQ(lastSent, received->length);
    EXPECT_EQ(lastTotal, received->length);
    // Held whole (as the body once was, three times over) the file alone would be 24 MiB.
    EXPECT_LT(growthKiB, 8 * 1024);
    RecordProperty("PeakMemoryGrowthKiB", int(growthKiB));
}

// A file that became shorter after it was added fails the request instead of leaving the service
// waiting for the rest of the announced length.
TEST(FormDataRequest, AFileThatShrinksFailsTheUpload)
{
    QTemporaryDir folder(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/upload-XXXXXX"));
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("a.pdf"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100000, 'a'));
    }
    testsupport::TcpSink sink;
    FormDataRequest request;
    request.setURL(QUrl(QStringLiteral("http://127.0.0.1:%1/msv/job/1/content").arg(sink.port())));
    request.addFile(path, QStringLiteral("a.pdf"));
    bool shrunk = false;
    // Once some of the body is out, the file loses its second half.
    request.setUploadProgressHandler([&](qint64 sent, qint64) {
        if (shrunk || sent == 0)
            return;
        shrunk = QFile::resize(path, 50000);
    });
    request.startSynchronous();
    ASSERT_TRUE(shrunk);
    ASSERT_TRUE(request.error());
    EXPECT_EQ(request.error()->code(), platform::URLError::RequestBodyStreamExhausted);
    EXPECT_EQ(request.responseStatusCode(), 0);
}

// The time-out counts time without a byte moving, not the whole upload: an upload that goes on
// past 40 seconds in all is not cut off while bytes keep going out; 40 seconds of silence end it.
TEST(FormDataRequest, TheTimeOutCountsIdleTimeOnly)
{
    platform::ScopedManualScheduler clock;
    testsupport::TcpSink sink;
    sink.setPaused(true);
    FormDataRequest request;
    request.setURL(QUrl(QStringLiteral("http://127.0.0.1:%1/msv/job/1/content").arg(sink.port())));
    // More than the socket buffers of both sides hold, so the upload stalls while the peer waits.
    request.addData(QByteArray(16 * 1024 * 1024, 'x'), QStringLiteral("a.pdf"),
        QStringLiteral("application/octet-stream"), QStringLiteral("a.pdf"));
    std::atomic<qint64> sent { 0 };
    std::atomic<qint64> total { 0 };
    request.setUploadProgressHandler([&](qint64 s, qint64 t) {
        sent = s;
        total = t;
    });
    std::atomic<bool> ended { false };
    std::thread exchange([&] {
        request.startSynchronous();
        ended = true;
    });
    // A failed assertion leaves no thread running.
    const auto joiner = qScopeGuard([&] {
        request.cancel();
        if (exchange.joinable())
            exchange.join();
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return sink.hasConnection(); }));
    clock.advance(std::chrono::seconds(30));
    // What is still to go leaves after the 30 seconds.
    ASSERT_LT(sent.load(), 16 * 1024 * 1024);
    sink.setPaused(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return total.load() > 0 && sent.load() == total.load(); }));

    // 60 seconds in all, 30 of them idle: the first deadline passes and another is set.
    clock.advance(std::chrono::seconds(30));
    ASSERT_TRUE(testsupport::waitUntil([&] { return ended.load() || clock.pendingCount() == 1; }));
    EXPECT_FALSE(ended.load());

    // Silence from 30 seconds on ends it by 70 seconds (a deadline checked while the clock was
    // still moving may be set a little later).
    for (int seconds = 60; seconds < 100 && !ended.load(); seconds += 10) {
        clock.advance(std::chrono::seconds(10));
        ASSERT_TRUE(testsupport::waitUntil([&] { return ended.load() || clock.pendingCount() == 1; }));
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return ended.load(); }));
    exchange.join();
    ASSERT_TRUE(request.error());
    EXPECT_EQ(request.error()->code(), platform::URLError::TimedOut);
}
