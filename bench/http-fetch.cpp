// http-fetch [--output FILE] [--nested-loop-ms MS] [--peak-growth] [--together] URL...: fetches the
// addresses one after another through platform::URLConnection on the main thread's loop, as the
// application does, and writes their bodies one after another to FILE (default /dev/null). Prints
// the number of body bytes on success; stops at the first failure or HTTP error status and exits 1.
// The authorities of the file SSL_CERT_FILE names are trusted besides the system's, as by the
// application.
//   --nested-loop-ms MS: the delegate turns a nested event loop for MS milliseconds on the first
//     piece of each body, as a slow reader that opens a dialog would.
//   --peak-growth: writes to standard error how far the resident memory rose over the fetches
//     ("peak-growth-kib N"), from just before the first one starts to the highest it reached.
//   --together: the addresses after the first start when the first one's body begins (before any
//     nested loop), so that they find its connection (over HTTP/2 they share it), and are read at
//     once beside it on the same thread; their bodies are counted, not written. Writes to standard
//     error how long each of them took from its start ("beside-ms N").
// The client of bench/http.sh, which times whole runs of it against the curl program.
#include "platform/TrustedAuthorities.h"
#include "platform/URLConnection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A field of /proc/self/status in KiB (VmRSS, VmHWM), -1 when it cannot be read.
qint64 statusKib(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            bool ok = false;
            const qint64 kib = line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kib : -1;
        }
    }
    return -1;
}

// Starts the high-water mark of the resident memory again from what is resident now.
bool resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

// Fetches one address read at once beside another fetch; counts its bytes.
class BesideFetch : public platform::URLConnectionDelegate
{
public:
    BesideFetch(QUrl url, std::function<void()> finished)
        : m_url(std::move(url))
        , m_finished(std::move(finished))
    { }

    void start()
    {
        m_clock.start();
        m_connection = std::make_unique<platform::URLConnection>(platform::URLRequest(m_url), this);
        m_connection->start();
    }

    qint64 bytes() const { return m_bytes; }
    qint64 elapsedMs() const { return m_elapsedMs; }

    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        if (response->statusCode() < 400)
            return;
        std::fprintf(stderr, "http-fetch: %s: HTTP %d\n", qPrintable(m_url.toString()), response->statusCode());
        m_connection->cancel();
        QCoreApplication::exit(1);
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &data) override
    {
        m_bytes += data.size();
    }
    void connectionDidFinishLoading(platform::URLConnection *) override
    {
        m_elapsedMs = m_clock.elapsed();
        QMetaObject::invokeMethod(qApp, m_finished, Qt::QueuedConnection);
    }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &error) override
    {
        std::fprintf(stderr, "http-fetch: %s: %s (%lld)\n", qPrintable(m_url.toString()),
            qPrintable(error->localizedDescription()), static_cast<long long>(error->code()));
        QCoreApplication::exit(1);
    }

private:
    QUrl m_url;
    std::function<void()> m_finished;
    QElapsedTimer m_clock;
    qint64 m_bytes = 0;
    qint64 m_elapsedMs = -1;
    std::unique_ptr<platform::URLConnection> m_connection;
};

// Fetches the addresses in turn; the loop ends after the last one or the first failure.
class SequentialFetch : public platform::URLConnectionDelegate
{
public:
    SequentialFetch(QList<QUrl> urls, std::FILE *output, int nestedLoopMs)
        : m_urls(std::move(urls))
        , m_output(output)
        , m_nestedLoopMs(nestedLoopMs)
    { }

    // Called once, on the first piece of the first body.
    void setOnFirstBody(std::function<void()> onFirstBody) { m_onFirstBody = std::move(onFirstBody); }
    // Called after the last address instead of ending the loop.
    void setOnDone(std::function<void()> onDone) { m_onDone = std::move(onDone); }

    void startNext()
    {
        if (m_next == m_urls.size()) {
            if (m_onDone)
                m_onDone();
            else
                QCoreApplication::exit(0);
            return;
        }
        m_connection = std::make_unique<platform::URLConnection>(platform::URLRequest(m_urls.at(m_next++)), this);
        m_firstPiece = true;
        m_connection->start();
    }

    qint64 bytes() const { return m_bytes; }

