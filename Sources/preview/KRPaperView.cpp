/*
 * Draws a sheet of paper in the size the print info asks for and lays a page view exactly over it.
 * paperSize() combines the print info with the page's box, paperTransform() fits that size inside
 * the border, and both layoutSubviews() and drawPaperSheet() take the sheet's rectangle from it,
 * so paper and page coincide. A change of print info, page or border therefore needs a new layout
 * as well as a repaint.
 */
#include "KRPaperView.h"

#include "Spoolcraft/PrintService/core/GBPrinter.h"

#include <QtGui/QPainter>

#include <cmath>

KRPaperView::KRPaperView(const QRectF &frame)
    : platform::ui::View(frame)
{
    setContentMode(platform::ui::ContentMode::ScaleAspectFit);
    setClipsToBounds(true);
    m_pageView = new KRPDFPageView;
    addSubview(m_pageView);
}

KRPaperView::~KRPaperView() = default;

void KRPaperView::setPrintInfo(const GBPrintInfo::Ptr &printInfo)
{
    if (printInfo == m_printInfo)
        return;
    m_printInfo = printInfo;
    // Colour needs a print info in colour mode and a printer not known to be monochrome. A printer
    // that is no GBPrinter, or none at all, doesn't stand in the way of colour; no print info
    // gives grey.
    bool colour = false;
    if (m_printInfo && m_printInfo->colorMode() == QLatin1String("color")) {
        const auto printer = std::dynamic_pointer_cast<GBPrinter>(m_printInfo->printer());
        colour = !printer || !printer->isMonochrome();
    }
    m_pageView->setDrawInGrayscale(!colour);
    setNeedsLayout();
    // Laid out at once, since the paper size may have changed with the print info.
    layoutIfNeeded();
    setNeedsDisplay();
}

KRPDFPageRef KRPaperView::PDFPage() const
{
    return m_pageView->PDFPage();
}

void KRPaperView::setPDFPage(const KRPDFPageRef &page)
{
    m_pageView->setPDFPage(page);
    setNeedsLayout();
    setNeedsDisplay();
}

void KRPaperView::setBorderDepth(const QSizeF &depth)
{
    if (depth == m_borderDepth)
        return;
    m_borderDepth = depth;
    setNeedsLayout();
    setNeedsDisplay();
}

void KRPaperView::setShowingShadow(bool shadow)
{
    m_showingShadow = shadow;
    setNeedsDisplay();
}

QSizeF KRPaperView::paperSize() const
{
    if (!m_printInfo)
        return QSizeF();
    std::optional<GBPDFPageBox> box;
    if (PDFPage()) {
        // The print info turns the unturned box by the page's rotation itself.
        const int angle = m_pageView->rotationAngle();
        const QSizeF shown = m_pageView->mediaBox().size();
        // Undoes the swap that a quarter turn made: a page shown at 800 x 600 with angle 90 is
        // passed on as 600 x 800 with angle 90. At 0 and 180 the sides are as they were. Without a
        // page the box stays unset.
        box = GBPDFPageBox { angle % 180 ? shown.transposed() : shown, angle };
    }
    return m_printInfo->paperSizeForPDFPage(box);
}

// Uses only the size of rect, not its position, so the caller has to add any offset. An empty
// paper or rect gives the identity.
QTransform KRPaperView::transformForRect(const QRectF &rect) const
{
    const QSizeF paper = paperSize();
    if (paper.isEmpty() || rect.size().isEmpty())
        return QTransform();
    const qreal scale = std::min(rect.width() / paper.width(), rect.height() / paper.height());
    return QTransform::fromScale(scale, scale)
        * QTransform::fromTranslate(
            (rect.width() - paper.width() * scale) / 2, (rect.height() - paper.height() * scale) / 2);
}

QTransform KRPaperView::paperTransform() const
{
    // The border is taken off on both sides: bounds of 320 x 420 with a depth of 10 leave 300 x
    // 400. A 600 x 800 paper is then scaled by 0.5 and moved to (10, 10).
    const QRectF inside = bounds().adjusted(
        m_borderDepth.width(), m_borderDepth.height(), -m_borderDepth.width(), -m_borderDepth.height());
    return transformForRect(QRectF(QPointF(0, 0), inside.size()))
        * QTransform::fromTranslate(m_borderDepth.width(), m_borderDepth.height());
}

void KRPaperView::setFrame(const QRectF &frame)
{
    const QSizeF old = this->frame().size();
    platform::ui::View::setFrame(frame);
    // Moves and changes of a point or less need no new layout, as the sheet is placed relative to
    // the bounds.
    if (std::abs(old.width() - frame.width()) > 1 || std::abs(old.height() - frame.height()) > 1) {
        setNeedsLayout();
        layoutIfNeeded();
        setNeedsDisplay();
    }
}

void KRPaperView::layoutSubviews()
{
    platform::ui::View::layoutSubviews();
    const QRectF sheet = paperTransform().mapRect(QRectF(QPointF(0, 0), paperSize()));
    // paperTransform() counts from zero, so the origin of the bounds is added here and likewise in
    // drawPaperSheet().
    m_pageView->setFrame(sheet.translated(bounds().topLeft()));
}

void KRPaperView::drawRect(QPainter &painter, const QRectF &rect)
{
    platform::ui::View::drawRect(painter, rect);
    if (m_printInfo)
        drawPaperSheet(painter);
}

void KRPaperView::drawPaperSheet(QPainter &painter)
{
    const QRectF sheet
        = paperTransform().mapRect(QRectF(QPointF(0, 0), paperSize())).translated(bounds().topLeft());
    if (sheet.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_showingShadow) {
        // A soft shadow one point below, two points wide.
        for (int step = 2; step >= 1; --step)
            painter.fillRect(sheet.translated(0, 1).adjusted(-step, -step, step, step), QColor(0, 0, 0, 24));
        // The two passes overlap, so the shadow is darker near the sheet and lighter in the
        // outermost point. White goes on last to cover the part under the paper.
        painter.fillRect(sheet, Qt::white);
    } else {
        painter.fillRect(sheet, Qt::white);
        painter.setPen(QPen(QColor::fromRgbF(0.74f, 0.74f, 0.74f), 1));
        // The pen is 1 wide and centred on its line, so moving the line out by half a point puts
        // the whole border outside the sheet, where the page view doesn't cover it.
        painter.drawRect(sheet.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    painter.restore();
}
