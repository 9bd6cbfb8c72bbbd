/*
 * Opens a PDF on first need and draws its pages through Poppler with a QPainter. Page queries go
 * through PDFDocument(), which makes a single attempt to open the file and keeps the outcome,
 * failure included. renderPage() joins the page's transform with the painter's and then takes one
 * of three paths: vectors for a non-bitmap context, a clipped band for plain positive scaling, or
 * a whole-page image for other transforms.
 */
#include "GBPDFDocument.h"

#include "GBPDFLibrary.h"

#include <QtCore/QFile>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>

#include <poppler-qt6.h>

#include <cmath>

#include <sys/stat.h>

namespace {

// A page rasterised at once never exceeds this many pixels; more is a malformed request.
constexpr double MaximumPixels = 200.0 * 1000 * 1000;

// Size and modification time (in nanoseconds) of an open file; false when it cannot be asked.
bool fileStamp(int fd, qint64 &size, qint64 &modified)
{
    struct stat status
    {
    };
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return false;
    size = qint64(status.st_size);
    // Both parts join into one integer, so 2 s and 5 ns give 2000000005.
    modified = qint64(status.st_mtim.tv_sec) * 1000000000LL + qint64(status.st_mtim.tv_nsec);
    return true;
}

// Types up to TxScale are identity, translation and scaling. Mirroring is excluded because the
// band path passes the two factors on as resolutions, which must be positive.
bool isAxisAligned(const QTransform &m)
{
    return m.type() <= QTransform::TxScale && m.m11() > 0 && m.m22() > 0;
}

} // namespace

std::shared_ptr<GBPDFDocument> GBPDFDocument::documentWithURL(const QUrl &url, GBPrintInfo::Ptr printInfo)
{
    if (url.isEmpty() || !printInfo)
        return nullptr;
    return std::make_shared<GBPDFDocument>(url, std::move(printInfo));
}

GBPDFDocument::GBPDFDocument(const QUrl &url, GBPrintInfo::Ptr printInfo)
    : GBDocument(std::move(printInfo))
    , m_documentURL(url)
{ }

GBPDFDocument::~GBPDFDocument() = default;

Poppler::Document *GBPDFDocument::PDFDocument() const
{
    if (!m_opened) {
        // Set before the attempt, so a file that fails to open is not tried again by this object.
        m_opened = true;
        if (m_documentURL.isLocalFile()) {
            GBPDFLibrary::keepSettings();
            // Read through one open file: a file put in its place later is not what is printed.
            auto file = std::make_unique<QFile>(m_documentURL.toLocalFile());
            // The stamp is taken before the document is loaded, so a write that comes during or
            // after loading can show up as a difference.
            if (file->open(QIODevice::ReadOnly) && fileStamp(file->handle(), m_openedSize, m_openedModificationTime)) {
                m_file = std::move(file);
                m_PDFDocument = Poppler::Document::load(m_file.get());
            }
        }
        // A locked document still needs a password, and none is supplied here, so it is dropped
        // and counts as unreadable.
        if (m_PDFDocument && m_PDFDocument->isLocked())
            m_PDFDocument.reset();
        if (m_PDFDocument) {
            m_PDFDocument->setRenderHint(Poppler::Document::Antialiasing);
            m_PDFDocument->setRenderHint(Poppler::Document::TextAntialiasing);
        }
    }
    return m_PDFDocument.get();
}

int GBPDFDocument::openedFileDescriptor() const
{
    return m_PDFDocument && m_file ? m_file->handle() : -1;
}

bool GBPDFDocument::isOpenedFileUnchanged() const
{
    qint64 size = 0, modified = 0;
    // Before a successful open the descriptor is -1, fileStamp() fails on it, and the answer is
    // false.
    return fileStamp(openedFileDescriptor(), size, modified) && size == m_openedSize
        && modified == m_openedModificationTime;
}

quint64 GBPDFDocument::pageCount() const
{
    const auto *document = PDFDocument();
    return document ? quint64(std::max(0, document->numPages())) : 0;
}

