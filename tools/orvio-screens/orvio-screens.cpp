#include "Sources/Controllers/ContentSources/Cloud/CloudPreviews.h"
#include "Sources/Controllers/ContentSources/Email/EmailPreviews.h"
#include "Sources/Controllers/ContentSources/Message/MessagePreviews.h"
#include "Sources/Controllers/ContentSources/Photos/PhotosPreviews.h"
#include "Sources/Controllers/ContentSources/Web/WebPreviews.h"
#include "Sources/cloudprint/CloudPrintPreviews.h"
#include "Sources/jobs/JobsPreviews.h"
#include "Sources/preview/KRPDFPageView.h"
#include "Sources/preview/PreviewPreviews.h"
#include "Sources/printconfig/PrintConfigPreviews.h"
#include "Sources/printers/PrintersPreviews.h"
#include "Sources/printlocations/PrintLocationsPreviews.h"
#include "Sources/settings/Application/ApplicationPreviews.h"
#include "Sources/settings/SettingsPreviews.h"
#include "Sources/shell/KRApplication.h"
#include "Sources/shell/ProgramRun.h"
#include "Sources/shell/ShellPreviews.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "Sources/ui/UIPreviews.h"
#include "platform/ui/Window.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the order the libraries build on each other: a later library may show a screen of an
// earlier one's name over its own services.
void registerPreviews()
{
    registerUIPreviews();
    registerSettingsPreviews();
    registerShellPreviews();
    registerPrintersPreviews();
    registerPrintConfigPreviews();
    registerCloudPrintPreviews();
    registerJobsPreviews();
    registerPreviewPreviews();
    registerPrintLocationsPreviews();
    registerPhotosPreviews();
    registerWebPreviews();
    registerMessagePreviews();
    registerCloudPreviews();
    registerEmailPreviews();
    registerApplicationPreviews();
}

// How a child that drew a screen ended, as the program of one screen would have: 0 drawn, 3 not
// shown on this idiom, 1 not written.
QByteArray outcome(int status)
{
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0:
            return "drawn";
        case 3:
            return "not shown";
        case 1:
            return "not written";
        default:
            return "failed with exit code " + QByteArray::number(WEXITSTATUS(status));
        }
    }
    if (WIFSIGNALED(status))
        return "crashed with signal " + QByteArray::number(WTERMSIG(status));
    return "failed";
}

