// orvio-print: prints a photo (JPEG, PNG) or a PDF through the raster print path.
//
//   orvio-print (--family NAME | --model NAME | --device-id ID) [--paper NAME] [--quality NAME]
//               [--color NAME] [--media NAME] [--duplex off|long-edge-binding|short-edge-binding]
//               [--copies N] [--pages N[-M]] [--order 1|2] [--fit|--fill]
//               (--output FILE | --host HOST:PORT) [--quiet] INPUT
//   orvio-print --printer (HOST:PORT | NAME) [--snmp-port N] [--ndx-port N] [--print-anyway]
//               [settings as above] [--quiet] INPUT
//
// Pages are rendered in bands on a thread of their own and stream to the printer as they come.
// With --printer the printer is asked who it is and checked before anything is sent, the way the
// application prints to a network printer.
#include "GBModelInfo.h"
#include "GBNDXTrayStateLoader.h"
#include "GBPageLayoutManager.h"
#include "GBPaper.h"
#include "GBPaperOption.h"
#include "GBPrintInfo.h"
#include "GBPrintJob.h"
#include "GBPrintJobState.h"
#include "GBPrintPreset.h"
#include "GBPrintableContent.h"
#include "GBPrintableFileCheck.h"
#include "GBPrinter.h"
#include "GBRange.h"
#include "GBSNMPRequestBase.h"
#include "GBSNMPService.h"
#include "GBStreamDataSender.h"
#include "MPNDXProvider.h"
#include "TRAKIPPrintService.h"
#include "TRAKImageDocument.h"
#include "TRAKJobProcessor.h"
#include "TRAKPDFDocument.h"
#include "TRAKPrintContext.h"
#include "TRAKPrintJob.h"
#include "documents/ImageEnhancement/GBHVRasterEngine.h"

#include "platform/NetService.h"
#include "platform/RunLoop.h"
#include "platform/SocketStream.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeDatabase>
#include <QtCore/QScopeGuard>
#include <QtGui/QImageReader>

#include <poppler-qt6.h>
#include <QtNetwork/QHostInfo>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <QtCore/QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <future>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Written to by the SIGINT handler, read on the main thread.
int orvioPrintSignalPipe[2] = { -1, -1 };

void orvioPrintOnInterrupt(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(orvioPrintSignalPipe[1], &byte, 1);
    // A second Ctrl-C while the cancel hangs ends the command.
    std::signal(SIGINT, SIG_DFL);
}

// Images larger than this are refused rather than decoded.
constexpr int MaximumImageMegabytes = 256;

// Progress on a terminal rewrites one line; elsewhere each change is a line of its own.
bool progressOnOneLine = false;
bool progressLineOpen = false;

void endProgressLine()
{
    if (progressLineOpen)
        std::fputc('\n', stderr);
    progressLineOpen = false;
}

void progress(const QString &line)
{
    if (progressOnOneLine) {
        std::fprintf(stderr, "\r%s\033[K", qPrintable(line));
        std::fflush(stderr);
        progressLineOpen = true;
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(line));
    }
}

void fail(const QString &message)
{
    endProgressLine();
    std::fprintf(stderr, "orvio-print: %s\n", qPrintable(message));
}

// The default wait for a printer that takes no data before the job is given up.
constexpr double DefaultStallSeconds = 180;

// What went wrong while sending, with the printer named: a socket's own words name neither.
QString sendingFailure(const QString &printer, const platform::ErrorPtr &error)
{
    const QString description = error ? error->localizedDescription() : QString();
    if (description.contains(QLatin1String("Broken pipe"), Qt::CaseInsensitive)
        || description.contains(QLatin1String("reset by peer"), Qt::CaseInsensitive))
        return QStringLiteral("the printer %1 closed the connection before it had the whole job (%2)")
            .arg(printer, description);
    return QStringLiteral("printing to %1 failed: %2").arg(printer, description);
}

// Runs the work with the libraries' console messages held back and returns them: decoders
// report what is wrong with a file that way, and the command says it once in its own words.
QStringList heldMessages(const std::function<void()> &work)
{
    static QStringList held;
    held.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { held.append(text.trimmed()); });
    work();
    qInstallMessageHandler(previous);
    return std::exchange(held, QStringList());
}

// Receives the stream on loopback and writes it to a file, so that file output takes the very
// path a printer connection takes.
class FileSink
{
public:
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        m_thread = std::thread([this, &listening] { run(listening); });
        m_port = port.get();
        return m_port != 0;
    }
    quint16 port() const { return m_port; }
    bool finish()
    {
        m_stopRequested = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_ok;
    }

private:
    void run(std::promise<quint16> &listening)
    {
        // A blocking accept and read on this thread; the sender closes its side at the end.
        QTcpServer server;
        const bool ok = server.listen(QHostAddress::LocalHost, 0);
        listening.set_value(ok ? server.serverPort() : 0);
        if (!ok || !server.waitForNewConnection(60000))
            return;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        server.close();
        if (!socket)
            return;
        m_ok = true;
        // Plain reads on the descriptor: a read of 0 is the sender's end of stream. Once the job
        // has ended, a second of silence ends the wait too.
        const int fd = int(socket->socketDescriptor());
        char buffer[65536];
        for (;;) {
            pollfd poller { fd, POLLIN, 0 };
            const int ready = ::poll(&poller, 1, 1000);
            if (ready == 0) {
                if (m_stopRequested)
                    break;
                continue;
            }
            if (ready < 0 && errno == EINTR)
                continue;
            const ssize_t n = ready > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : -1;
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            if (m_file.write(buffer, n) != n) {
                m_ok = false;
                break;
            }
        }
        m_ok = m_ok && m_file.flush();
        m_file.close();
    }

    QFile m_file;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopRequested { false };
    bool m_ok = false;
};

class JobObserver : public TRAKPrintContextDelegate
{
public:
    bool quiet = false;
    bool done = false;
    TRAKJobProcessing *processor = nullptr;
    TRAKPrintContext *context = nullptr;
    QString lastLine;
    platform::ErrorPtr error;

