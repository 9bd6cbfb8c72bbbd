#include "Sources/Controllers/ContentSources/Cloud/CloudPreviews.h"
#include "Sources/Controllers/ContentSources/Email/EmailPreviews.h"
#include "Sources/Controllers/ContentSources/Message/MessagePreviews.h"
#include "Sources/Controllers/ContentSources/Photos/PhotosPreviews.h"
#include "Sources/Controllers/ContentSources/Web/WebPreviews.h"
#include "Sources/cloudprint/CloudPrintPreviews.h"
#include "Sources/jobs/JobsPreviews.h"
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
#include "Sources/ui/UIPreviews.h"
#include "platform/ui/Window.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QFileInfo>

#include <cstdio>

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
        QStringLiteral("list"), QStringLiteral("Lists the previews and their libraries."));
    const QCommandLineOption screenOption(
        QStringLiteral("screen"), QStringLiteral("The preview to show (see --list)."), QStringLiteral("name"));
    const QCommandLineOption idiomOption(QStringLiteral("idiom"),
        QStringLiteral("The device to be: phone (default) or tablet."), QStringLiteral("idiom"),
        QStringLiteral("phone"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Draws the window into a PNG file and exits."), QStringLiteral("file"));
    parser.addOptions({ listOption, screenOption, idiomOption, screenshotOption });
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
        for (const QString &name : registry.names())
            std::printf("%s\t%s\n", qPrintable(name), qPrintable(registry.preview(name)->library));
        return 0;
    }
    const QString screen = parser.value(screenOption);
    if (screen.isEmpty()) {
        std::fprintf(stderr, "Name a preview with --screen NAME (--list lists them).\n");
        return 2;
    }
    if (!registry.preview(screen)) {
        std::fprintf(stderr, "Unknown preview \"%s\" (--list lists them).\n", qPrintable(screen));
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
    // A screenshot needs no display.
    if (screenshot)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = ProgramRun::usePrivateHome();

    KRApplication app(argc, argv);
    const ProgramRun::Leftovers leftovers;
    ProgramRun::setUp(idiom == QLatin1String("tablet"), screenshot);

    platform::ui::Window window;
    window.setWindowTitle(QStringLiteral("Orvio"));
    // A screen of one idiom only (the tablet preview) is not shown on the other.
    if (!registry.show(window, screen)) {
        std::fprintf(stderr, "\"%s\" does not show on a %s.\n", qPrintable(screen), qPrintable(idiom));
        return 3;
    }
    if (screenshot)
        return ProgramRun::saveScreenshot(window, screenshotPath) ? 0 : 1;
    return app.exec();
}
