#include "documents/Processors/KRPrintPageRenderer.h"

#include "platform/web/WebView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <poppler-qt6.h>

#include <cmath>

namespace {

// The lowest row, counted from the image's top, that holds anything but (near) white; -1 for
// an empty image.
int lowestInkedRow(const QImage &image)
{
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = gray.height() - 1; y >= 0; --y) {
        const uchar *row = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            if (row[x] < 250)
                return y;
        }
    }
    return -1;
}

// How far below the printable rect's top the page's content reaches, in points. The page is
// looked at as drawn: at one pixel per point first, and when everything lies within a few
// points of the top, that band again at a fine scale.
double contentHeight(Poppler::Page &page, const QRectF &printableRect)
{
    const QImage whole = page.renderToImage(72.0, 72.0);
    const int lowest = lowestInkedRow(whole);
    if (lowest < 0)
        return 0.0;
    constexpr double band = 4.0;
    if (lowest + 1 > printableRect.top() + band - 1.0)
        return lowest + 1 - printableRect.top();
    constexpr int scale = 16;
    const int top = std::max(0, int(std::floor(printableRect.top())) - 1);
    const QImage fine
        = page.renderToImage(72.0 * scale, 72.0 * scale, 0, top * scale, whole.width() * scale, int(band + 1) * scale);
    const int fineLowest = lowestInkedRow(fine);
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
    if (last && contentHeight(*last, printableRect) < 1.0)
        return count - 1;
    return count;
}