    void printingDidCompleteForPrintContext(TRAKPrintContext *) override
    {
        done = true;
        platform::RunLoop::main()->stop();
    }
    void errorDidOccurInPrintContext(TRAKPrintContext *, const platform::ErrorPtr &e) override
    {
        error = e;
        done = true;
        // Nothing will be written any more: rendering stops at the next row.
        if (processor)
            processor->cancel();
        platform::RunLoop::main()->stop();
    }
    void notificationReceivedInPrintContext(TRAKPrintContext *, const QVariant &info) override
    {
        if (quiet)
            return;
        const QVariantMap state = info.toMap();
        const QString line = QStringLiteral("%1% %2")
                                 .arg(state.value(QStringLiteral("progressLevel")).toInt(), 3)
                                 .arg(state.value(QStringLiteral("progressMessage")).toString());
        // One line for each change.
        if (line != lastLine)
            progress(line);
        lastLine = line;
    }
    void printContextNotResponding(TRAKPrintContext *, double seconds) override
    {
        if (stalled || done)
            return;
        if (seconds >= stallSeconds) {
            // Given up: said even with --quiet, as the job fails.
            stalled = true;
            done = true;
            // Rendering stops, and what is queued for the printer is dropped.
            if (processor)
                processor->cancel();
            if (context)
                context->enterCancelMode();
            platform::RunLoop::main()->stop();
            return;
        }
        if (!quiet && !warnedOfSilence)
            progress(QStringLiteral("the printer has taken no data for %1 seconds...").arg(seconds, 0, 'f', 0));
        warnedOfSilence = true;
    }
    double stallSeconds = DefaultStallSeconds;
    bool stalled = false;
    bool warnedOfSilence = false;
};

// Resolution of a printer the way the application resolves one.
class ResolutionObserver : public MPServiceDelegate
{
public:
    bool done = false;
    bool resolved = false;
    platform::ErrorPtr error;

    void serviceDidResolveAttributes(MPService *) override
    {
        done = resolved = true;
        platform::RunLoop::main()->stop();
    }
    void serviceDidNotResolve(MPService *, const platform::ErrorPtr &e) override
    {
        done = true;
        error = e;
        platform::RunLoop::main()->stop();
    }
};

// The port of a printer's raw data when its address comes without one.
constexpr quint16 RawDataPort = 9100;

// Splits HOST:PORT (an IPv6 host in brackets); false when there is no valid port.
bool splitHostAndPort(const QString &target, QString &host, quint16 &port)
{
    const qsizetype colon = target.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const uint value = colon > 0 ? target.mid(colon + 1).toUInt(&ok) : 0;
    if (colon <= 0 || !ok || value == 0 || value > 65535)
        return false;
    port = quint16(value);
    host = target.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    return !host.isEmpty();
}

// A printer by address (HOST:PORT) or by its announced DNS-SD name; its service resolved, or null
// with the reason.
std::shared_ptr<TRAKPrintService> resolvePrinter(const QString &target, QString &reason)
{
    std::shared_ptr<TRAKPrintService> service;
    QString host;
    quint16 port = 0;
    // An address without a port is the printer's raw data port; anything else without one is an
    // announced name.
    const bool plainAddress = !QHostAddress(target).isNull();
    if (plainAddress) {
        host = target;
        port = RawDataPort;
    }
    if (plainAddress || splitHostAndPort(target, host, port)) {
        QHostAddress address;
        if (!address.setAddress(host)) {
            for (const QHostAddress &found : QHostInfo::fromName(host).addresses()) {
                if (found.protocol() == QAbstractSocket::IPv4Protocol) {
                    address = found;
                    break;
                }
            }
        }
        const auto ip = address.isNull() ? nullptr : KRIPAddress::addressWithString(address.toString(), port);
        if (!ip) {
            reason = QStringLiteral("cannot find %1").arg(host);
            return nullptr;
        }
        service = TRAKIPPrintService::create({ ip }, true);
    } else {
        auto netService = std::make_shared<platform::NetService>(
            QStringLiteral("local."), TRAKPrintService::netServiceType(), target);
        service
            = std::dynamic_pointer_cast<TRAKPrintService>(KRNetPrintService::netPrintServiceForNetService(netService));
    }
    if (!service) {
        reason = QStringLiteral("cannot use the printer %1").arg(target);
        return nullptr;
    }
    ResolutionObserver observer;
    service->addDelegate(&observer);
    // The name service's own complaint is held back: the failure below says it in its words.
    const QStringList held = heldMessages([&] {
        service->resolve();
        while (!observer.done)
            platform::RunLoop::main()->runWhile([&] { return !observer.done; });
    });
    service->removeDelegate(&observer);
    if (!plainAddress && observer.error && observer.error->domain() == platform::NetService::ErrorDomain) {
        const qint64 code = observer.error->code();
        if (code == platform::NetService::NotFoundError || code == platform::NetService::TimeoutError) {
            reason = QStringLiteral("no printer named \"%1\" was found on the network; check the name as the printer "
                                    "announces it, or give its address (HOST or HOST:PORT)")
                         .arg(target);
        } else {
            // Without the name service (its daemon not running, say) no name can be looked up.
            QString why;
            for (const QString &message : held) {
                if (message.startsWith(QLatin1String("DNS-SD unavailable: ")))
                    why = message.mid(20).section(QLatin1Char('.'), 0, 0);
            }
            reason = QStringLiteral("no printer named \"%1\" was found: printers cannot be looked up by name here, "
                                    "as the DNS-SD service (avahi-daemon) %2; give the printer's address instead "
                                    "(HOST or HOST:PORT)")
                         .arg(target,
                             why.isEmpty() ? QStringLiteral("did not answer")
                                           : QStringLiteral("is not available (%1)").arg(why));
        }
        return nullptr;
    }
    for (const QString &message : held)
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (!observer.resolved || !service->printContext()) {
        // A printer that said who it is but has no family differs from one that said nothing.
        const QString model = service->makeAndModelName();
        const bool answered = !service->parsedDeviceID().isEmpty() || (!model.isEmpty() && model != target);
        if (observer.error && observer.error->domain() != TRAKPrintService::ErrorDomain)
            reason = QStringLiteral("the printer %1 cannot be used: %2")
                         .arg(target, observer.error->localizedDescription());
        else if (!answered)
            reason = QStringLiteral("the printer %1 does not answer; check that it is on and its address is right")
                         .arg(target);
        else
            reason = QStringLiteral("no printer family drives the printer %1 (%2)").arg(target, model);
        return nullptr;
    }
    return service;
}

