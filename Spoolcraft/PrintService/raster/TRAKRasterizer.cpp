#include "TRAKRasterizer.h"

#include "TRAKBitmapContext.h"
#include "TRAKDocument.h"
#include "TRAKRasterSlice.h"

#include <QtGui/QPainter>

#include <cmath>

namespace {

// Whole pixels of a size component; 0 for anything not a positive finite number.
quint64 wholeRasterPixels(double value)
{
    return std::isfinite(value) && value >= 1 && value < 1e9 ? quint64(value) : 0;
}

} // namespace

TRAKRasterizer::TRAKRasterizer(TRAKDocument *document, const QSizeF &outputDPI, const QSizeF &imageableArea,
    quint64 pageIndex, const QTransform &extraContentTransform)
    : m_document(document)
    , m_outputDPI(outputDPI)
    , m_imageableArea(imageableArea)
    , m_pageIndex(pageIndex)
    , m_extraContentTransform(extraContentTransform)
{ }

TRAKRasterizer::~TRAKRasterizer() = default;

quint64 TRAKRasterizer::rowsLeftToRender() const
{
    const quint64 height = wholeRasterPixels(m_imageableArea.height());
    return m_currentRenderingOffset >= height ? 0 : height - m_currentRenderingOffset;
}

QSize TRAKRasterizer::bandSize() const
{
    if (!m_document || !m_document->rasterBander())
        return {};
    const quint64 width = wholeRasterPixels(m_imageableArea.width());
    const quint64 band = m_bandHeight > 0 ? m_bandHeight : m_document->rasterBander()->bandHeight();
    if (width == 0 || band == 0 || width > 1000000 || band > 1000000)
        return {};
    return QSize(int(width), int(band));
}

QTransform TRAKRasterizer::deviceTransformForOffset(quint64 offset) const
{
    // As the painter composes them: the scale to output pixels first, then the extra transform,
    // then the shift that brings page row `offset` to band row 0.
    return QTransform::fromScale(m_outputDPI.width() / 72.0, m_outputDPI.height() / 72.0) * m_extraContentTransform
        * QTransform::fromTranslate(0, -double(offset));
}

TRAKBitmapContext *TRAKRasterizer::bitmapContext()
{
    if (!m_bitmapContext && !m_failed) {
        const QSize size = bandSize();
        if (!size.isEmpty())
            m_bitmapContext = TRAKBitmapContext::bitmapContextWithSize(size);
        m_failed = !m_bitmapContext;
    }
    return m_bitmapContext.get();
}

TRAKRasterSlice *TRAKRasterizer::cachedRGBSlice()
{
    if (!m_cachedRGBSlice && !m_failed) {
        // Sized like the bitmap, which a band drawn straight into the slice never needs.
        const QSize size = bandSize();
        if (!size.isEmpty())
            m_cachedRGBSlice = TRAKRasterSlice::sliceWithHeight(quint64(size.height()), quint64(size.width()) * 3);
        m_failed = !m_cachedRGBSlice;
    }
    return m_cachedRGBSlice.get();
}

TRAKRasterSlice *TRAKRasterizer::nextRasterSlice()
{
    return sliceWithOffset(m_currentRenderingOffset);
}

TRAKRasterSlice *TRAKRasterizer::sliceWithOffset(quint64 offset)
{
    const quint64 left = rowsLeftToRender();
    if (left == 0)
        return nullptr;
    TRAKRasterSlice *slice = cachedRGBSlice();
    if (!slice)
        return nullptr;
    if (!m_document->rasterProcessor()) {
        const quint64 bandHeight = slice->capacityRows();
        const quint64 rows = std::min(left, bandHeight);
        const quint64 width = slice->bytesPerRow() / 3;
        switch (m_document->renderBandRGB(m_pageIndex, deviceTransformForOffset(offset), width, rows,
            reinterpret_cast<uint8_t *>(slice->mutableData().data()), slice->bytesPerRow())) {
        case TRAKDocument::BandRendering::Rendered:
            slice->setEffectiveHeight(rows);
            m_currentRenderingOffset = offset + bandHeight;
            return slice;
        case TRAKDocument::BandRendering::Failed:
            m_failed = true;
            return nullptr;
        case TRAKDocument::BandRendering::Unsupported:
            break;
        }
    }
    TRAKBitmapContext *bitmap = bitmapContext();
    if (!bitmap)
        return nullptr;
    // A processor works on the bitmap's own layout; without one the painter's is packed as it is.
    // Rendering may let the processor go (a small image is enlarged once instead): ask again after.
    renderDataWithOffset(offset, m_document->rasterProcessor() != nullptr);
    if (m_document->hasRenderingFailed()) {
        m_failed = true;
        return nullptr;
    }
    if (TRAKRasterProcessing *processor = m_document->rasterProcessor())
        processor->processData(*bitmap);
    const quint64 bandHeight = quint64(bitmap->size().height());
    const quint64 rows = std::min(left, bandHeight);
    const QByteArray data = bitmap->dataForRect(QRectF(0, 0, bitmap->size().width(), double(rows)));
    if (data.isEmpty())
        return nullptr;
    slice->setEffectiveHeight(rows);
    if (bitmap->isInDrawingLayout())
        slice->adoptNativeXRGBData(reinterpret_cast<const uint8_t *>(data.constData()));
    else
        slice->adoptXRGBData(reinterpret_cast<const uint8_t *>(data.constData()));
    m_currentRenderingOffset = offset + bandHeight;
    return slice;
}

void TRAKRasterizer::renderDataWithOffset(quint64 offset, bool restoreLayout)
{
    TRAKBitmapContext *bitmap = bitmapContext();
    // The band is filled whole before anything is drawn.
    QPainter *painter = bitmap->beginDrawing(false);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->fillRect(QRectF(QPointF(0, 0), bitmap->size()), Qt::white);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    // Rows are counted from the top of the printable area: page row `offset` is bitmap row 0.
    painter->translate(0, -double(offset));
    if (!m_extraContentTransform.isIdentity())
        painter->setWorldTransform(m_extraContentTransform, true);
    painter->scale(m_outputDPI.width() / 72.0, m_outputDPI.height() / 72.0);
    if (GBContentRendering *renderer = m_document->contentRenderer())
        renderer->renderPage(m_pageIndex, painter, GBContentRendering::BitmapContext);
    painter->restore();
    bitmap->endDrawing(restoreLayout);
}