// Threads of this process: a child of a process with more than one could inherit a lock another
// thread held.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Starts a child for each screen in turn, from the program as it stands with its application object
// made and nothing shown: each screen starts from the same state, as a program of its own would,
// without the cost of loading and starting one. In a child, the screen it is to draw; in this
// program, nothing once every child has ended, with how each ended printed on the standard output
// and written false when one did not draw its screen.
std::optional<QString> drawInChildren(const QStringList &screens, bool &written)
{
    written = true;
    for (const QString &screen : screens) {
        if (const int threads = threadCount(); threads != 1) {
            std::fprintf(stderr, "Cannot draw in a child: the program runs %d threads.\n", threads);
            written = false;
            return std::nullopt;
        }
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t child = ::fork();
        if (child == 0)
            return screen;
        int status = 0;
        pid_t ended = -1;
        if (child > 0)
            do
                ended = ::waitpid(child, &status, 0);
            while (ended < 0 && errno == EINTR);
        if (ended != child) {
            std::fprintf(stderr, "Cannot start a child to draw \"%s\".\n", qPrintable(screen));
            written = false;
            return std::nullopt;
        }
        const QByteArray how = outcome(status);
        if (how != "drawn" && how != "not shown")
            written = false;
        std::printf("%s\t%s\n", qPrintable(screen), how.constData());
    }
    std::fflush(stdout);
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("orvio"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVIO_VERSION));
    registerPreviews();
    const ScreenPreviewRegistry &registry = ScreenPreviewRegistry::shared();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows one screen of the application alone, over made-up data: the previews each library offers."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listOption(
        QStringLiteral("list"), QStringLiteral("Lists the previews and their libraries (and \"tablet\" for tablet-only ones)."));
    const QCommandLineOption screenOption(QStringLiteral("screen"),
        QStringLiteral("The preview to show (see --list); with --screenshot-folder, one of those to draw (may be "
                       "given again; every preview when none is)."),
        QStringLiteral("name"));
    const QCommandLineOption idiomOption(QStringLiteral("idiom"),
        QStringLiteral("The device to be: phone (default) or tablet."), QStringLiteral("idiom"),
        QStringLiteral("phone"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Draws the window into a PNG file and exits."), QStringLiteral("file"));
    const QCommandLineOption folderOption(QStringLiteral("screenshot-folder"),
        QStringLiteral(
            "Draws the previews in turn, each by a child of this program, into FOLDER/NAME.png, printing a line for "
            "each: its name, "
            "a tab, and how it ended: drawn, not shown (a screen of the other idiom only), not written, or "
            "how it failed."),
        QStringLiteral("folder"));
    parser.addOptions({ listOption, screenOption, idiomOption, screenshotOption, folderOption });
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s",
            qPrintable(parser.helpText().replace(
                QStringLiteral("<executable_name>"), QFileInfo(QString::fromLocal8Bit(argv[0])).fileName())));
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("orvio-screens %s\n", ORVIO_VERSION);
        return 0;
    }
    if (parser.isSet(listOption)) {
        // A third field marks the screens of tablets only.
        for (const QString &name : registry.names()) {
            const auto *preview = registry.preview(name);
            std::printf("%s\t%s%s\n", qPrintable(name), qPrintable(preview->library), preview->tabletOnly ? "\ttablet" : "");
        }
        return 0;
    }
    const bool many = parser.isSet(folderOption);
    const QString screen = parser.value(screenOption);
    QStringList screens = many ? parser.values(screenOption) : QStringList { screen };
    if (many && screens.isEmpty())
        screens = registry.names();
    if (!many && screen.isEmpty()) {
        std::fprintf(stderr, "Name a preview with --screen NAME (--list lists them).\n");
        return 2;
    }
    for (const QString &name : screens)
        if (!registry.preview(name)) {
            std::fprintf(stderr, "Unknown preview \"%s\" (--list lists them).\n", qPrintable(name));
            return 2;
        }
    const QString idiom = parser.value(idiomOption).toLower();
    if (idiom != QLatin1String("phone") && idiom != QLatin1String("tablet")) {
        std::fprintf(stderr, "Unknown idiom \"%s\": use phone or tablet.\n", qPrintable(idiom));
        return 2;
    }
    const bool screenshot = parser.isSet(screenshotOption);
    const QString screenshotPath = parser.value(screenshotOption);
    if (screenshot && screenshotPath.isEmpty()) {
        std::fprintf(stderr, "--screenshot needs a file name.\n");
        return 2;
    }
    const QString folder = parser.value(folderOption);
    if (many && screenshot) {
        std::fprintf(stderr, "--screenshot draws one preview, --screenshot-folder several: use one of them.\n");
        return 2;
    }
    if (many && (folder.isEmpty() || !QDir().mkpath(folder))) {
        std::fprintf(stderr, "--screenshot-folder needs a folder it can write to.\n");
        return 2;
    }
    // A screenshot needs no display.
    if (screenshot || many)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    auto home = ProgramRun::usePrivateHome();

    KRApplication app(argc, argv);
    QString shown = screen;
    QString shotPath = screenshotPath;
    if (many) {
        bool written = true;
        const std::optional<QString> child = drawInChildren(screens, written);
        if (!child)
            return written ? 0 : 1;
        // The child goes on as the program of one screen, over a private home of its own made where
        // that program would make it.
        if (home)
            home->setAutoRemove(false);
        ProgramRun::leavePrivateHome();
        home = ProgramRun::usePrivateHome();
        shown = *child;
        shotPath = QDir(folder).filePath(shown + QStringLiteral(".png"));
    }
    const bool shot = screenshot || many;
    const ProgramRun::Leftovers leftovers;
    ProgramRun::setUp(idiom == QLatin1String("tablet"), shot);

    platform::ui::Window window;
    window.setWindowTitle(QStringLiteral("Orvio"));
    // A screen of one idiom only (the tablet preview) is not shown on the other.
    if (!registry.show(window, shown)) {
        std::fprintf(stderr, "\"%s\" does not show on a %s.\n", qPrintable(shown), qPrintable(idiom));
        return 3;
    }
    if (shot) {
        // PDF pages render off the interface thread: the picture waits for those in the window.
        demo::processEventsUntil([&window] { return !KRPDFPageView::isAnyRenderingIn(window); }, 10000);
        return ProgramRun::saveScreenshot(window, shotPath) ? 0 : 1;
    }
    return app.exec();
}
