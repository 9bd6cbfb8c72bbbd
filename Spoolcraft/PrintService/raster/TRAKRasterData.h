#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <cstdint>

// A bitmap the raster processors work on: 32-bit pixels, rows top first.
class TRAKRasterData
{
public:
    // The bitmap's alpha layout code: premultiplied alpha stored first (A, R, G, B in memory).
    static constexpr uint32_t PremultipliedFirst = 2;

    virtual ~TRAKRasterData() = default;
    // The pixels of a rectangle (in pixels from the top-left), rows packed; null outside the bitmap.
    virtual QByteArray dataForRect(const QRectF &rect) const = 0;
    virtual QSizeF size() const = 0;
    virtual quint64 bytesPerRow() const = 0;
    virtual uint32_t alphaInfo() const = 0;
    virtual uint8_t *data() = 0;
};