// Follows a job on a network printer: progress and warnings on the terminal, answers to the
// warnings from the user (on a terminal) or from the command line.
class NetworkJobObserver : public GBPrintJobDelegate
{
public:
    bool quiet = false;
    bool interactive = false;
    bool printAnyway = false;
    bool completed = false;
    // Why the job was given up, when it was.
    QString failure;

    void jobStateDidChange(GBPrintJob *job, const QVariantMap &state) override
    {
        if (state.contains(GBPrintJobState::WarningTypeKey)) {
            warning(job, state);
            return;
        }
        if (quiet || !state.contains(GBPrintJobState::ProgressMessageKey))
            return;
        QString line = state.value(GBPrintJobState::ProgressMessageKey).toString();
        if (state.contains(GBPrintJobState::ProgressLevelKey))
            line = QStringLiteral("%1% %2").arg(state.value(GBPrintJobState::ProgressLevelKey).toInt(), 3).arg(line);
        if (line != m_lastLine)
            progress(line);
        m_lastLine = line;
    }
    void jobDidComplete(GBPrintJob *) override
    {
        completed = true;
        platform::RunLoop::main()->stop();
    }

private:
    void warning(GBPrintJob *job, const QVariantMap &state)
    {
        const int type = state.value(GBPrintJobState::WarningTypeKey).toInt();
        const QString title = state.value(GBPrintJobState::WarningTitleKey).toString();
        const QString message = state.value(GBPrintJobState::WarningMessageKey).toString();
        const QString text
            = message.isEmpty() || title.isEmpty() ? title + message : title + QStringLiteral(": ") + message;
        // Without a terminal nobody answers: the problem is said once, in the failure line.
        if (interactive) {
            endProgressLine();
            std::fprintf(stderr, "%s\n", qPrintable(text));
        }
        switch (type) {
        case GBPrintJobState::SettingsMismatchWarning:
            if (printAnyway || ask(QStringLiteral("Print anyway?"))) {
                resolve(job);
                return;
            }
            giveUp(job, interactive ? text : text + QStringLiteral(" (--print-anyway prints all the same)"));
            return;
        case GBPrintJobState::ProblemBeforeSendingWarning:
            if (ask(QStringLiteral("Try again?"))) {
                resolve(job);
                return;
            }
            giveUp(job, text);
            return;
        default:
            // While sending: on a terminal the user may clear the problem (or stop with Ctrl-C);
            // nobody will without one.
            if (!interactive)
                giveUp(job, text);
            return;
        }
    }
    // A yes-or-no question on the terminal; no without one. Nothing is being sent meanwhile.
    bool ask(const QString &question) const
    {
        if (!interactive)
            return false;
        endProgressLine();
        std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
        std::fflush(stderr);
        std::string answer;
        if (!std::getline(std::cin, answer))
            return false;
        return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
    }
    // Answers come from the loop, not from within the job's report.
    void resolve(GBPrintJob *job)
    {
        platform::RunLoop::main()->perform([job, this] {
            if (!completed)
                job->resolveWarning();
        });
    }
    void giveUp(GBPrintJob *job, const QString &reason)
    {
        // On a terminal the problem has just been shown.
        if (failure.isEmpty())
            failure = interactive ? QStringLiteral("the job was not printed") : reason;
        platform::RunLoop::main()->perform([job, this] {
            if (!completed)
                job->cancel();
        });
    }

    QString m_lastLine;
};

// Prints the content on a resolved network printer through its print service and job: the job
// checks the printer first, then renders and sends. 0 when the job printed.
int printOnNetworkPrinter(const std::shared_ptr<TRAKPrintService> &service,
    const std::shared_ptr<GBPrintableContent> &content, const std::shared_ptr<GBPrintInfo> &printInfo,
    NetworkJobObserver &observer, const QString &printerName, double stallSeconds)
{
    const auto job = service->submitJobWithPrintableContent(content, printInfo);
    if (!job) {
        fail(QStringLiteral("the printer cannot print this content"));
        return 1;
    }
    job->addDelegate(&observer);
    const auto raster = std::dynamic_pointer_cast<TRAKPrintJob>(job);
    if (raster) {
        raster->setNotRespondingHandler([&observer, job, printerName, stallSeconds, warned = false](
                                            double seconds) mutable {
            if (observer.completed || !observer.failure.isEmpty())
                return;
            if (seconds >= stallSeconds) {
                // Said even with --quiet and on a terminal: the job fails for it.
                observer.failure = QStringLiteral("the printer %1 has taken no data for %2 seconds; the job was "
                                                  "given up (--stall-timeout sets the wait)")
                                       .arg(printerName)
                                       .arg(seconds, 0, 'f', 0);
                platform::RunLoop::main()->perform([job, &observer] {
                    if (!observer.completed)
                        job->cancel();
                });
                return;
            }
            if (!observer.quiet && !warned)
                progress(QStringLiteral("the printer has taken no data for %1 seconds...").arg(seconds, 0, 'f', 0));
            warned = true;
        });
    }
    // The job may outlive this call; the handler must not reach the observer after it.
    const auto forgetObserver = qScopeGuard([&] {
        job->removeDelegate(&observer);
        if (raster)
            raster->setNotRespondingHandler({});
    });
    // Ctrl-C cancels the job the way the cancel button does (a laser printer's job inside the
    // printer too), and the command then fails.
    bool interrupted = false;
    std::unique_ptr<QSocketNotifier> interruption;
    if (orvioPrintSignalPipe[0] >= 0) {
        interruption = std::make_unique<QSocketNotifier>(orvioPrintSignalPipe[0], QSocketNotifier::Read);
        QObject::connect(interruption.get(), &QSocketNotifier::activated, [&] {
            char byte;
            while (::read(orvioPrintSignalPipe[0], &byte, 1) == 1) { }
            if (interrupted || observer.completed)
                return;
            interrupted = true;
            std::fprintf(stderr, "cancelling...\n");
            job->cancel();
        });
    }
    if (!service->startJob(job)) {
        job->removeDelegate(&observer);
        fail(QStringLiteral("the job could not be started"));
        return 1;
    }
    while (!observer.completed)
        platform::RunLoop::main()->runWhile([&] { return !observer.completed; });
    job->removeDelegate(&observer);
    if (interrupted) {
        fail(QStringLiteral("the job was cancelled (Ctrl-C)"));
        return 130;
    }
    if (!observer.failure.isEmpty()) {
        fail(observer.failure);
        return 1;
    }
    if (const auto error = job->jobError()) {
        fail(sendingFailure(printerName, error));
        return 1;
    }
    if (!job->isCompletedSuccessfully()) {
        fail(QStringLiteral("the job was cancelled"));
        return 1;
    }
    endProgressLine();
    if (!observer.quiet)
        std::fprintf(stderr, "printed %llu page(s)\n", static_cast<unsigned long long>(job->printedPagesCount()));
    return 0;
}

