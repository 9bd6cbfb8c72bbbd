#pragma once

#include "GBDocument.h"

#include <QtCore/QRectF>
#include <QtCore/QUrl>
#include <QtGui/QTransform>

#include <memory>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

// A PDF file as a print document. Pages are drawn with the PDF library under the painter's
// transform: into a bitmap band only the part of the page that falls on the band is rasterised,
// into a PDF context the page is drawn as vectors.
class GBPDFDocument : public GBDocument, public GBContentRendering
{
public:
    // Null when either is missing.
    static std::shared_ptr<GBPDFDocument> documentWithURL(const QUrl &url, GBPrintInfo::Ptr printInfo);
    GBPDFDocument(const QUrl &url, GBPrintInfo::Ptr printInfo);
    ~GBPDFDocument() override;

    QUrl documentURL() const { return m_documentURL; }
    // Opened on first use; null when the file is not a readable PDF.
    Poppler::Document *PDFDocument() const;
    quint64 pageCount() const override;
    // The size of page 1 in points as it is shown (its rotation applied); empty without a page 1.
    QRectF pageMediaBox() const;
    GBContentRendering *contentRenderer() override { return this; }

    using GBContentRendering::renderPage;
    void renderPage(quint64 pageIndex, QPainter *context, unsigned contextType) override;

    // Maps the page's point space to the context's; the identity here.
    virtual QTransform renderingTransformForPage(const Poppler::Page &page) const;

private:
    mutable std::unique_ptr<Poppler::Document> m_PDFDocument;
    mutable bool m_opened = false;
    QUrl m_documentURL;
};
