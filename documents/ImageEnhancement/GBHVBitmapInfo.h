#pragma once

#include "documents/ImageEnhancement/Engine/HalvardTypes.h"

#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>

// Describes an RGB bitmap to the image-enhancement engine: its size, row stride and pixel layout,
// taken from the system's bitmap alpha-info code.
class GBHVBitmapInfo
{
public:
    // An unset description.
    GBHVBitmapInfo();
    // Width and height are the size's components truncated. The alpha info decides the pixel layout.
    GBHVBitmapInfo(const QSizeF &size, uint32_t alphaInfo, std::size_t bytesPerRow);
    // Rows of width x 3 bytes without alpha, width x 4 with.
    GBHVBitmapInfo(const QSizeF &size, uint32_t alphaInfo);

    QSizeF size() const;
    int bitsPerPixel() const { return m_record.bitsPerPixel; }
    std::size_t bytesPerRow() const { return std::size_t(m_record.bytesPerRow); }
    uint64_t imageSize() const { return m_record.imageSize; }
    THVBitMapInfo *bitmapInfo() { return &m_record; }
    const THVBitMapInfo *bitmapInfo() const { return &m_record; }
    uint32_t alphaInfo() const { return m_alphaInfo; }
    void setAlphaInfo(uint32_t alphaInfo) { m_alphaInfo = alphaInfo; }

    // Equal records; the alpha info is not compared.
    bool isEqual(const GBHVBitmapInfo &other) const;
    bool operator==(const GBHVBitmapInfo &other) const { return isEqual(other); }
    std::size_t hash() const;

    QString description() const;

private:
    THVBitMapInfo m_record;
    uint32_t m_alphaInfo = 0;
};
