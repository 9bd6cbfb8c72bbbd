#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#include "Sources/settings/Application/KRDocumentInteractionManager.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Sources/shell/KRApplication.h"
#include "Sources/shell/KRApplicationDelegate.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/ProgramMoments.h"
#include "Sources/shell/ProgramRun.h"
#include "platform/Application.h"
#include "platform/OpenURLChannel.h"
#include "platform/TrustedAuthorities.h"
#include "platform/ui/Window.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <memory>

namespace {

// The application's own start states; the screen previews are build/bin/orvio-screens'.
QStringList applicationScreenNames()
{
    return { QStringLiteral("home"), QStringLiteral("welcome") };
}

constexpr int ScreenshotSettleMilliseconds = 1000;

// Why an argument cannot be opened, or nothing when it can be handed on.
QString argumentProblem(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return QStringLiteral("neither a URL nor a file");
    if (!url.isLocalFile())
        return {};
    const QFileInfo file(url.toLocalFile());
    if (!file.exists())
        return QStringLiteral("no such file");
    if (!file.isFile())
        return QStringLiteral("not a file");
    if (!file.isReadable())
        return QStringLiteral("permission denied");
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    // What came before (the program and its libraries loaded) counts apart from the start's own work.
    ProgramMoments::report("main");
    // Options are read before any window is made, so --help and --version need no display.
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVIO_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints photos, documents, web pages and mail to network, cloud and public printers."
        "\n\n"
        "To print to a fake network printer on this machine, start build/bin/fake-printer --name NAME (as\n"
        "root, so that it is announced over DNS-SD) and start orvio with the DBUS_SYSTEM_BUS_ADDRESS,\n"
        "--snmp-port and --ndx-port it prints; the printer then shows on the home screen. Without the\n"
        "announcement, start fake-printer --data-port 9100 and add the printer 127.0.0.1 in the printer list."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption idiomOption(QStringLiteral("idiom"),
        QStringLiteral("The device to be: phone (default) or tablet."), QStringLiteral("idiom"),
        QStringLiteral("phone"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Draws the window into a PNG file and exits."), QStringLiteral("file"));
    const QStringList screenNames = applicationScreenNames();
    const QCommandLineOption screenOption(QStringLiteral("screen"),
        QStringLiteral("Shows one start screen instead of starting the application: %1 (orvio-screens shows the rest).")
            .arg(screenNames.join(QStringLiteral(", "))),
        QStringLiteral("name"));
    parser.addOption(idiomOption);
    // A printer on loopback answers on ports of its own: build/bin/fake-printer prints them.
    const QCommandLineOption snmpPortOption(QStringLiteral("snmp-port"),
        QStringLiteral("Port of the printers' SNMP agents (default 161), as fake-printer prints it."),
        QStringLiteral("port"));
    const QCommandLineOption ndxPortOption(QStringLiteral("ndx-port"),
        QStringLiteral("Port of the printers' management data (default %1), as fake-printer prints it.")
            .arg(MPNDXProvider::DefaultPort),
        QStringLiteral("port"));
    parser.addOption(snmpPortOption);
    parser.addOption(ndxPortOption);
    parser.addOption(screenshotOption);
    parser.addOption(screenOption);
    const QCommandLineOption skipWelcomeOption(QStringLiteral("skip-welcome"),
        QStringLiteral("Starts at the home screen as if the welcome had been finished, and remembers it (the setting "
                       "SkipWelcomeScreens)."));
    parser.addOption(skipWelcomeOption);
    parser.addPositionalArgument(QStringLiteral("url"),
        QStringLiteral("URLs or files to open in the application, as another program would hand them over."),
        QStringLiteral("[url...]"));
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help-all"))) {
        // Qt's own options come with the application object's parser; nothing is shown, so no
        // display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication helpOnly(argc, argv);
        parser.process(helpOnly);
        return 0;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // Without an application object yet the parser cannot name the program.
        std::printf("%s",
            qPrintable(parser.helpText().replace(
                QStringLiteral("<executable_name>"), QFileInfo(QString::fromLocal8Bit(argv[0])).fileName())));
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("orvio %s\n", ORVIO_VERSION);
        return 0;
    }
    for (const QCommandLineOption *option : { &snmpPortOption, &ndxPortOption }) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        const uint port = parser.value(*option).toUInt(&ok);
        if (!ok || port == 0 || port > 65535) {
            std::fprintf(stderr, "--%s needs a port from 1 to 65535.\n", qPrintable(option->names().constFirst()));
            return 2;
        }
        if (option == &snmpPortOption)
            GBSNMPService::setDefaultAgentPort(quint16(port));
        else
            MPNDXProvider::setDefaultPort(quint16(port));
    }
    const QString idiom = parser.value(idiomOption).toLower();
    if (idiom != QLatin1String("phone") && idiom != QLatin1String("tablet")) {
        std::fprintf(stderr, "Unknown idiom \"%s\": use phone or tablet.\n", qPrintable(idiom));
        return 2;
    }
    QString screen = parser.value(screenOption);
    if (parser.isSet(screenOption) && !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "URLs open in the application, not with --screen.\n");
        return 2;
    }
    if (parser.isSet(screenOption) && !screenNames.contains(screen)) {
        std::fprintf(stderr, "Unknown screen \"%s\": use one of %s.\n", qPrintable(screen),
            qPrintable(screenNames.join(QStringLiteral(", "))));
        return 2;
    }
    const bool screenshot = parser.isSet(screenshotOption);
    const QString screenshotPath = parser.value(screenshotOption);
    if (screenshot && screenshotPath.isEmpty()) {
        std::fprintf(stderr, "--screenshot needs a file name.\n");
        return 2;
    }
    // A screenshot needs no display.
    if (screenshot)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A shown screen is a demonstration: what it stores goes to a private folder of its own.
    std::unique_ptr<QTemporaryDir> screenHome;
    if (parser.isSet(screenOption))
        screenHome = ProgramRun::usePrivateHome();

