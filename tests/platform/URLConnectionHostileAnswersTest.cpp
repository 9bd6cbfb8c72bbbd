#include "platform/URLConnection.h"

#include "TestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The longest the event loop may go without turning while a request runs, whatever the peer sends.
constexpr qint64 LargestLoopGapMs = 200;

// A peer on 127.0.0.1, on a thread of its own, that takes one GET and answers it with the pieces its
// source hands out, as fast as the client takes them; then it holds the connection until the client
// closes it, so that only the answer's own framing can end it. It holds the client to what HTTP
// fixes about the request and notes every fault: a malformed head, bytes after it, a second
// connection (a request sent again).
class RawAnswerPeer
{
public:
    // The next piece of the answer, called on the peer's thread; an empty piece ends the answer.
    using Source = std::function<QByteArray()>;

    explicit RawAnswerPeer(Source source)
        : m_source(std::move(source))
    {
        if (::pipe2(m_wake, O_CLOEXEC) != 0)
            return;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }

    ~RawAnswerPeer()
    {
        if (m_wake[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1);
        }
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : { m_listener, m_wake[0], m_wake[1] })
            if (fd >= 0)
                ::close(fd);
    }

    RawAnswerPeer(const RawAnswerPeer &) = delete;
    RawAnswerPeer &operator=(const RawAnswerPeer &) = delete;

    quint16 port() const { return m_port; }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path)); }

    QByteArray requestHead() const
    {
        std::lock_guard lock(m_mutex);
        return m_head;
    }
    QStringList faults() const
    {
        std::lock_guard lock(m_mutex);
        return m_faults;
    }
    bool clientClosed() const { return m_clientClosed; }

