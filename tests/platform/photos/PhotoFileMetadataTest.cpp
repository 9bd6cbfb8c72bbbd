/*
 * Feeds a photo with a broken EXIF block to the metadata reader and checks both what it returns
 * and where its complaints end up. One helper builds the damaged JPEG in memory; another is a
 * message handler that collects log lines in a shared list. The test points standard error at a
 * temporary file and installs the handler just around the read, then undoes both before it checks
 * any result.
 */
#include "platform/photos/PhotoFileMetadata.h"
#include "platform/photos/PhotoLibrary.h"

#include "TestSupport.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTemporaryFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

namespace {

struct PhotoMetadataLogLine
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

// A Qt message handler is a plain function pointer and can't carry captured state, so the lines
// live in a function-level static that handler and test both reach.
QList<PhotoMetadataLogLine> &photoMetadataLogLines()
{
    static QList<PhotoMetadataLogLine> lines;
    return lines;
}

// The category is copied into the line because the context's pointer need not outlive the call.
void photoMetadataCaptureLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    photoMetadataLogLines().append({ type, QByteArray(context.category), text });
}

// A small JPEG whose EXIF block places its horizontal resolution far past the block's end.
QByteArray photoMetadataDamagedJPEG()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG"));
    const QByteArray exif = QByteArray::fromHex(
        "ffe10056457869660000" // APP1, "Exif"
        "4d4d002a00000008" // big-endian TIFF, first directory at 8
        "0004" // four entries
        "011200030000000100060000" // orientation 6
        "011a00050000000100fff000" // x resolution at an offset past the end
        "011b000500000001000000460128000300000001000300000000000000000076000000010000007600000001");
    // The first two bytes are the JPEG's start marker, which must stay in front; the EXIF segment
    // goes right behind it, ahead of what the encoder wrote.
    return jpeg.left(2) + exif + jpeg.mid(2);
}

} // namespace

// A damaged photo's complaints go to the application's log at debug level, not to its standard
// error, and what can be read still is.
TEST(PhotoFileMetadataTest, ReaderComplaintsGoToTheDebugLogNotStandardError)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("photo-metadata"));
    const QString path = folder + QStringLiteral("/damaged.jpg");
    ASSERT_TRUE(testsupport::writeFile(path, photoMetadataDamagedJPEG()));

    QTemporaryFile errors(folder + QStringLiteral("/stderr-XXXXXX"));
    ASSERT_TRUE(errors.open());
    // Text still buffered in stdio would otherwise land in the temporary file and fail the
    // emptiness check.
    std::fflush(stderr);
    const int savedError = ::dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    // Redirecting the descriptor itself also catches output that bypasses Qt's logging, such as a
    // library's direct writes.
    ASSERT_GE(::dup2(errors.handle(), STDERR_FILENO), 0);
    QLoggingCategory::setFilterRules(QStringLiteral("orvio.photos.metadata.debug=true"));
    photoMetadataLogLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(photoMetadataCaptureLog);

    const QVariantMap metadata = platform::PhotoFileMetadata::read(path);

    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    // Flushed while the descriptor still points at the file, so buffered complaints are counted.
    std::fflush(stderr);
    ::dup2(savedError, STDERR_FILENO);
    ::close(savedError);

    EXPECT_EQ(metadata.value(platform::PhotoMetadata::OrientationKey).toInt(), 6);
    EXPECT_EQ(metadata.value(platform::PhotoMetadata::PixelWidthKey).toInt(), 8);
    // Opened again by name to read from the start, whatever position the redirected descriptor
    // reached.
    QFile written(errors.fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray());
    const QList<PhotoMetadataLogLine> lines = photoMetadataLogLines();
    // With no lines at all, the loop below would pass without checking anything.
    ASSERT_FALSE(lines.isEmpty());
    for (const PhotoMetadataLogLine &line : lines) {
        EXPECT_EQ(line.type, QtDebugMsg) << line.text.toStdString();
        EXPECT_EQ(line.category, "orvio.photos.metadata");
        EXPECT_TRUE(line.text.startsWith(QLatin1String("exiv2: "))) << line.text.toStdString();
    }
}
