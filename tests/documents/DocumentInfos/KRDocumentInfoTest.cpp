#include "documents/DocumentInfos/ImageAttributes.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/DocumentInfos/KRMemoryDocumentInfo.h"
#include "documents/DocumentInfos/KRRemoteFileDocumentInfo.h"
#include "documents/SavedPages/KRHTMLInfo.h"
#include "foundation/StringExtension.h"
#include "platform/RunLoop.h"
#include "platform/StandardPaths.h"
#include "platform/web/WebView.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/raster/TRAKListDocument.h"
#include "Spoolcraft/PrintService/raster/TRAKPrintJob.h"

#include "OversizedImages.h"
#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

// A private folder of the test's own, removed afterwards.
struct ScratchFolder
{
    QString path = QDir(platform::StandardPaths::temporaryDirectory())
                       .filePath(QStringLiteral("doc-tests-") + MPExtension::generateUUID());
    ScratchFolder() { QDir().mkpath(path); }
    ~ScratchFolder() { QDir(path).removeRecursively(); }
    QString file(const QString &name) const { return QDir(path).filePath(name); }
};

void writePDF(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.fillRect(QRect(100, 100, 400, 300), Qt::black);
}

std::shared_ptr<KRFileDocumentInfo> fileInfo(const QString &path, const QString &MIMEType = {})
{
    auto info = std::make_shared<KRFileDocumentInfo>();
    info->setFile(KRFile::fileWithPath(path));
    if (!MIMEType.isEmpty())
        info->setMIMEType(MIMEType);
    return info;
}

} // namespace

TEST(KRDocumentInfoTest, IdentityCopiesAndDefaults)
{
    const auto a = KRDocumentInfo::documentInfo();
    const auto b = KRDocumentInfo::documentInfo();
    EXPECT_EQ(a->ID().size(), 36);
    EXPECT_NE(a->ID(), b->ID());
    a->setProperty(QStringLiteral("x"), QStringLiteral("k"));
    EXPECT_EQ(a->copy()->ID(), a->ID());
    EXPECT_EQ(a->copy()->propertyForKey(QStringLiteral("k")), QStringLiteral("x"));
    EXPECT_EQ(a->imageSelectedArea(), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(a->imageTransform().isIdentity());
    EXPECT_FALSE(a->isValid());

    const auto image = KRDocumentInfo::documentInfoWithUIImage(QImage(4, 3, QImage::Format_RGB32));
    EXPECT_TRUE(image->isValid());
    EXPECT_TRUE(image->isImageDocumentInfo());
    EXPECT_FALSE(image->contentTitle().isEmpty()); // the text of "cImage"
    EXPECT_EQ(image->imageSize(), QSizeF(4, 3));
}

TEST(KRDocumentInfoTest, FileTypeTitleAndMIMEType)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("Quarterly.pdf"));
    writePDF(path);
    const auto info = fileInfo(path);
    EXPECT_TRUE(info->UTI()->isPDFUTI());
    EXPECT_EQ(info->title(), QStringLiteral("Quarterly"));
    EXPECT_TRUE(info->isValid());
    EXPECT_EQ(info->numberOfPages(), 1u);
    info->setMIMEType(QStringLiteral("image/jpeg"));
    EXPECT_TRUE(info->isImageDocumentInfo());
    info->setMIMEType(QString());
    EXPECT_TRUE(info->UTI()->isPDFUTI()); // back to the extension's type
}

// A preview asks a PDF's validity many times while it opens: the file is read once per version.
TEST(KRDocumentInfoTest, PDFFactsAreReadOncePerVersionOfTheFile)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("facts.pdf"));
    auto writePages = [&](int pages) {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        for (int page = 1; page < pages; ++page)
            writer.newPage();
    };
    writePages(2);
    EXPECT_EQ(fileInfo(path)->numberOfPages(), 2u);
    EXPECT_TRUE(fileInfo(path)->isValid());

    // The same bytes count overwritten with junk and the old time put back: the same version to
    // anyone who looks, so the answer is the one read before.
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write(QByteArray(file.size(), 'x'));
    }
    const struct timespec times[2] = { before.st_atim, before.st_mtim };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(fileInfo(path)->numberOfPages(), 2u);
    EXPECT_FALSE(fileInfo(path)->isEncrypted());

    // A new version is read again.
    writePages(3);
    EXPECT_EQ(fileInfo(path)->numberOfPages(), 3u);
    QFile::remove(path);
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("%PDF-1.4 nothing here");
    junk.close();
    EXPECT_EQ(fileInfo(path)->numberOfPages(), 0u);
    EXPECT_FALSE(fileInfo(path)->isValid());
}

