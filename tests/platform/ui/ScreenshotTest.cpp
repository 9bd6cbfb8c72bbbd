#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

QString orvio()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvio");
}

struct Shot
{
    QStringList arguments;
    QSize size;
    // A screen of known content: not a blank picture.
    bool drawn = true;
};

} // namespace

// The application draws its window headless into a PNG of the device's size in points: the home
// screen, the welcome flow, and the application itself as it starts. (orvio-screens draws the
// screen previews.)
TEST(ScreenshotTest, WritesScreensInBothIdioms)
{
    ASSERT_TRUE(QFile::exists(orvio()));
    const QString dir = platform::StandardPaths::temporaryDirectory();
    const QStringList tablet { QStringLiteral("--idiom"), QStringLiteral("tablet") };
    const Shot shots[] = {
        { { QStringLiteral("--screen"), QStringLiteral("home") }, QSize(375, 667) },
        { QStringList { QStringLiteral("--screen"), QStringLiteral("home") } + tablet, QSize(1024, 768) },
        { { QStringLiteral("--screen"), QStringLiteral("welcome") }, QSize(375, 667) },
        { QStringList { QStringLiteral("--screen"), QStringLiteral("welcome") } + tablet, QSize(1024, 768) },
        // What the first launch shows depends on the welcome flow.
        { {}, QSize(375, 667), false },
        { tablet, QSize(1024, 768), false },
    };
    int n = 0;
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.arguments.join(' ').toStdString());
        const QString path = QDir(dir).filePath(QStringLiteral("shot-%1.png").arg(n++));
        const auto result
            = testsupport::runProcess(orvio(), QStringList { QStringLiteral("--screenshot"), path } + shot.arguments);
        ASSERT_TRUE(result.ok) << result.err.toStdString();
        QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), shot.size);
        if (shot.drawn) {
            // The bar, the rows and the text make many colours.
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 3)
                for (int x = 0; x < image.width(); x += 3)
                    colours.insert(image.pixel(x, y));
            EXPECT_GT(colours.size(), 20);
        }
        QFile::remove(path);
    }
}

TEST(ScreenshotTest, RefusesUnknownScreenAndIdiom)
{
    // The screen previews are orvio-screens', not the application's.
    for (const QStringList &arguments : { QStringList { QStringLiteral("--screen"), QStringLiteral("nowhere") },
             QStringList { QStringLiteral("--screen"), QStringLiteral("printers") },
             QStringList { QStringLiteral("--idiom"), QStringLiteral("watch") },
             QStringList { QStringLiteral("--screen"), QStringLiteral("home"), QStringLiteral("orvio://open") } }) {
        const auto result = testsupport::runProcess(orvio(), arguments);
        EXPECT_EQ(result.exitCode, 2);
    }
    // Help needs no display; it names the program and each start screen.
    const auto help = testsupport::runProcess(orvio(), { QStringLiteral("--help") });
    EXPECT_TRUE(help.ok);
    EXPECT_TRUE(help.out.startsWith("Usage: orvio ")) << help.out.left(60).constData();
    EXPECT_TRUE(help.out.contains("home, welcome (orvio-screens")) << help.out.constData();
    // With Qt's own options, and without starting the application.
    const auto helpAll = testsupport::runProcess(orvio(), { QStringLiteral("--help-all") });
    EXPECT_TRUE(helpAll.ok) << helpAll.err.constData();
    EXPECT_TRUE(helpAll.out.contains("--skip-welcome")) << helpAll.out.constData();
    EXPECT_TRUE(helpAll.out.contains("-platform")) << helpAll.out.constData();
}

// A URL on the command line goes to the application's URL router; with nothing to route it, the
// application says so and runs on.
TEST(ScreenshotTest, HandsCommandLineURLsToTheApplication)
{
    const QString path = QDir(platform::StandardPaths::temporaryDirectory()).filePath(QStringLiteral("url-shot.png"));
    const auto result = testsupport::runProcess(
        orvio(), { QStringLiteral("--screenshot"), path, QStringLiteral("orvio://open?file=a.pdf") });
    ASSERT_TRUE(result.ok) << result.err.toStdString();
    // Echoed without its query, where sign-in links carry their codes.
    EXPECT_TRUE(result.err.contains("Could not open orvio://open: Orvio opens documents and its own sign-in links"))
        << result.err.toStdString();
    EXPECT_FALSE(result.err.contains("file=a.pdf")) << result.err.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    QFile::remove(path);
}