private:
    void fault(const QString &what)
    {
        std::lock_guard lock(m_mutex);
        m_faults << what;
    }

    // What HTTP/1.1 fixes about a GET without a body: its request line, CRLF line ends, fields
    // with a name, one Host naming this peer, and no body announced.
    void checkHead(const QByteArray &head)
    {
        // Each line with its CR; the empty line that ends the head left out.
        QList<QByteArray> lines = head.chopped(2).split('\n');
        lines.removeLast();
        static const QRegularExpression requestLine(QStringLiteral("^GET /\\S* HTTP/1\\.1\r$"));
        static const QRegularExpression field(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]+:[^\r]*\r$"));
        if (lines.isEmpty() || !requestLine.match(QString::fromLatin1(lines.first())).hasMatch()) {
            fault(QStringLiteral("request line: ") + QString::fromLatin1(lines.value(0)));
            return;
        }
        int hosts = 0;
        for (const QByteArray &line : lines.mid(1)) {
            if (!field.match(QString::fromLatin1(line)).hasMatch()) {
                fault(QStringLiteral("field line: ") + QString::fromLatin1(line));
                continue;
            }
            const QByteArray name = line.left(line.indexOf(':')).toLower();
            const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
            if (name == "host") {
                ++hosts;
                if (value != "127.0.0.1:" + QByteArray::number(m_port))
                    fault(QStringLiteral("Host: ") + QString::fromLatin1(value));
            }
            if (name == "transfer-encoding" || (name == "content-length" && value != "0"))
                fault(QStringLiteral("a GET announces a body: ") + QString::fromLatin1(line.trimmed()));
        }
        if (hosts != 1)
            fault(QStringLiteral("%1 Host fields").arg(hosts));
    }

    void run()
    {
        int client = -1;
        bool served = false;
        QByteArray head;
        bool headDone = false;
        bool answered = false;
        QByteArray pending;
        qsizetype pendingAt = 0;
        const auto dropClient = [&] {
            ::close(client);
            client = -1;
            m_clientClosed = true;
        };
        for (;;) {
            const bool sending = client >= 0 && headDone && !answered;
            pollfd fds[3] = { { m_wake[0], POLLIN, 0 }, { m_listener, POLLIN, 0 },
                { client, short(POLLIN | (sending ? POLLOUT : 0)), 0 } };
            if (::poll(fds, client >= 0 ? 3 : 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents)
                break;
            if (fds[1].revents & POLLIN) {
                const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (accepted >= 0 && !served) {
                    client = accepted;
                    served = true;
                } else if (accepted >= 0) {
                    fault(QStringLiteral("a second connection"));
                    ::close(accepted);
                }
            }
            if (client < 0)
                continue;
            if (fds[2].revents & (POLLIN | POLLERR | POLLHUP)) {
                char buffer[16384];
                const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
                if (got < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                if (got <= 0) {
                    dropClient();
                    continue;
                }
                if (headDone) {
                    fault(QStringLiteral("bytes after the request's head"));
                } else {
                    head.append(buffer, got);
                    if (const qsizetype end = head.indexOf("\r\n\r\n"); end >= 0) {
                        if (end + 4 != head.size())
                            fault(QStringLiteral("bytes after the request's head"));
                        head.truncate(end + 4);
                        checkHead(head);
                        std::lock_guard lock(m_mutex);
                        m_head = head;
                        headDone = true;
                    } else if (head.size() > 64 * 1024) {
                        fault(QStringLiteral("a request head without end"));
                        dropClient();
                        continue;
                    }
                }
            }
            if (client >= 0 && (fds[2].revents & POLLOUT) && sending) {
                if (pendingAt == pending.size()) {
                    pending = m_source();
                    pendingAt = 0;
                    if (pending.isEmpty()) {
                        answered = true;
                        continue;
                    }
                }
                const ssize_t n
                    = ::send(client, pending.constData() + pendingAt, size_t(pending.size() - pendingAt), MSG_NOSIGNAL);
                if (n < 0 && (errno == EINTR || errno == EAGAIN))
                    continue;
                if (n <= 0) {
                    dropClient();
                    continue;
                }
                pendingAt += n;
            }
        }
        if (client >= 0)
            ::close(client);
    }

    Source m_source;
    int m_listener = -1;
    int m_wake[2] = { -1, -1 };
    quint16 m_port = 0;
    std::atomic<bool> m_clientClosed { false };
    mutable std::mutex m_mutex;
    QByteArray m_head;
    QStringList m_faults;
    std::thread m_thread;
};

// Hands out the pieces in turn, then ends the answer.
RawAnswerPeer::Source piecesInTurn(QList<QByteArray> pieces)
{
    return [pieces = std::move(pieces), next = qsizetype(0)]() mutable {
        return next < pieces.size() ? pieces.at(next++) : QByteArray();
    };
}

// Nanoseconds this thread has waited for a processor so far (the kernel's scheduler statistics); 0
// where the kernel keeps none.
qint64 runQueueWaitNs()
{
    QFile stats(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stats.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stats.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toLongLong() : 0;
}

// The longest the current thread's event loop went without turning, seen by a 100 ms timer on it.
// start() waits for the first tick, so that only turns after it count; stop() counts the time since
// the last tick too, so a stall at the end is not missed. Time the thread spent waiting for a
// processor is not counted: a loaded machine holds every thread back, the code under test none.
class LoopGapMeter
{
public:
    LoopGapMeter()
    {
        m_timer.setInterval(100);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_ticks++ > 0)
                note();
            m_sinceTick.restart();
            m_waitedAtTick = runQueueWaitNs();
        });
    }

    bool start()
    {
        m_timer.start();
        return testsupport::waitUntil([this] { return m_ticks > 0; }, 10000);
    }
    void stop()
    {
        if (!m_timer.isActive())
            return;
        note();
        m_timer.stop();
    }
    qint64 largestGapMs() const { return m_largest; }

private:
    void note()
    {
        const qint64 waitedMs = (runQueueWaitNs() - m_waitedAtTick) / 1000000;
        m_largest = std::max(m_largest, m_sinceTick.elapsed() - waitedMs);
    }

    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_waitedAtTick = 0;
    int m_ticks = 0;
    qint64 m_largest = 0;
};

// What a connection made of a hostile answer; the meter stops when the request ends. Keeps the
// first bytes of the body only, and cancels once the body passed cancelAfter bytes (when set).
struct HostileAnswerRecorder : platform::URLConnectionDelegate
{
    explicit HostileAnswerRecorder(LoopGapMeter &meter)
        : meter(meter)
    { }

    LoopGapMeter &meter;
    platform::URLConnection *connection = nullptr;
    qint64 cancelAfter = -1;
    int status = 0;
    QByteArray firstBytes;
    qint64 received = 0;
    bool finished = false;
    bool cancelled = false;
    platform::ErrorPtr error;