TEST(KRDocumentInfoTest, EncryptedEmptyAndMissingFilesAreInvalid)
{
    if (!testsupport::haveProgram(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    ScratchFolder folder;
    const QString plain = folder.file(QStringLiteral("plain.pdf"));
    writePDF(plain);
    const QString encrypted = folder.file(QStringLiteral("encrypted.pdf"));
    const QString empty = folder.file(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(testsupport::runProcess(QStringLiteral("qpdf"),
        { QStringLiteral("--encrypt"), QStringLiteral("user"), QStringLiteral("owner"), QStringLiteral("256"),
            QStringLiteral("--"), plain, encrypted })
                    .ok);
    ASSERT_TRUE(testsupport::runProcess(QStringLiteral("qpdf"), { QStringLiteral("--empty"), empty }).ok);
    EXPECT_TRUE(fileInfo(plain)->isValid());
    EXPECT_TRUE(fileInfo(encrypted)->isEncrypted());
    EXPECT_FALSE(fileInfo(encrypted)->isValid());
    EXPECT_EQ(fileInfo(empty)->numberOfPages(), 0u);
    EXPECT_FALSE(fileInfo(empty)->isValid());
    EXPECT_FALSE(fileInfo(folder.file(QStringLiteral("missing.pdf")))->isValid());
    // Not a PDF at all, though typed as one.
    QFile junk(folder.file(QStringLiteral("junk.pdf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("%PDF-1.4 nothing here");
    junk.close();
    EXPECT_FALSE(fileInfo(junk.fileName())->isValid());
    // An empty text file is invalid, a text file with something in it is valid.
    QFile text(folder.file(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    EXPECT_FALSE(fileInfo(text.fileName())->isValid());
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    EXPECT_TRUE(fileInfo(text.fileName())->isValid());
}

TEST(KRDocumentInfoTest, ExifOrientationSixComesUprightWithSwappedSize)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("photo.jpg"));
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(path, "jpeg"));
    // An EXIF segment with the orientation 6, right after the start of image.
    QFile jpeg(path);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    QByteArray bytes = jpeg.readAll();
    jpeg.close();
    const QByteArray exif = QByteArray::fromHex("ffe10022457869660000"
                                                "4d4d002a00000008"
                                                "0001"
                                                "011200030000000100060000"
                                                "00000000");
    bytes.insert(2, exif);
    ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
    jpeg.write(bytes);
    jpeg.close();
    const auto info = fileInfo(path);
    ASSERT_TRUE(info->isImageDocumentInfo());
    EXPECT_EQ(info->imageSourceProperties().value(QStringLiteral("Orientation")).toInt(), 6);
    // Its image comes upright, so nothing is left to turn.
    EXPECT_EQ(info->imageOrientation(), 0);
    EXPECT_EQ(info->imageSize(), QSizeF(20, 40));
    EXPECT_EQ(info->UIImage().size(), QSize(20, 40));
    EXPECT_EQ(info->numberOfPages(), 1u);

    // An image file that cannot be read makes the document invalid.
    QFile broken(folder.file(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    const auto bad = fileInfo(broken.fileName());
    EXPECT_TRUE(bad->UIImage().isNull());
    ASSERT_TRUE(bad->fileLoadingError());
    EXPECT_EQ(bad->fileLoadingError()->domain(), QStringLiteral("KRDocumentInfoErrorDomain"));
    EXPECT_FALSE(bad->isValid());
}

namespace {

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// An image of the format whose file names the resolution in dots per inch (none for 0).
QByteArray imageBytes(const char *format, double dpiX, double dpiY)
{
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    if (dpiX > 0) {
        image.setDotsPerMeterX(qRound(dpiX / 0.0254));
        image.setDotsPerMeterY(qRound(dpiY / 0.0254));
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data();
}

// The JFIF header made to name no unit (an aspect ratio only), with an EXIF block after it when
// given; the writer puts JFIF right after the start of image.
QByteArray jpegWithoutJFIFDensity(const QByteArray &exif = {})
{
    QByteArray bytes = imageBytes("jpeg", 300, 300);
    if (bytes.mid(6, 5) != QByteArray("JFIF\0", 5))
        return {};
    bytes[13] = 0;
    const int app0End = 4 + ((uchar(bytes[4]) << 8) | uchar(bytes[5]));
    bytes.insert(app0End, exif);
    return bytes;
}

// A PNG without its pHYs chunk.
QByteArray pngWithoutResolution()
{
    const QByteArray bytes = imageBytes("png", 300, 300);
    QByteArray out = bytes.left(8);
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const qsizetype length = qsizetype(qFromBigEndian<quint32>(bytes.constData() + at));
        if (bytes.mid(at + 4, 4) != "pHYs")
            out += bytes.mid(at, length + 12);
        at += length + 12;
    }
    return out;
}

} // namespace

// The resolution comes from the file: JFIF density, else EXIF (here in centimetres), PNG pixels
// per metre; a file that names none reports the zero size.
TEST(KRDocumentInfoTest, AnImageDeclaringTooManyPixelsIsRefusedBeforeDecoding)
{
    ScratchFolder folder;
    // A small JPEG whose frame header is made to claim 30000 x 30000 pixels.
    const QString path = folder.file(QStringLiteral("huge.jpg"));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImage(16, 16, QImage::Format_RGB32).save(&buffer, "jpeg"));
    QByteArray bytes = buffer.data();
    const qsizetype frame = bytes.indexOf(QByteArray::fromHex("ffc0"));
    ASSERT_GT(frame, 0);
    qToBigEndian<quint16>(30000, bytes.data() + frame + 5);
    qToBigEndian<quint16>(30000, bytes.data() + frame + 7);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const auto info = fileInfo(path);
    EXPECT_EQ(info->imageSize(), QSizeF(30000, 30000));
    EXPECT_TRUE(info->UIImage().isNull());
    ASSERT_TRUE(info->fileLoadingError());
    EXPECT_EQ(info->fileLoadingError()->domain(), ImageAttributes::DocumentErrorDomain);
    EXPECT_EQ(info->fileLoadingError()->code(), ImageAttributes::ImageFileTooLarge);
    EXPECT_TRUE(info->fileLoadingError()->localizedDescription().contains(QStringLiteral("30000 x 30000")));
    EXPECT_FALSE(info->isValid());

    // The same limit, lowered, refuses a real image of that many pixels and no fewer.
    const QString small = folder.file(QStringLiteral("small.png"));
    ASSERT_TRUE(QImage(10, 10, QImage::Format_RGB32).save(small));
    platform::ErrorPtr error;
    EXPECT_FALSE(ImageAttributes::imageOfFile(small, &error, 100).isNull());
    EXPECT_FALSE(error);
    EXPECT_TRUE(ImageAttributes::imageOfFile(small, &error, 99).isNull());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), ImageAttributes::ImageFileTooLarge);
}

// A top-down BMP (negative height) is held to the same limit as any other image: its size is the
// magnitude of what the header names, and an image over the limit is refused before decoding.
TEST(KRDocumentInfoTest, ATopDownBitmapIsHeldToThePixelLimit)
{
    ScratchFolder folder;
    struct Case
    {
        qint32 width, height, rows;
        qint64 limit;
        int expectedCode; // 0: decoded
    };
    const Case cases[] = {
        { 12, -10, 10, 120, 0 },
        { 12, -10, 10, 119, ImageAttributes::ImageFileTooLarge },
        { 12, 10, 10, 119, ImageAttributes::ImageFileTooLarge },
        // Seven million pixels named against a limit of about one million: the rows are not there
        // to decode, the header alone refuses it.
        { 12, -589816, 16, qint64(1) << 20, ImageAttributes::ImageFileTooLarge },
        // A height with no magnitude: the header cannot be read, and nothing is decoded.
        { 12, std::numeric_limits<qint32>::min(), 16, ImageAttributes::MaximumImagePixels,
            ImageAttributes::ImageFileUnreadable },
        { 0, -10, 10, ImageAttributes::MaximumImagePixels, ImageAttributes::ImageFileUnreadable },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", limit " << c.limit);
        const QString path = folder.file(QStringLiteral("top-down.bmp"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testsupport::bitmapDeclaring(c.width, c.height, c.rows));
        file.close();
        platform::ErrorPtr error;
        const QImage image = ImageAttributes::imageOfFile(path, &error, c.limit);
        if (c.expectedCode == 0) {
            EXPECT_FALSE(error);
            EXPECT_EQ(image.size(), QSize(c.width, qAbs(c.height)));
        } else {
            EXPECT_TRUE(image.isNull());
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), c.expectedCode);
        }
    }
}

// The size, resolution and orientation of a file document come from the image's header alone:
// none of them hands the file to a decoder, whatever it declares. The image itself is refused
// before decoding when it declares more than the limit. The decoders are held to one megabyte
// meanwhile, and any decode that would have needed more is counted.
TEST(KRDocumentInfoTest, OversizedImagesAreNeverDecodedByAnyEntryPoint)
{
    ScratchFolder folder;
    constexpr double hundredDPI = 3937 * 0.0254;
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString MIMEType;
        QSizeF size;
        QSizeF resolution;
        bool overLimit; // the image itself is refused as too large
    };
    const Case cases[] = {
        // Seven million pixels stored top-down with sixteen rows present: under the limit, so
        // only its image would be decoded.
        { "top-down.bmp", testsupport::bitmapDeclaring(12, -589816, 16, 3937), QStringLiteral("image/bmp"),
            QSizeF(12, 589816), QSizeF(hundredDPI, hundredDPI), false },
        { "huge-top-down.bmp", testsupport::bitmapDeclaring(1000, -100000, 16, 3937), QStringLiteral("image/bmp"),
            QSizeF(1000, 100000), QSizeF(hundredDPI, hundredDPI), true },
        { "huge.png", testsupport::pngDeclaring(60000, 60000), QStringLiteral("image/png"), QSizeF(60000, 60000),
            QSizeF(), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.file(QString::fromLatin1(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();

        testsupport::LargeImageAllocationWatch watch;
        const QVariantMap properties = ImageAttributes::propertiesOfImageFile(path);
        EXPECT_EQ(ImageAttributes::imageSize(properties), c.size);
        const auto info = fileInfo(path, c.MIMEType);
        EXPECT_EQ(info->imageSize(), c.size);
        EXPECT_NEAR(info->DPI().width(), c.resolution.width(), 0.01);
        EXPECT_NEAR(info->DPI().height(), c.resolution.height(), 0.01);
        EXPECT_EQ(info->imageOrientation(), 0);
        EXPECT_EQ(info->isValid(), !c.overLimit);
        EXPECT_EQ(watch.refusedAllocations(), 0);
        if (c.overLimit) {
            EXPECT_TRUE(info->UIImage().isNull());
            ASSERT_TRUE(info->fileLoadingError());
            EXPECT_EQ(info->fileLoadingError()->code(), ImageAttributes::ImageFileTooLarge);
            EXPECT_EQ(watch.refusedAllocations(), 0);
        }

        // The watch does see a decoder that is asked.
        QImageReader(path).read();
        EXPECT_GT(watch.refusedAllocations(), 0);
    }
}

// Properties kept without a size (taken from another version of the file) still give the size from
// the header: the image is not decoded for it. A file whose header tells none is refused by the
// decoder unread, and is invalid as before.
TEST(KRDocumentInfoTest, ASizeMissingFromTheKeptPropertiesComesFromTheHeaderWithoutADecode)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("tall.bmp"));
    // Seven million pixels: a decode would ask for far more than the watch allows.
    writeAll(path, testsupport::bitmapDeclaring(12, -589816, 16, 3937));
    const auto info = fileInfo(path, QStringLiteral("image/bmp"));
    info->setProperty(QVariantMap { { ImageAttributes::DPIWidthKey, 100.0 }, { ImageAttributes::DPIHeightKey, 100.0 } },
        KRDocumentInfo::ImageSourcePropertiesKey);
    testsupport::LargeImageAllocationWatch watch;
    EXPECT_EQ(info->imageSize(), QSizeF(12, 589816));
    EXPECT_EQ(watch.refusedAllocations(), 0);
    EXPECT_FALSE(info->fileLoadingError());

    const QString broken = folder.file(QStringLiteral("broken.bmp"));
    writeAll(broken, "BM not really");
    const auto bad = fileInfo(broken, QStringLiteral("image/bmp"));
    EXPECT_TRUE(bad->imageSize().isEmpty());
    ASSERT_TRUE(bad->fileLoadingError());
    EXPECT_EQ(bad->fileLoadingError()->code(), ImageAttributes::ImageFileUnreadable);
    EXPECT_FALSE(bad->isValid());
    EXPECT_EQ(watch.refusedAllocations(), 0);
}

TEST(KRDocumentInfoTest, ImageFilesReportTheResolutionTheyName)
{
    ScratchFolder folder;
    // EXIF, big-endian: X 200/1, Y 100/1, unit 3 (centimetres).
    const QByteArray exif = QByteArray::fromHex("ffe1004a457869660000"
                                                "4d4d002a00000008"
                                                "0003"
                                                "011a000500000001"
                                                "00000032"
                                                "011b000500000001"
                                                "0000003a"
                                                "0128000300000001"
                                                "00030000"
                                                "00000000"
                                                "000000c800000001"
                                                "0000006400000001");
    const struct
    {
        const char *name;
        QByteArray bytes;
        QSizeF dpi;
    } cases[] = {
        { "jfif.jpg", imageBytes("jpeg", 300, 150), QSizeF(300, 150) },
        { "exif.jpg", jpegWithoutJFIFDensity(exif), QSizeF(508, 254) },
        { "none.jpg", jpegWithoutJFIFDensity(), QSizeF() },
        { "phys.png", imageBytes("png", 300, 150), QSizeF(300, 150) },
        { "none.png", pngWithoutResolution(), QSizeF() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = folder.file(QLatin1String(c.name));
        writeAll(path, c.bytes);
        const auto info = fileInfo(path);
        ASSERT_EQ(info->imageSize(), QSizeF(30, 20)); // the file reads
        const QSizeF dpi = info->DPI();
        EXPECT_NEAR(dpi.width(), c.dpi.width(), 0.05); // PNG stores whole pixels per metre
        EXPECT_NEAR(dpi.height(), c.dpi.height(), 0.05);
    }
}

TEST(KRDocumentInfoTest, LinkedDocumentLivesInAPrivateFolderAndNeverReplacesFiles)
{
    ScratchFolder folder;
    const QString stored = folder.file(QStringLiteral("tmp_4F2A"));
    writePDF(stored);
    // A file of someone else's with the name the link would take.
    QFile foreign(folder.file(QStringLiteral("Report.pdf")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("foreign");
    foreign.close();

    auto info = fileInfo(stored, QStringLiteral("application/pdf"));
    info->setTitle(QStringLiteral("a/Report.pdf"));
    info->setupLinkedDocument();
    ASSERT_TRUE(info->linkFile());
    const QString link = info->linkFile()->path();
    EXPECT_EQ(QFileInfo(link).fileName(), QStringLiteral("a_Report.pdf"));
    EXPECT_NE(QFileInfo(link).absolutePath(), QFileInfo(stored).absolutePath());
    EXPECT_EQ(QFileInfo(link).size(), QFileInfo(stored).size());
    info->removeLinkedDocument();
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(link); }));
    QFile check(foreign.fileName());
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("foreign"));
    EXPECT_TRUE(QFileInfo::exists(stored));

    // A file whose name already tells its type gets no link.
    auto named = fileInfo(folder.file(QStringLiteral("Report.pdf")), QStringLiteral("application/pdf"));
    named->setTitle(QStringLiteral("Other.pdf"));
    named->setupLinkedDocument();
    EXPECT_FALSE(named->linkFile());
}

namespace {

// A tmpfs of its own mounted on a scratch folder, unmounted again; empty path when this process
// may not mount.
struct ScratchFileSystem
{
    ScratchFolder folder;
    QString path;
    QString reason;
    ScratchFileSystem()
    {
        if (::mount(
                "tmpfs", QFile::encodeName(folder.path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=4m,mode=0700")
            == 0)
            path = folder.path;
        else
            reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~ScratchFileSystem()
    {
        if (!path.isEmpty())
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }
};

dev_t deviceOf(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(0);
}

ino_t linkTestInodeOf(const QString &path)
{
    struct stat status
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : ino_t(0);
}

} // namespace

// A document on another file system than the private folder cannot be hard-linked there: it is
// copied under its title instead. What can be neither linked nor copied is reported.
TEST(KRDocumentInfoTest, LinkedDocumentAcrossFileSystemsIsACopy)
{
    {
        ScratchFileSystem other;
        if (other.path.isEmpty())
            GTEST_SKIP() << "cannot mount a tmpfs here (" << other.reason.toStdString() << ")";
        const QString stored = QDir(other.path).filePath(QStringLiteral("tmp_77C1"));
        writePDF(stored);
        ASSERT_NE(deviceOf(stored), deviceOf(platform::StandardPaths::temporaryDirectory()));

        auto info = fileInfo(stored, QStringLiteral("application/pdf"));
        info->setTitle(QStringLiteral("Minutes.pdf"));
        platform::ErrorPtr error;
        EXPECT_TRUE(info->setupLinkedDocument(&error));
        EXPECT_FALSE(error);
        ASSERT_TRUE(info->linkFile());
        const QString link = info->linkFile()->path();
        EXPECT_EQ(QFileInfo(link).fileName(), QStringLiteral("Minutes.pdf"));
        QFile original(stored), named(link);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly) && named.open(QIODevice::ReadOnly));
        EXPECT_EQ(named.readAll(), original.readAll());
        // A link where the caches folder shares the document's file system, else a copy.
        if (deviceOf(stored) == deviceOf(platform::StandardPaths::cachesDirectory()))
            EXPECT_EQ(linkTestInodeOf(link), linkTestInodeOf(stored));
        else
            EXPECT_NE(linkTestInodeOf(link), linkTestInodeOf(stored));
        info->removeLinkedDocument();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(link); }));
        EXPECT_TRUE(QFileInfo::exists(stored));
    }

    // A folder typed as a page can be neither linked nor copied.
    ScratchFolder folder;
    const QString stored = folder.file(QStringLiteral("tmp_folder"));
    ASSERT_TRUE(QDir().mkpath(stored));
    auto info = fileInfo(stored, QStringLiteral("text/html"));
    info->setTitle(QStringLiteral("Page.html"));
    platform::ErrorPtr error;
    EXPECT_FALSE(info->setupLinkedDocument(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), platform::Error::POSIXDomain);
    EXPECT_FALSE(error->localizedDescription().isEmpty());
    EXPECT_FALSE(info->linkFile());
}

