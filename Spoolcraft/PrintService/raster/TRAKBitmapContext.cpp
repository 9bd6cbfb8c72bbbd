/*
 * Allocates a bitmap and moves it between two byte orders: the one readers expect and the native
 * words QPainter draws in. A flag records which order the memory is in, so drawing can stop and
 * resume without swapping twice. Call endDrawing() before reading the bytes, and let it restore
 * the layout unless the reader takes native words.
 */
#include "TRAKBitmapContext.h"

#include <QtCore/QtEndian>
#include <QtGui/QPainter>

#include <cstring>

namespace {

// Beyond this a band or an image to enhance is a malformed request, not a bitmap to allocate.
constexpr qint64 MaximumBitmapBytes = qint64(1) << 30;

} // namespace

std::unique_ptr<TRAKBitmapContext> TRAKBitmapContext::bitmapContextWithSize(const QSize &size)
{
    // The product is taken in 64 bits so that large sides cannot wrap. 16384 x 16384 x 4 is
    // exactly the limit and passes; one more row is refused.
    if (size.width() <= 0 || size.height() <= 0 || qint64(size.width()) * size.height() * 4 > MaximumBitmapBytes)
        return nullptr;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // Rows must have no padding, because swapByteOrder() walks the whole image as one flat array
    // of pixels.
    if (image.isNull() || image.bytesPerLine() != qsizetype(size.width()) * 4)
        return nullptr;
    image.setColorSpace(QColorSpace::SRgb);
    std::memset(image.bits(), 0, size_t(image.sizeInBytes()));
    return std::unique_ptr<TRAKBitmapContext>(new TRAKBitmapContext(std::move(image)));
}

TRAKBitmapContext::TRAKBitmapContext(QImage image)
    : m_image(std::move(image))
{ }

TRAKBitmapContext::~TRAKBitmapContext()
{
    if (m_painter)
        m_painter->end();
}

void TRAKBitmapContext::swapByteOrder()
{
    // The painter's layout is a native 0xAARRGGBB word; the bitmap's is A, R, G, B bytes.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        // On a little-endian machine opaque red, 0xFFFF0000, lies in memory as 00 00 FF FF;
        // swapped it reads FF FF 00 00, which is A, R, G, B. Swapping again undoes it.
        auto *pixel = reinterpret_cast<quint32 *>(m_image.bits());
        const qsizetype count = m_image.sizeInBytes() / 4;
        for (qsizetype i = 0; i < count; ++i)
            pixel[i] = qbswap(pixel[i]);
    }
}

QPainter *TRAKBitmapContext::beginDrawing(bool keepContent)
{
    if (!m_painter) {
        // Content left in the drawing layout by endDrawing(false) is already native, and a second
        // swap would scramble it. Without keepContent the old pixels stay unswapped, so the caller
        // must paint over all of them.
        if (keepContent && !m_drawingLayout)
            swapByteOrder();
        m_drawingLayout = true;
        m_painter = std::make_unique<QPainter>(&m_image);
    }
    return m_painter.get();
}

void TRAKBitmapContext::endDrawing(bool restoreLayout)
{
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    // Tested apart from the painter, so a later endDrawing() can still restore a layout that an
    // earlier endDrawing(false) left in place.
    if (restoreLayout && m_drawingLayout) {
        swapByteOrder();
        m_drawingLayout = false;
    }
}

QByteArray TRAKBitmapContext::dataForRect(const QRectF &rect) const
{
    const QRect pixels = rect.toRect();
    // A rectangle that reaches outside the bitmap gives empty data; it is not clipped.
    if (pixels.isEmpty() || !m_image.rect().contains(pixels))
        return {};
    const char *base = reinterpret_cast<const char *>(m_image.constBits());
    const qsizetype stride = m_image.bytesPerLine();
    const qsizetype rowBytes = qsizetype(pixels.width()) * 4;
    // With a bitmap 100 pixels wide, the rectangle (0, 10, 100, 5) is 2000 bytes starting at byte
    // 4000, returned without a copy. The bitmap must outlive that view.
    if (pixels.x() == 0 && pixels.width() == m_image.width() && stride == rowBytes)
        return QByteArray::fromRawData(base + qsizetype(pixels.y()) * stride, rowBytes * pixels.height());
    QByteArray copy(rowBytes * pixels.height(), Qt::Uninitialized);
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(copy.data() + row * rowBytes, base + (qsizetype(pixels.y()) + row) * stride + pixels.x() * 4,
            size_t(rowBytes));
    return copy;
}

QString TRAKBitmapContext::debugDescription() const
{
    return QStringLiteral("<TRAKBitmapContext: %1> data length: %2, width: %3, height: %4, bytes per row: %5")
        .arg(quintptr(this), 0, 16)
        .arg(m_image.sizeInBytes())
        .arg(m_image.width())
        .arg(m_image.height())
        .arg(m_image.bytesPerLine());
}
