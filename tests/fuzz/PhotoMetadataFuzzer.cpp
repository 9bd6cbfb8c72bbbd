// Photos come from the user's pictures folder, made by any camera or program. The input is an
// image file: its metadata is read as the photo library reads it (pixel size through the image
// reader, orientation, resolution and the original date through the EXIF reader), and the date
// as the library turns it into a time. A malformed file must give fewer values, never a crash, a
// hang, an orientation outside 1 to 8 or a resolution that is not a positive number.
#include "FuzzSupport.h"

#include "platform/photos/PhotoFileMetadata.h"
#include "platform/photos/PhotoLibrary.h"

#include <cmath>

namespace {

QString photoFuzzFileName(const uint8_t *data, size_t size)
{
    if (size >= 2 && data[0] == 0xff && data[1] == 0xd8)
        return QStringLiteral("photo.jpg");
    if (size >= 4 && data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return QStringLiteral("photo.png");
    if (size >= 4 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
        return QStringLiteral("photo.tif");
    return QStringLiteral("photo.img");
}

} // namespace

// Each input is written to a file and opened by two readers: fewer pseudo-random inputs in the
// ordinary test run.
extern "C" const unsigned OrvioFuzzReplayRandomInputs = 2000;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    orviofuzz::startQt(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    namespace PhotoMetadata = platform::PhotoMetadata;
    const QString path = orviofuzz::inputFile(data, size, photoFuzzFileName(data, size));
    const QVariantMap metadata = platform::PhotoFileMetadata::read(path);
    if (metadata.contains(PhotoMetadata::OrientationKey)) {
        const int orientation = metadata.value(PhotoMetadata::OrientationKey).toInt();
        if (orientation < 1 || orientation > 8)
            __builtin_trap();
    }
    for (const QString &key : { PhotoMetadata::DPIWidthKey, PhotoMetadata::DPIHeightKey }) {
        if (!metadata.contains(key))
            continue;
        const double dots = metadata.value(key).toDouble();
        if (!std::isfinite(dots) || dots <= 0)
            __builtin_trap();
    }
    const QVariantMap exif = metadata.value(PhotoMetadata::ExifDictionaryKey).toMap();
    (void)platform::PhotoFileMetadata::dateFromExif(exif.value(QStringLiteral("DateTimeOriginal")).toString());
    return 0;
}
