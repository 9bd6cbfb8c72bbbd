/*
 * Fits one PDF page into a view and paints it from a bitmap made on another thread. Changes of
 * page, tone, scale or size go through invalidateRendering(), which raises a generation number and
 * queues startRendering(). That hands a job to the page's render document; the job looks up its
 * own page by index and sends the image to takeRendering() on the main thread. The job compares
 * its generation with a shared atomic to stop early, and the view keeps an image only when the
 * numbers match.
 */
#include "KRPDFPageView.h"

#include "platform/Device.h"
#include "platform/RunLoop.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>

namespace {

// A page rendered at once never exceeds this many pixels (a huge media box is malformed input).
constexpr double kPDFPageViewMaximumPixels = 64.0 * 1000 * 1000;

// The payload carries a pointer to the caller's std::function. A null pointer or an empty function
// means the rendering can't be aborted, which is the case when renderPage() is called without
// shouldAbort.
bool shouldAbortPDFPageRendering(const QVariant &payload)
{
    const auto *shouldAbort = static_cast<const std::function<bool()> *>(payload.value<void *>());
    return shouldAbort && *shouldAbort && (*shouldAbort)();
}

} // namespace

KRPDFPageRef::KRPDFPageRef(std::shared_ptr<Poppler::Page> page, std::shared_ptr<KRPDFRenderDocument> renderDocument)
    : m_page(std::move(page))
    , m_renderDocument(std::move(renderDocument))
{ }

KRPDFPageRef KRPDFPageRef::pageOf(
    const std::shared_ptr<Poppler::Document> &document, int index, std::shared_ptr<KRPDFRenderDocument> renderDocument)
{
    if (!document || index < 0 || index >= document->numPages())
        return nullptr;
    // Ownership moves from the unique_ptr to a shared_ptr whose deleter holds the document. The
    // page is deleted first and the captured document released after it, so the page never
    // outlives its document.
    std::shared_ptr<Poppler::Page> page(document->page(index).release(), [document](Poppler::Page *p) { delete p; });
    if (!page)
        return nullptr;
    return KRPDFPageRef(std::move(page), std::move(renderDocument));
}

// m_wantedGeneration is built from m_generation, which works because m_generation is declared
// before it and so already holds 1.
KRPDFPageView::KRPDFPageView(const QRectF &frame)
    : platform::ui::View(frame)
    , m_wantedGeneration(std::make_shared<std::atomic<quint64>>(m_generation))
{
    setBackgroundColor(Qt::white);
    setClipsToBounds(true);
    setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    const qreal screen = platform::Device::current().mainScreenScale();
    m_contentScaleFactor = screen > 0 ? screen : 1;
}

// Generations start at 1 and only grow, so 0 matches none and a queued or running job sees itself
// as stale.
KRPDFPageView::~KRPDFPageView()
{
    // A rendering still under way stops; its result finds no view to go to.
    m_wantedGeneration->store(0, std::memory_order_relaxed);
}

void KRPDFPageView::setPDFPage(const KRPDFPageRef &page)
{
    if (page == m_page)
        return;
    m_page = page;
    // Cleared before the new page is read, so that a null page leaves an empty size and
    // renderingScale() answers 0.
    m_pageIndex = -1;
    m_pageSize = QSizeF();
    m_rotationAngle = 0;
    if (m_page) {
        m_pageIndex = m_page->index();
        // The page library gives the size as shown, its rotation applied.
        m_pageSize = m_page->pageSizeF();
        // Clockwise degrees. The size above already has this turn applied, so whoever needs the
        // unturned box must swap its sides back at 90 and 270.
        switch (m_page->orientation()) {
        case Poppler::Page::Landscape:
            m_rotationAngle = 90;
            break;
        case Poppler::Page::UpsideDown:
            m_rotationAngle = 180;
            break;
        case Poppler::Page::Seascape:
            m_rotationAngle = 270;
            break;
        case Poppler::Page::Portrait:
            break;
        }
    }
    // The old image shows another page or document, so it may not stand in.
    invalidateRendering(false);
    setNeedsLayout();
}

