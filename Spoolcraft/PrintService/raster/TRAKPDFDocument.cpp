#include "TRAKPDFDocument.h"

#include "GBPageLayoutManager.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>

#include <poppler-qt6.h>

#include <poppler/GfxFont.h>
#include <poppler/GfxState.h>
#include <poppler/GlobalParams.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/SplashOutputDev.h>
#include <poppler/Stream.h>
#include <poppler/goo/GooString.h>
#include <poppler/goo/gfile.h>
#include <poppler/splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A piece of a page rasterised for one band never exceeds this many pixels.
constexpr double MaximumPiecePixels = 64.0 * 1000 * 1000;

// Characters far off the band are left out before the rasteriser loads their glyphs only to
// find them clipped: every band goes through all the text of its page.
class BandOutputDevice : public SplashOutputDev
{
public:
    using SplashOutputDev::SplashOutputDev;

    void drawChar(GfxState *state, double x, double y, double dx, double dy, double originX, double originY,
        CharCode code, int nBytes, const Unicode *u, int uLen) override
    {
        // Modes 4 to 7 add the glyph to the clip: those always go through.
        if (state->getRender() < 4 && isOffTheBand(state, x - originX, y - originY))
            return;
        SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    }

private:
    bool isOffTheBand(GfxState *state, double x, double y)
    {
        // How far a glyph reaches from its origin, in ems: the font's box, and never less than 2.
        double reach = 2;
        if (const std::shared_ptr<GfxFont> &font = state->getFont()) {
            const double *box = font->getFontBBox();
            for (int i = 0; i < 4; ++i)
                reach = std::max(reach, std::abs(box[i]));
        }
        reach *= state->getTransformedFontSize() * std::max(1.0, std::abs(state->getHorizScaling()));
        if (!std::isfinite(reach) || reach > 1e6)
            return false;
        double deviceX = 0, deviceY = 0;
        state->transform(x, y, &deviceX, &deviceY);
        return deviceX + reach < 0 || deviceY + reach < 0 || deviceX - reach > getBitmapWidth()
            || deviceY - reach > getBitmapHeight();
    }
};

} // namespace

