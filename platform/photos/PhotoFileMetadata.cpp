/*
 * Reads an image file's pixel size through Qt, and its orientation, resolution and original date
 * through exiv2. read() and originalDate() both set up exiv2 first and then open the file inside a
 * try block, so a file that exiv2 rejects yields the values gathered before the exception, or an
 * invalid date. originalDate() passes the EXIF text on to dateFromExif(), while read() stores it
 * as trimmed text. No result is kept between calls, so asking for both opens the file again.
 */
#include "PhotoFileMetadata.h"

#include "PhotoLibrary.h"

#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtGui/QImageReader>

#include <mutex>

// exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace platform::PhotoFileMetadata {

namespace {

Q_LOGGING_CATEGORY(lcPhotoMetadata, "orvio.photos.metadata")

// exiv2 writes its complaints about damaged photos to standard error by default; they are of
// interest only when debugging.
void photoMetadataExiv2Log(int, const char *text)
{
    qCDebug(lcPhotoMetadata).noquote() << "exiv2:" << QString::fromUtf8(text).trimmed();
}

// Resolution units of EXIF: 2 inches, 3 centimetres.
double photoMetadataDotsPerInch(const Exiv2::ExifData &exif, const char *key)
{
    const auto value = exif.findKey(Exiv2::ExifKey(key));
    // Zero stands for "no usable resolution" here; read() inserts the DPI keys only for values
    // above zero.
    if (value == exif.end() || value->count() < 1)
        return 0;
    // The resolution is stored as a fraction, so 72/1 gives 72. A zero denominator must be turned
    // away before the division.
    const Exiv2::Rational ratio = value->toRational();
    if (ratio.second == 0 || ratio.first <= 0)
        return 0;
    double dots = double(ratio.first) / double(ratio.second);
    const auto unit = exif.findKey(Exiv2::ExifKey("Exif.Image.ResolutionUnit"));
    // Dots per centimetre become dots per inch: 118/1 with unit 3 gives 118 * 2.54 = 299.72. A
    // missing unit, or one other than 3, leaves the value as dots per inch.
    if (unit != exif.end() && unit->count() > 0 && unit->toLong() == 3)
        dots *= 2.54;
    return dots;
}

// Photos are read from the image queue as well as the main thread: exiv2's XMP parser must be set
// up once before that.
void photoMetadataSetUpExiv2()
{
    static std::once_flag exiv2Ready;
    // Threads that arrive during the first call wait here until it has finished, so none goes on
    // to open a photo with the parser half set up.
    std::call_once(exiv2Ready, [] {
        Exiv2::LogMsg::setHandler(&photoMetadataExiv2Log);
        Exiv2::XmpParser::initialize();
    });
}

} // namespace

QVariantMap read(const QString &path)
{
    photoMetadataSetUpExiv2();
    QVariantMap metadata;
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // The size can be invalid, for one when Qt cannot read the format; both keys are then left out
    // rather than holding -1.
    if (size.isValid()) {
        metadata.insert(PhotoMetadata::PixelWidthKey, size.width());
        metadata.insert(PhotoMetadata::PixelHeightKey, size.height());
    }
    // Keys go into the map one by one, so an exception from a later tag keeps what was inserted
    // before it, the Qt pixel size included.
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return metadata;
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != exif.end() && orientation->count() > 0) {
            const long value = orientation->toLong();
            if (value >= 1 && value <= 8)
                metadata.insert(PhotoMetadata::OrientationKey, int(value));
        }
        const double dpiWidth = photoMetadataDotsPerInch(exif, "Exif.Image.XResolution");
        const double dpiHeight = photoMetadataDotsPerInch(exif, "Exif.Image.YResolution");
        if (dpiWidth > 0)
            metadata.insert(PhotoMetadata::DPIWidthKey, dpiWidth);
        if (dpiHeight > 0)
            metadata.insert(PhotoMetadata::DPIHeightKey, dpiHeight);
        QVariantMap exifValues;
        const auto original = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (original != exif.end())
            exifValues.insert(
                QStringLiteral("DateTimeOriginal"), QString::fromStdString(original->toString()).trimmed());
        if (!exifValues.isEmpty())
            metadata.insert(PhotoMetadata::ExifDictionaryKey, exifValues);
    } catch (const std::exception &) {
        // A file exiv2 does not know keeps the values Qt could read.
    }
    return metadata;
}

QDateTime originalDate(const QString &path)
{
    photoMetadataSetUpExiv2();
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return {};
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        const auto original = exif.findKey(Exiv2::ExifKey("Exif.Photo.DateTimeOriginal"));
        if (original != exif.end())
            return dateFromExif(QString::fromStdString(original->toString()));
    } catch (const std::exception &) {
    }
    return {};
}

QDateTime dateFromExif(const QString &text)
{
    // The format has to match the whole text, hence the trimming. "2019:07:04 18:30:05" parses,
    // while "0000:00:00 00:00:00" has no month 0 and comes back invalid.
    QDateTime date = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    return date.isValid() ? date : QDateTime();
}

} // namespace platform::PhotoFileMetadata

#pragma GCC diagnostic pop
