#include "documents/Processors/KRPrintPageRenderer.h"

#include "platform/web/WebView.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include <poppler-qt6.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

// The page's own background, as it shows at the printable rect's bottom corners on white and on
// black paper: where nothing is drawn, a page without one shows the paper, a page with one (the
// engine prints element backgrounds, the body's too) shows that colour on both.
struct PrintPageBackground
{
    QRgb onWhite[2] = {};
    QRgb onBlack[2] = {};
};

bool printPageColoursMatch(QRgb a, QRgb b)
{
    constexpr int tolerance = 2;
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The lowest row of the region, counted from the image's top, where anything other than the
// background is drawn; -1 when nothing is. A pixel is background when it shows one corner's colour
// on both papers, so content counts however light it is, white content on no background too (it
// stays white on black paper).
int printPageLowestDrawnRow(
    const QImage &onWhite, const QImage &onBlack, const PrintPageBackground &background, const QRect &region)
{
    if (onWhite.size() != onBlack.size())
        return -1;
    const QRect area = region & onWhite.rect();
    for (int y = area.bottom(); y >= area.top(); --y) {
        const auto *a = reinterpret_cast<const QRgb *>(onWhite.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(onBlack.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            bool empty = false;
            for (int k = 0; k < 2 && !empty; ++k)
                empty = printPageColoursMatch(a[x], background.onWhite[k])
                    && printPageColoursMatch(b[x], background.onBlack[k]);
            if (!empty)
                return y;
        }
    }
    return -1;
}

// The page, or the region of it in pixels at dpi, on white and on black paper.
std::pair<QImage, QImage> renderPrintPageOnBothPapers(
    Poppler::Document &document, Poppler::Page &page, double dpi, int x, int y, int w, int h)
{
    document.setPaperColor(Qt::white);
    QImage onWhite = page.renderToImage(dpi, dpi, x, y, w, h).convertToFormat(QImage::Format_RGB32);
    document.setPaperColor(Qt::black);
    QImage onBlack = page.renderToImage(dpi, dpi, x, y, w, h).convertToFormat(QImage::Format_RGB32);
    document.setPaperColor(Qt::white);
    return { onWhite, onBlack };
}

// How far below the printable rect's top the page's laid-out content reaches, in points: the
// lowest thing drawn inside the printable rect, at one pixel per point first, and when everything
// lies within a few points of the top, that band again at a fine scale. Only whole pixels inside
// the rect are looked at, so that its edges never count.
double printPageContentHeight(Poppler::Document &document, Poppler::Page &page, const QRectF &printableRect)
{
    const int left = int(std::ceil(printableRect.left()));
    const int right = int(std::floor(printableRect.right())) - 1;
    const int top = int(std::ceil(printableRect.top()));
    const int bottom = int(std::floor(printableRect.bottom())) - 1;
    if (right < left || bottom < top)
        return 0.0;
    const auto [onWhite, onBlack] = renderPrintPageOnBothPapers(document, page, 72.0, -1, -1, -1, -1);
    if (onWhite.isNull() || onBlack.size() != onWhite.size() || right >= onWhite.width() || bottom >= onWhite.height())
        return 0.0;
    PrintPageBackground background;
    const int corners[2] = { left, right };
    for (int k = 0; k < 2; ++k) {
        background.onWhite[k] = onWhite.pixel(corners[k], bottom);
        background.onBlack[k] = onBlack.pixel(corners[k], bottom);
    }
    const int lowest
        = printPageLowestDrawnRow(onWhite, onBlack, background, QRect(QPoint(left, top), QPoint(right, bottom)));
    if (lowest < 0)
        return 0.0;
    constexpr double band = 4.0;
    if (lowest + 1 > printableRect.top() + band - 1.0)
        return lowest + 1 - printableRect.top();
    constexpr int scale = 16;
    const int fineTop = int(std::floor(printableRect.top() * scale));
    const auto [fineWhite, fineBlack] = renderPrintPageOnBothPapers(
        document, page, 72.0 * scale, left * scale, fineTop, (right - left + 1) * scale, int(band + 1) * scale);
    const int fineLowest = printPageLowestDrawnRow(fineWhite, fineBlack, background, fineWhite.rect());
    if (fineLowest < 0)
        return 0.0;
    return std::max(0.0, double(fineTop + fineLowest + 1) / scale - printableRect.top());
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
    if (last && printPageContentHeight(*document, *last, printableRect) < 1.0)
        return count - 1;
    return count;
}