// With the runtime folder on a RAM file system, a document on disk is still linked, in the
// caches folder, not copied.
TEST(KRDocumentInfoTest, LinkedDocumentIsLinkedInTheCachesWhenTheRuntimeFolderIsElsewhere)
{
    ScratchFileSystem runtime;
    if (runtime.path.isEmpty())
        GTEST_SKIP() << "cannot mount a tmpfs here (" << runtime.reason.toStdString() << ")";
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path));
    {
        const QString stored = QDir(platform::StandardPaths::cachesDirectory())
                                   .filePath(QStringLiteral("doc-") + MPExtension::generateUUID());
        writePDF(stored);
        ASSERT_NE(deviceOf(stored), deviceOf(platform::StandardPaths::temporaryDirectory()));
        auto info = fileInfo(stored, QStringLiteral("application/pdf"));
        info->setTitle(QStringLiteral("Agenda.pdf"));
        platform::ErrorPtr error;
        EXPECT_TRUE(info->setupLinkedDocument(&error));
        EXPECT_FALSE(error);
        ASSERT_TRUE(info->linkFile());
        const QString link = info->linkFile()->path();
        EXPECT_EQ(QFileInfo(link).fileName(), QStringLiteral("Agenda.pdf"));
        EXPECT_EQ(linkTestInodeOf(link), linkTestInodeOf(stored));
        EXPECT_EQ(testsupport::readFile(link), testsupport::readFile(stored));
        EXPECT_EQ(QFileInfo(QFileInfo(link).absolutePath()).permissions() & 0x0077, 0);
        info->removeLinkedDocument();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !QFileInfo::exists(link); }));
        EXPECT_TRUE(QFileInfo::exists(stored));
        QFile::remove(stored);
    }
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
}

