#pragma once

#include "GBPrintInfo.h"
#include "GBPrintableContent.h"

#include <memory>

class QPainter;

// Draws the pages of a document into a graphics context: a painter over a bitmap band (context
// type 0) or over a PDF writer (type 1). Page indexes start at 0.
class GBContentRendering
{
public:
    enum ContextType : unsigned { BitmapContext = 0, PDFContext = 1 };

    virtual ~GBContentRendering() = default;
    void renderPage(quint64 pageIndex, QPainter *context) { renderPage(pageIndex, context, BitmapContext); }
    virtual void renderPage(quint64 pageIndex, QPainter *context, unsigned contextType) = 0;
};

// What a print job renders: a document bound to a print info that knows its page count and
// draws its pages through its content renderer.
class GBDocument
{
public:
    explicit GBDocument(GBPrintInfo::Ptr printInfo)
        : m_printInfo(std::move(printInfo))
    { }
    virtual ~GBDocument() = default;
    GBDocument(const GBDocument &) = delete;
    GBDocument &operator=(const GBDocument &) = delete;

    GBPrintInfo::Ptr printInfo() const { return m_printInfo; }
    virtual quint64 pageCount() const = 0;
    virtual GBContentRendering *contentRenderer() = 0;
    // The content the document was made from; none here.
    virtual std::shared_ptr<GBPrintableContentProtocol> printableContent() const { return nullptr; }

private:
    GBPrintInfo::Ptr m_printInfo;
};
