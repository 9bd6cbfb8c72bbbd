/*
 * Runs a folder photo store on real files: a test writes pictures into a folder, puts a
 * KRAssetsLibrary over the store and reads albums, then their photos, then images and thumbnails.
 * Two kinds of time are at work. Reads run on a manual scheduler and move on only when the test
 * advances it, while the folder watcher's events and background thumbnails come by themselves and
 * have to be waited for. Notices pass through the shared default NotificationCenter, so an
 * observer that captures a test's local counters has to be removed before those counters go out of
 * scope.
 */
#include "platform/photos/FolderPhotoLibrary.h"
#include "Sources/Controllers/ContentSources/Photos/KRAssetsLibrary.h"

#include "OversizedImages.h"
#include "TestSupport.h"

#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRandomGenerator>
#include <QtCore/QUuid>
#include <QtGui/QPainter>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture whose quadrants have four colours, so that every turn and mirror shows.
QImage folderQuadrantPicture()
{
    // The sides differ so that a quarter turn shows in the size as well as in the colours. The
    // four rectangles cover the whole image, whose pixels start out uninitialised.
    QImage image(80, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 40, 20, Qt::red);
    painter.fillRect(40, 0, 40, 20, Qt::green);
    painter.fillRect(0, 20, 40, 20, Qt::blue);
    painter.fillRect(40, 20, 40, 20, Qt::yellow);
    return image;
}

bool folderSetExif(const QString &path, const QStringList &commands)
{
    // Every command becomes an argument of its own behind -M, as in "-Mset Exif.Image.Orientation
    // Short 6", and the file to change in place comes last.
    QStringList arguments;
    for (const QString &command : commands)
        arguments << QStringLiteral("-M") + command;
    return testsupport::runProcess(QStringLiteral("exiv2"), arguments << path).ok;
}

bool folderColorsClose(QRgb a, QRgb b)
{
    // JPEG shifts colours a little, hence the margin of 40 per channel. It cannot confuse two
    // quadrants: any two of the four colours differ by 255 in at least one channel, as red and
    // yellow do in green.
    return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
}

// The superuser reads every file whatever its permissions: for its span the process runs as the
// unprivileged user instead, keeping the saved ID to come back. Nothing changes for another user.
class FolderUnprivilegedScope
{
public:
    // Serves as user ID and as group ID alike.
    static constexpr uid_t Nobody = 65534;

    FolderUnprivilegedScope()
    {
        // For an ordinary user both flags stay false, so the destructor changes nothing and
        // isRefused() is false.
        if (::geteuid() != 0)
            return;
        // The group goes first, because once the user ID is dropped the process may no longer take
        // on another group. The third argument leaves 0 as the saved ID, without which there would
        // be no way back.
        m_dropped = ::setresgid(Nobody, Nobody, 0) == 0 && ::setresuid(Nobody, Nobody, 0) == 0;
        m_refused = !m_dropped;
    }
    ~FolderUnprivilegedScope()
    {
        // A refusal is undone too: the group may have changed before the user call failed.
        if (m_dropped || m_refused) {
            // The saved ID 0 permits this call, and with the superuser's rights back the group
            // call is permitted as well. The results are kept in variables only to quiet the
            // warning about ignoring them.
            [[maybe_unused]] const int user = ::setresuid(0, 0, 0);
            [[maybe_unused]] const int group = ::setresgid(0, 0, 0);
        }
    }
    // True only when the superuser tried to drop its rights and a call failed; the test then has
    // to skip, since it would still read every file.
    bool isRefused() const { return m_refused; }

private:
    bool m_dropped = false;
    bool m_refused = false;
};

