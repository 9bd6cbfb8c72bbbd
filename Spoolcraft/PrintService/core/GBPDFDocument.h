#pragma once

#include "GBDocument.h"

#include <QtCore/QRectF>
#include <QtCore/QUrl>
#include <QtGui/QTransform>

#include <memory>

class QFile;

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

    // The file as it was opened (whatever its path names now), for readers of its own that must
    // read the very bytes the document read; -1 before it is opened or when it could not be.
    int openedFileDescriptor() const;
    // Whether the opened file still has the size and modification time it had when opened: a
    // file written over in place no longer holds what the document read.
    bool isOpenedFileUnchanged() const;

private:
    // Declared before the document, which reads through it to its end.
    mutable std::unique_ptr<QFile> m_file;
    mutable qint64 m_openedSize = -1;
    mutable qint64 m_openedModificationTime = -1;
    mutable std::unique_ptr<Poppler::Document> m_PDFDocument;
    mutable bool m_opened = false;
    QUrl m_documentURL;
};