QRectF GBPDFDocument::pageMediaBox() const
{
    const auto *document = PDFDocument();
    if (!document || document->numPages() < 1)
        return QRectF(0, 0, 0, 0);
    const std::unique_ptr<Poppler::Page> page(document->page(0));
    return page ? QRectF(QPointF(0, 0), page->pageSizeF()) : QRectF(0, 0, 0, 0);
}

QTransform GBPDFDocument::renderingTransformForPage(const Poppler::Page &page) const
{
    Q_UNUSED(page);
    return QTransform();
}

void GBPDFDocument::renderPage(quint64 pageIndex, QPainter *context, unsigned contextType)
{
    // The page count is 0 when the document could not be opened, so this test also keeps the
    // document pointer below from being null.
    if (!context || pageIndex >= pageCount())
        return;
    auto *document = PDFDocument();
    const std::unique_ptr<Poppler::Page> page(document->page(int(pageIndex)));
    if (!page)
        return;
    const QSizeF size = page->pageSizeF();
    if (size.isEmpty())
        return;
    // Qt applies the left factor first: page points go through the page's transform, then the
    // painter's.
    const QTransform m = renderingTransformForPage(*page) * context->worldTransform();

    context->save();
    if (contextType != BitmapContext) {
        // Vectors into a PDF: the page's points drawn under the transform.
        document->setRenderBackend(Poppler::Document::QPainterBackend);
        context->setWorldTransform(m);
        // At 72 dpi one point is one unit, which leaves all scaling to the transform.
        page->renderToPainter(context, 72.0, 72.0, -1, -1, -1, -1, Poppler::Page::Rotate0);
        document->setRenderBackend(Poppler::Document::SplashBackend);
        context->restore();
        return;
    }

    document->setRenderBackend(Poppler::Document::SplashBackend);
    const QPaintDevice *device = context->device();
    const QRectF bounds(0, 0, device ? device->width() : 0, device ? device->height() : 0);
    if (isAxisAligned(m)) {
        // Only the part of the page that falls on the band is rasterised, at the band's scale.
        const QRectF pageRect = m.mapRect(QRectF(QPointF(0, 0), size));
        const QRectF visible = pageRect.intersected(bounds);
        if (!visible.isEmpty()) {
            // The offsets count from the page's own corner. At scale 2, a 600 x 800 point page
            // shifted up by 500 covers y from -500 to 1100; on a 1200 x 250 band this gives x 0, y
            // 500, w 1200, h 250, rasterised at 144 dpi and drawn at -500 + 500 = 0.
            const int x = int(std::floor(visible.left() - pageRect.left()));
            const int y = int(std::floor(visible.top() - pageRect.top()));
            const int w = int(std::ceil(visible.width()));
            const int h = int(std::ceil(visible.height()));
            if (double(w) * double(h) <= MaximumPixels) {
                const QImage band = page->renderToImage(72.0 * m.m11(), 72.0 * m.m22(), x, y, w, h);
                if (!band.isNull()) {
                    // The band is already in device pixels; under the old transform it would be
                    // scaled a second time.
                    context->resetTransform();
                    context->drawImage(QPointF(pageRect.left() + x, pageRect.top() + y), band);
                }
            }
        }
        context->restore();
        return;
    }

    // Any other transform: rasterise the page at the transform's scale and draw it transformed.
    const double scale = std::sqrt(std::abs(m.determinant()));
    const double width = size.width() * scale, height = size.height() * scale;
    if (scale > 0 && width * height <= MaximumPixels) {
        const QImage image = page->renderToImage(72.0 * scale, 72.0 * scale);
        if (!image.isNull()) {
            // Image pixels are first shrunk back to points, since the transform applies the scale
            // again.
            context->setWorldTransform(QTransform::fromScale(1.0 / scale, 1.0 / scale) * m);
            context->setRenderHint(QPainter::SmoothPixmapTransform);
            context->drawImage(QPointF(0, 0), image);
        }
    }
    context->restore();
}