// Gives a test its picture folder and the manual clock. Both outlive the test body, so the
// libraries a test creates locally are gone before the clock is.
class FolderPhotoLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here keeps the test body from running, so no test works with a root that is still
        // empty.
        if (!testsupport::haveProgram(QStringLiteral("exiv2")) || !testsupport::haveProgram(QStringLiteral("convert")))
            GTEST_SKIP() << "exiv2 and ImageMagick make the fixtures";
        root = testsupport::freshFolder(QStringLiteral("pictures"));
    }
    // The albums of the store, enumerated by a model over it.
    QList<KRAssetsGroupPtr> readAlbums(KRAssetsLibrary &library)
    {
        // enumerate() leaves its work on the scheduler; advancing by zero runs what is already due
        // without moving the time, and only then are the groups there to return.
        library.enumerate();
        clock.advance(std::chrono::milliseconds(0));
        return library.groups();
    }
    // Reads the album's photos to the end. A read goes in turns of a few milliseconds of work,
    // each next one on the clock: a machine busy with other tests takes more turns than an idle one.
    static void readPhotos(const KRAssetsGroupPtr &album, platform::ManualScheduler &scheduler)
    {
        // The scheduler is a parameter because one test installs another in place of the fixture's
        // clock; advancing the wrong one would leave this loop running for ever.
        album->enumerate();
        while (album->isEnumerating())
            scheduler.advance(std::chrono::milliseconds(0));
        // A fatal failure only leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // before they dereference assets().
        ASSERT_TRUE(album->assets());
    }
    QString savePicture(const QString &relative, const QImage &image = folderQuadrantPicture())
    {
        // The relative path may name a folder, which is made on the way: "Holidays/dated.jpg"
        // creates root/Holidays and with it an album.
        const QString path = root + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        // Top quality keeps the colours near those drawn, which the comparison by pixel relies on.
        image.save(path, "JPG", 100);
        return path;
    }

    platform::ScopedManualScheduler clock;
    QString root;
};

} // namespace

// Writes one picture for each of the eight EXIF orientations and compares the library's upright
// image with the one ImageMagick makes from the same file.
TEST_F(FolderPhotoLibraryTest, FullResolutionImageIsUprightAsImageMagickShowsIt)
{
    // The references lie outside root, or they would be listed as photos and the count of 8 would
    // be wrong.
    const QString references = testsupport::freshFolder(QStringLiteral("references"));
    for (int exif = 1; exif <= 8; ++exif) {
        const QString path = savePicture(QStringLiteral("o%1.jpg").arg(exif));
        ASSERT_TRUE(folderSetExif(path, { QStringLiteral("set Exif.Image.Orientation Short %1").arg(exif) }));
        // PNG loses nothing, so the only loss in the comparison is that of the one JPEG both sides
        // decode.
        const QString reference = references + QStringLiteral("/ref%1.png").arg(exif);
        ASSERT_TRUE(
            testsupport::runProcess(QStringLiteral("convert"), { path, QStringLiteral("-auto-orient"), reference }).ok);
    }
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    const auto albums = readAlbums(library);
    ASSERT_EQ(albums.size(), 1);
    ASSERT_NO_FATAL_FAILURE(readPhotos(albums.at(0), clock));
    ASSERT_EQ(albums.at(0)->assets()->size(), 8);
    const QList<KRAssetPtr> photos = *albums.at(0)->assets();
    for (const KRAssetPtr &asset : photos) {
        // The orientation is read back from the file name: "o6.jpg" has its digit at index 1 and
        // gives 6. This way the check does not depend on the order of the photos.
        const int exif = asset->filename().mid(1, 1).toInt();
        SCOPED_TRACE(exif);
        EXPECT_EQ(asset->orientation(), platform::photoOrientationFromExif(exif));
        const QImage upright = asset->fullResolutionImage();
        const QImage reference(references + QStringLiteral("/ref%1.png").arg(exif));
        // Has to be fatal: with differing sizes the points below could lie outside the reference.
        ASSERT_EQ(upright.size(), reference.size());
        // The points are the quadrants' centres, away from the edges where JPEG mixes neighbouring
        // colours. For a 40 x 80 result they are (10,20), (30,20), (10,60) and (30,60).
        const int w = upright.width(), h = upright.height();
        for (const QPoint &point :
            { QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4), QPoint(3 * w / 4, 3 * h / 4) })
            EXPECT_TRUE(folderColorsClose(upright.pixel(point), reference.pixel(point)))
                << point.x() << "," << point.y();
        // The stored size (80 x 40) turned as the image is.
        EXPECT_EQ(asset->dimensions(), QSizeF(upright.size()));
        // Orientations 5 to 8 include a quarter turn, which swaps the sides. The literal sizes
        // catch an image and dimensions that agree with each other but are both wrong.
        EXPECT_EQ(asset->dimensions(), exif >= 5 ? QSizeF(40, 80) : QSizeF(80, 40));
    }
}

