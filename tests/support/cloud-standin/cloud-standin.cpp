// cloud-standin: runs the cloud service on 127.0.0.1, so that a sign-in and then cloud print jobs
// and previews can be tried by hand as a new user would. It prints the settings that point the
// application at it and every verification code it "mails"; Ctrl-C ends it. The consumer credentials come from the
// application's bundle defaults unless given.
//
//   cloud-standin [--consumer-key KEY] [--consumer-secret-file FILE] [--write-defaults]
#include "CloudServiceStandIn.h"

#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

int standInSignalPipe[2] = { -1, -1 };

void standInOnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(standInSignalPipe[1], &byte, 1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The cloud service stand-in (account and print side) on a loopback port."));
    parser.addHelpOption();
    parser.addOption(
        { QStringLiteral("consumer-key"), QStringLiteral("The consumer key to accept."), QStringLiteral("KEY") });
    // A file, so that the secret stays out of the process list.
    parser.addOption({ QStringLiteral("consumer-secret-file"), QStringLiteral("File holding the consumer secret."),
        QStringLiteral("FILE") });
    parser.addOption({ QStringLiteral("write-defaults"),
        QStringLiteral("Write the service's address into the user's settings (the folder XDG_CONFIG_HOME names).") });
    parser.process(app);

    QVariantMap bundleDefaults;
#ifdef ORVIO_SOURCE_TREE
    if (const auto defaults
        = platform::PropertyList::readFile(QStringLiteral(ORVIO_SOURCE_TREE "/Resources/Defaults.plist")))
        bundleDefaults = defaults->toMap();
#endif
    QString key = bundleDefaults.value(QStringLiteral("OAuthConsumerKey")).toString();
    QString secret = bundleDefaults.value(QStringLiteral("OAuthConsumerSecret")).toString();
    if (parser.isSet(QStringLiteral("consumer-key")))
        key = parser.value(QStringLiteral("consumer-key"));
    if (parser.isSet(QStringLiteral("consumer-secret-file"))) {
        QFile file(parser.value(QStringLiteral("consumer-secret-file")));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cloud-standin: cannot read the consumer secret file\n");
            return 1;
        }
        secret = QString::fromUtf8(file.readAll().trimmed());
    }
    if (key.isEmpty() || secret.isEmpty()) {
        std::fprintf(stderr, "cloud-standin: no consumer credentials\n");
        return 1;
    }

#ifdef ORVIO_SOURCE_TREE
    // The printers' fixture file is read from the source tree.
    if (qEnvironmentVariableIsEmpty("ORVIO_SOURCE_DIR"))
        qputenv("ORVIO_SOURCE_DIR", ORVIO_SOURCE_TREE);
#endif
    testsupport::CloudServiceStandIn standIn(key, secret);
    if (!standIn.server().isListening()) {
        std::fprintf(stderr, "cloud-standin: cannot listen on 127.0.0.1\n");
        return 1;
    }
    standIn.setMailObserver([](const testsupport::CloudServiceStandIn::MailedCode &mailed) {
        std::printf("mail to %s: code %s, link %s\n", qPrintable(mailed.emailAddress), qPrintable(mailed.code),
            qPrintable(mailed.link));
        std::fflush(stdout);
    });
    if (parser.isSet(QStringLiteral("write-defaults"))) {
        // The address and the sign-in paths; the consumer credentials stay the application's own.
        platform::UserDefaults &userDefaults = platform::UserDefaults::standard();
        const QVariantMap defaults = standIn.defaults();
        for (const QString &name : { QStringLiteral("CloudPrintServiceURL"), QStringLiteral("OAuth") })
            userDefaults.setObject(defaults.value(name), name);
        userDefaults.synchronize();
        std::printf("settings written to %s\n", qPrintable(userDefaults.filePath()));
    }
    std::printf("cloud-standin listening on port %u\n", standIn.server().port());
    std::printf("user defaults: CloudPrintServiceURL = %s\n", qPrintable(standIn.baseURL().toString()));
    std::printf("               OAuth.requestTokenURL = %s, OAuth.accessTokenURL = %s, OAuth.realm = %s\n",
        testsupport::CloudServiceStandIn::RequestTokenPath.constData(),
        testsupport::CloudServiceStandIn::AccessTokenPath.constData(), qPrintable(standIn.baseURL().toString()));
    for (const QString &printerID : standIn.fixturePrinterIDs())
        std::printf("printer %s%s/, e-mail %s\n", testsupport::CloudServiceStandIn::PrintersPath.constData(),
            qPrintable(printerID), qPrintable(standIn.printerEmail(printerID)));
    std::fflush(stdout);

    if (::pipe(standInSignalPipe) != 0)
        return 1;
    std::signal(SIGINT, standInOnSignal);
    std::signal(SIGTERM, standInOnSignal);
    QSocketNotifier notifier(standInSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    return app.exec();
}
