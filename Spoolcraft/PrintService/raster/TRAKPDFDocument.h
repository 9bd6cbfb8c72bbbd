#pragma once

#include "GBPDFDocument.h"
#include "TRAKDocument.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A PDF file as a raster print document, in bands of 128 rows. Each page is laid out on the
// job's paper (turned for a landscape print of a wide page), and only the part of the page that
// falls on a band is rasterised for it.
class TRAKPDFDocument : public GBPDFDocument, public TRAKDocument, public TRAKRasterBanding
{
public:
    static constexpr quint64 BandHeight = 128;

    // Null when the content has no local file or there is no print info.
    static std::shared_ptr<TRAKPDFDocument> documentWithPrintableContent(
        const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo);
    TRAKPDFDocument(const QUrl &url, GBPrintInfo::Ptr printInfo);

    GBPrintInfo::Ptr printInfo() const override { return GBPDFDocument::printInfo(); }
    quint64 pageCount() const override { return GBPDFDocument::pageCount(); }
    GBContentRendering *contentRenderer() override { return this; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return m_PDFPrintableContent; }
    std::shared_ptr<GBFilePrintableContent> PDFPrintableContent() const { return m_PDFPrintableContent; }

    TRAKRasterBanding *rasterBander() override { return this; }
    quint64 bandHeight() const override { return BandHeight; }
    TRAKRasterProcessing *rasterProcessor() override { return nullptr; }
    QSizeF pageSize() const override { return m_pageSize; }
    void setPageSize(const QSizeF &size) override { m_pageSize = size; }
    QString progressMessage() const override { return {}; }
    bool hasRenderingFailed() const override { return m_renderingFailed; }
    // Each band being rendered at once opens the file for itself: the PDF library's documents
    // are not shared between threads.
    bool beginConcurrentRendering() override;
    void endConcurrentRendering() override;
    ~TRAKPDFDocument() override;

    QTransform renderingTransformForPage(const Poppler::Page &page) const override;
    // The layout of a page of the given size (in points) on the job's paper.
    QTransform renderingTransformForPageSize(const QSizeF &pageSize) const;

    using GBPDFDocument::renderPage;
    void renderPage(quint64 pageIndex, QPainter *context, unsigned contextType) override;
    // A page laid out upright or turned by quarter turns, without a mirror, is rasterised straight
    // into the band's rows: nothing to composite, clear, turn or convert in between.
    bool drawsBandsDirectly() const override { return true; }
    BandRendering renderBandRGB(quint64 pageIndex, const QTransform &toDevice, quint64 width, quint64 rows,
        uint8_t *rgb, quint64 bytesPerRow) override;

    // The file opened for rendering bands, with its rasteriser: fonts are loaded once, not once
    // a band.
    class BandRenderer;
    // How often the file has been opened for bands: once for each renderer, not once a band.
    quint64 bandRenderersOpened() const { return m_bandRenderersOpened; }

private:
    // A renderer of packed RGB rows, or of the painter's 32-bit pixels.
    std::unique_ptr<BandRenderer> takeBandRenderer(bool packedRGB);
    void returnBandRenderer(std::unique_ptr<BandRenderer> renderer);

    std::shared_ptr<GBFilePrintableContent> m_PDFPrintableContent;
    std::mutex m_renderingMutex;
    bool m_concurrent = false;
    std::vector<std::unique_ptr<BandRenderer>> m_bandRenderers;
    QSizeF m_pageSize;
    std::atomic<bool> m_renderingFailed { false };
    std::atomic<quint64> m_bandRenderersOpened { 0 };
};