    bool ended() const { return finished || cancelled || error; }
    qint64 errorCode() const { return error ? error->code() : 0; }

    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &r) override
    {
        status = r->statusCode();
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &piece) override
    {
        received += piece.size();
        if (firstBytes.size() < 4096)
            firstBytes += piece.left(4096 - firstBytes.size());
        if (cancelAfter >= 0 && received >= cancelAfter && !cancelled) {
            cancelled = true;
            meter.stop();
            connection->cancel();
        }
    }
    void connectionDidFinishLoading(platform::URLConnection *) override
    {
        finished = true;
        meter.stop();
    }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &failure) override
    {
        error = failure;
        meter.stop();
    }
};

// Runs a GET of the peer's answer on this thread's loop, with the time-out, until it ends; false
// when it did not end within its time-out and a margin for a loaded machine.
bool runRequest(const RawAnswerPeer &peer, double timeoutSeconds, LoopGapMeter &meter, HostileAnswerRecorder &recorder)
{
    platform::URLRequest request(peer.url(QStringLiteral("/answer")));
    request.setTimeoutInterval(timeoutSeconds);
    platform::URLConnection connection(request, &recorder);
    recorder.connection = &connection;
    if (!meter.start())
        return false;
    connection.start();
    const bool ended = testsupport::waitUntil([&] { return recorder.ended(); }, int(timeoutSeconds * 1000) + 10000);
    meter.stop();
    return ended;
}

// A kernel figure of this process's memory from /proc/self/status, in KiB; -1 when not found.
qint64 memoryStatusKiB(const char *name)
{
    const QByteArray status = testsupport::readFile(QStringLiteral("/proc/self/status"));
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith(QByteArray(name) + ':'))
            return line.mid(qstrlen(name) + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Starts the peak of resident memory (VmHWM) again from what is resident now.
bool resetPeakResidentMemory()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return written;
}

} // namespace

