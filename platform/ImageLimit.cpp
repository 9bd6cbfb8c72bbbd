/*
 * Guards image decoding by testing the size a reader reports against a pixel limit before any
 * pixels are read.
 */
#include "platform/ImageLimit.h"

#include <QtGui/QImageReader>

namespace platform {

DeclaredImageSize checkDeclaredImageSize(QImageReader &reader, qint64 maximumPixels)
{
    DeclaredImageSize declared;
    const QSize reported = reader.size();
    // QSize() is -1 by -1; its magnitudes would pass below as a 1 by 1 image.
    if (reported == QSize())
        return declared;
    // Widened to 64 bits first, so neither the magnitude nor the product overflows.
    declared.width = qAbs(qint64(reported.width()));
    declared.height = qAbs(qint64(reported.height()));
    if (declared.width == 0 || declared.height == 0)
        declared.verdict = DeclaredImageSize::Unknown;
    else if (declared.width * declared.height > maximumPixels)
        declared.verdict = DeclaredImageSize::TooLarge;
    else
        declared.verdict = DeclaredImageSize::Allowed;
    return declared;
}

QImage readImageWithinLimit(QImageReader &reader, qint64 maximumPixels)
{
    if (checkDeclaredImageSize(reader, maximumPixels).verdict != DeclaredImageSize::Allowed)
        return {};
    return reader.read();
}

} // namespace platform
