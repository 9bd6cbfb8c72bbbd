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
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The PDF library makes its shared colour profiles with the first graphics state of the process;
// bands starting together would each make them and free one twice. They are made once, first.
void makeSharedColourProfiles()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const PDFRectangle box(0, 0, 1, 1);
        const GfxState state(72.0, 72.0, &box, 0, false);
    });
}

// A piece of a page rasterised for one band never exceeds this many pixels.
constexpr double MaximumPiecePixels = 64.0 * 1000 * 1000;

// A page of the given size turned a quarter `degrees` clockwise (as a page's /Rotate turns it),
// onto the positive axes.
QTransform quarterTurn(int degrees, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    switch (degrees) {
    case 90:
        return QTransform(0, 1, -1, 0, h, 0); // (x, y) -> (h - y, x)
    case 180:
        return QTransform(-1, 0, 0, -1, w, h);
    case 270:
        return QTransform(0, -1, 1, 0, 0, w); // (x, y) -> (y, w - x)
    default:
        return QTransform();
    }
}

// A page laid out on a band as the PDF library draws it: turned by a quarter turn of its own,
// then scaled and shifted without a further turn or mirror.
struct PieceLayout
{
    int turn = 0; // degrees clockwise
    QSizeF turnedSize; // points
    QTransform scaleAndShift;
};

