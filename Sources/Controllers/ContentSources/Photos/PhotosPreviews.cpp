/*
 * Renders two photo screens from generated pictures, so they look the same on each run and need no
 * real photo library. registerPhotosPreviews() adds the names and the show function to the
 * registry. showPhotosScreen() writes the pictures, points the photo library at them and installs
 * a manual clock, and only then creates the content source. For the grid it goes on to drive the
 * controllers as taps would, letting the screen settle after each stage.
 */
#include "PhotosPreviews.h"
#include "Sources/Controllers/ContentSources/Photos/KRPhotosContentSource.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/StandardPaths.h"
#include "platform/photos/FolderPhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Window.h"
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QPainter>

namespace demo {

using namespace platform::ui;

namespace {

// A pictures folder of drawn photos: some at the top, two albums.
QString makeDemoPicturesFolder()
{
    const QString demo = demoFolder(QStringLiteral("photos-demo"), true);
    const QString root = demo + QStringLiteral("/Pictures");
    const struct
    {
        const char *folder;
        int count;
        QColor sky;
    } albums[] = { { "", 7, QColor(120, 180, 230) }, { "Holidays", 9, QColor(250, 190, 120) },
        { "Garden", 5, QColor(150, 210, 150) } };
    const QDateTime taken(QDate(2026, 4, 18), QTime(9, 0), Qt::UTC);
    int seed = 0;
    for (const auto &album : albums) {
        // An empty folder name puts the photos straight into the root, outside the two albums.
        const QString folder = root + (album.folder[0] ? QStringLiteral("/") + QLatin1String(album.folder) : QString());
        QDir().mkpath(folder);
        // The seed runs on across the albums, so file names do not repeat: 1000 to 1006 at the
        // top, 1007 to 1015 in Holidays and 1016 to 1020 in Garden.
        for (int i = 0; i < album.count; ++i, ++seed) {
            QImage picture(400, 300, QImage::Format_RGB32);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            // Derived from the seed instead of a random number, so each run draws the same
            // picture. The factor lies between 100 and 139; seed 3 gives 100 + 51 % 40 = 111.
            painter.fillRect(picture.rect(), album.sky.lighter(100 + (seed * 17) % 40));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 230, 90));
            painter.drawEllipse(QPointF(60 + (seed * 53) % 280, 70), 30, 30);
            painter.setBrush(QColor::fromHsv((seed * 37) % 360, 120, 140));
            // The top edge varies from 190 to 229, and with a height of 120 the block still
            // reaches past the bottom edge at 300.
            painter.drawRect(0, 190 + (seed * 13) % 40, 400, 120);
            painter.end();
            const QString path = folder + QStringLiteral("/IMG_%1.jpg").arg(1000 + seed, 4, 10, QLatin1Char('0'));
            picture.save(path, "JPG", 90);
            // An album opens newest first: each photo is taken a minute after the one before, rather
            // than when this run happened to write it (several in the same tick of the clock).
            QFile file(path);
            // The time can only be set on an open file, and ReadWrite opens it without cutting off
            // the JPEG just saved. Seed 20, the last one, gets 09:20 UTC.
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(taken.addSecs(60 * seed), QFileDevice::FileModificationTime);
        }
    }
    return root;
}

} // namespace

QStringList photosScreenNames()
{
    return { QStringLiteral("photos-albums"), QStringLiteral("photos-grid") };
}

bool showPhotosScreen(platform::ui::Window &window, const QString &name)
{
    // An unknown name is turned down before the builder, the library factory or the scheduler is
    // touched.
    if (!photosScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    const QString root = makeDemoPicturesFolder();
    // Has to be set before the source is created, so that the library it opens reads the demo
    // folder.
    platform::PhotoLibrary::setFactory([root] { return std::make_shared<platform::FolderPhotoLibrary>(root); });
    // The store answers on the scheduler: a clock of our own lets the screen settle before the picture.
    static platform::ManualScheduler clock;
    platform::Scheduler::install(&clock);
    // The source goes with the application object, while the notification centre still stands.
    static std::unique_ptr<KRPhotosContentSource> source;
    // On a second call the new source is built before the old one is destroyed. The routine is
    // then registered twice, which is harmless because resetting an empty pointer does nothing.
    source = std::make_unique<KRPhotosContentSource>();
    qAddPostRoutine([] { source.reset(); });
    std::shared_ptr<ViewController> content = source->contentViewController();
    const bool tablet = MPUIBuilder::isTablet();
    showRoot(window, tablet ? content : std::make_shared<KRNavigationController>(content));
    const auto settleDemo = [&window] {
        // Events and timers can set each other off, so they are run in turns: five rounds advance
        // the clock by 2.5 seconds without waiting. Layout comes last, to take in what they
        // changed.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            clock.advance(std::chrono::milliseconds(500));
        }
        window.layoutIfNeeded();
    };
    settleDemo();
    if (name == QLatin1String("photos-grid")) {
        auto list = source->assetsLibraryViewController();
        // Calls the row handler directly, as a tap on the second row would. The grid controller is
        // fetched only after settling, since it comes into being through this selection.
        list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 1 });
        settleDemo();
        auto grid = source->assetsGroupController();
        grid->selectPhotos();
        platform::ui::CollectionView *tiles = grid->collectionView();
        for (int item : { 0, 2, 3 }) {
            // Two calls per tile: the first marks it in the view, the second runs the controller's
            // own handler for a picked photo.
            tiles->selectItemAtIndexPath(platform::ui::IndexPath { 0, item }, false);
            grid->didSelectItemAtIndexPath(tiles, platform::ui::IndexPath { 0, item });
        }
        settleDemo();
    }
    platform::Scheduler::install(nullptr);
    return true;
}

} // namespace demo

void registerPhotosPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("photos"), demo::photosScreenNames(), &demo::showPhotosScreen);
}
