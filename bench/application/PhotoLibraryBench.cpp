// The photo source at a person's scale: a pictures folder of 10,000 camera-sized JPEGs (4032x3024,
// each with its own EXIF original date) in 20 albums, the largest ("Camera") 3,000 of them and the
// other 19 ("Trip 01" ...) sharing the rest. The started application is driven as the roads drive
// it (offscreen, synthesised taps and wheel steps) on a fresh settings folder whose pictures
// folder is the one made:
//   albums      home screen > Photos: time to the first album rows (the first album's name shown)
//   grid        Photos > Camera: time to the grid's first rows, then to their thumbnails
//   scroll      the grid from top to bottom, one wheel step of 120 points every 16 ms (a frame),
//               then the last rows' thumbnails
// For each step the longest time the interface thread went without turning its event loop (the
// roads' watchdog) and the resident memory after it; at the end the peak resident memory (VmHWM).
//
// Usage: build/bin/photo-library-bench [--pictures DIR] [--photos N] [--albums N] [--make-only]
//                                        [--prompt] [--cold]
//   --pictures DIR  the folder to use; made when it does not hold the photos yet (default:
//                   build/bench-photos beside the program's folder). Made once, reused after.
//   --make-only     makes the folder and ends.
//   --prompt        taps as soon as what it taps shows, without the second a person takes to look
//                   (the store's reading ahead has not run yet when the album opens).
//   --cold          the photos' files leave the page cache before the start, as after a reboot.
// ORVIO_BENCH_ANIMATIONS=1 draws the transitions frame by frame.
// Prints one line per figure: "photos: NAME VALUE UNIT". Exit 1 when a step did not come within
// its limit (2 minutes).
#include "ApplicationRoad.h"
#include "BenchFigures.h"
#include "TestSupport.h"
#include "ui/InputSynthesis.h"

#include "Sources/Controllers/ContentSources/Photos/KRAssetViewCell.h"
#include "Sources/Controllers/ContentSources/Photos/KRImageWithCheckmarkView.h"
#include "Sources/shell/KRApplication.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/ProgramRun.h"

#include "platform/UserDefaults.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QtCore/QBuffer>
#include <QtCore/QCommandLineParser>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using platform::ui::View;