// The layout for page points to band pixels; none for a turn the library cannot draw.
std::optional<PieceLayout> pieceLayout(const QTransform &pageToDevice, const QSizeF &pageSize)
{
    for (const int turn : { 0, 90, 180, 270 }) {
        const QTransform rest = quarterTurn(turn, pageSize).inverted() * pageToDevice;
        if (rest.type() <= QTransform::TxScale && rest.m11() > 0 && rest.m22() > 0)
            return PieceLayout { turn, turn % 180 ? pageSize.transposed() : pageSize, rest };
    }
    return std::nullopt;
}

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
    static std::unique_ptr<BandRenderer> open(int openedFile, bool packedRGB)
    {
        makeSharedColourProfiles();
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
        renderer->m_packedRGB = packedRGB;
        // Packed rows are copied as they stand, so they carry no row padding.
        renderer->m_output = packedRGB ? std::make_unique<BandOutputDevice>(splashModeRGB8, 1, false, paper, true)
                                       : std::make_unique<BandOutputDevice>(splashModeXBGR8, 4, false, paper, true);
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

    bool isPackedRGB() const { return m_packedRGB; }

    // The piece of the page turned `turn` degrees clockwise, at the given resolution, in the
    // renderer's pixels; valid until the next call. Null when nothing of the asked size came out.
    SplashBitmap *renderPiece(int pageIndex, double xDPI, double yDPI, int x, int y, int w, int h, int turn)
    {
        m_document->displayPageSlice(m_output.get(), pageIndex + 1, xDPI, yDPI, turn, false, true, false, x, y, w, h);
        SplashBitmap *bitmap = m_output->getBitmap();
        if (!bitmap || bitmap->getWidth() != w || bitmap->getHeight() != h || !bitmap->getDataPtr())
            return nullptr;
        return bitmap;
    }

    // The piece as the painter's 32-bit pixels.
    QImage render(int pageIndex, double xDPI, double yDPI, int x, int y, int w, int h, int turn)
    {
        SplashBitmap *bitmap = renderPiece(pageIndex, xDPI, yDPI, x, y, w, h, turn);
        if (!bitmap)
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
    bool m_packedRGB = false;
};

namespace {

// One band at a time needs no more than one renderer of a kind, kept for the next band: a band the
// packed renderer cannot draw goes on to the painter's, and neither is opened again.
bool holdsRendererOfKind(const std::vector<std::unique_ptr<TRAKPDFDocument::BandRenderer>> &renderers, bool packedRGB)
{
    return std::any_of(renderers.begin(), renderers.end(),
        [&](const std::unique_ptr<TRAKPDFDocument::BandRenderer> &one) { return one->isPackedRGB() == packedRGB; });
}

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

    // A wide page stands up on the portrait paper, turned a quarter counter-clockwise.
    if (landscape && pageSize.width() > pageSize.height())
        return quarterTurn(270, pageSize) * layout.transformForImageRect(QRectF(QPointF(0, 0), pageSize.transposed()));
    return layout.transformForImageRect(QRectF(QPointF(0, 0), pageSize));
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
    // One of each kind stays for the bands rendered one at a time.
    std::vector<std::unique_ptr<BandRenderer>> opened;
    opened.swap(m_bandRenderers);
    for (std::unique_ptr<BandRenderer> &renderer : opened) {
        if (!holdsRendererOfKind(m_bandRenderers, renderer->isPackedRGB()))
            m_bandRenderers.push_back(std::move(renderer));
    }
}

std::unique_ptr<TRAKPDFDocument::BandRenderer> TRAKPDFDocument::takeBandRenderer(bool packedRGB)
{
    {
        std::lock_guard<std::mutex> lock(m_renderingMutex);
        for (auto it = m_bandRenderers.rbegin(); it != m_bandRenderers.rend(); ++it) {
            if ((*it)->isPackedRGB() == packedRGB) {
                std::unique_ptr<BandRenderer> renderer = std::move(*it);
                m_bandRenderers.erase(std::next(it).base());
                return renderer;
            }
        }
    }
    // The main document opened first keeps the library's settings alive.
    if (!PDFDocument())
        return nullptr;
    std::unique_ptr<BandRenderer> renderer = BandRenderer::open(openedFileDescriptor(), packedRGB);
    if (renderer)
        ++m_bandRenderersOpened;
    return renderer;
}

void TRAKPDFDocument::returnBandRenderer(std::unique_ptr<BandRenderer> renderer)
{
    std::lock_guard<std::mutex> lock(m_renderingMutex);
    if (m_concurrent || !holdsRendererOfKind(m_bandRenderers, renderer->isPackedRGB()))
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
    std::unique_ptr<BandRenderer> renderer = takeBandRenderer(false);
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
    const QTransform layout = renderingTransformForPageSize(size) * context->worldTransform();
    const QPaintDevice *device = context->device();
    const QRectF bounds(0, 0, device ? device->width() : 0, device ? device->height() : 0);
    if (!layout.isInvertible() || bounds.isEmpty())
        return;
    // A quarter turn is left to the PDF library, as for bands drawn straight into rows, so that
    // both draw a turned page alike; the painter turns only what the library cannot.
    const std::optional<PieceLayout> turnedLayout = pieceLayout(layout, size);
    const int turn = turnedLayout ? turnedLayout->turn : 0;
    const QSizeF turned = turnedLayout ? turnedLayout->turnedSize : size;
    const QTransform m = turnedLayout ? turnedLayout->scaleAndShift : layout;

    // The page's scale along each of its own axes; turns and mirrors included.
    const double sx = std::hypot(m.m11(), m.m12());
    const double sy = std::hypot(m.m21(), m.m22());
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return;
    // The part of the page (in points) that lands on the band, in the page's scaled pixels.
    const QRectF visible = m.inverted().mapRect(bounds).intersected(QRectF(QPointF(0, 0), turned));
    if (visible.isEmpty())
        return;
    const int x = int(std::floor(visible.left() * sx));
    const int y = int(std::floor(visible.top() * sy));
    const int right = int(std::ceil(visible.right() * sx));
    const int bottom = int(std::ceil(visible.bottom() * sy));
    const int w = right - x, h = bottom - y;
    if (w <= 0 || h <= 0 || double(w) * double(h) > MaximumPiecePixels)
        return;

    const QImage piece = renderer->render(int(pageIndex), 72.0 * sx, 72.0 * sy, x, y, w, h, turn);
    if (piece.isNull()) {
        m_renderingFailed = true;
        return;
    }
    context->save();
    // Piece pixels -> (turned) page points -> device.
    const QTransform pieceToPage
        = QTransform::fromScale(1.0 / sx, 1.0 / sy) * QTransform::fromTranslate(x / sx, y / sy);
    context->setWorldTransform(pieceToPage * m);
    context->setRenderHint(QPainter::SmoothPixmapTransform, false);
    context->drawImage(QPointF(0, 0), piece);
    context->restore();
}

TRAKDocument::BandRendering TRAKPDFDocument::renderBandRGB(
    quint64 pageIndex, const QTransform &toDevice, quint64 width, quint64 rows, uint8_t *rgb, quint64 bytesPerRow)
{
    if (!rgb || width == 0 || rows == 0 || bytesPerRow < width * 3 || width > 1000000 || rows > 1000000)
        return BandRendering::Failed;
    if (pageIndex >= pageCount())
        return BandRendering::Failed;
    // The file the document opened, written over since, would print other pages or none.
    if (!isOpenedFileUnchanged())
        return BandRendering::Failed;
    std::unique_ptr<BandRenderer> renderer = takeBandRenderer(true);
    const auto giveBack = qScopeGuard([&] {
        if (renderer)
            returnBandRenderer(std::move(renderer));
    });
    if (!renderer)
        return BandRendering::Failed;
    const QSizeF size = renderer->pageSize(int(pageIndex));
    if (size.isEmpty())
        return BandRendering::Failed;
    // Only a quarter turn the library draws itself, a scale and a shift map page pixels onto band
    // pixels one to one.
    const std::optional<PieceLayout> layout = pieceLayout(renderingTransformForPageSize(size) * toDevice, size);
    if (!layout)
        return BandRendering::Unsupported;
    const QTransform &m = layout->scaleAndShift;
    const double sx = m.m11(), sy = m.m22();
    if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(m.dx()) || !std::isfinite(m.dy())
        || std::abs(m.dx()) > 1e7 || std::abs(m.dy()) > 1e7)
        return BandRendering::Unsupported;
    // Pixel (x, y) of the turned page lands on band pixel (x + ox, y + oy), as the painter places
    // a piece.
    const qint64 ox = qRound64(m.dx()), oy = qRound64(m.dy());
    const QSizeF turned = layout->turnedSize;
    const qint64 pageWidth = qint64(std::ceil(turned.width() * sx)),
                 pageHeight = qint64(std::ceil(turned.height() * sy));
    const qint64 x0 = std::max<qint64>(0, -ox), x1 = std::min<qint64>(pageWidth, qint64(width) - ox);
    const qint64 y0 = std::max<qint64>(0, -oy), y1 = std::min<qint64>(pageHeight, qint64(rows) - oy);
    const auto whiteRows = [&](qint64 from, qint64 to) {
        for (qint64 r = std::max<qint64>(from, 0); r < std::min<qint64>(to, qint64(rows)); ++r)
            std::memset(rgb + r * qint64(bytesPerRow), 0xFF, size_t(width * 3));
    };
    if (x1 <= x0 || y1 <= y0) {
        whiteRows(0, qint64(rows));
        return BandRendering::Rendered;
    }
    const int w = int(x1 - x0), h = int(y1 - y0);
    if (double(w) * double(h) > MaximumPiecePixels)
        return BandRendering::Unsupported;
    SplashBitmap *piece
        = renderer->renderPiece(int(pageIndex), 72.0 * sx, 72.0 * sy, int(x0), int(y0), w, h, layout->turn);
    if (!piece || piece->getRowSize() < w * 3)
        return BandRendering::Failed;
    const qint64 top = y0 + oy, left = x0 + ox;
    whiteRows(0, top);
    whiteRows(top + h, qint64(rows));
    const size_t leftBytes = size_t(left) * 3, pieceBytes = size_t(w) * 3;
    const size_t rightBytes = size_t(width * 3) - leftBytes - pieceBytes;
    const SplashColorPtr source = piece->getDataPtr();
    for (int r = 0; r < h; ++r) {
        uint8_t *row = rgb + (top + r) * qint64(bytesPerRow);
        std::memset(row, 0xFF, leftBytes);
        std::memcpy(row + leftBytes, source + qint64(r) * piece->getRowSize(), pieceBytes);
        std::memset(row + leftBytes + pieceBytes, 0xFF, rightBytes);
    }
    return BandRendering::Rendered;
}
