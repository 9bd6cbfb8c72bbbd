#pragma once

#include "TRAKRasterData.h"

#include <QtCore/QString>
#include <QtGui/QColorSpace>
#include <QtGui/QImage>

#include <memory>

class QPainter;

// A 32-bit bitmap to draw pages into: 8 bits a component, premultiplied alpha stored first
// (A, R, G, B in memory), width x 4 bytes a row, rows top first, zero-filled at creation.
// Drawing goes through a painter between beginDrawing() and endDrawing(); outside them the
// memory holds the layout above.
class TRAKBitmapContext : public TRAKRasterData
{
public:
    // Null for an empty or oversized size, or when the memory cannot be had.
    static std::unique_ptr<TRAKBitmapContext> bitmapContextWithSize(const QSize &size);
    ~TRAKBitmapContext() override;
    TRAKBitmapContext(const TRAKBitmapContext &) = delete;
    TRAKBitmapContext &operator=(const TRAKBitmapContext &) = delete;

    // A painter over the bitmap in its drawing layout; ended by endDrawing(). Without keepContent
    // the bitmap is about to be painted over whole and is not brought into that layout first.
    QPainter *beginDrawing(bool keepContent = true);
    // Without restoreLayout the memory stays in the drawing layout (native 0xAARRGGBB words) for a
    // reader that takes it so, until the next drawing.
    void endDrawing(bool restoreLayout = true);
    bool isDrawing() const { return m_painter != nullptr; }
    bool isInDrawingLayout() const { return m_drawingLayout; }

    // A full-width rectangle from x = 0 is a view onto the bitmap's own memory (valid until the
    // next drawing); any other rectangle is copied.
    QByteArray dataForRect(const QRectF &rect) const override;
    QSizeF size() const override { return QSizeF(m_image.size()); }
    quint64 bytesPerRow() const override { return quint64(m_image.bytesPerLine()); }
    uint32_t alphaInfo() const override { return PremultipliedFirst; }
    uint8_t *data() override { return m_image.bits(); }
    const uint8_t *constData() const { return m_image.constBits(); }
    QColorSpace colorSpace() const { return m_image.colorSpace(); }
    qsizetype dataLength() const { return m_image.sizeInBytes(); }

    QString debugDescription() const;

private:
    explicit TRAKBitmapContext(QImage image);
    void swapByteOrder();

    QImage m_image;
    std::unique_ptr<QPainter> m_painter;
    bool m_drawingLayout = false;
};
