#pragma once

#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtGui/QTransform>

#include <memory>

class TRAKBitmapContext;
class TRAKDocument;
class TRAKRasterSlice;

// Renders one page of a document band by band at the printer's resolution and hands out each
// band as 24-bit RGB rows. One bitmap and one slice serve every band of the page, so memory
// follows the band, not the page.
class TRAKRasterizer
{
public:
    // outputDPI: dots per inch on each axis; imageableArea: the printable area in output pixels;
    // extraContentTransform: applied in output pixels before the page is drawn.
    TRAKRasterizer(TRAKDocument *document, const QSizeF &outputDPI, const QSizeF &imageableArea, quint64 pageIndex,
        const QTransform &extraContentTransform = QTransform());
    ~TRAKRasterizer();
    TRAKRasterizer(const TRAKRasterizer &) = delete;
    TRAKRasterizer &operator=(const TRAKRasterizer &) = delete;

    TRAKDocument *document() const { return m_document; }
    quint64 pageIndex() const { return m_pageIndex; }
    QSizeF outputDPI() const { return m_outputDPI; }
    QSizeF imageableArea() const { return m_imageableArea; }
    QTransform extraContentTransform() const { return m_extraContentTransform; }
    quint64 currentRenderingOffset() const { return m_currentRenderingOffset; }

    // The next band, or null when the page is done (or cannot be rendered). The slice is the
    // same object every time and is valid until the next call.
    TRAKRasterSlice *nextRasterSlice();
    // The band that starts at page row `offset`, in any order; the same slice as above.
    TRAKRasterSlice *rasterSliceAtOffset(quint64 offset)
    {
        m_currentRenderingOffset = offset;
        return sliceWithOffset(offset);
    }
    // Rows of a band: the document's unless set before the first band.
    void setBandHeight(quint64 rows) { m_bandHeight = rows; }
    quint64 rowsLeftToRender() const;
    // The band's bitmap or slice could not be made: the page cannot be rendered.
    bool hasFailed() const { return m_failed; }

    // Page points to band pixels for the band that starts at page row `offset`.
    QTransform deviceTransformForOffset(quint64 offset) const;
    // Width and rows of a band; empty when the page cannot have one.
    QSize bandSize() const;
    TRAKBitmapContext *bitmapContext();
    TRAKRasterSlice *cachedRGBSlice();

private:
    TRAKRasterSlice *sliceWithOffset(quint64 offset);
    void renderDataWithOffset(quint64 offset, bool restoreLayout = true);

    TRAKDocument *m_document;
    QSizeF m_outputDPI;
    QSizeF m_imageableArea;
    quint64 m_pageIndex;
    QTransform m_extraContentTransform;
    std::unique_ptr<TRAKBitmapContext> m_bitmapContext;
    std::unique_ptr<TRAKRasterSlice> m_cachedRGBSlice;
    quint64 m_currentRenderingOffset = 0;
    quint64 m_bandHeight = 0;
    bool m_failed = false;
};