// The print modes the printer has for the print info's paper, as quality, media and colour names.
QList<QStringList> printModesForPaper(TRAKPrintContext &context, GBPrintInfo &printInfo)
{
    QList<QStringList> modes;
    if (!context.applyPaperSizeFromPrintInfo(printInfo))
        return modes;
    const QString quality = printInfo.quality(), media = printInfo.mediaType(), color = printInfo.colorMode();
    for (const QString &q : TRAKPrintContext::knownQualityNames()) {
        for (const QString &m : TRAKPrintContext::knownMediaNames()) {
            for (const QString &c : TRAKPrintContext::knownColorModeNames()) {
                printInfo.setQuality(q);
                printInfo.setMediaType(m);
                printInfo.setColorMode(c);
                // The kit falls back to a near mode; only an exact one counts.
                if (context.applyPrintSettingsFromPrintInfo(printInfo) && context.qualityName() == q
                    && context.mediaTypeName() == m && context.colorModeName() == c)
                    modes.append({ q, m, c });
            }
        }
    }
    printInfo.setQuality(quality);
    printInfo.setMediaType(media);
    printInfo.setColorMode(color);
    return modes;
}

// The paper for a name as a person types it: the printer's own names without regard to case, and
// the common short names.
std::optional<GBPaper> paperForName(const QList<GBPaper> &papers, const QString &typed)
{
    for (const GBPaper &paper : papers)
        if (paper.name().compare(typed, Qt::CaseInsensitive) == 0)
            return paper;
    static const QMap<QString, QStringList> shortNames {
        { QStringLiteral("a4"), { QStringLiteral("iso-a4") } },
        { QStringLiteral("a3"), { QStringLiteral("iso-a3") } },
        { QStringLiteral("a5"), { QStringLiteral("iso-a5") } },
        { QStringLiteral("letter"), { QStringLiteral("na-letter") } },
        { QStringLiteral("legal"), { QStringLiteral("na-legal") } },
        { QStringLiteral("4x6"), { QStringLiteral("photo-4x6-10x15"), QStringLiteral("na-index-4x6") } },
        { QStringLiteral("10x15"), { QStringLiteral("photo-4x6-10x15"), QStringLiteral("om-10x15cm") } },
    };
    for (const QString &name : shortNames.value(typed.toLower()))
        for (const GBPaper &paper : papers)
            if (paper.name().compare(name, Qt::CaseInsensitive) == 0)
                return paper;
    return std::nullopt;
}

// Names in lines of a readable width, each line indented.
QString wrappedNames(const QStringList &names)
{
    QString text;
    QString line;
    for (const QString &name : names) {
        if (!line.isEmpty() && line.size() + name.size() + 2 > 76) {
            text += QStringLiteral("\n  ") + line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(", ")) + name;
    }
    if (!line.isEmpty())
        text += QStringLiteral("\n  ") + line;
    return text;
}

// Asks the printer what its trays hold; nothing when it does not say.
GBTrayStatePtr loadedTrays(const std::shared_ptr<TRAKPrintService> &service)
{
    struct Answer : GBStatusProviderDelegate
    {
        bool done = false;
        GBTrayStatePtr trays;
        void statusProvider(GBStatusProvider *, const QVariant &value, const QString &key,
            const platform::ErrorPtr &) override
        {
            if (key != GBStatusProviderKey::TrayState)
                return;
            trays = value.value<GBTrayStatePtr>();
            done = true;
            platform::RunLoop::main()->stop();
        }
    } answer;
    GBNDXTrayStateLoader loader(service->IPAddresses());
    loader.setPrinterModelName(service->makeAndModelName());
    loader.setDelegate(&answer);
    loader.obtainStatusValueForKey(GBStatusProviderKey::TrayState);
    while (!answer.done)
        platform::RunLoop::main()->runWhile([&] { return !answer.done; });
    loader.setDelegate(nullptr);
    return answer.trays;
}

