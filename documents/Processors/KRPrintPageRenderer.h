#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRectF>

#include <functional>
#include <memory>

namespace platform {
class WebPrintFormatter;
}

// Paginates a web view's print formatter on a fixed paper rect, with the content laid out in a
// fixed printable rect (both in points), into PDF.
class KRPrintPageRenderer
{
public:
    KRPrintPageRenderer(const QRectF &paperRect, const QRectF &printableRect);

    const QRectF &paperRect() const { return m_paperRect; }
    const QRectF &printableRect() const { return m_printableRect; }

    // The formatter whose content is paginated; the page index is where it starts.
    void addPrintFormatter(
        const std::shared_ptr<platform::WebPrintFormatter> &formatter, int startingAtPageAtIndex = 0);

    // Writes the formatter's pages, less an empty last page. done runs once on the main thread,
    // after this call returned, with the PDF and its page count, or empty data and 0 when there
    // is nothing to render or the engine failed.
    void renderPDF(std::function<void(const QByteArray &pdf, int numberOfPages)> done) const;

    // The pages of a PDF laid out in printableRect that count: all of them, but one fewer when
    // there are two or more and the content of the last one is less than 1 point high (the
    // engine spills a sliver onto an extra page when content fills the pages exactly). 0 for data
    // that is not a readable PDF.
    static int numberOfPages(const QByteArray &pdf, const QRectF &printableRect);

private:
    QRectF m_paperRect;
    QRectF m_printableRect;
    std::shared_ptr<platform::WebPrintFormatter> m_formatter;
    int m_startPage = 0;
};
