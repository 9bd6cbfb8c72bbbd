#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

QString orvioScreens()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-screens");
}

// Name and library of each preview, as --list prints them.
QList<QPair<QString, QString>> listedPreviews()
{
    const auto listed = testsupport::runProcess(orvioScreens(), { QStringLiteral("--list") });
    EXPECT_TRUE(listed.ok) << listed.err.toStdString();
    QList<QPair<QString, QString>> previews;
    for (const QByteArray &line : listed.out.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            previews.append({ QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]) });
    }
    return previews;
}

} // namespace

TEST(ScreenPreviewsTest, ListsEachPreviewOnceWithItsLibrary)
{
    const auto previews = listedPreviews();
    ASSERT_GT(previews.size(), 100);
    QSet<QString> names;
    QSet<QString> libraries;
    for (const auto &[name, library] : previews) {
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
        libraries.insert(library);
    }
    EXPECT_GE(libraries.size(), 15);
    // A later library shows an earlier one's screen over its own services.
    EXPECT_TRUE(previews.contains({ QStringLiteral("print-locations-list"), QStringLiteral("printlocations") }));
    // The application's own start states are not previews.
    EXPECT_FALSE(names.contains(QStringLiteral("home")));

    for (const QStringList &arguments : { QStringList { QStringLiteral("--screen"), QStringLiteral("nowhere") },
             QStringList { QStringLiteral("--screen"), QStringLiteral("printers"), QStringLiteral("--idiom"),
                 QStringLiteral("watch") },
             QStringList {} })
        EXPECT_EQ(testsupport::runProcess(orvioScreens(), arguments).exitCode, 2) << arguments.join(' ').toStdString();
}

class ScreenPreviewsTestByIdiom : public testing::TestWithParam<bool>
{
};

// Every registered preview draws offscreen into a picture of the device's size that is not blank.
TEST_P(ScreenPreviewsTestByIdiom, EveryPreviewDraws)
{
    const bool tablet = GetParam();
    const QSize size = tablet ? QSize(1024, 768) : QSize(375, 667);
    const QString path
        = QDir(platform::StandardPaths::temporaryDirectory())
              .filePath(tablet ? QStringLiteral("preview-tablet.png") : QStringLiteral("preview-phone.png"));
    const auto previews = listedPreviews();
    ASSERT_FALSE(previews.isEmpty());
    for (const auto &[name, library] : previews) {
        SCOPED_TRACE((library + QLatin1Char('/') + name).toStdString());
        QFile::remove(path);
        const auto result = testsupport::runProcess(orvioScreens(),
            { QStringLiteral("--screenshot"), path, QStringLiteral("--screen"), name, QStringLiteral("--idiom"),
                tablet ? QStringLiteral("tablet") : QStringLiteral("phone") });
        // A screen of the tablet only says so on a phone; every preview shows on a tablet.
        if (!tablet && result.exitCode == 3 && name.startsWith(QLatin1String("tablet-"))) {
            EXPECT_TRUE(result.err.contains("does not show on a phone")) << result.err.toStdString();
            continue;
        }
        ASSERT_TRUE(result.ok) << result.err.toStdString();
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        // The device's screen, upright or turned (the tablet home turns it); a tablet's screen may
        // hold itself as a tablet's on any idiom.
        QList<QSize> screens { size, size.transposed() };
        if (name.startsWith(QLatin1String("tablet-")))
            screens << QSize(1024, 768) << QSize(768, 1024);
        EXPECT_TRUE(screens.contains(image.size())) << image.width() << "x" << image.height();
        // Bars, rows and text make many colours; a blank or single-colour window makes few.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 20);
    }
    QFile::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Idioms, ScreenPreviewsTestByIdiom, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Tablet" : "Phone"; });
