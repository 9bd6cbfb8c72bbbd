/*
 * Sends pixels through the installed enhancement engine and takes back only results whose layout
 * it can read. A raster band is processed in its own memory and must keep its exact shape, while a
 * whole image is first redrawn into a bitmap context and may come back at another size. With no
 * engine, or a result that does not fit, the band or image stays as it was.
 */
#include "TRAKImageEnhancer.h"

#include "TRAKBitmapContext.h"
#include "TRAKImageEnhancementEngine.h"

#include "platform/UserDefaults.h"

#include <QtCore/QtEndian>
#include <QtGui/QPainter>

#include <cstring>

TRAKImageEnhancer::TRAKImageEnhancer()
{
    const QVariant value = platform::UserDefaults::standard().objectForKey(QStringLiteral("enhancement_enabled"));
    m_enabled = !value.isValid() || value.toBool();
}

void TRAKImageEnhancer::processData(TRAKRasterData &data)
{
    const auto engine = TRAKImageEnhancementEngine::engine();
    if (!engine)
        return;
    const QSize size = data.size().toSize();
    if (size.isEmpty())
        return;
    TRAKImageEnhancementEngine::Bitmap input;
    // bitsPerPixel is left at its default of 32.
    input.size = size;
    input.alphaInfo = data.alphaInfo();
    input.bytesPerRow = data.bytesPerRow();
    input.data = data.dataForRect(QRectF(QPointF(0, 0), data.size()));
    const auto output = engine->process(input, TRAKImageEnhancementEngine::Pass::Enhance);
    // Only a result of the very same layout may replace the band.
    if (!output || output->size != input.size || output->bytesPerRow != input.bytesPerRow
        || output->alphaInfo != input.alphaInfo || output->data.isEmpty())
        return;
    // Both buffers must hold every full row before the copy: 400 bytes per row and 32 rows need
    // 12800 bytes.
    const qint64 length = qint64(input.bytesPerRow) * size.height();
    if (output->data.size() < length || input.data.size() < length)
        return;
    std::memcpy(data.data(), output->data.constData(), size_t(length));
}

QImage TRAKImageEnhancer::newScaledImageForImage(const QImage &image) const
{
    const auto engine = TRAKImageEnhancementEngine::engine();
    if (!engine || image.isNull())
        return image;
    // Redrawing gives the engine one known pixel layout, whatever format the QImage has. Drawing
    // has to end before the bytes are read.
    auto bitmap = TRAKBitmapContext::bitmapContextWithSize(image.size());
    if (!bitmap)
        return image;
    QPainter *painter = bitmap->beginDrawing();
    painter->drawImage(QPointF(0, 0), image);
    bitmap->endDrawing();

    TRAKImageEnhancementEngine::Bitmap input;
    input.size = image.size();
    input.alphaInfo = bitmap->alphaInfo();
    input.bytesPerRow = bitmap->bytesPerRow();
    input.data = bitmap->dataForRect(QRectF(QPointF(0, 0), bitmap->size()));
    const auto output = engine->process(input, TRAKImageEnhancementEngine::Pass::Scale);
    if (!output || output->size.isEmpty() || output->bitsPerPixel != 32
        || output->alphaInfo != TRAKRasterData::PremultipliedFirst)
        return image;
    // Rows may carry padding, so the stride can exceed four bytes per pixel but not fall below it:
    // 100 pixels need at least 400. The loop below steps by stride, not by width.
    const qint64 stride = qint64(output->bytesPerRow);
    if (stride < qint64(output->size.width()) * 4 || output->data.size() < stride * output->size.height())
        return image;
    // Back from A, R, G, B bytes to the image's native words.
    QImage scaled(output->size, QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return image;
    for (int y = 0; y < output->size.height(); ++y) {
        const uchar *source = reinterpret_cast<const uchar *>(output->data.constData()) + stride * y;
        auto *target = reinterpret_cast<quint32 *>(scaled.scanLine(y));
        // Bytes FF 10 20 30 become the word 0xFF102030 on either byte order.
        for (int x = 0; x < output->size.width(); ++x)
            target[x] = qFromBigEndian<quint32>(source + 4 * x);
    }
    // A new QImage has no colour space; this only tags the pixels and converts nothing.
    scaled.setColorSpace(bitmap->colorSpace());
    return scaled;
}

QString TRAKImageEnhancer::description() const
{
    return QStringLiteral("<TRAKImageEnhancer: %1> enabled: %2")
        .arg(quintptr(this), 0, 16)
        .arg(m_enabled ? QStringLiteral("YES") : QStringLiteral("NO"));
}
