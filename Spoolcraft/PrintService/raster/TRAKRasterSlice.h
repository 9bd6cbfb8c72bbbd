#pragma once

#include "platform/Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>

// Packs 32-bit pixels stored X, R, G, B (in memory order) into 24-bit R, G, B; the first byte of
// every source pixel is dropped. Source and destination must not overlap.
void PackXRGBPixelsToRGB(uint8_t *destination, const uint8_t *source, std::size_t pixelCount);
// The same from native 0xXXRRGGBB words (a painter's layout).
void PackNativeXRGBPixelsToRGB(uint8_t *destination, const uint8_t *source, std::size_t pixelCount);

// A reusable band of 24-bit RGB rows handed to the kit: allocated once, refilled for every band.
class TRAKRasterSlice
{
public:
    // Null (with an "Invalid parameters" error) when either value is 0 or the store would hold
    // 2 bytes or fewer.
    static std::unique_ptr<TRAKRasterSlice> sliceWithHeight(
        quint64 height, quint64 bytesPerRow, platform::ErrorPtr *error = nullptr);

    // The rows that count in the current band; the store is left alone.
    quint64 height() const { return m_height; }
    void setEffectiveHeight(quint64 height);
    quint64 bytesPerRow() const { return m_bytesPerRow; }
    // Rows the slice was made for.
    quint64 capacityRows() const { return m_capacityRows; }
    const uint8_t *bytes() const { return reinterpret_cast<const uint8_t *>(m_storage.constData()); }
    QByteArray &mutableData() { return m_storage; }
    quint64 pixelsNumber() const { return m_height * m_bytesPerRow / 3; }

    // Packs pixelsNumber() pixels of X, R, G, B data into the store; the data must hold that many.
    void adoptXRGBData(const uint8_t *data);
    // The same from native 0xXXRRGGBB words.
    void adoptNativeXRGBData(const uint8_t *data);

    QString debugDescription() const;

private:
    TRAKRasterSlice(quint64 height, quint64 bytesPerRow);

    QByteArray m_storage;
    quint64 m_capacityRows;
    quint64 m_height;
    quint64 m_bytesPerRow;
};
