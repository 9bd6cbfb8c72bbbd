/*
 * Turns 32-bit pixels into packed 24-bit RGB inside a band whose store is allocated once. A slice
 * comes from sliceWithHeight, which checks the sizes; setEffectiveHeight then says how many rows
 * count, and the adopt methods pack that many rows' pixels. The height must therefore be set
 * before adopting. The two source layouts share one packing routine and differ in how a word is
 * read.
 */
#include "TRAKRasterSlice.h"

#include <QtCore/QtEndian>

#include <cstring>
#include <limits>

namespace {

// Sixteen pixels a step: four 32-bit source words give three destination words, four times.
template<bool Native>
void PackPixels(uint8_t *destination, const uint8_t *source, std::size_t pixelCount)
{
    if (!destination || !source)
        return;
    const auto load = [](const uint8_t *at) {
        return Native ? qFromUnaligned<quint32>(at) : qFromBigEndian<quint32>(at);
    };
    std::size_t blocks = pixelCount / 16;
    while (blocks--) {
        for (int quad = 0; quad < 4; ++quad) {
            const quint32 p0 = load(source);
            const quint32 p1 = load(source + 4);
            const quint32 p2 = load(source + 8);
            const quint32 p3 = load(source + 12);
            // With p0 to p3 as 0x00112233, 0x00445566, 0x00778899 and 0x00AABBCC the three words
            // become 0x11223344, 0x55667788 and 0x99AABBCC. The top byte of each source word is
            // shifted or masked away.
            qToBigEndian<quint32>((p0 << 8) | ((p1 >> 16) & 0xFF), destination);
            qToBigEndian<quint32>((p1 << 16) | ((p2 >> 8) & 0xFFFF), destination + 4);
            qToBigEndian<quint32>((p2 << 24) | (p3 & 0xFFFFFF), destination + 8);
            source += 16;
            destination += 12;
        }
    }
    // Up to 15 pixels remain, for example 4 of 20; they go byte by byte, so nothing is written
    // past their 3 bytes each.
    for (std::size_t rest = pixelCount % 16; rest > 0; --rest) {
        const quint32 p = load(source);
        destination[0] = uint8_t(p >> 16);
        destination[1] = uint8_t(p >> 8);
        destination[2] = uint8_t(p);
        source += 4;
        destination += 3;
    }
}

} // namespace

void PackXRGBPixelsToRGB(uint8_t *destination, const uint8_t *source, std::size_t pixelCount)
{
    PackPixels<false>(destination, source, pixelCount);
}

void PackNativeXRGBPixelsToRGB(uint8_t *destination, const uint8_t *source, std::size_t pixelCount)
{
    PackPixels<true>(destination, source, pixelCount);
}

std::unique_ptr<TRAKRasterSlice> TRAKRasterSlice::sliceWithHeight(
    quint64 height, quint64 bytesPerRow, platform::ErrorPtr *error)
{
    // The zero tests stand before the division, and dividing the limit keeps height * bytesPerRow
    // from overflowing before it is compared with 2.
    const bool valid = height != 0 && bytesPerRow != 0
        && height <= quint64(std::numeric_limits<qsizetype>::max()) / bytesPerRow && height * bytesPerRow > 2;
    if (!valid) {
        platform::setError(error,
            platform::makeError(QStringLiteral("TRAKRasterSliceDomain"), 1, QStringLiteral("Invalid parameters")));
        return nullptr;
    }
    return std::unique_ptr<TRAKRasterSlice>(new TRAKRasterSlice(height, bytesPerRow));
}

TRAKRasterSlice::TRAKRasterSlice(quint64 height, quint64 bytesPerRow)
    : m_storage(qsizetype(height * bytesPerRow), '\0')
    , m_capacityRows(height)
    , m_height(height)
    , m_bytesPerRow(bytesPerRow)
{ }

void TRAKRasterSlice::setEffectiveHeight(quint64 height)
{
    // The store never grows: a band cannot hold more rows than it was made for.
    m_height = std::min(height, m_capacityRows);
}

void TRAKRasterSlice::adoptXRGBData(const uint8_t *data)
{
    PackXRGBPixelsToRGB(reinterpret_cast<uint8_t *>(m_storage.data()), data, std::size_t(pixelsNumber()));
}

void TRAKRasterSlice::adoptNativeXRGBData(const uint8_t *data)
{
    PackNativeXRGBPixelsToRGB(reinterpret_cast<uint8_t *>(m_storage.data()), data, std::size_t(pixelsNumber()));
}

QString TRAKRasterSlice::debugDescription() const
{
    return QStringLiteral("TRAKRasterSlice = {bytesPerRow = %1; height = %2; pixelsNumber = %3; storageLength = %4;}")
        .arg(m_bytesPerRow)
        .arg(m_height)
        .arg(pixelsNumber())
        .arg(m_storage.size());
}