    KRApplication app(argc, argv);
    const ProgramRun::Leftovers leftovers;
    ProgramRun::setUp(idiom == QLatin1String("tablet"), screenshot);

    const auto takeScreenshot
        = [&](platform::ui::Window &window) { return ProgramRun::saveScreenshot(window, screenshotPath); };

    if (screen.isEmpty()) {
        // Read against this start's folder: the running instance may have another. Every file URL
        // is taken as a document, so a file that is not there is refused here, before it is handed on.
        QList<QUrl> urls;
        bool allReadable = true;
        for (const QString &argument : parser.positionalArguments()) {
            const QUrl url = QUrl::fromUserInput(argument, QDir::currentPath(), QUrl::AssumeLocalFile);
            const QString problem = argumentProblem(url);
            if (problem.isEmpty()) {
                urls << url;
                continue;
            }
            std::fprintf(stderr, "Could not open \"%s\": %s.\n", qPrintable(argument), qPrintable(problem));
            allReadable = false;
        }
        // The query and the fragment are left out of the message: a sign-in callback carries its
        // code or token there.
        const auto reportRefused = [](const QUrl &url, const QString &reason) {
            std::fprintf(stderr, "Could not open %s: %s.\n",
                qPrintable(url.isLocalFile()
                        ? url.toLocalFile()
                        : url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)),
                qPrintable(reason));
        };
        // A second start hands its URLs to the instance already running and ends, also when none of
        // its arguments was left to hand on; with no arguments it brings that instance forward.
        if (!screenshot) {
            if (const auto answers = platform::OpenURLChannel::sendToRunningInstance(urls)) {
                if (parser.positionalArguments().isEmpty())
                    std::fprintf(stderr, "Orvio already runs: its window was brought forward.\n");
                bool allTaken = allReadable;
                for (qsizetype i = 0; i < urls.size(); ++i)
                    if (!answers->value(i)) {
                        reportRefused(
                            urls[i], QStringLiteral("the running Orvio refused it (its own terminal says why)"));
                        allTaken = false;
                    }
                return allTaken ? 0 : 1;
            }
        }
        if (parser.isSet(skipWelcomeOption))
            KRWelcomeScreenController::setSkipWelcomeScreen(true);
        // The life cycle follows the desktop, and SIGINT or SIGTERM quits as the user does, before
        // other programs can reach this one.
        if (!screenshot) {
            platform::Application::shared()->followDesktop();
            platform::Application::quitOnTerminationSignals();
        }
        if (const QString problem = platform::trustAuthoritiesOfTheEnvironment(); !problem.isEmpty())
            std::fprintf(stderr, "orvio: %s\n", qPrintable(problem));
        KRApplicationMain application;
        application.launch();
        ProgramMoments::watchStart(*application.window());
        bool anyTaken = false;
        for (const QUrl &url : urls) {
            QString reason;
            if (application.openURL(url, &reason))
                anyTaken = true;
            else
                reportRefused(url, reason);
        }
        QString channelError;
        if (!screenshot) {
            // The instance other starts hand over to clears the copies that runs which crashed or
            // were killed left in the hand-over folder.
            if (application.listenForOpenedURLs(reportRefused, &channelError))
                KRDocumentInteractionManager::sharedInstance().removeEarlierCopies();
            else
                std::fprintf(stderr, "Other programs cannot open URLs here: %s\n", qPrintable(channelError));
        }
        if (screenshot) {
            // What a taken document starts runs on the clock (the tablet home scrolls to its
            // column, the preview draws its pages): a short while lets it end before the capture.
            if (anyTaken) {
                const QDeadlineTimer settled(ScreenshotSettleMilliseconds);
                while (!settled.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            const bool written = takeScreenshot(*application.window());
            // The run ends as any run does: through the application's termination.
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
            app.exec();
            return written ? 0 : 1;
        }
        return app.exec();
    }

    platform::ui::Window window;
    window.setWindowTitle(QStringLiteral("Orvio"));
    if (screen == QLatin1String("home"))
        KRApplicationMain::showHomeScreen(window);
    else
        KRApplicationMain::showWelcomeScreen(window);
    if (screenshot)
        return takeScreenshot(window) ? 0 : 1;
    return app.exec();
}
