#pragma once

#include <QtCore/QtGlobal>
#include <QtGui/QImage>

class QImageReader;

namespace platform {

// The most pixels an image from outside may declare to be decoded: 4 bytes each, a quarter gigabyte.
inline constexpr qint64 MaximumImagePixels = qint64(64) * 1024 * 1024;

// The size an image's header declares, checked against a pixel limit before anything is decoded.
struct DeclaredImageSize
{
    enum Verdict { Allowed, Unknown, TooLarge };
    Verdict verdict = Unknown;
    qint64 width = 0;
    qint64 height = 0;
};

// Some readers report a dimension the file stores with a sign (a top-down BMP's negative height)
// and decode it as its magnitude, so the magnitudes are what is checked. An image whose size
// cannot be told is Unknown: the limit could not hold for it.
DeclaredImageSize checkDeclaredImageSize(QImageReader &reader, qint64 maximumPixels = MaximumImagePixels);

// The reader's image when its declared size is within the limit; null, with nothing decoded, when
// it is not or cannot be told.
QImage readImageWithinLimit(QImageReader &reader, qint64 maximumPixels = MaximumImagePixels);

} // namespace platform
