#pragma once

#include "TRAKDocument.h"
#include "TRAKImageDocument.h"

#include <QtCore/QList>

#include <memory>

// Several images printed one per page in one job. Only the current page's image is decoded into
// a document; each page change replaces it.
class TRAKListDocument : public GBDocument, public TRAKDocument, public GBContentRendering
{
public:
    // Keeps the items that are images; null when none is left or there is no print info.
    static std::shared_ptr<TRAKListDocument> documentWithPrintableContent(
        const QList<std::shared_ptr<GBPrintableContentProtocol>> &contents, GBPrintInfo::Ptr printInfo);
    TRAKListDocument(const QList<std::shared_ptr<GBImagePrintableContent>> &contents, GBPrintInfo::Ptr printInfo);

    const QList<std::shared_ptr<GBImagePrintableContent>> &printableContentList() const
    {
        return m_printableContentList;
    }
    quint64 currentDocumentIndex() const { return m_currentDocumentIndex; }
    quint64 numberOfRenderedPages() const { return m_numberOfRenderedPages; }
    // The current page's image document, made on demand; null when it cannot be made.
    TRAKImageDocument *currentDocument();

    GBPrintInfo::Ptr printInfo() const override { return GBDocument::printInfo(); }
    quint64 pageCount() const override { return quint64(m_printableContentList.size()); }
    GBContentRendering *contentRenderer() override { return this; }
    std::shared_ptr<GBPrintableContentProtocol> printableContent() const override { return nullptr; }

    TRAKRasterBanding *rasterBander() override;
    TRAKRasterProcessing *rasterProcessor() override;
    QSizeF pageSize() const override;
    void setPageSize(const QSizeF &size) override;
    QString progressMessage() const override;

    using GBContentRendering::renderPage;
    void renderPage(quint64 pageIndex, QPainter *context, unsigned contextType) override;

private:
    QList<std::shared_ptr<GBImagePrintableContent>> m_printableContentList;
    quint64 m_currentDocumentIndex = 0;
    std::shared_ptr<TRAKImageDocument> m_currentDocument;
    quint64 m_numberOfRenderedPages = 0;
    QSizeF m_pageSize;
};
