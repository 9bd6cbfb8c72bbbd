#include "TRAKPDFDocument.h"

#include "GBPageLayoutManager.h"

#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>

#include <poppler-qt6.h>

#include <cmath>

namespace {

// A piece of a page rasterised for one band never exceeds this many pixels.
constexpr double MaximumPiecePixels = 64.0 * 1000 * 1000;

} // namespace

std::shared_ptr<TRAKPDFDocument> TRAKPDFDocument::documentWithPrintableContent(
    const std::shared_ptr<GBFilePrintableContent> &content, GBPrintInfo::Ptr printInfo)
{
    const auto file = content ? content->contentFile() : nullptr;
    if (!file || !printInfo)
        return nullptr;
    const QUrl url = file->URL();
    if (url.isEmpty())
        return nullptr;
    auto document = std::make_shared<TRAKPDFDocument>(url, std::move(printInfo));
    document->m_PDFPrintableContent = content;
    return document;
}

TRAKPDFDocument::TRAKPDFDocument(const QUrl &url, GBPrintInfo::Ptr printInfo)
    : GBPDFDocument(url, std::move(printInfo))
{ }

QTransform TRAKPDFDocument::renderingTransformForPage(const Poppler::Page &page) const
{
    return renderingTransformForPageSize(page.pageSizeF());
}

QTransform TRAKPDFDocument::renderingTransformForPageSize(const QSizeF &pageSize) const
{
    const auto info = printInfo();
    if (!info)
        return QTransform();
    const GBPDFPageBox box { pageSize, 0 };
    const QRectF pageRect = info->pageRectForPDFPage(box);
    const bool landscape = info->printOrientationForPDFPage(box) == 1;

    QSizeF target;
    if (info->duplexMode() == QLatin1String("off") || info->duplexMode().isEmpty())
        target = landscape ? pageRect.size().transposed() : pageRect.size();
    else
        target = m_pageSize;

    GBPageLayoutManager layout(QRectF(QPointF(0, 0), target));
    if (info->contentMode() == 1)
        layout.setPreserveEntireImage(true);
    else
        layout.setFillEntirePaper(true);

    const double w = pageSize.width(), h = pageSize.height();
    QTransform turn;
    QSizeF box2(w, h);
    if (landscape && w > h) {
        // A quarter turn that keeps the page on the positive axes (top-left origin): the wide
        // page stands up on the portrait paper.
        turn = QTransform(0, -1, 1, 0, 0, w);
        box2 = QSizeF(h, w);
    }
    return turn * layout.transformForImageRect(QRectF(QPointF(0, 0), box2));
}

void TRAKPDFDocument::renderPage(quint64 pageIndex, QPainter *context, unsigned contextType)
{
    if (contextType != BitmapContext || !context) {
        GBPDFDocument::renderPage(pageIndex, context, contextType);
        return;
    }
    if (pageIndex >= pageCount())
        return;
    Poppler::Document *document = PDFDocument();
    const std::unique_ptr<Poppler::Page> page(document->page(int(pageIndex)));
    if (!page)
        return;
    const QSizeF size = page->pageSizeF();
    if (size.isEmpty())
        return;
    const QTransform m = renderingTransformForPage(*page) * context->worldTransform();
    const QPaintDevice *device = context->device();
    const QRectF bounds(0, 0, device ? device->width() : 0, device ? device->height() : 0);
    if (!m.isInvertible() || bounds.isEmpty())
        return;

    // The page's scale along each of its own axes; turns and mirrors included.
    const double sx = std::hypot(m.m11(), m.m12());
    const double sy = std::hypot(m.m21(), m.m22());
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    // The part of the page (in points) that lands on the band, in the page's scaled pixels.
    const QRectF visible = m.inverted().mapRect(bounds).intersected(QRectF(QPointF(0, 0), size));
    if (visible.isEmpty())
        return;
    const int x = int(std::floor(visible.left() * sx));
    const int y = int(std::floor(visible.top() * sy));
    const int right = int(std::ceil(visible.right() * sx));
    const int bottom = int(std::ceil(visible.bottom() * sy));
    const int w = right - x, h = bottom - y;
    if (w <= 0 || h <= 0 || double(w) * double(h) > MaximumPiecePixels)
        return;

    document->setRenderBackend(Poppler::Document::SplashBackend);
    const QImage piece = page->renderToImage(72.0 * sx, 72.0 * sy, x, y, w, h);
    if (piece.isNull())
        return;
    context->save();
    // Piece pixels -> page points -> device.
    const QTransform pieceToPage
        = QTransform::fromScale(1.0 / sx, 1.0 / sy) * QTransform::fromTranslate(x / sx, y / sy);
    context->setWorldTransform(pieceToPage * m);
    context->setRenderHint(QPainter::SmoothPixmapTransform, false);
    context->drawImage(QPointF(0, 0), piece);
    context->restore();
}