bool parsePages(const QString &text, quint64 &first, quint64 &last)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    bool ok1 = false, ok2 = false;
    if (parts.size() == 1) {
        first = last = parts[0].toULongLong(&ok1);
        ok2 = true;
    } else if (parts.size() == 2) {
        first = parts[0].toULongLong(&ok1);
        last = parts[1].toULongLong(&ok2);
    }
    return ok1 && ok2 && first >= 1 && last >= first;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio-print"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVIO_VERSION));
    // Tests of a stalled printer shorten the silence before it is reported; not an option.
    bool silenceSet = false;
    const double silenceSeconds = qEnvironmentVariable("ORVIO_PRINT_NOT_RESPONDING_SECONDS").toDouble(&silenceSet);
    if (silenceSet && silenceSeconds >= 0)
        GBStreamDataSender::setNotRespondingAfter(silenceSeconds);
    // Tests of a printer that answers nothing shorten the wait for each SNMP answer; not an option.
    bool retrySet = false;
    const qint64 retryMilliseconds = qEnvironmentVariable("ORVIO_SNMP_RETRY_MILLISECONDS").toLongLong(&retrySet);
    if (retrySet && retryMilliseconds > 0)
        GBSNMPRequestBase::setRetryInterval(retryMilliseconds);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints a photo or a PDF through the raster print path.\n\n"
        "Pages go in the order --order gives: 0 (the default) lets the printer family decide, and a PCLm\n"
        "stream then comes last page first, as such printers stack their sheets face up; 1 sends the first\n"
        "page first, 2 the last page first."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("family"), QStringLiteral("Printer family."), QStringLiteral("name") },
        { QStringLiteral("model"), QStringLiteral("Printer model name."), QStringLiteral("name") },
        { QStringLiteral("device-id"), QStringLiteral("IEEE 1284 device ID."), QStringLiteral("id") },
        { QStringLiteral("paper"),
            QStringLiteral("Paper name, in any case, or A4, A3, A5, Letter, Legal, 4x6, 10x15 (default: the paper "
                           "in the printer's tray, where it says; else A4 or Letter as the locale has it for a "
                           "PDF, the family's photo paper for a photo)."),
            QStringLiteral("name") },
        { QStringLiteral("quality"), QStringLiteral("Quality (default: the printer's)."), QStringLiteral("name") },
        { QStringLiteral("color"), QStringLiteral("Colour mode (default: the printer's)."), QStringLiteral("name") },
        { QStringLiteral("media"), QStringLiteral("Media type (default: the printer's)."), QStringLiteral("name") },
        { QStringLiteral("duplex"), QStringLiteral("off, long-edge-binding or short-edge-binding."),
            QStringLiteral("mode"), QStringLiteral("off") },
        { QStringLiteral("copies"), QStringLiteral("Number of copies."), QStringLiteral("n"), QStringLiteral("1") },
        { QStringLiteral("pages"), QStringLiteral("Pages to print: N or N-M."), QStringLiteral("range") },
        { QStringLiteral("order"),
            QStringLiteral("0: the printer family's order (PCLm: last page first), 1: first page first, 2: last "
                           "page first."),
            QStringLiteral("n"), QStringLiteral("0") },
        { QStringLiteral("fit"), QStringLiteral("Keep the whole page or photo (default).") },
        { QStringLiteral("fill"), QStringLiteral("Fill the paper, cutting what overflows.") },
        { QStringLiteral("output"), QStringLiteral("Write the printer's stream to a file."), QStringLiteral("file") },
        { QStringLiteral("host"), QStringLiteral("Send the stream to a raw port."), QStringLiteral("host:port") },
        { QStringLiteral("printer"),
            QStringLiteral("Print to a network printer, by address or by its announced name, checking it first."),
            QStringLiteral("host:port|name") },
        { QStringLiteral("snmp-port"), QStringLiteral("Port of the printer's SNMP agent (default 161)."),
            QStringLiteral("port") },
        { QStringLiteral("ndx-port"), QStringLiteral("Port of the printer's XML management data (default 8080)."),
            QStringLiteral("port") },
        { QStringLiteral("print-anyway"),
            QStringLiteral("Print even when the paper loaded in the printer is not the one chosen.") },
        { QStringLiteral("stall-timeout"),
            QStringLiteral("Give the job up when the printer takes no data for this long (default %1).")
                .arg(DefaultStallSeconds),
            QStringLiteral("seconds"), QString::number(DefaultStallSeconds) },
        { QStringLiteral("quiet"), QStringLiteral("No progress lines.") },
    });
    parser.addPositionalArgument(QStringLiteral("input"), QStringLiteral("A JPEG or PNG photo or a PDF file."));
    parser.process(app);
    bool stallValid = false;
    const double stallSeconds = parser.value("stall-timeout").toDouble(&stallValid);
    if (!stallValid || stallSeconds < 1) {
        fail(QStringLiteral("--stall-timeout needs a number of seconds, at least 1"));
        return 2;
    }
    const QString duplex = parser.value("duplex");
    const QStringList duplexModes { QStringLiteral("off"), QStringLiteral("long-edge-binding"),
        QStringLiteral("short-edge-binding") };
    if (!duplexModes.contains(duplex)) {
        fail(QStringLiteral("there is no two-sided mode %1; the modes are: %2")
                 .arg(duplex, duplexModes.join(QStringLiteral(", "))));
        return 2;
    }
    // The silence is noticed early enough to give up in time.
    if (stallSeconds < GBStreamDataSender::notRespondingAfter())
        GBStreamDataSender::setNotRespondingAfter(stallSeconds);
    progressOnOneLine = ::isatty(STDERR_FILENO) == 1;
    // Photos go through the image-enhancement engine of the documents library.
    TRAKImageEnhancementEngine::setEngine(std::make_shared<GBHVRasterEngine>());

    const QStringList inputs = parser.positionalArguments();
    const bool toPrinter = parser.isSet("printer");
    const int printerChoices
        = int(parser.isSet("family")) + int(parser.isSet("model")) + int(parser.isSet("device-id"));
    if (inputs.size() != 1
        || (toPrinter ? (printerChoices != 0 || parser.isSet("output") || parser.isSet("host"))
                      : (parser.isSet("output") == parser.isSet("host") || printerChoices != 1))) {
        fail(QStringLiteral("give one input, one printer choice and one destination (see --help)"));
        return 2;
    }

    const QFileInfo input(inputs.constFirst());
    if (!input.exists() || !input.isFile() || !input.isReadable()) {
        fail(QStringLiteral("cannot read %1: %2")
                 .arg(inputs.constFirst(),
                     input.exists() ? QStringLiteral("not a readable file") : QStringLiteral("no such file")));
        return 1;
    }

    // The printer.
    std::shared_ptr<TRAKPrintContext> printerContext;
    std::shared_ptr<TRAKPrintService> service;
    std::shared_ptr<GBSNMPService> snmp;
    if (toPrinter) {
        auto portOption = [&](const char *name, quint16 fallback) -> std::optional<quint16> {
            if (!parser.isSet(name))
                return fallback;
            bool valid = false;
            const uint value = parser.value(name).toUInt(&valid);
            if (!valid || value == 0 || value > 65535)
                return std::nullopt;
            return quint16(value);
        };
        const auto ndxPort = portOption("ndx-port", MPNDXProvider::DefaultPort);
        const auto snmpPort = portOption("snmp-port", 161);
        if (!ndxPort || !snmpPort) {
            fail(QStringLiteral("a port is a number from 1 to 65535"));
            return 2;
        }
        MPNDXProvider::setDefaultPort(*ndxPort);
        snmp = GBSNMPService::defaultService();
        snmp->setAgentPort(*snmpPort);
        snmp->scheduleInRunLoop(platform::RunLoop::main());
        QString reason;
        service = resolvePrinter(parser.value("printer"), reason);
        if (!service) {
            fail(reason);
            return 1;
        }
        printerContext = service->printContext();
    } else {
        QVariantMap modelEntry;
        if (parser.isSet("family")) {
            modelEntry.insert(QStringLiteral("MakeAndModelName"), parser.value("family"));
            modelEntry.insert(QStringLiteral("TRAKFamilyName"), parser.value("family"));
        } else if (parser.isSet("model")) {
            modelEntry.insert(QStringLiteral("MakeAndModelName"), parser.value("model"));
        }
        const GBModelInfoImpl modelInfo(modelEntry);
        printerContext = TRAKPrintContext::printContextForModelInfo(
            modelEntry.isEmpty() ? nullptr : &modelInfo, parser.value("device-id"));
    }
    if (!printerContext) {
        if (parser.isSet("family") && !TRAKPrintContext::supportedFamilies().contains(parser.value("family"))) {
            fail(QStringLiteral("there is no printer family %1; the families are: %2")
                     .arg(parser.value("family"), TRAKPrintContext::supportedFamilies().join(QStringLiteral(", "))));
            return 2;
        }
        fail(QStringLiteral("no printer family drives this printer"));
        return 1;
    }
    // The job prints on a context of its own.
    std::unique_ptr<TRAKPrintContext> context = printerContext->printContextForJob();
    if (!context) {
        fail(QStringLiteral("the printer cannot be selected for a job"));
        return 1;
    }

    // The print settings.
    auto printInfo = std::make_shared<GBPrintInfo>();
    // Bound first, so that the printer's defaults do not overwrite the choices below; the state
    // check asks the printer the print info is for.
    if (service)
        printInfo->setPrinter(GBPrinter::printerWithPrintService(service));
    // Unset choices are the printer's own defaults.
    const auto choice = [&](const char *option, const QString &bound, const QString &printerDefault) {
        if (parser.isSet(option))
            return parser.value(option);
        // Only a bound printer has put its own defaults into the print info.
        return bound.isEmpty() || !service ? printerDefault : bound;
    };
    const QList<GBPaper> papers = context->buildAvailablePapers();
    QStringList paperNames;
    for (const GBPaper &candidate : papers)
        paperNames.append(candidate.name());
    std::optional<GBPaper> paper;
    if (parser.isSet("paper")) {
        paper = paperForName(papers, parser.value("paper"));
        if (!paper) {
            // The common names the printer takes, then a few of its own: a few short lines in all.
            QStringList common;
            for (const char *name : { "A4", "A3", "A5", "Letter", "Legal", "4x6", "10x15" })
                if (paperForName(papers, QLatin1String(name)))
                    common << QLatin1String(name);
            // A borderless twin is said once for all.
            QStringList own;
            bool twins = false;
            for (const QString &name : paperNames) {
                if (name.endsWith(QLatin1String("-borderless")) && paperNames.contains(name.chopped(11)))
                    twins = true;
                else
                    own << name;
            }
            constexpr qsizetype ShownOwnNames = 6;
            QString text = QStringLiteral("the printer has no paper named %1; it has:").arg(parser.value("paper"));
            if (!common.isEmpty())
                text += QStringLiteral("\n  ") + common.join(QStringLiteral(", "));
            if (own.size() > ShownOwnNames)
                text += wrappedNames(own.first(ShownOwnNames))
                    + QStringLiteral(" and %1 more names of its own").arg(own.size() - ShownOwnNames);
            else
                text += wrappedNames(own);
            if (twins)
                text += QStringLiteral("\n  (most also borderless: add -borderless to the name)");
            fail(text);
            return 1;
        }
    }
    // Unset, the paper is what the printer's first tray that says holds (of the papers it prints),
    // else the bound printer's default, else the family's.
    // What the trays hold, asked once.
    std::optional<GBTrayStatePtr> trayState;
    const auto loaded = [&]() -> GBTrayStatePtr {
        if (!trayState)
            trayState = service ? loadedTrays(service) : nullptr;
        return *trayState;
    };
    if (!paper && service) {
        if (const GBTrayStatePtr trays = loaded()) {
            for (const auto &tray : trays->trayInfos()) {
                for (const GBPaper &candidate : papers) {
                    const auto option = GBPaperOption::singlePaperOptionForPaperName(candidate.name());
                    if (tray && option && option->name() == tray->paperOptionName()) {
                        paper = candidate;
                        break;
                    }
                }
                if (paper)
                    break;
            }
        }
    }
    // Without a printer that says its paper (none to ask, or trays that do not tell), a document
    // gets the locale's standard paper, as documents do everywhere; a photo keeps the family's own
    // paper, which is a photo paper.
    if (!paper && !(service && printInfo->paper())
        && GBPrintableFileCheck::kindOfFile(inputs.constFirst()) == GBPrintableFileCheck::Kind::PDF) {
        if (const auto standard = GBPrintPreset::defaultPaperForPresetOfCategory(QStringLiteral("everyday")))
            paper = paperForName(papers, standard->name());
    }
    for (const QString &fallback :
        { printInfo->paper() && service ? printInfo->paper()->name() : QString(), context->paperSizeName() }) {
        if (!paper && !fallback.isEmpty())
            paper = paperForName(papers, fallback);
    }
    if (!paper && !papers.isEmpty())
        paper = papers.constFirst();
    if (!paper) {
        fail(QStringLiteral("the printer reports no paper it prints on"));
        return 1;
    }
    printInfo->setPaper(paper, false);
    // The paper checked against the printer's trays.
    if (const auto option = GBPaperOption::singlePaperOptionForPaperName(paper->name()))
        printInfo->setValue(QVariant::fromValue(*option), GBPrintInfo::PaperOptionKey);
    // Unset quality, media and colour come from a mode the printer has for this paper: one that
    // keeps the values given, and of the rest as many of the usual ones (the bound printer's, else
    // normal quality in colour on plain paper) as it can.
    // Unset, the media is that of a tray holding the paper, else plain paper: what the print info
    // took on while bound to the printer is only the first its checks allowed for another paper.
    QString media = parser.isSet("media") ? parser.value("media") : QString();
    const auto option = GBPaperOption::singlePaperOptionForPaperName(paper->name());
    if (media.isEmpty() && option && service) {
        if (const GBTrayStatePtr trays = loaded()) {
            for (const auto &tray : trays->trayInfos()) {
                if (tray && tray->paperOptionName() == option->name() && tray->mediaType() != QLatin1String("automatic")
                    && !tray->mediaType().isEmpty()) {
                    media = tray->mediaType();
                    break;
                }
            }
        }
    }
    if (media.isEmpty())
        media = QStringLiteral("plain-paper");
    const char *const modeOptions[] = { "quality", "media", "color" };
    const QStringList preferred { choice("quality", printInfo->quality(), QStringLiteral("normal")), media,
        choice("color", printInfo->colorMode(), QStringLiteral("color")) };
    const QList<QStringList> modes = printModesForPaper(*context, *printInfo);
    QStringList chosen = preferred;
    int bestScore = -1;
    for (const QStringList &mode : modes) {
        int score = 0;
        bool keepsGiven = true;
        for (int i = 0; i < 3; ++i) {
            const bool same = mode.at(i) == preferred.at(i);
            keepsGiven = keepsGiven && (same || !parser.isSet(modeOptions[i]));
            score += same ? 1 : 0;
        }
        if (keepsGiven && score > bestScore) {
            bestScore = score;
            chosen = mode;
        }
    }
    printInfo->setQuality(chosen.at(0));
    printInfo->setMediaType(chosen.at(1));
    printInfo->setColorMode(chosen.at(2));
    printInfo->setDuplexMode(duplex);
    bool ok = false;
    const quint64 copies = parser.value("copies").toULongLong(&ok);
    if (!ok || copies < 1 || copies > 999) {
        fail(QStringLiteral("copies must be 1 to 999"));
        return 2;
    }
    printInfo->setNumberOfCopies(copies);
    const quint64 order = parser.value("order").toULongLong(&ok);
    if (!ok || order > 2) {
        fail(QStringLiteral("order must be 0, 1 or 2"));
        return 2;
    }
    printInfo->setPageOrder(order);
    printInfo->setContentMode(parser.isSet("fill") ? 0 : 1);

    // The document.
    const QString path = parser.positionalArguments().constFirst();
    std::shared_ptr<TRAKDocument> document;
    // What the print service makes its job from.
    auto content = std::make_shared<GBPrintableContent>();
    // The same check as before a preview: a damaged file, or one that is not what it is named, is
    // refused here as there.
    if (const QString problem = GBPrintableFileCheck::problemWithFile(path, path); !problem.isEmpty()) {
        fail(problem);
        return 1;
    }
    QString mime;
    const GBPrintableFileCheck::Kind kind = GBPrintableFileCheck::kindOfFile(path, &mime);
    if (kind == GBPrintableFileCheck::Kind::PDF) {
        content->setContentFile(KRFile::fileWithPath(QFileInfo(path).absoluteFilePath()));
        content->setContentMIMEType(mime);
        auto pdf = TRAKPDFDocument::documentWithPrintableContent(content, printInfo);
        quint64 pageCount = 0;
        heldMessages([&] { pageCount = pdf ? pdf->pageCount() : 0; });
        if (pageCount == 0) {
            fail(QStringLiteral("%1 is not a readable PDF").arg(path));
            return 1;
        }
        // Each page keeps its own orientation, as the application prints documents: a wide page
        // is turned onto the paper instead of shrunk to its width.
        printInfo->setPrintOrientationMode(0);
        printInfo->setPrintOrientation(2);
        printInfo->setDocumentPageCount(pdf->pageCount());
        document = pdf;
    } else if (kind == GBPrintableFileCheck::Kind::Photo) {
        QImageReader::setAllocationLimit(MaximumImageMegabytes);
        QImageReader reader(path);
        // A photo larger than the page needs is decoded at what the page needs: the printable
        // area at 600 dpi, and never more than the decoder may hold.
        const QSizeF area = printInfo->pageRect().size() / 72.0 * 600.0;
        const qint64 pagePixels = std::max<qint64>(qint64(area.width()) * qint64(area.height()), 1024LL * 1024);
        const qint64 pixels = std::min<qint64>(pagePixels, qint64(MaximumImageMegabytes) * 1024 * 1024 / 4);
        QString problem;
        const QImage image = GBPrintableFileCheck::readPhoto(reader, pixels, &problem);
        if (image.isNull()) {
            fail(path + QLatin1Char(' ') + problem);
            return 1;
        }
        // The photo fitted to (or filling) the printable area, centred. A landscape photo on a
        // portrait page is first turned a quarter clockwise onto it, as the application prints it.
        const QSizeF pageSize = printInfo->pageRect().size();
        QSizeF photoSize(image.size());
        QTransform turn;
        if (photoSize.width() > photoSize.height() && pageSize.height() > pageSize.width()) {
            turn = QTransform(0, 1, -1, 0, photoSize.height(), 0); // (x, y) -> (height - y, x)
            photoSize.transpose();
        }
        GBPageLayoutManager layout(QRectF(QPointF(0, 0), pageSize));
        layout.setPreserveEntireImage(!parser.isSet("fill"));
        printInfo->setTransform(turn * layout.transformForImageRect(QRectF(QPointF(0, 0), photoSize)));
        printInfo->setDocumentPageCount(1);
        document = TRAKImageDocument::documentWithImage(image, printInfo);
        content->setImageContent(image);
    } else {
        fail(QStringLiteral("%1 is neither a JPEG or PNG photo nor a PDF (%2)").arg(path, mime));
        return 1;
    }
    if (parser.isSet("pages")) {
        quint64 first = 0, last = 0;
        if (!parsePages(parser.value("pages"), first, last) || last > document->pageCount()) {
            fail(QStringLiteral("pages must be N or N-M within 1-%1").arg(document->pageCount()));
            return 2;
        }
        printInfo->selectPagesInRange(GBRange { first - 1, last - first + 1 });
    }
    // Settings the printer has no mode for are refused before anything is sent.
    if (!context->applyPrintInfo(*printInfo)) {
        QStringList accepted;
        for (const QStringList &mode : modes)
            accepted.append(
                QStringLiteral("--quality %1 --media %2 --color %3").arg(mode.at(0), mode.at(1), mode.at(2)));
        fail(QStringLiteral("the printer cannot print %1 quality, %2 media, %3; it accepts: %4")
                 .arg(printInfo->quality(), printInfo->mediaType(), printInfo->colorMode(),
                     accepted.join(QStringLiteral("; "))));
        return 1;
    }
    if (toPrinter) {
        if (::pipe2(orvioPrintSignalPipe, O_CLOEXEC | O_NONBLOCK) == 0)
            std::signal(SIGINT, orvioPrintOnInterrupt);
        NetworkJobObserver observer;
        observer.quiet = parser.isSet("quiet");
        observer.interactive = ::isatty(STDIN_FILENO) == 1;
        observer.printAnyway = parser.isSet("print-anyway");
        const int result
            = printOnNetworkPrinter(service, content, printInfo, observer, parser.value("printer"), stallSeconds);
        snmp->removeFromRunLoop(platform::RunLoop::main());
        return result;
    }
    auto processor = TRAKJobProcessor::processorWithDocument(document, printInfo);

    // The destination.
    FileSink fileSink;
    QHostAddress address;
    quint16 port = 0;
    if (parser.isSet("output")) {
        if (!fileSink.open(parser.value("output"))) {
            fail(QStringLiteral("cannot write %1").arg(parser.value("output")));
            return 1;
        }
        address = QHostAddress::LocalHost;
        port = fileSink.port();
    } else {
        QString host;
        if (!splitHostAndPort(parser.value("host"), host, port)) {
            fail(QStringLiteral("the host must be HOST:PORT"));
            return 2;
        }
        if (!address.setAddress(host)) {
            const QHostInfo info = QHostInfo::fromName(host);
            if (info.addresses().isEmpty()) {
                fail(QStringLiteral("cannot find %1").arg(host));
                return 1;
            }
            address = info.addresses().constFirst();
        }
    }

    JobObserver observer;
    observer.quiet = parser.isSet("quiet");
    observer.processor = processor.get();
    observer.stallSeconds = stallSeconds;
    observer.context = context.get();
    const QString destination = parser.isSet("output") ? parser.value("output") : parser.value("host");
    context->setDelegate(&observer);
    const platform::StreamPair streams = platform::createStreamPairToHost(address, port);
    context->setInputStream(nullptr, streams.output, platform::RunLoop::main());
    context->prepareForDataSending();

    platform::ErrorPtr renderError;
    bool rendered = false;
    std::thread renderer([&] {
        platform::ErrorPtr error = TRAKRenderJob(context.get(), processor.get());
        platform::performOnMainThread([&, error] {
            renderError = error;
            rendered = true;
            platform::RunLoop::main()->stop();
        });
    });
    // A stop() ends one turn of the loop early; the job is over only when both sides are.
    while (!(rendered && observer.done))
        platform::RunLoop::main()->runWhile([&] { return !(rendered && observer.done); });
    renderer.join();
    context->setDelegate(nullptr);
    const bool written = !parser.isSet("output") || fileSink.finish();

    if (observer.stalled) {
        fail(QStringLiteral("the printer %1 has taken no data for %2 seconds; the job was given up "
                            "(--stall-timeout sets the wait)")
                 .arg(destination)
                 .arg(stallSeconds, 0, 'f', 0));
        return 1;
    }
    if (observer.error) {
        fail(sendingFailure(destination, observer.error));
        return 1;
    }
    if (renderError) {
        fail(renderError->localizedDescription());
        return 1;
    }
    if (!written) {
        fail(QStringLiteral("cannot write %1").arg(parser.value("output")));
        return 1;
    }
    endProgressLine();
    if (!observer.quiet)
        std::fprintf(stderr, "printed %llu page(s)\n", static_cast<unsigned long long>(processor->printedPagesCount()));
    return 0;
}