class TRAKPDFDocument::BandRenderer
{
public:
    // Reads the file the document opened, through a descriptor of its own; null when it cannot
    // be read.
    static std::unique_ptr<BandRenderer> open(int openedFile)
    {
        // The PDF library's settings exist while any of its documents does.
        if (!globalParams || openedFile < 0)
            return nullptr;
        const int fd = ::fcntl(openedFile, F_DUPFD_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        auto renderer = std::unique_ptr<BandRenderer>(new BandRenderer);
        // The file closes the descriptor; the document reads by offset, so sharing it is safe.
        renderer->m_file = GooFile::open(fd);
        if (!renderer->m_file) {
            ::close(fd);
            return nullptr;
        }
        renderer->m_document = std::make_unique<PDFDoc>(
            new FileStream(renderer->m_file.get(), 0, false, renderer->m_file->size(), Object(objNull)));
        if (!renderer->m_document->isOk())
            return nullptr;
        SplashColor paper;
        paper[0] = paper[1] = paper[2] = paper[3] = 0xFF;
        renderer->m_output = std::make_unique<BandOutputDevice>(splashModeXBGR8, 4, false, paper, true);
        // At printer resolutions edges need no smoothing: hard edges print as sharp and pack far
        // tighter than grey fringes.
        renderer->m_output->setFontAntialias(false);
        renderer->m_output->setVectorAntialias(false);
        renderer->m_output->setFreeTypeHinting(false, false);
        renderer->m_output->startDoc(renderer->m_document.get());
        return renderer;
    }

    // The page's size in points as shown (its rotation applied); empty without the page.
    QSizeF pageSize(int pageIndex) const
    {
        ::Page *page = pageIndex >= 0 && pageIndex < m_document->getNumPages() ? m_document->getPage(pageIndex + 1)
                                                                                 : nullptr;
        if (!page)
            return {};
        const int turn = page->getRotate();
        const QSizeF crop(page->getCropWidth(), page->getCropHeight());
        return turn == 90 || turn == 270 ? crop.transposed() : crop;
    }

    // The piece of the page at the given resolution; valid until the next call.
    QImage render(int pageIndex, double xDPI, double yDPI, int x, int y, int w, int h)
    {
        m_document->displayPageSlice(m_output.get(), pageIndex + 1, xDPI, yDPI, 0, false, true, false, x, y, w, h);
        SplashBitmap *bitmap = m_output->getBitmap();
        if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
            return {};
        return QImage(bitmap->getDataPtr(), bitmap->getWidth(), bitmap->getHeight(), bitmap->getRowSize(),
            QImage::Format_RGB32);
    }

private:
    BandRenderer() = default;

    // Outlives the document, which reads through it.
    std::unique_ptr<GooFile> m_file;
    std::unique_ptr<PDFDoc> m_document;
    std::unique_ptr<SplashOutputDev> m_output;
};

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

TRAKPDFDocument::~TRAKPDFDocument() = default;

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

bool TRAKPDFDocument::beginConcurrentRendering()
{
    if (!PDFDocument())
        return false;
    std::lock_guard<std::mutex> lock(m_renderingMutex);
    m_concurrent = true;
    return true;
}

void TRAKPDFDocument::endConcurrentRendering()
{
    std::lock_guard<std::mutex> lock(m_renderingMutex);
    m_concurrent = false;
    // One stays for the bands rendered one at a time.
    if (m_bandRenderers.size() > 1)
        m_bandRenderers.resize(1);
}

std::unique_ptr<TRAKPDFDocument::BandRenderer> TRAKPDFDocument::takeBandRenderer()
{
    {
        std::lock_guard<std::mutex> lock(m_renderingMutex);
        if (!m_bandRenderers.empty()) {
            std::unique_ptr<BandRenderer> renderer = std::move(m_bandRenderers.back());
            m_bandRenderers.pop_back();
            return renderer;
        }
    }
    // The main document opened first keeps the library's settings alive.
    if (!PDFDocument())
        return nullptr;
    return BandRenderer::open(openedFileDescriptor());
}

void TRAKPDFDocument::returnBandRenderer(std::unique_ptr<BandRenderer> renderer)
{
    std::lock_guard<std::mutex> lock(m_renderingMutex);
    if (m_concurrent || m_bandRenderers.empty())
        m_bandRenderers.push_back(std::move(renderer));
}

void TRAKPDFDocument::renderPage(quint64 pageIndex, QPainter *context, unsigned contextType)
{
    if (contextType != BitmapContext || !context) {
        GBPDFDocument::renderPage(pageIndex, context, contextType);
        return;
    }
    if (pageIndex >= pageCount())
        return;
    // A band that cannot be drawn from the file the document opened fails the page: left white,
    // it would print as a blank page.
    if (!isOpenedFileUnchanged()) {
        m_renderingFailed = true;
        return;
    }
    // Each band takes a renderer of its own and gives it back.
    std::unique_ptr<BandRenderer> renderer = takeBandRenderer();
    const auto giveBack = qScopeGuard([&] {
        if (renderer)
            returnBandRenderer(std::move(renderer));
    });
    if (!renderer) {
        m_renderingFailed = true;
        return;
    }
    const QSizeF size = renderer->pageSize(int(pageIndex));
    if (size.isEmpty()) {
        m_renderingFailed = true;
        return;
    }
    const QTransform m = renderingTransformForPageSize(size) * context->worldTransform();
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

    const QImage piece = renderer->render(int(pageIndex), 72.0 * sx, 72.0 * sy, x, y, w, h);
    if (piece.isNull()) {
        m_renderingFailed = true;
        return;
    }
    context->save();
    // Piece pixels -> page points -> device.
    const QTransform pieceToPage
        = QTransform::fromScale(1.0 / sx, 1.0 / sy) * QTransform::fromTranslate(x / sx, y / sy);
    context->setWorldTransform(pieceToPage * m);
    context->setRenderHint(QPainter::SmoothPixmapTransform, false);
    context->drawImage(QPointF(0, 0), piece);
    context->restore();
}