void KRPDFPageView::setDrawInGrayscale(bool grayscale)
{
    if (grayscale == m_drawInGrayscale)
        return;
    m_drawInGrayscale = grayscale;
    invalidateRendering(false);
}

void KRPDFPageView::setContentScaleFactor(qreal factor)
{
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0) || factor == m_contentScaleFactor)
        return;
    m_contentScaleFactor = factor;
    invalidateRendering(true);
}

QRectF KRPDFPageView::mediaBox() const
{
    if (!m_page)
        return QRectF();
    return QRectF(QPointF(0, 0), m_pageSize);
}

// The smaller of the two ratios lets the whole page fit, and the spare room is halved. A 600 x 800
// page in 300 x 500 bounds gets min(0.5, 0.625) = 0.5, is shown at 300 x 400 and starts at (0,
// 50). The scale is applied before the move, so the origin is in view points.
QTransform KRPDFPageView::pageTransform() const
{
    const QRectF box = mediaBox();
    const QSizeF size = bounds().size();
    if (box.isEmpty() || size.isEmpty())
        return QTransform();
    const qreal scale = std::min(size.width() / box.width(), size.height() / box.height());
    const QPointF origin((size.width() - box.width() * scale) / 2, (size.height() - box.height() * scale) / 2);
    return QTransform::fromScale(scale, scale) * QTransform::fromTranslate(origin.x(), origin.y());
}

QSizeF KRPDFPageView::sizeThatFits(const QSizeF &) const
{
    return mediaBox().size();
}

void KRPDFPageView::setFrame(const QRectF &frame)
{
    // Read before the base call, which replaces the frame it is compared with.
    const QSizeF old = this->frame().size();
    platform::ui::View::setFrame(frame);
    // Moves and changes of a point or less keep the rendering.
    if (std::abs(old.width() - frame.width()) > 1 || std::abs(old.height() - frame.height()) > 1)
        invalidateRendering(true);
}

qreal KRPDFPageView::renderingScale() const
{
    if (!m_page || !m_page.renderDocument() || mediaBox().isEmpty() || bounds().size().isEmpty())
        return 0;
    return pageTransform().m11() * m_contentScaleFactor;
}

// The rendered generation starts at 0, one behind the first, so a view counts as waiting as soon
// as it can render. A rendering that came back null has its generation recorded too, and is
// therefore not waited for or tried again until something changes.
bool KRPDFPageView::isRenderingPage() const
{
    return renderingScale() > 0 && m_renderedGeneration != m_generation;
}

// The search goes through all descendants of root, but root itself is not looked at.
bool KRPDFPageView::isAnyRenderingIn(const QObject &root)
{
    const auto pages = root.findChildren<KRPDFPageView *>();
    return std::any_of(pages.begin(), pages.end(), [](KRPDFPageView *page) { return page->isRenderingPage(); });
}

// An older image that stands in after a change of size is not handed out here; only drawRect()
// uses it.
QImage KRPDFPageView::renderedPageImage() const
{
    return m_renderedGeneration == m_generation ? m_rendered : QImage();
}

void KRPDFPageView::invalidateRendering(bool keepStandIn)
{
    // Raising the number makes the kept image out of date, and storing it in the atomic tells a
    // running job to stop.
    ++m_generation;
    m_wantedGeneration->store(m_generation, std::memory_order_relaxed);
    if (!keepStandIn)
        m_rendered = QImage();
    setNeedsDisplay();
    // Several changes in one turn of the loop (a layout pass) start one rendering.
    if (!m_startPosted && isRenderingPage()) {
        // Cleared again in the queued call before startRendering(), so a later change can post
        // anew. The view is the context object, so Qt drops the call if the view is destroyed
        // first.
        m_startPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_startPosted = false;
                startRendering();
            },
            Qt::QueuedConnection);
    }
}

