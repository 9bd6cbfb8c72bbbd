// printlocations-standin: runs the print-locations service on 127.0.0.1 over HTTPS (a test
// certificate authority of its own), with two print locations near the position of the NMEA log
// here.nmea, so that the Locations list, a location's terms, a print and its release code can be
// tried by hand. It prints the settings that point the application at it and, with
// --write-defaults, writes them into the user's settings (the folder XDG_CONFIG_HOME names),
// together with the position source: the NMEA log replayed as the device's position. The
// authority's certificate is written to the file --ca-file names, for the application to trust
// (SSL_CERT_FILE). Ctrl-C ends it.
//
//   printlocations-standin [--write-defaults] [--nmea FILE] [--ca-file FILE]
#include "PrintLocationsStandIn.h"
#include "TestCertificateAuthority.h"
#include "TryStandIns.h"

#include "ExecutionService.h"
#include "platform/GeoLocation.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSocketNotifier>
#include <QtCore/QTextStream>

#include <csignal>
#include <unistd.h>

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
#ifdef ORVIO_SOURCE_TREE
    // The fixtures and here.nmea are read from the source tree.
    if (qEnvironmentVariableIsEmpty("ORVIO_SOURCE_DIR"))
        qputenv("ORVIO_SOURCE_DIR", ORVIO_SOURCE_TREE);
#endif
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Serves a stand-in of the print-locations service on 127.0.0.1 over HTTPS, with the print locations "
        "\"Harbour Print Shop\" and \"Station Copy Corner\" near the position of here.nmea."));
    parser.addHelpOption();
    parser.addOption({ QStringLiteral("write-defaults"),
        QStringLiteral("Write the service's address and the position source into the user's settings.") });
    parser.addOption({ QStringLiteral("nmea"), QStringLiteral("The NMEA log replayed as the device's position."),
        QStringLiteral("FILE") });
    parser.addOption({ QStringLiteral("ca-file"),
        QStringLiteral("Where to write the certificate of the authority that signed the service's."),
        QStringLiteral("FILE") });
    parser.process(app);

    const testsupport::TestCertificateAuthority &authority = testsupport::TestCertificateAuthority::shared();
    if (!authority.isValid()) {
        QTextStream(stderr) << "cannot make the test certificate authority (is openssl installed?)\n";
        return 1;
    }
    testsupport::PrintLocationsStandIn standIn(testsupport::PrintLocationsStandIn::Scheme::Https, &authority);
    if (!standIn.isListening()) {
        QTextStream(stderr) << "cannot listen on 127.0.0.1\n";
        return 1;
    }
    testsupport::trycontent::fill(standIn);

    QTextStream out(stdout);
    if (parser.isSet(QStringLiteral("ca-file"))) {
        QFile file(parser.value(QStringLiteral("ca-file")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(authority.caCertificate().toPem()) < 0) {
            QTextStream(stderr) << "cannot write " << file.fileName() << "\n";
            return 1;
        }
        out << "certificate authority written to " << QFileInfo(file).absoluteFilePath() << "\n";
    }
    const QString nmea = QFileInfo(parser.isSet(QStringLiteral("nmea")) ? parser.value(QStringLiteral("nmea"))
                                                                        : testsupport::trycontent::hereNmeaPath())
                             .absoluteFilePath();
    const QVariantMap position = testsupport::trycontent::hereLocationSource(nmea);
    if (parser.isSet(QStringLiteral("write-defaults"))) {
        platform::UserDefaults &userDefaults = platform::UserDefaults::standard();
        userDefaults.setObject(standIn.hostAndPort(), ExecutionService::ProductionServiceHostDefaultsKey);
        userDefaults.setObject(position, platform::LocationManager::SourceDefaultsKey);
        userDefaults.synchronize();
        out << "settings written to " << userDefaults.filePath() << "\n";
    }
    out << ExecutionService::ProductionServiceHostDefaultsKey << " = " << standIn.hostAndPort() << "\n";
    out << platform::LocationManager::SourceDefaultsKey << " = { Plugin = nmea, Parameters = { nmea.source = " << nmea
        << " }, RangeError = " << testsupport::trycontent::HereRangeError << " }\n";
    out << "serving on " << standIn.url(QStringLiteral("/msv")).toString() << " (Ctrl-C ends)\n";
    out.flush();

    if (::pipe(signalPipe) != 0)
        return 1;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
