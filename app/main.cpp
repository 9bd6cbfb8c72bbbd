#include "DemoScreen.h"
#include "platform/Application.h"
#include "platform/Device.h"
#include "platform/Dispatch.h"
#include "platform/OpenURLChannel.h"
#include "platform/StandardPaths.h"
#ifdef ORVIO_HAS_PRINTERS
#include "GBSNMPService.h"
#include "MPNDXProvider.h"
#endif
#ifdef ORVIO_HAS_SHELL
#include "Sources/shell/KRApplication.h"
#include "Sources/shell/KRApplicationDelegate.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/settings/KRAppServicesBinding.h"
#include "Spoolcraft/PrintService/core/GBPrintableFileCheck.h"
#endif
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/MapTileLoader.h"
#include "platform/ui/Window.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <optional>

namespace {

// The window is the device's screen in points: a phone of 375 by 667, or a tablet of 1024 by 768.
void setUpDevice(bool tablet)
{
    platform::Device &device = platform::Device::current();
    device.setUserInterfaceIdiom(
        tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
    const QSizeF screen = tablet ? QSizeF(1024, 768) : QSizeF(375, 667);
    device.setMainScreen(screen, 2);
    // The interface starts in the orientation the screen's shape says: a wide screen is held in
    // landscape, a tall one upright.
    platform::ui::Application::shared().setDeviceOrientation(screen.width() > screen.height() ? 3 : 1);
}

// Screens of the application itself; the demonstration screens of the UI framework follow.
QStringList applicationScreenNames()
{
#ifdef ORVIO_HAS_SHELL
    return { QStringLiteral("home"), QStringLiteral("welcome") };
#else
    return {};
#endif
}

// Ends the run's leftovers while the application still stands: background work finishes (the main
// thread keeps turning, as such work may wait for it), then work still queued is dropped unrun. Left
// to the application's own teardown, queued work holding screens destroys widgets too late.
struct RunLeftovers {
    ~RunLeftovers()
    {
        const QDeadlineTimer deadline(10000);
        while (platform::Dispatch::threadPool()->activeThreadCount() > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            platform::Dispatch::threadPool()->waitForDone(5);
        }
        QCoreApplication::removePostedEvents(nullptr);
    }
};

#ifdef ORVIO_HAS_SHELL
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
#endif

} // namespace

int main(int argc, char *argv[])
{
    // Options are read before any window is made, so --help and --version need no display.
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVIO_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prints photos, documents, web pages and mail to network, cloud and public printers."
#ifdef ORVIO_HAS_PRINTERS
        "\n\n"
        "To print to a fake network printer on this machine, start build/bin/fake-printer --name NAME (as\n"
        "root, so that it is announced over DNS-SD) and start orvio with the DBUS_SYSTEM_BUS_ADDRESS,\n"
        "--snmp-port and --ndx-port it prints; the printer then shows on the home screen. Without the\n"
        "announcement, start fake-printer --data-port 9100 and add the printer 127.0.0.1 in the printer list."
#endif
        ));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption idiomOption(QStringLiteral("idiom"),
        QStringLiteral("The device to be: phone (default) or tablet."), QStringLiteral("idiom"),
        QStringLiteral("phone"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Draws the window into a PNG file and exits."), QStringLiteral("file"));
    QStringList screenNames = applicationScreenNames() + demo::screenNames();
    // A demonstration screen of the same name as an application screen is not reachable.
    screenNames.removeDuplicates();
    const QCommandLineOption screenOption(QStringLiteral("screen"),
        QStringLiteral("Shows one screen instead of starting the application: %1.")
            .arg(screenNames.join(QStringLiteral(", "))),
        QStringLiteral("name"));
    parser.addOption(idiomOption);
#ifdef ORVIO_HAS_PRINTERS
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
#endif
    parser.addOption(screenshotOption);
    parser.addOption(screenOption);
#ifdef ORVIO_HAS_SHELL
    const QCommandLineOption skipWelcomeOption(QStringLiteral("skip-welcome"),
        QStringLiteral("Starts at the home screen as if the welcome had been finished, and remembers it (the setting "
                       "SkipWelcomeScreens)."));
    parser.addOption(skipWelcomeOption);
    parser.addPositionalArgument(QStringLiteral("url"),
        QStringLiteral("URLs or files to open in the application, as another program would hand them over."),
        QStringLiteral("[url...]"));
#endif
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
#ifdef ORVIO_HAS_PRINTERS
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
#endif
    const QString idiom = parser.value(idiomOption).toLower();
    if (idiom != QLatin1String("phone") && idiom != QLatin1String("tablet")) {
        std::fprintf(stderr, "Unknown idiom \"%s\": use phone or tablet.\n", qPrintable(idiom));
        return 2;
    }
    QString screen = parser.value(screenOption);
#ifndef ORVIO_HAS_SHELL
    // Without the application shell there is only the demonstration.
    if (!parser.isSet(screenOption))
        screen = demo::screenNames().constFirst();
#endif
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
    // A shown screen is a demonstration: what it stores (settings, caches, made-up files) goes to a
    // private folder of its own, removed when the run ends, never to the user's.
    std::optional<QTemporaryDir> screenHome;
    if (parser.isSet(screenOption)) {
        screenHome.emplace(platform::StandardPaths::temporaryDirectory() + QStringLiteral("/screen-XXXXXX"));
        if (screenHome->isValid()) {
            for (const char *variable : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR" }) {
                const QString folder = screenHome->filePath(QString::fromLatin1(variable).toLower());
                QDir().mkpath(folder);
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                qputenv(variable, QFile::encodeName(folder));
            }
        }
    }

#ifdef ORVIO_HAS_SHELL
    KRApplication app(argc, argv);
#else
    QApplication app(argc, argv);
#endif
    const RunLeftovers leftovers;
#ifdef ORVIO_HAS_SHELL
    GBPrintableFileCheck::silencePDFLibraryMessages();
#endif
    QApplication::setFont(platform::ui::Font::systemFont(17));
    setUpDevice(idiom == QLatin1String("tablet"));
    if (screenshot)
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
    // Map tiles come from the network only for a person looking at the map.
    platform::ui::MapTileLoader::setOnlineTilesEnabled(!screenshot);

    const auto takeScreenshot = [&](platform::ui::Window &window) {
        QCoreApplication::processEvents();
        if (window.saveScreenshot(screenshotPath))
            return true;
        std::fprintf(stderr, "Could not write %s.\n", qPrintable(screenshotPath));
        return false;
    };

#ifdef ORVIO_HAS_SHELL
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
        // its arguments was left to hand on.
        if (!screenshot && !parser.positionalArguments().isEmpty()) {
            if (const auto answers = platform::OpenURLChannel::sendToRunningInstance(urls)) {
                bool allTaken = allReadable;
                for (qsizetype i = 0; i < urls.size(); ++i)
                    if (!answers->value(i)) {
                        reportRefused(urls[i], QStringLiteral("the running Orvio refused it (its own terminal says why)"));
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
        KRApplicationMain application;
        application.launch();
        bool anyTaken = false;
        for (const QUrl &url : urls) {
            // Refused now, when the reason still holds.
            const QString reason = KRAppServicesBinding::urlRefusalReason(url);
            if (application.delegate().applicationOpenURL(url, QString()))
                anyTaken = true;
            else
                reportRefused(url, reason);
        }
        platform::OpenURLChannel channel([&application, &reportRefused](const QUrl &url) {
            const QString reason = KRAppServicesBinding::urlRefusalReason(url);
            if (application.delegate().applicationOpenURL(url, QString()))
                return true;
            reportRefused(url, reason);
            return false;
        });
        if (!screenshot && !channel.listen())
            std::fprintf(stderr, "Other programs cannot open URLs here: %s\n", qPrintable(channel.errorString()));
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
#endif

    platform::ui::Window window;
    window.setWindowTitle(QStringLiteral("Orvio"));
#ifdef ORVIO_HAS_SHELL
    if (screen == QLatin1String("home"))
        KRApplicationMain::showHomeScreen(window);
    else if (screen == QLatin1String("welcome"))
        KRApplicationMain::showWelcomeScreen(window);
    else
#endif
        demo::showScreen(window, screen);
    if (screenshot)
        return takeScreenshot(window) ? 0 : 1;
    return app.exec();
}