void KRPDFPageView::startRendering()
{
    // One rendering per view at a time: when it ends, the newest generation is started.
    if (m_renderingInFlight || !isRenderingPage())
        return;
    m_renderingInFlight = true;
    // Copied here because the job runs later on another thread and must not read the view's
    // members. Scale, tone and generation then belong together even if the view changes meanwhile.
    const quint64 generation = m_generation;
    const qreal scale = renderingScale();
    const bool grayscale = m_drawInGrayscale;
    // Only the render document is reached off the interface thread; the view's page stays here.
    m_page.renderDocument()->perform([index = m_pageIndex, scale, grayscale, generation, wanted = m_wantedGeneration,
                                         view = QPointer<KRPDFPageView>(this)](Poppler::Document *document) mutable {
        // Relaxed order is enough: the number only says whether to go on, and no other data is
        // passed through it.
        const std::function<bool()> stale
            = [&wanted, generation] { return wanted->load(std::memory_order_relaxed) != generation; };
        QImage image;
        // Tested before the page is made, so outdated jobs waiting in the line cost next to
        // nothing.
        if (document && !stale())
            if (const std::unique_ptr<Poppler::Page> page = document->page(index))
                image = renderPage(*page, scale, grayscale, stale);
        // Sent even when the job was stale or gave no image, because takeRendering() must clear
        // the in-flight flag or the view would never start another. The view pointer is tested on
        // the main thread, where the view lives.
        platform::performOnMainThread([view = std::move(view), generation, image = std::move(image)] {
            if (view)
                view->takeRendering(generation, image);
        });
    });
}

void KRPDFPageView::takeRendering(quint64 generation, const QImage &image)
{
    m_renderingInFlight = false;
    // If generation 5 arrives while 6 is wanted, its image is dropped and the call at the end
    // starts 6. On a match, that same call finds nothing to do and returns.
    if (generation == m_generation) {
        m_rendered = image;
        m_renderedGeneration = generation;
        setNeedsDisplay();
    }
    startRendering();
}

QImage KRPDFPageView::renderPage(
    Poppler::Page &page, qreal pixelsPerPoint, bool grayscale, const std::function<bool()> &shouldAbort)
{
    const QSizeF points = page.pageSizeF();
    // The limit is on the product of both pixel sides. A 600 x 800 page at 2 pixels per point
    // makes 1.92 million pixels and passes; at 12 it would make 69.12 million and gives a null
    // image before any memory is taken.
    if (!(pixelsPerPoint > 0) || points.isEmpty()
        || points.width() * points.height() * pixelsPerPoint * pixelsPerPoint > kPDFPageViewMaximumPixels)
        return QImage();
    // A PDF point is 1/72 inch, so 2 pixels per point is 144 dpi.
    const double dpi = 72.0 * pixelsPerPoint;
    // The four -1 values ask for the whole page. The address of shouldAbort may be passed because
    // the call returns before that reference ends; the const_cast only makes it fit a void
    // pointer, and the callback reads it as const again.
    QImage image = page.renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
        shouldAbortPDFPageRendering,
        QVariant::fromValue(static_cast<void *>(const_cast<std::function<bool()> *>(&shouldAbort))));
    if (image.isNull() || !grayscale)
        return image;
    // Luminosity on white: the page's colours become grey tones.
    return image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_RGB32);
}

void KRPDFPageView::drawRect(QPainter &painter, const QRectF &rect)
{
    platform::ui::View::drawRect(painter, rect);
    if (!m_page)
        return;
    const QRectF target = pageTransform().mapRect(mediaBox());
    // The paper shows at once; the page comes when its rendering arrives.
    painter.fillRect(target, Qt::white);
    // Returns at once when a job is under way or the image is current, so repainting doesn't pile
    // up work.
    startRendering();
    if (m_rendered.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_rendered);
    painter.restore();
}