    void connectionDidReceiveResponse(platform::URLConnection *, const platform::HTTPURLResponsePtr &response) override
    {
        if (response->statusCode() < 400)
            return;
        std::fprintf(stderr, "http-fetch: %s: HTTP %d\n", qPrintable(currentUrl()), response->statusCode());
        m_connection->cancel();
        QCoreApplication::exit(1);
    }
    void connectionDidReceiveData(platform::URLConnection *, const QByteArray &data) override
    {
        m_bytes += data.size();
        if (std::fwrite(data.constData(), 1, size_t(data.size()), m_output) != size_t(data.size())) {
            std::fprintf(stderr, "http-fetch: the output could not be written\n");
            m_connection->cancel();
            QCoreApplication::exit(1);
            return;
        }
        if (m_onFirstBody)
            std::exchange(m_onFirstBody, {})();
        if (m_firstPiece && m_nestedLoopMs > 0) {
            m_firstPiece = false;
            QEventLoop loop;
            QTimer::singleShot(m_nestedLoopMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        m_firstPiece = false;
    }
    void connectionDidFinishLoading(platform::URLConnection *) override
    {
        // The connection is released outside its own call.
        QMetaObject::invokeMethod(
            qApp, [this] { startNext(); }, Qt::QueuedConnection);
    }
    void connectionDidFailWithError(platform::URLConnection *, const platform::ErrorPtr &error) override
    {
        std::fprintf(stderr, "http-fetch: %s: %s (%lld)\n", qPrintable(currentUrl()),
            qPrintable(error->localizedDescription()), static_cast<long long>(error->code()));
        QCoreApplication::exit(1);
    }

private:
    QString currentUrl() const { return m_urls.at(m_next - 1).toString(); }

    QList<QUrl> m_urls;
    std::FILE *m_output;
    qsizetype m_next = 0;
    qint64 m_bytes = 0;
    int m_nestedLoopMs;
    bool m_firstPiece = true;
    std::function<void()> m_onFirstBody;
    std::function<void()> m_onDone;
    std::unique_ptr<platform::URLConnection> m_connection;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString outputPath = QStringLiteral("/dev/null");
    int nestedLoopMs = 0;
    bool peakGrowth = false;
    bool together = false;
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--peak-growth")) {
            peakGrowth = true;
            continue;
        }
        if (option == QLatin1String("--together")) {
            together = true;
            continue;
        }
        if (arguments.isEmpty() || (option != QLatin1String("--output") && option != QLatin1String("--nested-loop-ms"))) {
            std::fprintf(stderr, "http-fetch: unknown option or missing value: %s\n", qPrintable(option));
            return 2;
        }
        const QString value = arguments.takeFirst();
        if (option == QLatin1String("--output")) {
            outputPath = value;
            continue;
        }
        bool ok = false;
        nestedLoopMs = value.toInt(&ok);
        if (!ok || nestedLoopMs < 0) {
            std::fprintf(stderr, "http-fetch: not a number of milliseconds: %s\n", qPrintable(value));
            return 2;
        }
    }
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
            std::fprintf(stderr, "http-fetch: not an http or https address: %s\n", qPrintable(argument));
            return 2;
        }
        urls << url;
    }
    if (urls.isEmpty()) {
        std::fprintf(
            stderr, "usage: http-fetch [--output FILE] [--nested-loop-ms MS] [--peak-growth] [--together] URL...\n");
        return 2;
    }
    std::FILE *output = std::fopen(QFile::encodeName(outputPath).constData(), "wb");
    if (!output) {
        std::fprintf(stderr, "http-fetch: cannot write %s\n", qPrintable(outputPath));
        return 2;
    }
    if (const QString problem = platform::trustAuthoritiesOfTheEnvironment(); !problem.isEmpty())
            std::fprintf(stderr, "http-fetch: %s\n", qPrintable(problem));

    std::vector<std::unique_ptr<BesideFetch>> besides;
    qsizetype unfinished = 1;
    // The loop ends once the first and every one beside it are done.
    const auto oneDone = [&unfinished] {
        if (--unfinished == 0)
            QCoreApplication::exit(0);
    };
    if (together) {
        for (const QUrl &url : urls.mid(1))
            besides.push_back(std::make_unique<BesideFetch>(url, oneDone));
        unfinished += qsizetype(besides.size());
        urls = urls.mid(0, 1);
    }
    SequentialFetch fetch(urls, output, nestedLoopMs);
    if (!besides.empty()) {
        fetch.setOnDone(oneDone);
        fetch.setOnFirstBody([&besides] {
            for (const auto &beside : besides)
                beside->start();
        });
    }
    qint64 residentBefore = -1;
    QMetaObject::invokeMethod(
        &app,
        [&fetch, &residentBefore, peakGrowth] {
            if (peakGrowth && resetPeakResident())
                residentBefore = statusKib("VmRSS");
            fetch.startNext();
        },
        Qt::QueuedConnection);
    const int status = app.exec();
    if (peakGrowth) {
        const qint64 peak = statusKib("VmHWM");
        if (residentBefore < 0 || peak < 0)
            std::fprintf(stderr, "http-fetch: the resident memory could not be read\n");
        else
            std::fprintf(stderr, "peak-growth-kib %lld (resident %lld KiB before, peak %lld KiB)\n",
                static_cast<long long>(peak - residentBefore), static_cast<long long>(residentBefore),
                static_cast<long long>(peak));
    }
    for (const auto &beside : besides) {
        if (beside->elapsedMs() >= 0)
            std::fprintf(stderr, "beside-ms %lld\n", static_cast<long long>(beside->elapsedMs()));
    }
    if (std::fclose(output) != 0 && status == 0) {
        std::fprintf(stderr, "http-fetch: the output could not be written\n");
        return 1;
    }
    if (status == 0) {
        qint64 bytes = fetch.bytes();
        for (const auto &beside : besides)
            bytes += beside->bytes();
        std::printf("%lld\n", static_cast<long long>(bytes));
    }
    return status;
}