TEST(KRDocumentInfoTest, RemoteDocumentTypeTitleAndCopies)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("download.pdf"));
    writePDF(path);
    const auto remote = std::static_pointer_cast<KRRemoteFileDocumentInfo>(
        KRDocumentInfo::documentInfoWithURL(QUrl(QStringLiteral("http://127.0.0.1/files/Annual%20Report.bin"))));
    EXPECT_FALSE(remote->isLoaded());
    EXPECT_EQ(remote->title(), QStringLiteral("Annual Report"));
    remote->setMIMEType(QStringLiteral("application/octet-stream"));
    remote->setFile(KRFile::fileWithPath(path));
    EXPECT_TRUE(remote->isLoaded());
    EXPECT_TRUE(remote->UTI()->isPDFUTI()); // the downloaded file's printable type wins
    EXPECT_EQ(remote->title(), QStringLiteral("download"));
    const auto copy = remote->copy();
    EXPECT_TRUE(copy->isLoaded());
    EXPECT_TRUE(copy->documentURL().isEmpty());
    EXPECT_EQ(copy->ID(), remote->ID());
}

// Text shows in its own encoding, HTML as a page of its own, a saved page from its root file;
// without a view or a readable file nothing loads.
TEST(KRDocumentInfoTest, DocumentsLoadThemselvesIntoAWebView)
{
    ScratchFolder folder;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(folder.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return folder.file(name);
    };
    QDir(folder.path).mkpath(QStringLiteral("saved"));
    auto saved = std::make_shared<KRHTMLInfo>();
    saved->setFile(KRFile::fileWithPath(folder.file(QStringLiteral("saved"))));
    saved->setRootFileName(QStringLiteral("index.html"));
    write(QStringLiteral("saved/index.html"), "<html><body>Saved page</body></html>");

    struct Loaded : platform::WebViewDelegate
    {
        int finished = 0;
        void webViewDidFinishLoad(platform::WebView *) override { ++finished; }
        void webViewDidFailLoadWithError(platform::WebView *, const platform::ErrorPtr &) override { ++finished; }
    };
    const struct
    {
        KRDocumentInfoPtr info;
        QString shown;
    } cases[] = {
        { fileInfo(write(QStringLiteral("note.txt"), "Caf\xe9 cr\xe8me")), QStringLiteral("Caf\u00e9 cr\u00e8me") },
        { fileInfo(write(QStringLiteral("page.html"), "<html><body><p>Hello page</p></body></html>")),
            QStringLiteral("Hello page") },
        { saved, QStringLiteral("Saved page") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        platform::WebView view;
        Loaded loaded;
        view.setDelegate(&loaded);
        platform::ErrorPtr error;
        ASSERT_TRUE(c.info->loadToWebView(&view, &error));
        EXPECT_FALSE(error);
        ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.finished > 0; }, 300000));
        QString text;
        view.evaluateJavaScript(
            QStringLiteral("document.body.innerText"), [&](const QString &result) { text = result; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return !text.isEmpty(); }, 300000));
        EXPECT_EQ(text.trimmed(), c.shown);
    }
    // Already shown: the saved page is not loaded again.
    platform::WebView view;
    Loaded loaded;
    view.setDelegate(&loaded);
    ASSERT_TRUE(saved->loadToWebView(&view));
    ASSERT_TRUE(testsupport::waitUntil([&] { return loaded.finished > 0; }, 300000));
    ASSERT_TRUE(saved->loadToWebView(&view));
    EXPECT_FALSE(view.isLoading());

    platform::ErrorPtr error;
    EXPECT_FALSE(fileInfo(folder.file(QStringLiteral("page.html")))->loadToWebView(nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), QStringLiteral("NSUnknownDomain"));
    EXPECT_EQ(error->code(), 0);
    EXPECT_FALSE(fileInfo(folder.file(QStringLiteral("missing.html")))->loadToWebView(&view));
    EXPECT_FALSE(KRDocumentInfo::documentInfo()->loadToWebView(&view));
}

