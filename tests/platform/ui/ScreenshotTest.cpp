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
};

} // namespace

// The application draws its window headless into a PNG of the device's size in points.
TEST(ScreenshotTest, WritesTheDemonstrationScreenInBothIdioms)
{
    ASSERT_TRUE(QFile::exists(orvio()));
    const QString dir = platform::StandardPaths::temporaryDirectory();
    const Shot shots[] = {
        { {}, QSize(375, 667) },
        { { QStringLiteral("--idiom"), QStringLiteral("tablet") }, QSize(1024, 768) },
        { { QStringLiteral("--screen"), QStringLiteral("alert") }, QSize(375, 667) },
    };
    int n = 0;
    for (const Shot &shot : shots) {
        const QString path = QDir(dir).filePath(QStringLiteral("shot-%1.png").arg(n++));
        const auto result
            = testsupport::runProcess(orvio(), QStringList { QStringLiteral("--screenshot"), path } + shot.arguments);
        ASSERT_TRUE(result.ok) << result.err.toStdString();
        QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), shot.size);
        // Not a blank picture: the bar, the rows and the text make many colours.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20);
        QFile::remove(path);
    }
}

TEST(ScreenshotTest, RefusesUnknownScreenAndIdiom)
{
    for (const QStringList &arguments : { QStringList { QStringLiteral("--screen"), QStringLiteral("nowhere") },
             QStringList { QStringLiteral("--idiom"), QStringLiteral("watch") } }) {
        const auto result = testsupport::runProcess(orvio(), arguments);
        EXPECT_EQ(result.exitCode, 2);
    }
    // Help needs no display.
    EXPECT_TRUE(testsupport::runProcess(orvio(), { QStringLiteral("--help") }).ok);
}
