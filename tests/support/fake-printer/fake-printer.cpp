// fake-printer: starts a fake network printer on 127.0.0.1 (SNMP agent, management data, raw data
// port and, where possible, a DNS-SD announcement), prints its ports and keeps it running until
// Ctrl-C. It takes jobs until it is stopped: each job's bytes are written to a captured file of its
// own when the sender ends it (the first to the output file, the next ones numbered beside it). The
// announcement is made on a private message bus (the avahi
// daemon runs in a network namespace of its own, which needs root): it prints the bus address
// that a DNS-SD client needs.
//
//   fake-printer [--family pclm|color-laser | --device-id ID] [--state CATEGORY] [--name NAME]
//                [--data-port PORT] [--output FILE]
#include "FakeNetworkPrinter.h"

#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

bool save(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// The file of the job numbered n from 1: the output itself, then "NAME-2.EXT", "NAME-3.EXT", ...
QString jobFile(const QString &output, int n)
{
    if (n == 1)
        return output;
    const QFileInfo info(output);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-%1").arg(n) + suffix;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fake-printer"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVIO_VERSION));
#ifdef ORVIO_SOURCE_TREE
    // The management data's files come from the source tree.
    if (qEnvironmentVariableIsEmpty("ORVIO_SOURCE_DIR"))
        qputenv("ORVIO_SOURCE_DIR", ORVIO_SOURCE_TREE);
#endif
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs a fake network printer on 127.0.0.1 until Ctrl-C."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        { QStringLiteral("family"), QStringLiteral("pclm (default) or color-laser."), QStringLiteral("name") },
        { QStringLiteral("device-id"), QStringLiteral("The IEEE 1284 device ID to report."), QStringLiteral("id") },
        { QStringLiteral("state"),
            QStringLiteral("Status category of the management data: ready (default), trayEmptyOrOpen, jamInPrinter, "
                           "closeDoorOrCover, ..."),
            QStringLiteral("category"), QStringLiteral("ready") },
        { QStringLiteral("name"), QStringLiteral("Announce the printer under this DNS-SD name."),
            QStringLiteral("name") },
        { QStringLiteral("data-port"),
            QStringLiteral("The raw data port (default: a free one); 9100 lets the application add the printer by "
                           "its address 127.0.0.1."),
            QStringLiteral("port") },
        { QStringLiteral("tray"),
            QStringLiteral("A tray the management data lists, as BIN,TYPE,SIZE (Tray1,plain,iso_a4_210x297mm); "
                           "repeat for more trays. Default: A4 plain paper in Tray1, 4x6 photo paper in PhotoTray "
                           "(a laser: Letter in Tray1 and Tray2)."),
            QStringLiteral("tray") },
        { QStringLiteral("output"),
            QStringLiteral("Where the first captured job goes; the next ones are numbered beside it (FILE-2, ...)."),
            QStringLiteral("file") },
    });
    parser.process(app);

    testsupport::FakeNetworkPrinter::Options options;
    const QString family = parser.value("family");
    if (parser.isSet("device-id")) {
        options.deviceID = parser.value("device-id");
    } else if (family == QLatin1String("color-laser")) {
        options = testsupport::FakeNetworkPrinter::colorLaser();
    } else if (!family.isEmpty() && family != QLatin1String("pclm")) {
        std::fprintf(stderr, "fake-printer: the family is pclm or color-laser\n");
        return 2;
    }
    if (parser.isSet("data-port")) {
        bool ok = false;
        const uint port = parser.value("data-port").toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            std::fprintf(stderr, "fake-printer: --data-port needs a port from 1 to 65535\n");
            return 2;
        }
        options.dataPort = quint16(port);
    }
    if (parser.isSet("tray")) {
        options.trays.clear();
        for (const QString &value : parser.values("tray")) {
            const QStringList parts = value.split(QLatin1Char(','));
            if (parts.size() != 3 || parts.contains(QString())) {
                std::fprintf(stderr, "fake-printer: --tray needs BIN,TYPE,SIZE\n");
                return 2;
            }
            options.trays.append({ parts[0], parts[1], parts[2] });
        }
    }
    options.status = parser.value("state");
    options.announceName = parser.value("name");
    const QString output = parser.isSet("output")
        ? parser.value("output")
        : platform::StandardPaths::temporaryDirectory() + QStringLiteral("/fake-printer-%1.prn").arg(getpid());

    if (!testsupport::FakeNetworkPrinter::isAvailable()) {
        std::fprintf(stderr, "fake-printer: snmpd is not installed\n");
        return 1;
    }
    testsupport::FakeNetworkPrinter printer(options);
    if (!printer.start()) {
        std::fprintf(stderr, "fake-printer: %s\n", qPrintable(printer.errorString()));
        return 1;
    }
    // The application's own raw data port, where a printer added by its address is reached.
    constexpr quint16 ApplicationRawPort = 9100;
    std::printf("data      %s\n", qPrintable(printer.address()));
    std::printf("snmp      %u\n", unsigned(printer.snmpPort()));
    std::printf("ndx       %u\n", unsigned(printer.ndxPort()));
    std::printf("device id %s\n", qPrintable(options.deviceID));
    for (const auto &tray : options.trays)
        std::printf("tray      %s: %s, %s\n", qPrintable(tray.bin), qPrintable(tray.mediaType), qPrintable(tray.mediaSize));
    std::printf("captured  %s (each job in a file of its own, until stopped)\n", qPrintable(output));
    const QString ports = QStringLiteral("--snmp-port %1 --ndx-port %2").arg(printer.snmpPort()).arg(printer.ndxPort());
    if (printer.isAnnounced()) {
        std::printf("announced %s on the private bus %s\n", qPrintable(options.announceName),
            printer.announcementBusAddress().constData());
        std::printf("try:      DBUS_SYSTEM_BUS_ADDRESS=%s ./run.sh %s\n", printer.announcementBusAddress().constData(),
            qPrintable(ports));
    } else {
        if (!options.announceName.isEmpty())
            std::printf("not announced: %s\n", qPrintable(printer.announceSkipReason()));
        if (printer.dataPort() == ApplicationRawPort)
            std::printf(
                "try:      ./run.sh %s, then add the printer 127.0.0.1 in the printer list\n", qPrintable(ports));
        else
            std::printf("try:      start with --data-port %u to add the printer 127.0.0.1 in the application\n",
                unsigned(ApplicationRawPort));
    }
    std::printf("try:      orvio-print --printer %s %s PHOTO\n", qPrintable(printer.address()), qPrintable(ports));
    std::fflush(stdout);

    if (::pipe(signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    // The printer takes jobs until it is stopped: each is saved once the sender has ended its side
    // of the connection.
    printer.sink().setAcceptsAgain(true);
    int jobs = 0;
    const auto check = [&] {
        for (const QByteArray &data : printer.sink().takeEndedConnections()) {
            const QString path = jobFile(output, ++jobs);
            if (save(path, data))
                std::printf("captured %lld bytes in %s\n", static_cast<long long>(data.size()), qPrintable(path));
            else
                std::printf("cannot write %s\n", qPrintable(path));
        }
        std::fflush(stdout);
    };
    platform::Timer ticker(std::chrono::milliseconds(200), true, check);
    ticker.start();
    const int result = app.exec();
    check();
    return result;
}