// One picture carries EXIF and one does not, which shows both where the values come from and what
// stands in for them.
TEST_F(FolderPhotoLibraryTest, AlbumsDatesAndResolutionComeFromTheFolderAndItsExif)
{
    const QString dated = savePicture(QStringLiteral("Holidays/dated.jpg"));
    // The two resolutions differ so that swapped axes would show. In EXIF a resolution unit of 2
    // means inches, so 300 and 150 are DPI values as they stand.
    ASSERT_TRUE(folderSetExif(dated,
        { QStringLiteral("set Exif.Photo.DateTimeOriginal Ascii 2020:05:06 07:08:09"),
            QStringLiteral("set Exif.Image.XResolution Rational 300/1"),
            QStringLiteral("set Exif.Image.YResolution Rational 150/1"),
            QStringLiteral("set Exif.Image.ResolutionUnit Short 2") }));
    savePicture(QStringLiteral("Holidays/plain.jpg"));
    savePicture(QStringLiteral("top.jpg"));
    // Neither a folder without pictures nor a hidden one may become an album, so only the top
    // folder and Holidays make up the two expected below.
    QDir(root).mkpath(QStringLiteral("Empty"));
    QDir(root).mkpath(QStringLiteral(".hidden"));
    savePicture(QStringLiteral(".hidden/secret.jpg"));

    platform::FolderPhotoLibrary store(root);
    EXPECT_EQ(store.authorizationStatus(), platform::PhotoAuthorizationStatus::Authorized);
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    const auto albums = readAlbums(library);
    ASSERT_EQ(albums.size(), 2);
    // The pictures directly in the root form the saved-photos group, which comes before the named
    // folders.
    EXPECT_EQ(albums.at(0)->type(), unsigned(platform::PhotoGroupSavedPhotos));
    EXPECT_EQ(albums.at(1)->name(), QStringLiteral("Holidays"));
    EXPECT_EQ(albums.at(1)->persistentID(), QStringLiteral("Holidays"));
    // Set before the photos are read, because the indexes below rely on it: with 0 they follow the
    // file names, dated.jpg before plain.jpg.
    albums.at(1)->setAssetsOrdering(0);
    ASSERT_NO_FATAL_FAILURE(readPhotos(albums.at(1), clock));
    const KRAssetPtr first = albums.at(1)->assets()->at(0);
    EXPECT_EQ(first->filename(), QStringLiteral("dated.jpg"));
    // The EXIF text names no time zone and is taken as local time, which is what this QDateTime
    // constructor assumes.
    EXPECT_EQ(first->creationDate(), QDateTime(QDate(2020, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(first->DPI(), QSizeF(300, 150));
    EXPECT_EQ(first->identifier(), QUrl::fromLocalFile(root + QStringLiteral("/Holidays/dated.jpg")).toString());
    EXPECT_EQ(first->UTI(), QStringLiteral("public.jpeg"));
    const KRAssetPtr plain = albums.at(1)->assets()->at(1);
    // Without a date in its EXIF the photo takes the file's time of modification, and its
    // resolution stays the invalid default QSizeF instead of an assumed value.
    EXPECT_EQ(plain->creationDate(), QFileInfo(root + QStringLiteral("/Holidays/plain.jpg")).lastModified());
    EXPECT_EQ(plain->DPI(), QSizeF());
    EXPECT_FALSE(plain->thumbnail().isNull());
    EXPECT_LE(plain->thumbnail().width(), 150);
}

// A folder that does not exist still counts as authorized; only one that exists and cannot be read
// is denied.
TEST_F(FolderPhotoLibraryTest, UnreadableFolderIsRefusedAndMissingOneIsEmpty)
{
    platform::FolderPhotoLibrary missing(root + QStringLiteral("/none"));
    EXPECT_EQ(missing.authorizationStatus(), platform::PhotoAuthorizationStatus::Authorized);
    QFile::setPermissions(root, QFileDevice::WriteOwner);
    platform::FolderPhotoLibrary refused(root);
    // The superuser can read the folder in spite of its permissions, so the refusal is expected
    // only where the folder really is unreadable.
    const bool unreadable = !QFileInfo(root).isReadable();
    if (unreadable) {
        EXPECT_EQ(refused.authorizationStatus(), platform::PhotoAuthorizationStatus::Denied);
    }
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    readAlbums(library);
    if (unreadable) {
        EXPECT_EQ(library.authorizationStatus(), 1);
    }
    // Gives the folder back its permissions so that it can be listed and cleared again. The checks
    // above are EXPECTs, which do not return early, so a failed one still gets here.
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Eight files copied in and a new folder must cost one further enumeration, not one per file.
TEST_F(FolderPhotoLibraryTest, PicturesCopiedInGiveOneEnumeration)
{
    savePicture(QStringLiteral("first.jpg"));
    auto store = std::make_shared<platform::FolderPhotoLibrary>(root);
    KRAssetsLibrary library(store);
    struct StartCounter : KRAssetsLibraryDelegate
    {
        void assetsLibraryDidStartEnumeration(KRAssetsLibrary *) override { ++starts; }
        int starts = 0;
    } counter;
    // Added before the first enumeration so that it is counted as well.
    library.addDelegate(&counter);
    library.enumerateAutomatically();
    clock.advance(std::chrono::milliseconds(0));
    ASSERT_EQ(library.groups().size(), 1);

    // A folder of pictures and more pictures at the top, copied in one after the other.
    for (int i = 0; i < 5; ++i)
        savePicture(QStringLiteral("Trip/p%1.jpg").arg(i));
    for (int i = 0; i < 3; ++i)
        savePicture(QStringLiteral("more%1.jpg").arg(i));
    // The watcher's events arrive on the event loop; the clock stands still meanwhile.
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    // The order matters: the quiet time passes first, then the posted events it gave rise to are
    // delivered, and the last advance runs the enumeration those have scheduled.
    clock.advance(platform::FolderPhotoLibrary::DefaultCoalescingDelay);
    QCoreApplication::sendPostedEvents();
    clock.advance(std::chrono::milliseconds(0));
    // One start for the first reading and one for all the copies together.
    EXPECT_EQ(counter.starts, 2);
    // A folder that appears later has to be watched as well, or changes inside it would go
    // unnoticed.
    EXPECT_TRUE(store->watchedFolders().contains(root + QStringLiteral("/Trip")));
    ASSERT_EQ(library.groups().size(), 2);
    // One picture from the start, five in Trip and three more at the top.
    EXPECT_EQ(library.numberOfAssets(), 9);
    // The counter is declared after the library and destroyed before it, so the library must not
    // be left with its address.
    library.removeDelegate(&counter);
}

TEST_F(FolderPhotoLibraryTest, SlowThumbnailIsMadeInTheBackgroundAndAnnounced)
{
    // A large PNG decodes whole, which the interface must not wait for; a JPEG decodes small at once.
    QImage large(2400, 1600, QImage::Format_RGB32);
    large.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so the drawing is finished before
    // the image is saved.
    QPainter(&large).fillRect(0, 0, 2400, 800, Qt::red);
    ASSERT_TRUE(large.save(root + QStringLiteral("/wide.png"), "PNG"));
    savePicture(QStringLiteral("small.jpg"));
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    struct StartCounter : KRAssetsLibraryDelegate
    {
        void assetsLibraryDidStartEnumeration(KRAssetsLibrary *) override { ++starts; }
        int starts = 0;
    } counter;
    library.addDelegate(&counter);
    library.enumerateAutomatically();
    clock.advance(std::chrono::milliseconds(0));
    const auto albums = library.groups();
    ASSERT_EQ(albums.size(), 1);
    ASSERT_NO_FATAL_FAILURE(readPhotos(albums.at(0), clock));
    const QList<KRAssetPtr> photos = *albums.at(0)->assets();
    KRAssetPtr big, small;
    for (const KRAssetPtr &asset : photos)
        (asset->filename() == QStringLiteral("wide.png") ? big : small) = asset;
    ASSERT_TRUE(big && small);
    int changes = 0;
    int ready = 0;
    auto &center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::PhotoLibrary::ChangedNotification, [&](const platform::Notification &) { ++changes; });
    center.addObserver(
        this, platform::PhotoLibrary::ThumbnailsReadyNotification, [&](const platform::Notification &) { ++ready; });

    EXPECT_FALSE(small->thumbnail().isNull());
    // An empty image here means "not yet": the call itself orders the thumbnail, and the notice
    // waited for below tells when asking again pays.
    EXPECT_TRUE(big->thumbnail().isNull());
    EXPECT_TRUE(albums.at(0)->thumbnail().isNull()) << "the poster is the last picture by name, the large one";
    EXPECT_TRUE(testsupport::waitUntil([&] { return ready > 0; }));
    const QImage thumbnail = big->thumbnail();
    // 2400 x 1600 fitted to a width of 150 is a scale of 1/16, which gives a height of 100. Row 20
    // then lies in the red half and row 80 in the blue one.
    ASSERT_EQ(thumbnail.size(), QSize(150, 100));
    EXPECT_EQ(thumbnail.pixelColor(75, 20), QColor(Qt::red));
    EXPECT_EQ(thumbnail.pixelColor(75, 80), QColor(Qt::blue));
    EXPECT_EQ(albums.at(0)->thumbnail().size(), QSize(150, 100));
    // The photo and the album's poster both asked for this picture, yet it is announced once.
    EXPECT_EQ(ready, 1);
    // A thumbnail made is no change of the store: the albums are not read again.
    QCoreApplication::sendPostedEvents();
    // Gives a re-read scheduled by mistake the chance to run, without which the two checks below
    // would prove nothing.
    clock.advance(std::chrono::milliseconds(0));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(counter.starts, 1);
    center.removeObserver(this);
    library.removeDelegate(&counter);
}

// A file of some size is made in the background without being opened first, whatever its pixels;
// a small one of the same pixels is made at once.
TEST_F(FolderPhotoLibraryTest, LargeFileOfFewPixelsIsMadeInTheBackground)
{
    QImage noise(180, 180, QImage::Format_RGB32);
    // The fixed seed makes the same picture in every run. Noise hardly compresses: 180 x 180
    // pixels of 3 bytes are 97200 bytes, so the PNG stays above the 65536 checked below.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000u);
    ASSERT_TRUE(noise.save(root + QStringLiteral("/noise.png"), "PNG"));
    ASSERT_GE(QFileInfo(root + QStringLiteral("/noise.png")).size(), 64 * 1024);
    // The same image in one flat colour keeps the pixel count and shrinks the file, so file size
    // is the only thing that can explain the different treatment.
    noise.fill(Qt::green);
    ASSERT_TRUE(noise.save(root + QStringLiteral("/plain.png"), "PNG"));
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    const auto albums = readAlbums(library);
    ASSERT_EQ(albums.size(), 1);
    ASSERT_NO_FATAL_FAILURE(readPhotos(albums.at(0), clock));
    KRAssetPtr large, plain;
    const auto assets = albums.at(0)->assets().value_or(QList<KRAssetPtr>());
    for (const KRAssetPtr &asset : assets)
        (asset->filename() == QStringLiteral("noise.png") ? large : plain) = asset;
    ASSERT_TRUE(large && plain);
    int ready = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::PhotoLibrary::ThumbnailsReadyNotification, [&](const platform::Notification &) { ++ready; });
    EXPECT_EQ(plain->thumbnail().size(), QSize(150, 150));
    EXPECT_TRUE(large->thumbnail().isNull());
    EXPECT_TRUE(testsupport::waitUntil([&] { return ready > 0; }));
    EXPECT_EQ(large->thumbnail().size(), QSize(150, 150));
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// More slow thumbnails asked for than the store keeps waiting (a fast scroll): the oldest requests
// are dropped, and each comes when it is asked for again after a notice.
TEST_F(FolderPhotoLibraryTest, ThumbnailsAskedForAgainAfterAFastScrollAllCome)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    constexpr int Count = 130;
    for (int i = 0; i < Count; ++i) {
        // The hues run from 0 to 258, within the 359 that fromHsv accepts, and no two pictures
        // share one.
        picture.fill(QColor::fromHsv(i * 2, 255, 255));
        // The number is padded to three digits so that the order by name is the order by number:
        // index 7 is p007.png.
        ASSERT_TRUE(picture.save(root + QStringLiteral("/p%1.png").arg(i, 3, 10, QLatin1Char('0')), "PNG"));
    }
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    const auto albums = readAlbums(library);
    ASSERT_EQ(albums.size(), 1);
    albums.at(0)->setAssetsOrdering(0);
    ASSERT_NO_FATAL_FAILURE(readPhotos(albums.at(0), clock));
    const QList<KRAssetPtr> photos = *albums.at(0)->assets();
    ASSERT_EQ(photos.size(), Count);
    int ready = 0;
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::PhotoLibrary::ThumbnailsReadyNotification, [&](const platform::Notification &) { ++ready; });
    for (const KRAssetPtr &photo : photos)
        EXPECT_TRUE(photo->thumbnail().isNull());
    // As a screen does: after each notice, what is still missing is asked for again.
    int seen = 0;
    // Counting is also asking, since thumbnail() orders again what is missing. The loop must
    // therefore go through all photos; stopping at the first gap would leave the later ones
    // without a new request.
    const auto missing = [&] {
        int count = 0;
        for (const KRAssetPtr &photo : photos)
            count += photo->thumbnail().isNull() ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(testsupport::waitUntil([&] {
        // Asks again only after a new notice, not at every poll. The mark is set before asking, so
        // a notice that comes during the round leads to another one.
        if (ready == seen)
            return false;
        seen = ready;
        return missing() == 0;
    }));
    // Picture 7 was filled with hue 14, so this shows that thumbnails reach their own photos even
    // after dropped requests.
    EXPECT_EQ(photos.at(7)->thumbnail().pixel(10, 10), QColor::fromHsv(14, 255, 255).rgb());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Pictures that declare far more pixels than they hold are refused whole and as thumbnails, and no
// decoder is asked to allocate them.
TEST_F(FolderPhotoLibraryTest, PicturesDeclaringHugeImagesAreNeverDecoded)
{
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(root + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // A negative height in a BMP means rows stored from the top down, so a size check has to use
    // its absolute value: 1000 x 100000 is 100 million pixels. The PNG declares 3.6 billion.
    ASSERT_TRUE(write(QStringLiteral("top-down.bmp"), testsupport::bitmapDeclaring(1000, -100000, 16)));
    ASSERT_TRUE(write(QStringLiteral("huge.png"), testsupport::pngDeclaring(60000, 60000)));
    savePicture(QStringLiteral("small.jpg"));
    // Set up before the library so that it covers the listing as well as the decoding.
    testsupport::LargeImageAllocationWatch watch;
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    const auto albums = readAlbums(library);
    ASSERT_EQ(albums.size(), 1);
    ASSERT_NO_FATAL_FAILURE(readPhotos(albums.at(0), clock));
    // Makes sure that both pictures were listed; with an empty album the loop would pass without
    // checking anything.
    int checked = 0;
    const auto assets = albums.at(0)->assets().value_or(QList<KRAssetPtr>());
    for (const KRAssetPtr &asset : assets) {
        SCOPED_TRACE(asset->filename().toStdString());
        if (asset->filename() == QStringLiteral("small.jpg")) {
            EXPECT_FALSE(asset->fullResolutionImage().isNull());
            continue;
        }
        ++checked;
        EXPECT_TRUE(asset->fullResolutionImage().isNull());
        EXPECT_TRUE(asset->thumbnail().isNull());
    }
    EXPECT_EQ(checked, 2);
    // Zero tells a picture turned down by its declared size from one where a decoder asked for the
    // memory and was refused.
    EXPECT_EQ(watch.refusedAllocations(), 0);
}

TEST_F(FolderPhotoLibraryTest, AlbumCountFollowsPicturesAddedAndRemovedRightAway)
{
    savePicture(QStringLiteral("Holidays/one.jpg"));
    savePicture(QStringLiteral("Holidays/two.jpg"));
    KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(root));
    const auto albums = readAlbums(library);
    ASSERT_EQ(albums.size(), 1);
    const KRAssetsGroupPtr album = albums.at(0);
    EXPECT_EQ(album->numberOfAssets(), 2);
    // Asked again and again while nothing changed, and at once after each change.
    EXPECT_EQ(album->numberOfAssets(), 2);
    savePicture(QStringLiteral("Holidays/three.jpg"));
    // Neither the clock nor the event loop has run since the file was written, so the count cannot
    // depend on the watcher's notice.
    EXPECT_EQ(album->numberOfAssets(), 3);
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/Holidays/one.jpg")));
    EXPECT_EQ(album->numberOfAssets(), 2);
    album->setAssetsOrdering(0);
    ASSERT_NO_FATAL_FAILURE(readPhotos(album, clock));
    ASSERT_EQ(album->assets()->size(), 2);
    // By name three.jpg comes before two.jpg, although it was written later.
    EXPECT_EQ(album->assets()->at(0)->filename(), QStringLiteral("three.jpg"));
}

// A photo's permissions change without its folder's times: the listing kept for the folder is
// dropped on the watcher's notice, so the re-read that the notice brings lists what can be read.
TEST_F(FolderPhotoLibraryTest, PhotoWhosePermissionsChangeIsListedAsItCanBeReadAfterTheNotice)
{
    // As the superuser the pictures go where the unprivileged user may reach them: the shared
    // temporary folder (the build tree may sit in a folder only its owner can enter).
    const bool superuser = ::geteuid() == 0;
    const QString pictures = superuser
        ? QStringLiteral("/tmp/photo-permissions-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
        : root;
    ASSERT_TRUE(QDir().mkpath(pictures));
    if (superuser) {
        // The mode mkpath gives depends on the umask; 0755 lets the unprivileged user enter and
        // list the folder.
        ASSERT_EQ(::chmod(QFile::encodeName(pictures).constData(), 0755), 0);
    }
    // Declared before the unprivileged scope and so destroyed after it: the folder is removed once
    // the superuser's rights are back, also when the test skips or fails.
    const struct Cleanup
    {
        QString folder;
        bool remove;
        ~Cleanup()
        {
            if (remove)
                QDir(folder).removeRecursively();
        }
    } cleanup { pictures, superuser };
    QStringList files;
    for (const char *name : { "one.jpg", "two.jpg" }) {
        files << pictures + QLatin1Char('/') + QLatin1String(name);
        ASSERT_TRUE(folderQuadrantPicture().save(files.constLast(), "JPG"));
    }
    if (superuser) {
        // Only a file's owner or the superuser may change its permissions, and the steps below do
        // so as the unprivileged user. Ownership therefore has to pass on before the rights are
        // dropped.
        const QStringList owned = QStringList(files) << pictures;
        for (const QString &path : owned)
            ASSERT_EQ(::chown(QFile::encodeName(path).constData(), FolderUnprivilegedScope::Nobody,
                          FolderUnprivilegedScope::Nobody),
                0);
    }
    const FolderUnprivilegedScope unprivileged;
    if (unprivileged.isRefused())
        GTEST_SKIP() << "the superuser could not run as the unprivileged user";
    // access() judges by the real user ID, which the scope has changed along with the effective
    // one.
    if (::access(QFile::encodeName(pictures).constData(), R_OK | X_OK) != 0)
        GTEST_SKIP() << "the unprivileged user cannot reach " << pictures.toStdString();
    // Time well after the files were written: the folder is settled and its listing is kept.
    platform::ManualScheduler later(QDateTime::currentDateTimeUtc().addSecs(60));
    platform::Scheduler::install(&later);
    // Puts the fixture's clock back before the local scheduler is destroyed, and removes the
    // observer whose lambda refers to a local counter, even when an ASSERT leaves the test early.
    const struct Restore
    {
        void *observer;
        platform::Scheduler *scheduler;
        ~Restore()
        {
            platform::NotificationCenter::defaultCenter().removeObserver(observer);
            platform::Scheduler::install(scheduler);
        }
    } restore { this, &clock };
    int changes = 0;
    {
        KRAssetsLibrary library(std::make_shared<platform::FolderPhotoLibrary>(pictures));
        library.enumerateAutomatically();
        later.advance(std::chrono::milliseconds(0));
        ASSERT_EQ(library.groups().size(), 1);
        const KRAssetsGroupPtr album = library.groups().at(0);
        EXPECT_EQ(album->numberOfAssets(), 2);
        EXPECT_EQ(album->numberOfAssets(), 2);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, platform::PhotoLibrary::ChangedNotification, [&](const platform::Notification &) { ++changes; });
        const struct
        {
            QFileDevice::Permissions permissions;
            // Without read permission for its owner two.jpg drops out and one photo is left; with
            // it the count returns to two.
            int listed;
        } steps[] = { { QFileDevice::WriteOwner, 1 },
            { QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, 2 } };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.listed);
            // Reset so that the wait ends on this step's notice and not on the one before.
            changes = 0;
            ASSERT_TRUE(QFile::setPermissions(files.at(1), step.permissions));
            // The watcher's notice arrives on the event loop and is announced after the quiet time.
            ASSERT_TRUE(testsupport::waitUntil([&] {
                // Advanced at every poll, because the quiet time starts only when the watcher's
                // event arrives, at a moment the test cannot know; a single advance could come too
                // early.
                later.advance(platform::FolderPhotoLibrary::DefaultCoalescingDelay);
                return changes > 0;
            }));
            QCoreApplication::sendPostedEvents();
            later.advance(std::chrono::milliseconds(0));
            EXPECT_EQ(album->numberOfAssets(), step.listed);
            // The installed scheduler is the local one here, so the read has to be driven by it
            // and not by the fixture's clock.
            ASSERT_NO_FATAL_FAILURE(readPhotos(album, later));
            EXPECT_EQ(album->assets()->size(), step.listed);
            EXPECT_EQ(library.numberOfAssets(), step.listed);
        }
    }
}