namespace {

constexpr int kStepLimitMs = 120000;
const QString kLargestAlbum = QStringLiteral("Camera");

// --- The pictures folder ----------------------------------------------------------------------

// An EXIF segment holding only the original date, "YYYY:MM:DD HH:MM:SS", which starts at
// kDateOffset of the segment.
constexpr int kDateOffset = 4 + 6 + 44;
QByteArray exifSegment(const QDateTime &date)
{
    QByteArray tiff;
    const auto u16 = [&](quint16 v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    tiff.append("II*\0", 4);
    u32(8);
    // The first directory: the pointer to the EXIF one.
    u16(1);
    u16(0x8769);
    u16(4);
    u32(1);
    u32(26);
    u32(0);
    // The EXIF directory: DateTimeOriginal, 20 ASCII bytes at 44.
    u16(1);
    u16(0x9003);
    u16(2);
    u32(20);
    u32(44);
    u32(0);
    tiff.append(date.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1()).append('\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const int length = int(payload.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

// One camera-sized picture, encoded once: a sky and a sea with a sun.
QByteArray cameraJpeg()
{
    QImage picture(4032, 3024, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 1600);
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(1, QColor(230, 150, 80));
    painter.fillRect(0, 0, 4032, 1600, sky);
    painter.fillRect(0, 1600, 4032, 1424, QColor(20, 60, 120));
    painter.setBrush(QColor(250, 220, 120));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(2800, 1300), 300, 300);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return jpeg;
}

// The album of photo i: the first 3,000 in Camera, the rest spread over the trips.
QString albumOf(int i, int photos, int albums)
{
    const int largest = photos * 3 / 10;
    if (i < largest || albums < 2)
        return kLargestAlbum;
    return QStringLiteral("Trip %1").arg(1 + (i - largest) % (albums - 1), 2, 10, QLatin1Char('0'));
}

bool makePictures(const QString &root, int photos, int albums)
{
    const QString marker = root + QStringLiteral("/.made-%1-%2").arg(photos).arg(albums);
    if (QFile::exists(marker))
        return true;
    QDir(root).removeRecursively();
    if (!QDir().mkpath(root))
        return false;
    std::printf("photos: making %d photos in %d albums in %s\n", photos, albums, qPrintable(root));
    std::fflush(stdout);
    const QByteArray jpeg = cameraJpeg();
    const QDateTime first(QDate(2024, 1, 1), QTime(8, 0));
    const QByteArray firstSegment = exifSegment(first);
    // The picture with the segment after its start-of-image marker.
    QByteArray file = jpeg.left(2) + firstSegment + jpeg.mid(2);
    for (int i = 0; i < photos; ++i) {
        const QString album = albumOf(i, photos, albums);
        QDir(root).mkpath(album);
        const QByteArray date
            = first.addSecs(qint64(i) * 3917).toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1();
        file.replace(2 + kDateOffset, date.size(), date);
        QFile out(QStringLiteral("%1/%2/IMG_%3.jpg").arg(root, album).arg(i, 5, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
            return false;
    }
    QFile made(marker);
    return made.open(QIODevice::WriteOnly);
}

// --- What the window shows (as the roads read it) ------------------------------------------------

using road = testsupport::ApplicationRoad;

// The shown view with the text whose centre a tap reaches.
View *findText(platform::ui::Window &window, const QString &text)
{
    const auto views = window.findChildren<View *>();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        View *view = *it;
        if (road::textOf(view) != text || !road::isShown(view))
            continue;
        const QPoint centre = view->mapTo(&window, view->rect().center());
        if (!window.rect().contains(centre))
            continue;
        QWidget *hit = window.childAt(centre);
        if (hit && (hit == view || view->isAncestorOf(hit) || hit->isAncestorOf(view)))
            return view;
    }
    return nullptr;
}

platform::ui::CollectionView *shownGrid(platform::ui::Window &window)
{
    for (auto *grid : window.findChildren<platform::ui::CollectionView *>())
        if (road::isShown(grid) && grid->numberOfItemsInSection(0) > 0 && !grid->visibleCells().empty())
            return grid;
    return nullptr;
}

// Every tile on show has its thumbnail.
bool tilesDrawn(platform::ui::CollectionView *grid)
{
    const auto cells = grid->visibleCells();
    for (auto *cell : cells) {
        auto *tile = qobject_cast<KRAssetViewCell *>(cell);
        if (tile && tile->thumbnailView()->image().isNull())
            return false;
    }
    return !cells.empty();
}

using benchfigures::statusKiB;

void figure(const char *name, double value, const char *unit)
{
    benchfigures::print("photos", name, value, unit);
}

void memoryFigure(const char *name)
{
    benchfigures::printMemory("photos", name);
}

bool fail(const char *what)
{
    std::fprintf(stderr, "photo-library-bench: %s\n", what);
    return false;
}

// A second to look at the screen, as a person does before the next tap; none when prompt.
void look(bool prompt)
{
    if (!prompt)
        testsupport::waitUntil([] { return false; }, 1000);
}

// Leaves the folder's files out of the page cache (those written back to the disk).
void dropFromPageCache(const QString &folder)
{
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const int fd = ::open(QFile::encodeName(files.next()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

bool run(platform::ui::Window &window, bool prompt)
{
    QElapsedTimer clock;
    if (!testsupport::waitUntil([&] { return findText(window, QStringLiteral("Photos")) != nullptr; }, kStepLimitMs))
        return fail("no Photos on the home screen");
    // The home screen settles (its own start-up work) before the first tap, as a person waits.
    look(prompt);
    memoryFigure("memory-home");

    {
        testsupport::StallWatchdog watchdog;
        View *photos = findText(window, QStringLiteral("Photos"));
        clock.start();
        testsupport::tap(window, photos->mapTo(&window, photos->rect().center()));
        if (!testsupport::waitUntil([&] { return findText(window, kLargestAlbum) != nullptr; }, kStepLimitMs))
            return fail("the albums did not show");
        figure("albums-first-rows", clock.elapsed(), "ms");
        look(prompt);
        figure("albums-longest-stall", watchdog.longestMs(), "ms");
        memoryFigure("memory-albums");
    }

    platform::ui::CollectionView *grid = nullptr;
    {
        testsupport::StallWatchdog watchdog;
        View *album = findText(window, kLargestAlbum);
        clock.start();
        testsupport::tap(window, album->mapTo(&window, album->rect().center()));
        if (!testsupport::waitUntil([&] { return (grid = shownGrid(window)) != nullptr; }, kStepLimitMs))
            return fail("the album's grid did not show");
        figure("grid-first-rows", clock.elapsed(), "ms");
        if (!testsupport::waitUntil([&] { return tilesDrawn(grid); }, kStepLimitMs))
            return fail("the grid's first thumbnails did not come");
        figure("grid-first-thumbnails", clock.elapsed(), "ms");
        look(prompt);
        figure("grid-longest-stall", watchdog.longestMs(), "ms");
        memoryFigure("memory-grid");
    }

    {
        const QPointF centre = grid->mapTo(&window, grid->rect().center());
        const auto atBottom
            = [&] { return grid->contentOffset().y() + grid->bounds().height() >= grid->contentSize().height() - 1; };
        int steps = 0;
        QTimer frames;
        frames.setInterval(16);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            if (atBottom())
                return;
            testsupport::wheel(window, centre, -360);
            ++steps;
        });
        testsupport::StallWatchdog watchdog;
        clock.start();
        frames.start();
        if (!testsupport::waitUntil(atBottom, 10 * kStepLimitMs))
            return fail("the grid did not reach its end");
        frames.stop();
        const qint64 scrolled = clock.elapsed();
        figure("scroll-longest-stall", watchdog.longestMs(), "ms");
        figure("scroll-time", scrolled, "ms");
        figure("scroll-steps", steps, "");
        figure("scroll-points", grid->contentSize().height(), "pt");
        if (!testsupport::waitUntil([&] { return tilesDrawn(grid); }, kStepLimitMs))
            return fail("the last thumbnails did not come");
        figure("scroll-last-thumbnails", clock.elapsed() - scrolled, "ms");
        memoryFigure("memory-scrolled");
    }
    figure("memory-peak", statusKiB("VmHWM:") / 1024.0, "MiB");
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings, caches and keyring of a new user, never the user's own.
    const std::unique_ptr<QTemporaryDir> home = ProgramRun::usePrivateHome();
    KRApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption picturesOption(QStringLiteral("pictures"), QStringLiteral("The pictures folder."),
        QStringLiteral("dir"), QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-photos"));
    const QCommandLineOption photosOption(
        QStringLiteral("photos"), QStringLiteral("Photos in all."), QStringLiteral("n"), QStringLiteral("10000"));
    const QCommandLineOption albumsOption(
        QStringLiteral("albums"), QStringLiteral("Albums."), QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption makeOnlyOption(QStringLiteral("make-only"), QStringLiteral("Makes the folder and ends."));
    const QCommandLineOption promptOption(QStringLiteral("prompt"), QStringLiteral("Taps without looking first."));
    const QCommandLineOption coldOption(QStringLiteral("cold"), QStringLiteral("Photos out of the page cache."));
    parser.addOptions({ picturesOption, photosOption, albumsOption, makeOnlyOption, promptOption, coldOption });
    parser.addHelpOption();
    parser.process(app);
    const QString pictures = QDir::cleanPath(QDir().absoluteFilePath(parser.value(picturesOption)));
    const int photos = std::max(1, parser.value(photosOption).toInt());
    const int albums = std::max(1, parser.value(albumsOption).toInt());
    if (!makePictures(pictures, photos, albums)) {
        std::fprintf(stderr, "photo-library-bench: cannot write %s\n", qPrintable(pictures));
        return 1;
    }
    if (parser.isSet(makeOnlyOption))
        return 0;
    if (parser.isSet(coldOption))
        dropFromPageCache(pictures);

    // A phone, set up as the roads set it up (animations at once).
    ProgramRun::setUp(false, true);
    benchfigures::chooseAnimations("photos");
    auto &defaults = platform::UserDefaults::standard();
    defaults.setBool(true, QString::fromLatin1(KRWelcomeScreenController::SkipWelcomeScreensKey));
    defaults.setObject(pictures, platform::PhotoLibrary::RootFolderKey);
    bool ok = false;
    {
        const ProgramRun::Leftovers leftovers;
        KRApplicationMain main;
        main.launch();
        ok = run(*main.window(), parser.isSet(promptOption));
    }
    return ok ? 0 : 1;
}