// An image file handed to the application is decoded for printing by a loader that runs on any
// thread and holds the file, not the document info; a PDF has none, and a file that cannot be
// read gives a null image, the document info telling why when asked.
TEST(KRDocumentInfoTest, AnImageFileIsDecodedByALoaderOnAnyThread)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("picture.png"));
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path));

    auto info = fileInfo(path);
    auto loader = info->imageContentLoader();
    ASSERT_TRUE(loader);
    info.reset();
    QImage made;
    bool offMainThread = false;
    std::thread worker([&] {
        offMainThread = !platform::isMainThread();
        made = loader();
    });
    worker.join();
    EXPECT_TRUE(offMainThread);
    EXPECT_EQ(made.size(), QSize(12, 8));
    EXPECT_EQ(made.pixelColor(3, 3), QColor(Qt::red));

    const QString pdf = folder.file(QStringLiteral("document.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    EXPECT_FALSE(fileInfo(pdf, QStringLiteral("application/pdf"))->imageContentLoader());

    const QString bad = folder.file(QStringLiteral("bad.jpg"));
    QFile broken(bad);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    const auto unreadable = fileInfo(bad);
    ASSERT_TRUE(unreadable->imageContentLoader());
    EXPECT_TRUE(unreadable->imageContentLoader()().isNull());
    EXPECT_TRUE(unreadable->UIImage().isNull());
    EXPECT_TRUE(unreadable->fileLoadingError());
}

// The rendering thread, the thumbnail queue and the interface thread may decode one document info
// at once: the load error each decode writes is read and written safely meanwhile.
TEST(KRDocumentInfoTest, TheLoadErrorIsSharedSafelyBetweenDecodingThreads)
{
    ScratchFolder folder;
    const QString path = folder.file(QStringLiteral("broken.png"));
    ASSERT_TRUE(testsupport::writeFile(path, QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(64, 'x')));
    const auto info = fileInfo(path, QStringLiteral("image/png"));
    constexpr int Rounds = 20000;
    std::atomic<int> refusals { 0 };
    std::vector<std::thread> decoders;
    for (int i = 0; i < 3; ++i)
        decoders.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round)
                if (info->UIImage().isNull())
                    ++refusals;
        });
    // Read meanwhile, as the thumbnail queue's validity check does.
    for (int round = 0; round < Rounds; ++round) {
        if (const platform::ErrorPtr error = info->fileLoadingError()) {
            EXPECT_FALSE(error->domain().isEmpty());
        }
        (void)info->isValid();
    }
    for (std::thread &decoder : decoders)
        decoder.join();
    EXPECT_EQ(refusals.load(), 3 * Rounds);
    ASSERT_TRUE(info->fileLoadingError());
    EXPECT_FALSE(info->isValid());
}

