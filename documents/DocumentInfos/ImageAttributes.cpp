/*
 * Reads the pixel size, density and orientation of image files into a property map, answers
 * questions from such a map, and decodes an image upright within a pixel limit.
 * propertiesOfImageFile() lets QImageReader detect the format, then a second handle on the same
 * file goes to the header parser for that format. The parsers read from the start of the file and
 * give nothing for data they cannot follow, in which case the density keys are left out. Size and
 * orientation are stored as the file has them; imageSize() combines the two later.
 */
#include "documents/DocumentInfos/ImageAttributes.h"

#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

#include <climits>
#include <cmath>
#include <optional>

namespace {

// Horizontal and vertical dots per inch.
using ImageResolution = std::optional<QSizeF>;

ImageResolution validResolution(double x, double y)
{
    // Written as negated comparisons so that NaN fails too, since NaN > 0 is false. Zero and
    // negative densities stop here as well, which lets the parsers pass on raw header values.
    if (!(x > 0) || !(y > 0) || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return QSizeF(x, y);
}

// The caller must have checked that size bytes are there. The first byte ends up highest: 0x01
// 0x2C gives 1 * 256 + 44 = 300.
quint32 readBigEndian(const uchar *p, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | p[i];
    return value;
}

// The resolution in the first directory of a TIFF structure, read through the given reader of
// bytes at an offset; nothing when the directory names none or a unit other than inch or centimetre.
template <typename BytesAt> ImageResolution tiffResolution(const BytesAt &bytesAt)
{
    const QByteArray magic = bytesAt(0, 2);
    if (magic.size() != 2)
        return std::nullopt;
    // "II" means little-endian and "MM" big-endian; the choice holds for every number read below.
    const bool little = magic == "II";
    if (!little && magic != "MM")
        return std::nullopt;
    // Reads one unsigned number of up to four bytes. A short answer from bytesAt counts as
    // missing, so an offset beyond the data ends in nothing instead of a wrong value.
    const auto read = [&](qint64 offset, int bytes) -> std::optional<quint32> {
        if (offset < 0)
            return std::nullopt;
        const QByteArray field = bytesAt(offset, bytes);
        if (field.size() != bytes)
            return std::nullopt;
        const auto *data = reinterpret_cast<const uchar *>(field.constData());
        quint32 value = 0;
        // Builds the value from its lowest byte up. For 300, little-endian data is 2C 01 and is
        // taken in order; big-endian data is 01 2C and is taken from the end.
        for (int i = 0; i < bytes; ++i)
            value |= quint32(data[little ? i : bytes - 1 - i]) << (8 * i);
        return value;
    };
    // Bytes 4 to 7 hold the offset of the first directory, which begins with a two-byte count of
    // its entries.
    const auto directory = read(4, 4);
    const auto count = directory ? read(*directory, 2) : std::nullopt;
    if (!count)
        return std::nullopt;
    // A rational (type 5) is two 32-bit numbers, too large for the four-byte value field, so the
    // entry holds their offset instead. The sum with 4 is made in 64 bits because a 32-bit offset
    // near its maximum would wrap round. An unreadable type compares unequal to 5 and is refused.
    const auto rational = [&](qint64 entry) -> std::optional<double> {
        const auto type = read(entry + 2, 2);
        const auto offset = read(entry + 8, 4);
        const auto numerator = offset ? read(*offset, 4) : std::nullopt;
        const auto denominator = offset ? read(qint64(*offset) + 4, 4) : std::nullopt;
        if (type != 5u || !numerator || !denominator || *denominator == 0)
            return std::nullopt;
        return double(*numerator) / double(*denominator);
    };
    std::optional<double> x, y;
    quint32 unit = 2; // inches unless the directory says otherwise
    for (quint32 i = 0; i < *count; ++i) {
        // An entry takes 12 bytes: tag at 0, type at 2, count at 4, value or offset at 8. With the
        // directory at 8, the second entry starts at 8 + 2 + 12 = 22.
        const qint64 entry = qint64(*directory) + 2 + qint64(i) * 12;
        // A directory cut short ends the search, but the values found up to then are still used.
        const auto tag = read(entry, 2);
        if (!tag)
            break;
        // The tags are XResolution, YResolution and ResolutionUnit. The unit is a two-byte number
        // placed at the start of the value field in both byte orders, so two bytes are read at 8,
        // not four. An unreadable unit becomes 0 and fails the check after the loop.
        if (*tag == 0x011A)
            x = rational(entry);
        else if (*tag == 0x011B)
            y = rational(entry);
        else if (*tag == 0x0128 && read(entry + 2, 2) == 3u)
            unit = read(entry + 8, 2).value_or(0);
    }
    if (!x || !y || (unit != 2 && unit != 3))
        return std::nullopt;
    // Unit 3 is the centimetre: 100 dots per centimetre become 254 per inch.
    const double perInch = unit == 3 ? 2.54 : 1.0;
    return validResolution(*x * perInch, *y * perInch);
}

// The resolution in an EXIF block (a TIFF header and its first directory).
ImageResolution exifResolution(const QByteArray &tiff)
{
    // Offsets count from the TIFF header, so the array must begin there. mid() gives fewer bytes
    // near the end, which tiffResolution() treats as a missing field.
    return tiffResolution([&](qint64 offset, int bytes) { return tiff.mid(offset, bytes); });
}

// JFIF density when it names a unit, else the EXIF resolution; only the segments before the
// image data are read.
ImageResolution jpegResolution(QFile &file)
{
    if (file.read(2) != QByteArray("\xff\xd8", 2))
        return std::nullopt;
    ImageResolution jfif, exif;
    // The limit bounds the work on a file made of endless small segments. Leaving the loop early
    // still returns what was found before.
    for (int segments = 0; segments < 64; ++segments) {
        // Each segment starts with 0xff; more of them may fill the space before its code.
        char byte = 0;
        if (!file.getChar(&byte) || uchar(byte) != 0xff)
            break;
        // A break at the end of the file would leave only this inner loop, hence the direct
        // return.
        do {
            if (!file.getChar(&byte))
                return jfif ? jfif : exif;
        } while (uchar(byte) == 0xff);
        const uchar code = uchar(byte);
        // Start of scan or end of image: no more header segments to look at.
        if (code == 0xda || code == 0xd9)
            break;
        // These markers stand alone, with no length field; reading one would swallow the start of
        // the next segment.
        if (code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        const QByteArray length = file.read(2);
        if (length.size() != 2)
            break;
        // The stored length includes its own two bytes, so 16 means a payload of 14. A stored 0 or
        // 1 gives a negative size and ends the search.
        const int payloadSize = int(readBigEndian(reinterpret_cast<const uchar *>(length.constData()), 2)) - 2;
        if (payloadSize < 0)
            break;
        if (code != 0xe0 && code != 0xe1) {
            if (!file.seek(file.pos() + payloadSize))
                break;
            continue;
        }
        const QByteArray payload = file.read(payloadSize);
        if (payload.size() != payloadSize)
            break;
        const auto *p = reinterpret_cast<const uchar *>(payload.constData());
        // After the five-byte name and a two-byte version come the unit at 7 and the densities at
        // 8 and 10, hence at least 12 bytes. The explicit length keeps the closing zero byte in
        // the comparison.
        if (code == 0xe0 && payload.size() >= 12 && payload.startsWith(QByteArray("JFIF\0", 5))) {
            const uchar unit = p[7];
            // Unit 2 is dots per centimetre: 118 becomes 299.72 per inch. With unit 0 the numbers
            // are only an aspect ratio, so jfif stays as it was.
            const double perInch = unit == 2 ? 2.54 : 1.0;
            if (unit == 1 || unit == 2)
                jfif = validResolution(readBigEndian(p + 8, 2) * perInch, readBigEndian(p + 10, 2) * perInch);
        } else if (code == 0xe1 && payload.startsWith(QByteArray("Exif\0\0", 6))) {
            // Drops the six-byte name so that the block starts at its TIFF header.
            exif = exifResolution(payload.mid(6));
        }
    }
    return jfif ? jfif : exif;
}

// The pHYs chunk when it is in pixels per metre; chunks after the image data are not looked at.
ImageResolution pngResolution(QFile &file)
{
    if (file.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return std::nullopt;
    for (int chunks = 0; chunks < 256; ++chunks) {
        const QByteArray header = file.read(8);
        if (header.size() != 8)
            break;
        const auto *h = reinterpret_cast<const uchar *>(header.constData());
        // The length counts only the chunk's data, not this eight-byte header or the checksum
        // after the data.
        const quint32 length = readBigEndian(h, 4);
        const QByteArray type = header.mid(4);
        // pHYs has to come before the image data, so the search can stop at IDAT. PNG allows no
        // length above 2^31 - 1.
        if (type == "IDAT" || type == "IEND" || length > 0x7fffffffu)
            break;
        if (type == "pHYs" && length == 9) {
            const QByteArray data = file.read(9);
            if (data.size() != 9)
                break;
            const auto *d = reinterpret_cast<const uchar *>(data.constData());
            if (d[8] != 1) // the unit is not known: an aspect ratio only
                break;
            constexpr double inchesPerMetre = 0.0254;
            // 11811 pixels per metre give 11811 * 0.0254, about 300 per inch.
            return validResolution(readBigEndian(d, 4) * inchesPerMetre, readBigEndian(d + 4, 4) * inchesPerMetre);
        }
        // The extra 4 bytes are the chunk's checksum.
        if (!file.seek(file.pos() + qint64(length) + 4))
            break;
    }
    return std::nullopt;
}

// The pixels per metre of a BMP's info header; the older core header names none, and a zero
// means the file does not say.
ImageResolution bmpResolution(QFile &file)
{
    // 14 bytes of file header and the first 32 of the info header, just enough to reach the end of
    // the vertical density at 42 to 45.
    const QByteArray header = file.read(46);
    if (header.size() < 46 || !header.startsWith("BM"))
        return std::nullopt;
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    // The info header starts with its own size; below 40 it has no density fields at these
    // offsets.
    if (qFromLittleEndian<quint32>(h + 14) < 40)
        return std::nullopt;
    constexpr double inchesPerMetre = 0.0254;
    // The fields are signed, so negative values are refused by validResolution() along with zeros.
    // 3780 per metre gives about 96 per inch.
    return validResolution(
        qFromLittleEndian<qint32>(h + 38) * inchesPerMetre, qFromLittleEndian<qint32>(h + 42) * inchesPerMetre);
}

// The resolution tags of a TIFF file's first directory, read where they lie.
ImageResolution tiffFileResolution(QFile &file)
{
    // A failed seek gives an empty array, which tiffResolution() takes as a missing field. Only
    // the few bytes asked for are read, wherever the directory lies.
    return tiffResolution(
        [&](qint64 offset, int bytes) { return file.seek(offset) ? file.read(bytes) : QByteArray(); });
}

// The format is the name QImageReader reports, not the file's suffix. Formats without a parser
// here give nothing.
ImageResolution resolutionOfImageFile(const QString &path, const QByteArray &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (format == "jpeg" || format == "jpg")
        return jpegResolution(file);
    if (format == "png")
        return pngResolution(file);
    if (format == "bmp")
        return bmpResolution(file);
    if (format == "tif" || format == "tiff")
        return tiffFileResolution(file);
    return std::nullopt;
}

} // namespace

namespace ImageAttributes {

QSizeF imageDPI(const QVariantMap &properties)
{
    if (!properties.contains(DPIWidthKey) || !properties.contains(DPIHeightKey))
        return {};
    return QSizeF(properties.value(DPIWidthKey).toDouble(), properties.value(DPIHeightKey).toDouble());
}

std::optional<int> imageOrientation(const QVariantMap &properties)
{
    bool ok = false;
    // A missing key gives an invalid QVariant, for which toInt() clears ok.
    const int stored = properties.value(OrientationKey).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // EXIF 1..8 to the image orientation codes.
    static const int codes[] = { 0, 4, 1, 5, 6, 3, 7, 2 };
    // Must come before the lookup, as it keeps the index within the eight entries.
    if (stored < 1 || stored > 8)
        return std::nullopt;
    // EXIF 6 reads codes[5] and gives 3; EXIF 1, upright, gives 0.
    return codes[stored - 1];
}

QSizeF imageSize(const QVariantMap &properties)
{
    if (!properties.contains(PixelWidthKey) || !properties.contains(PixelHeightKey))
        return {};
    QSizeF size(properties.value(PixelWidthKey).toDouble(), properties.value(PixelHeightKey).toDouble());
    // No orientation counts as upright. Codes 6, 3, 7 and 2 come from EXIF 5 to 8, the quarter
    // turns: a stored 4000 x 3000 with EXIF 6 becomes 3000 x 4000.
    const int orientation = imageOrientation(properties).value_or(0);
    if (orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7)
        size.transpose();
    return size;
}

QVariantMap propertiesOfImageFile(const QString &path)
{
    QImageReader reader(path);
    reader.setAutoTransform(false);
    if (!reader.canRead())
        return {};
    QVariantMap properties;
    // The magnitudes, as the image is decoded: a top-down BMP reports a negative height.
    const platform::DeclaredImageSize declared = platform::checkDeclaredImageSize(reader);
    // The upper bounds must be checked before the conversion to int. Outside them the size keys
    // are left out, while density and orientation may still be filled in.
    if (declared.width > 0 && declared.height > 0 && declared.width <= INT_MAX && declared.height <= INT_MAX) {
        properties.insert(PixelWidthKey, int(declared.width));
        properties.insert(PixelHeightKey, int(declared.height));
    }
    if (const auto resolution = resolutionOfImageFile(path, reader.format())) {
        properties.insert(DPIWidthKey, resolution->width());
        properties.insert(DPIHeightKey, resolution->height());
    }
    // The reader gives the stored orientation as a transformation; back to EXIF numbers.
    static const QList<QPair<QImageIOHandler::Transformations, int>> exif = {
        { QImageIOHandler::TransformationNone, 1 },
        { QImageIOHandler::TransformationMirror, 2 },
        { QImageIOHandler::TransformationRotate180, 3 },
        { QImageIOHandler::TransformationFlip, 4 },
        { QImageIOHandler::TransformationFlipAndRotate90, 5 },
        { QImageIOHandler::TransformationRotate90, 6 },
        { QImageIOHandler::TransformationMirrorAndRotate90, 7 },
        { QImageIOHandler::TransformationRotate270, 8 },
    };
    const QImageIOHandler::Transformations transformation = reader.transformation();
    for (const auto &[qt, number] : exif) {
        // An upright image gets no orientation entry, so imageOrientation() gives nothing for it
        // and imageSize() falls back to 0.
        if (qt == transformation && number != 1) {
            properties.insert(OrientationKey, number);
            break;
        }
    }
    return properties;
}

QImage imageOfFile(const QString &path, platform::ErrorPtr *error, qint64 maximumPixels)
{
    QImageReader reader(path);
    // Upright, as the file's orientation says: a phone stores a portrait photo on its side.
    reader.setAutoTransform(true);
    // The declared size comes from the header alone.
    const platform::DeclaredImageSize declared = platform::checkDeclaredImageSize(reader, maximumPixels);
    // This verdict covers a file the reader cannot handle and one whose header gives no usable
    // size; canRead() tells which reason to report.
    if (declared.verdict == platform::DeclaredImageSize::Unknown) {
        platform::setError(error,
            platform::makeError(DocumentErrorDomain, ImageFileUnreadable,
                QStringLiteral("The image cannot be read: %1.")
                    .arg(reader.canRead() ? QStringLiteral("its size is not known") : reader.errorString())));
        return {};
    }
    if (declared.verdict == platform::DeclaredImageSize::TooLarge) {
        platform::setError(error,
            platform::makeError(DocumentErrorDomain, ImageFileTooLarge,
                QStringLiteral("The image is too large: %1 x %2 pixels (at most %3 pixels in all).")
                    .arg(declared.width)
                    .arg(declared.height)
                    .arg(maximumPixels)));
        return {};
    }
    // Decoding can still fail after a good header, for instance on damaged data. The result may
    // have width and height swapped against the declared size, since the reader has applied the
    // orientation.
    QImage image = reader.read();
    if (image.isNull()) {
        platform::setError(error,
            platform::makeError(DocumentErrorDomain, ImageFileUnreadable,
                QStringLiteral("The image cannot be read: %1.").arg(reader.errorString())));
        return {};
    }
    return image;
}

} // namespace ImageAttributes
