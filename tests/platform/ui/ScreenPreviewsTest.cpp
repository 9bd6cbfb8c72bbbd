#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

QString orvioScreens()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/orvio-screens");
}

// Name and library of each preview, as --list prints them; the names of tablet-only ones (marked
// "tablet") go to tabletOnly when given.
QList<QPair<QString, QString>> listedPreviews(QSet<QString> *tabletOnly = nullptr)
{
    const auto listed = testsupport::runProcess(orvioScreens(), { QStringLiteral("--list") });
    EXPECT_TRUE(listed.ok) << listed.err.toStdString();
    QList<QPair<QString, QString>> previews;
    for (const QByteArray &line : listed.out.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2 || (fields.size() == 3 && fields[2] == "tablet"))
            previews.append({ QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]) });
        if (fields.size() == 3 && tabletOnly)
            tabletOnly->insert(QString::fromUtf8(fields[0]));
    }
    return previews;
}

// What a program of the one screen says when it draws it: the error output that goes with a failure.
std::string drawnAlone(const QString &name, bool tablet)
{
    const QString path
        = QDir(platform::StandardPaths::temporaryDirectory()).filePath(QStringLiteral("preview-alone.png"));
    const auto alone = testsupport::runProcess(orvioScreens(),
        { QStringLiteral("--screenshot"), path, QStringLiteral("--screen"), name, QStringLiteral("--idiom"),
            tablet ? QStringLiteral("tablet") : QStringLiteral("phone") });
    QFile::remove(path);
    return "alone: exit " + std::to_string(alone.exitCode) + ": " + alone.err.toStdString();
}

// Each screen's line of a --screenshot-folder run: its name and how it went.
QHash<QString, QString> drawOutcomes(const QByteArray &out)
{
    QHash<QString, QString> outcomes;
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            outcomes.insert(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]));
    }
    return outcomes;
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
             QStringList {},
             // Drawing several: only known previews, into a folder, and not besides --screenshot.
             QStringList { QStringLiteral("--screenshot-folder"), QStringLiteral("unused"), QStringLiteral("--screen"),
                 QStringLiteral("nowhere") },
             QStringList { QStringLiteral("--screenshot-folder"), QStringLiteral("unused"),
                 QStringLiteral("--screenshot"), QStringLiteral("unused.png") },
             QStringList { QStringLiteral("--screenshot-folder"), QString() } })
        EXPECT_EQ(testsupport::runProcess(orvioScreens(), arguments).exitCode, 2) << arguments.join(' ').toStdString();
}

class ScreenPreviewsTestByIdiom : public testing::TestWithParam<bool>
{
};

// Every registered preview draws offscreen into a picture of the device's size that is not blank.
// One program draws them all in turn, as each would draw alone (DrawsInTurnAsAlone holds it to that).
TEST_P(ScreenPreviewsTestByIdiom, EveryPreviewDraws)
{
    const bool tablet = GetParam();
    const QSize size = tablet ? QSize(1024, 768) : QSize(375, 667);
    const QDir folder(
        testsupport::freshFolder(tablet ? QStringLiteral("previews-tablet") : QStringLiteral("previews-phone")));
    QSet<QString> tabletOnly;
    const auto previews = listedPreviews(&tabletOnly);
    ASSERT_FALSE(previews.isEmpty());
    // The tablet home and the tablet's preview are tablet-only; the what's-new pages live in its home.
    for (const char *name : { "tablet-home", "tablet-preview-pdf", "whats-new", "progress-tablet" })
        EXPECT_TRUE(tabletOnly.contains(QLatin1String(name))) << name;
    // The limit only stops a hang: it is far above what the whole set takes on a loaded machine.
    const auto drawn = testsupport::runProcess(orvioScreens(),
        { QStringLiteral("--screenshot-folder"), folder.path(), QStringLiteral("--idiom"),
            tablet ? QStringLiteral("tablet") : QStringLiteral("phone") },
        {}, 900000);
    const QHash<QString, QString> outcomes = drawOutcomes(drawn.out);
    for (const auto &[name, library] : previews) {
        SCOPED_TRACE((library + QLatin1Char('/') + name).toStdString());
        // Screens are drawn in the listed order: the first without an outcome is the one the program
        // stopped on.
        ASSERT_TRUE(outcomes.contains(name))
            << "stopped while drawing it (exit " << drawn.exitCode << "): " << drawn.err.toStdString();
        const QString outcome = outcomes.value(name);
        // A screen of the tablet only is refused on a phone, never drawn shrunk; every preview shows
        // on a tablet.
        if (!tablet && tabletOnly.contains(name)) {
            EXPECT_EQ(outcome, QStringLiteral("not shown"));
            EXPECT_TRUE(drawn.err.contains(QStringLiteral("\"%1\" does not show on a phone").arg(name).toUtf8()))
                << drawn.err.toStdString();
            continue;
        }
        EXPECT_EQ(outcome, QStringLiteral("drawn")) << drawnAlone(name, tablet);
        const QImage image(folder.filePath(name + QStringLiteral(".png")));
        if (image.isNull()) {
            ADD_FAILURE() << "no picture";
            continue;
        }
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
    EXPECT_TRUE(drawn.ok) << drawn.err.toStdString();
    EXPECT_EQ(outcomes.size(), previews.size()) << drawn.out.toStdString();
    QDir(folder).removeRecursively();
}

// Drawn in turn by one program, screens come out pixel for pixel as each program of one screen
// draws them: what a screen leaves behind (printers registered, a job queued, a position, a
// setting) does not show on the screens after it.
TEST(ScreenPreviewsTest, DrawsInTurnAsAlone)
{
    // Each after one that changes what the program holds and that it shows; screens with a running
    // activity indicator or the clock (job-home-strip, job-history, widgets) differ between two
    // one-screen runs already and are not here.
    // The photos grid (an album sorted by the files' dates) and the social albums (covers loaded on
    // threads of their own while the albums' photos are listed) draw alike every time too.
    const QStringList screens { QStringLiteral("printers-screen"), QStringLiteral("photos-grid"),
        QStringLiteral("facebook-albums"), QStringLiteral("print-locations-list"),
        QStringLiteral("printers-list") };
    const QDir folder(testsupport::freshFolder(QStringLiteral("previews-in-turn")));
    QStringList arguments { QStringLiteral("--screenshot-folder"), folder.path() };
    for (const QString &screen : screens)
        arguments << QStringLiteral("--screen") << screen;
    const auto inTurn = testsupport::runProcess(orvioScreens(), arguments, {}, 300000);
    ASSERT_TRUE(inTurn.ok) << inTurn.err.toStdString();
    for (const QString &screen : screens) {
        SCOPED_TRACE(screen.toStdString());
        const QString alonePath = folder.filePath(QStringLiteral("alone.png"));
        const auto alone = testsupport::runProcess(
            orvioScreens(), { QStringLiteral("--screenshot"), alonePath, QStringLiteral("--screen"), screen });
        ASSERT_TRUE(alone.ok) << alone.err.toStdString();
        const QImage expected(alonePath);
        const QImage drawn(folder.filePath(screen + QStringLiteral(".png")));
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(drawn.size(), expected.size());
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (drawn.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
    }
    QDir(folder).removeRecursively();
}

INSTANTIATE_TEST_SUITE_P(Idioms, ScreenPreviewsTestByIdiom, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Tablet" : "Phone"; });
