/*
 * Turns a size, an alpha code and a row stride into the engine's bitmap record, and compares,
 * hashes and prints that record. The shorter constructor works out a stride and delegates to the
 * longer one, which fills in the size, layout and byte counts. The alpha code is kept beside the
 * record, so codes that map to the same layout, such as 1 and 5, give equal descriptions with
 * equal hashes.
 */
#include "documents/ImageEnhancement/GBHVBitmapInfo.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A size component as an engine integer: truncated, and limited to what the record can hold.
int32_t toEngineInteger(double value)
{
    // Casting a double outside the int32_t range is undefined, so the special cases have to be
    // dealt with before the cast. NaN and infinities become 0, and 612.9 becomes 612.
    if (!std::isfinite(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace

GBHVBitmapInfo::GBHVBitmapInfo() = default;

GBHVBitmapInfo::GBHVBitmapInfo(const QSizeF &size, uint32_t alphaInfo, std::size_t bytesPerRow)
{
    m_record.width = toEngineInteger(size.width());
    m_record.height = toEngineInteger(size.height());
    m_record.byteOrder = kHVByteOrderNative;
    m_alphaInfo = alphaInfo;
    switch (alphaInfo) {
    case 0: // none
        m_record.bitsPerPixel = 24;
        m_record.colorFormat = kHVColorFormatRGB;
        m_record.byteOrder = kHVByteOrderLittleEndian;
        break;
    case 1: // premultiplied last
    case 3: // last
    case 5: // none, skip last
        m_record.bitsPerPixel = 32;
        m_record.colorFormat = kHVColorFormatBGRA;
        m_record.byteOrder = kHVByteOrderBigEndian;
        break;
    case 2: // premultiplied first
    case 4: // first
    case 6: // none, skip first
        m_record.bitsPerPixel = 32;
        m_record.colorFormat = kHVColorFormatARGB;
        m_record.byteOrder = kHVByteOrderLittleEndian;
        break;
    default: // a layout the engine does not know: it will decline the bitmap
        // With neither a depth nor a format, HVBytesPerPixel answers 0. GBHalvard::create then
        // finds no valid length and does not initialise the engine with this bitmap.
        m_record.bitsPerPixel = 0;
        m_record.colorFormat = kHVColorFormatUnset;
        m_record.byteOrder = kHVByteOrderLittleEndian;
        break;
    }
    m_record.bytesPerRow = bytesPerRow;
    // The product is formed in double so that a negative height gives a negative number, which
    // ends up as 0. In unsigned arithmetic it would wrap to a huge size. A stride of 300 and 50
    // rows give 15000.
    const double imageSize = double(bytesPerRow) * double(m_record.height);
    m_record.imageSize = imageSize > 0 ? uint64_t(imageSize) : 0;
    if (m_record.byteOrder == kHVByteOrderNative)
        m_record.byteOrder = kHVByteOrderLittleEndian;
}

// The width is truncated before it is multiplied, so the stride matches the width the record
// stores; a negative width gives 0. Rows are not padded: 101 pixels with alpha code 0 take 303
// bytes, where HVBytesPerRow would give 304.
GBHVBitmapInfo::GBHVBitmapInfo(const QSizeF &size, uint32_t alphaInfo)
    : GBHVBitmapInfo(size, alphaInfo,
        std::size_t(std::max<int64_t>(0, int64_t(toEngineInteger(size.width())) * (alphaInfo == 0 ? 3 : 4))))
{ }

QSizeF GBHVBitmapInfo::size() const
{
    return QSizeF(m_record.width, m_record.height);
}

bool GBHVBitmapInfo::isEqual(const GBHVBitmapInfo &other) const
{
    // A bytewise comparison works only because the record has no padding, whose contents would be
    // undefined. The size and reserved fields take part as well.
    return std::memcmp(&m_record, &other.m_record, sizeof m_record) == 0;
}

std::size_t GBHVBitmapInfo::hash() const
{
    // Hashes the same bytes that isEqual compares, so equal descriptions have equal hashes. A
    // change to one has to be made in the other.
    return qHash(QByteArray(reinterpret_cast<const char *>(&m_record), sizeof m_record));
}

QString GBHVBitmapInfo::description() const
{
    QString colorFormat;
    if (m_record.colorFormat == kHVColorFormatRGB)
        colorFormat = QStringLiteral("RGB24");
    else if (m_record.colorFormat == kHVColorFormatARGB)
        colorFormat = QStringLiteral("ARGB32");
    else
        colorFormat = QStringLiteral("(null)");
    QString byteOrder;
    switch (m_record.byteOrder) {
    case kHVByteOrderNative:
        byteOrder = QStringLiteral("native");
        break;
    case kHVByteOrderBigEndian:
        byteOrder = QStringLiteral("big endian");
        break;
    case kHVByteOrderLittleEndian:
        byteOrder = QStringLiteral("little endian");
        break;
    default:
        byteOrder = QStringLiteral("(null)");
        break;
    }
    return QStringLiteral("GBHVBitmapInfo <0x%1>\n{\n\twidth: %2,\n\theight: %3,\n\tbits per pixel: %4,\n\tbytes per "
                          "row: %5,\n\timage size: %6,\n\tcolor format: %7,\n\tbytes order: %8\n}")
        .arg(quintptr(this), 0, 16)
        .arg(m_record.width)
        .arg(m_record.height)
        .arg(m_record.bitsPerPixel)
        .arg(qint64(m_record.bytesPerRow))
        .arg(qint64(m_record.imageSize))
        .arg(colorFormat, byteOrder);
}
