#include "documents/Processors/KRPrintPageRenderer.h"

#include "platform/web/WebView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <poppler-qt6.h>

#include <cmath>
#include <cstdlib>

namespace {

// The lowest row, counted from the top, where anything is drawn; -1 when nothing is. The page is
// drawn on white and on black paper: an empty pixel takes the paper's colour, a drawn one keeps
// its own, however light it is.
int lowestDrawnRow(const QImage &onWhite, const QImage &onBlack)
{
    const QImage white = onWhite.convertToFormat(QImage::Format_Grayscale8);
    const QImage black = onBlack.convertToFormat(QImage::Format_Grayscale8);
    if (white.size() != black.size())
        return -1;
    for (int y = white.height() - 1; y >= 0; --y) {
        const uchar *a = white.constScanLine(y);
        const uchar *b = black.constScanLine(y);
        for (int x = 0; x < white.width(); ++x) {
            // Mostly covered: the two papers show through by less than about nine tenths.
            if (std::abs(int(a[x]) - int(b[x])) < 230)
                return y;
        }
    }
    return -1;
}

int lowestDrawnRow(Poppler::Document &document, Poppler::Page &page, double dpi, int x, int y, int w, int h)
{
    document.setPaperColor(Qt::white);
    const QImage onWhite = page.renderToImage(dpi, dpi, x, y, w, h);
    document.setPaperColor(Qt::black);
    const QImage onBlack = page.renderToImage(dpi, dpi, x, y, w, h);
    document.setPaperColor(Qt::white);
    return lowestDrawnRow(onWhite, onBlack);
}

// How far below the printable rect's top the page's laid-out content reaches, in points: the
// lowest thing drawn, at one pixel per point first, and when everything lies within a few points
// of the top, that band again at a fine scale.
double contentHeight(Poppler::Document &document, Poppler::Page &page, const QRectF &printableRect)
{
    const QSizeF size = page.pageSizeF();
    const int lowest = lowestDrawnRow(document, page, 72.0, -1, -1, -1, -1);
    if (lowest < 0)
        return 0.0;
    constexpr double band = 4.0;
    if (lowest + 1 > printableRect.top() + band - 1.0)
        return lowest + 1 - printableRect.top();
    constexpr int scale = 16;
    const int top = std::max(0, int(std::floor(printableRect.top())) - 1);
    const int fineLowest = lowestDrawnRow(
        document, page, 72.0 * scale, 0, top * scale, int(std::ceil(size.width())) * scale, int(band + 1) * scale);
    if (fineLowest < 0)
        return 0.0;
    return std::max(0.0, top + double(fineLowest + 1) / scale - printableRect.top());
}

} // namespace

KRPrintPageRenderer::KRPrintPageRenderer(const QRectF &paperRect, const QRectF &printableRect)
    : m_paperRect(paperRect)
    , m_printableRect(printableRect)
{ }

void KRPrintPageRenderer::addPrintFormatter(
    const std::shared_ptr<platform::WebPrintFormatter> &formatter, int startingAtPageAtIndex)
{
    m_formatter = formatter;
    m_startPage = std::max(0, startingAtPageAtIndex);
}

void KRPrintPageRenderer::renderPDF(std::function<void(const QByteArray &, int)> done) const
{
    if (!m_formatter) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [done] { done({}, 0); }, Qt::QueuedConnection);
        return;
    }
    const auto formatter = m_formatter;
    const QSizeF paper = m_paperRect.size();
    const QRectF printable = m_printableRect;
    const int first = m_startPage + 1;
    formatter->printToPDF(paper, printable, first, 0, [=](const QByteArray &pdf) {
        const std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(pdf));
        const int all = document && !document->isLocked() ? document->numPages() : 0;
        const int pages = numberOfPages(pdf, printable);
        if (pages <= 0 || pages == all)
            return done(pages > 0 ? pdf : QByteArray(), pages);
        // Again without the empty last page.
        formatter->printToPDF(paper, printable, first, first + pages - 1,
            [done, pages](const QByteArray &shorter) { done(shorter, shorter.isEmpty() ? 0 : pages); });
    });
}

int KRPrintPageRenderer::numberOfPages(const QByteArray &pdf, const QRectF &printableRect)
{
    if (pdf.isEmpty())
        return 0;
    const std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(pdf));
    if (!document || document->isLocked())
        return 0;
    const int count = document->numPages();
    if (count < 2)
        return std::max(count, 0);
    const std::unique_ptr<Poppler::Page> last(document->page(count - 1));
    if (last && contentHeight(*document, *last, printableRect) < 1.0)
        return count - 1;
    return count;
}
