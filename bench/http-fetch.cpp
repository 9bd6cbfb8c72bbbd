// http-fetch [--output FILE] URL...: fetches the addresses one after another through
// platform::URLConnection on the main thread's loop, as the application does, and writes their
// bodies one after another to FILE (default /dev/null). Prints the number of body bytes on success;
// stops at the first failure or HTTP error status and exits 1. The authorities of the file
// SSL_CERT_FILE names are trusted besides the system's, as by the application.
// The client of bench/http.sh, which times whole runs of it against the curl program.
#include "platform/TrustedAuthorities.h"
#include "platform/URLConnection.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStringList>

#include <cstdio>
#include <memory>

namespace {

// Fetches the addresses in turn; the loop ends after the last one or the first failure.
class SequentialFetch : public platform::URLConnectionDelegate
{
public:
    SequentialFetch(QList<QUrl> urls, std::FILE *output)
        : m_urls(std::move(urls))
        , m_output(output)
    { }

    void startNext()
    {
        if (m_next == m_urls.size()) {
            QCoreApplication::exit(0);
            return;
        }
        m_connection = std::make_unique<platform::URLConnection>(platform::URLRequest(m_urls.at(m_next++)), this);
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
        }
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
    std::unique_ptr<platform::URLConnection> m_connection;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    QString outputPath = QStringLiteral("/dev/null");
    if (arguments.size() >= 2 && arguments.first() == QLatin1String("--output")) {
        outputPath = arguments.at(1);
        arguments = arguments.mid(2);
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
        std::fprintf(stderr, "usage: http-fetch [--output FILE] URL...\n");
        return 2;
    }
    std::FILE *output = std::fopen(QFile::encodeName(outputPath).constData(), "wb");
    if (!output) {
        std::fprintf(stderr, "http-fetch: cannot write %s\n", qPrintable(outputPath));
        return 2;
    }
    if (const QString problem = platform::trustAuthoritiesOfTheEnvironment(); !problem.isEmpty())
            std::fprintf(stderr, "http-fetch: %s\n", qPrintable(problem));

    SequentialFetch fetch(urls, output);
    QMetaObject::invokeMethod(
        &app, [&fetch] { fetch.startNext(); }, Qt::QueuedConnection);
    const int status = app.exec();
    if (std::fclose(output) != 0 && status == 0) {
        std::fprintf(stderr, "http-fetch: the output could not be written\n");
        return 1;
    }
    if (status == 0)
        std::printf("%lld\n", static_cast<long long>(fetch.bytes()));
    return status;
}