// Heads that no server needs to send, in bulk or at odds with themselves: each request ends within
// its time-out as read, or refused as a bad answer, as the case allows, never by the time-out, and
// the loop it runs on keeps turning meanwhile.
TEST(URLConnectionHostileAnswers, AHostileHeadEndsAsReadOrRefusedWithoutStallingTheLoop)
{
    QByteArray interimAnswers;
    const QByteArray interim = "HTTP/1.1 100 Continue\r\n\r\n";
    while (interimAnswers.size() < 2 * 1024 * 1024)
        interimAnswers += interim;
    QByteArray manyFields = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 12000; ++i)
        manyFields += "X-Field-" + QByteArray::number(i) + ": value " + QByteArray::number(i) + "\r\n";

    const QByteArray final = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello";
    const struct
    {
        const char *name;
        QList<QByteArray> answer;
        double timeoutSeconds;
        bool mayRead; // finished with the body "hello"
        bool mayRefuse; // failed with BadServerResponse
    } cases[] = {
        { "2 MiB of interim answers", { interimAnswers, final }, 2, true, true },
        { "12,000 fields", { manyFields + "Content-Length: 5\r\n\r\nhello" }, 5, true, true },
        { "the same length twice", { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 5\r\n\r\nhello" }, 5,
            true, false },
        { "the same length listed twice", { "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello" }, 5, true, false },
        { "two lengths", { "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!" }, 5, false,
            true },
        { "two lengths listed", { "HTTP/1.1 200 OK\r\nContent-Length: 6, 5\r\n\r\nhello!" }, 5, false, true },
        { "a space before a field's colon", { "HTTP/1.1 200 OK\r\nContent-Length :5\r\n\r\nhello!" }, 5, false, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RawAnswerPeer peer(piecesInTurn(c.answer));
        ASSERT_NE(peer.port(), 0);
        LoopGapMeter meter;
        HostileAnswerRecorder recorder(meter);
        const bool ended = runRequest(peer, c.timeoutSeconds, meter, recorder);
        EXPECT_LT(meter.largestGapMs(), LargestLoopGapMs);
        EXPECT_TRUE(peer.faults().isEmpty()) << qPrintable(peer.faults().join(u'\n'));
        EXPECT_TRUE(ended) << "did not end";
        if (!ended)
            continue;
        if (recorder.finished) {
            EXPECT_TRUE(c.mayRead) << "read as " << recorder.firstBytes.toStdString();
            EXPECT_EQ(recorder.status, 200);
            EXPECT_EQ(recorder.firstBytes, "hello");
        } else {
            EXPECT_TRUE(c.mayRefuse) << "failed with " << recorder.errorCode();
            EXPECT_EQ(recorder.errorCode(), platform::URLError::BadServerResponse)
                << qPrintable(recorder.error ? recorder.error->localizedDescription() : QString());
        }
    }
}

// A body that never ends, sent as fast as loopback goes, while the delegate takes 64 MiB of it and
// cancels: the process holds no more than a bounded amount of it at any time, the loop keeps
// turning, and cancelling closes the connection.
TEST(URLConnectionHostileAnswers, AnEndlessBodyAtFullSpeedKeepsMemoryAndTheLoopBounded)
{
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    const QByteArray block(256 * 1024, '\x5a');
    RawAnswerPeer peer(
        [head, block, headSent = false]() mutable { return std::exchange(headSent, true) ? block : head; });
    ASSERT_NE(peer.port(), 0);
    LoopGapMeter meter;
    HostileAnswerRecorder recorder(meter);
    constexpr qint64 taken = qint64(64) * 1024 * 1024;
    recorder.cancelAfter = taken;

    const bool peakResets = resetPeakResidentMemory();
    const qint64 residentBefore = memoryStatusKiB("VmRSS");
    ASSERT_GT(residentBefore, 0);
    ASSERT_TRUE(runRequest(peer, 30, meter, recorder)) << "did not end";
    const qint64 peak = memoryStatusKiB(peakResets ? "VmHWM" : "VmRSS");

    EXPECT_TRUE(recorder.cancelled) << "failed with " << recorder.errorCode();
    EXPECT_GE(recorder.received, taken);
    EXPECT_LT(peak - residentBefore, 64 * 1024) << "KiB more resident, " << (peakResets ? "at the peak" : "after");
    EXPECT_LT(meter.largestGapMs(), LargestLoopGapMs);
    EXPECT_TRUE(testsupport::waitUntil([&] { return peer.clientClosed(); }, 10000)) << "still connected";
    EXPECT_TRUE(peer.faults().isEmpty()) << qPrintable(peer.faults().join(u'\n'));
}

// A small gzip body that unpacks a thousandfold, far past 10 MiB: the request fails as a bad answer
// once the unpacking limit is passed, having delivered little more than that limit, and the loop
// keeps turning while it unpacks.
TEST(URLConnectionHostileAnswers, ACompressionBombFailsAfterABoundedAmount)
{
    constexpr qint64 unpacked = qint64(64) * 1024 * 1024;
    const testsupport::ProcessResult made = testsupport::runProcess(QStringLiteral("python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import gzip, sys; sys.stdout.buffer.write(gzip.compress(bytes(%1), 9))").arg(unpacked) });
    ASSERT_TRUE(made.ok) << made.err.toStdString();
    const QByteArray bomb = made.out;
    ASSERT_GT(bomb.size(), 0);
    ASSERT_LT(bomb.size() * 40, unpacked);

    RawAnswerPeer peer(piecesInTurn({ "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                      "Content-Encoding: gzip\r\nContent-Length: "
            + QByteArray::number(bomb.size()) + "\r\n\r\n",
        bomb }));
    ASSERT_NE(peer.port(), 0);
    LoopGapMeter meter;
    HostileAnswerRecorder recorder(meter);
    ASSERT_TRUE(runRequest(peer, 10, meter, recorder)) << "did not end";

    // The request asked for the coding, so the body is the client's to unpack.
    static const QRegularExpression asksForGzip(
        QStringLiteral("\r\naccept-encoding:[^\r]*\\bgzip\\b"), QRegularExpression::CaseInsensitiveOption);
    EXPECT_TRUE(asksForGzip.match(QString::fromLatin1(peer.requestHead())).hasMatch())
        << peer.requestHead().constData();
    EXPECT_TRUE(peer.faults().isEmpty()) << qPrintable(peer.faults().join(u'\n'));
    EXPECT_FALSE(recorder.finished);
    EXPECT_EQ(recorder.errorCode(), platform::URLError::BadServerResponse);
    EXPECT_LE(recorder.received, qint64(11) * 1024 * 1024);
    EXPECT_LT(meter.largestGapMs(), LargestLoopGapMs);
}