// A raster job of photos tells what it prints (names, count, sizes) from the photos' files without
// decoding them, and leaves a photo that cannot be read out of that as it leaves it out of what
// it prints.
TEST(KRDocumentInfoTest, AJobsContentsLeaveOutAPhotoThatCannotBeRead)
{
    ScratchFolder folder;
    const QString goodPath = folder.file(QStringLiteral("good.png"));
    ASSERT_TRUE(QImage(12, 8, QImage::Format_RGB32).save(goodPath));
    const QString unreadablePath = folder.file(QStringLiteral("unreadable.jpg"));
    ASSERT_TRUE(testsupport::writeFile(unreadablePath, "not a photo"));
    const auto good = fileInfo(goodPath);
    const auto unreadable = fileInfo(unreadablePath);
    auto printInfo = std::make_shared<GBPrintInfo>();
    printInfo->setPaper(GBPaper(QStringLiteral("iso-a4"), QSizeF(595, 842), QRectF(0, 0, 595, 842)), false);
    const auto job = TRAKPrintJob::create(
        TRAKListDocument::documentWithPrintableContent({ good, unreadable }, printInfo), printInfo);
    ASSERT_TRUE(job);

    QStringList names;
    for (const auto &content : job->jobDocumentsContents())
        names << (content ? content->contentTitle() : QString());
    EXPECT_EQ(names, QStringList { QStringLiteral("good") });
    // Nothing was decoded to tell: a decode keeps the reason it failed.
    EXPECT_FALSE(unreadable->fileLoadingError());
    EXPECT_EQ(job->jobDocuments().size(), names.size());
}
