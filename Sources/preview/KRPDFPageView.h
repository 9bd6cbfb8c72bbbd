#pragma once

#include "KRPDFRenderDocument.h"

#include "platform/ui/View.h"

#include <QtGui/QImage>

#include <atomic>
#include <functional>
#include <memory>

namespace Poppler {
class Document;
class Page;
} // namespace Poppler

// A PDF page kept with the document it belongs to, which only the interface thread reaches, and
// with the same file opened for rendering, from which its renderings are made.
class KRPDFPageRef
{
public:
    KRPDFPageRef() = default;
    KRPDFPageRef(std::nullptr_t) { }
    // The page keeps its document alive through its deleter.
    KRPDFPageRef(std::shared_ptr<Poppler::Page> page, std::shared_ptr<KRPDFRenderDocument> renderDocument);
    // The page at the index, keeping the document alive; null when the document has no such page.
    static KRPDFPageRef pageOf(const std::shared_ptr<Poppler::Document> &document, int index,
        std::shared_ptr<KRPDFRenderDocument> renderDocument);

    Poppler::Page *get() const { return m_page.get(); }
    Poppler::Page *operator->() const { return m_page.get(); }
    Poppler::Page &operator*() const { return *m_page; }
    explicit operator bool() const { return bool(m_page); }
    const std::shared_ptr<KRPDFRenderDocument> &renderDocument() const { return m_renderDocument; }

    friend bool operator==(const KRPDFPageRef &a, const KRPDFPageRef &b)
    {
        return a.m_page == b.m_page && a.m_renderDocument == b.m_renderDocument;
    }
    friend bool operator==(const KRPDFPageRef &a, std::nullptr_t) { return !a.m_page; }

private:
    std::shared_ptr<Poppler::Page> m_page;
    std::shared_ptr<KRPDFRenderDocument> m_renderDocument;
};

// One PDF page fitted upright into the view, on white. The page is rendered at the view's size and
// content scale, so a larger view renders it anew rather than magnifying it; in grey tones the
// rendered page is converted to its luminosity. Pages render one at a time off the interface
// thread, from the page's render document: the view shows white paper until the rendering for its
// present page, size and tone arrives (after a change of size alone, the last rendering stands in,
// scaled).
class KRPDFPageView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRPDFPageView(const QRectF &frame = QRectF());
    ~KRPDFPageView() override;

    KRPDFPageRef PDFPage() const { return m_page; }
    void setPDFPage(const KRPDFPageRef &page);
    bool drawInGrayscale() const { return m_drawInGrayscale; }
    void setDrawInGrayscale(bool grayscale);
    // Pixels per point of the rendering; the main screen's scale at first.
    qreal contentScaleFactor() const { return m_contentScaleFactor; }
    void setContentScaleFactor(qreal factor);

    // The page's box in points, turned by its rotation (a quarter turn swaps its sides).
    QRectF mediaBox() const;
    // Clockwise degrees the page is shown turned by.
    int rotationAngle() const { return m_rotationAngle; }
    // Places mediaBox() fitted and centred in the bounds.
    QTransform pageTransform() const;
    QSizeF sizeThatFits(const QSizeF &size) const override;

    void setFrame(const QRectF &frame) override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    // The page as rendered for the present page, size and tone; null until that rendering arrived
    // (or when the page cannot be rendered at this size).
    QImage renderedPageImage() const;
    // The rendering for the present page, size and tone is still to come.
    bool isRenderingPage() const;
    // Whether a page view under root still waits for its rendering.
    static bool isAnyRenderingIn(const QObject &root);
    // Renders the page at the scale (pixels per point), upright, in grey tones when asked; stops
    // early with whatever it has once shouldAbort answers true.
    static QImage renderPage(
        Poppler::Page &page, qreal pixelsPerPoint, bool grayscale, const std::function<bool()> &shouldAbort = nullptr);

private:
    // keepStandIn: only the size or the scale changed, so the last rendering may stand in.
    void invalidateRendering(bool keepStandIn);
    qreal renderingScale() const;
    void startRendering();
    void takeRendering(quint64 generation, const QImage &image);

    KRPDFPageRef m_page;
    // Read once from the page; the rendering line makes its own page by this index.
    int m_pageIndex = -1;
    QSizeF m_pageSize;
    int m_rotationAngle = 0;
    bool m_drawInGrayscale = false;
    qreal m_contentScaleFactor = 1;
    // Every change of page, size, scale or tone is a new generation; a rendering is taken only for
    // the generation it was started for.
    quint64 m_generation = 1;
    // The generation wanted now, read by the renderer to drop work no longer wanted (0 once the
    // view is gone).
    std::shared_ptr<std::atomic<quint64>> m_wantedGeneration;
    QImage m_rendered;
    quint64 m_renderedGeneration = 0;
    bool m_renderingInFlight = false;
    bool m_startPosted = false;
};
