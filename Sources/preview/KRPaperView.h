#pragma once

#include "KRPDFPageView.h"

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <QtCore/QPointer>

// A sheet of the print info's paper, turned as the print info turns the view's PDF page, fitted
// into the view inside a border; the page view covers the sheet.
class KRPaperView : public platform::ui::View
{
    Q_OBJECT

public:
    explicit KRPaperView(const QRectF &frame = QRectF());
    ~KRPaperView() override;

    GBPrintInfo::Ptr printInfo() const { return m_printInfo; }
    void setPrintInfo(const GBPrintInfo::Ptr &printInfo);
    KRPDFPageView *pageView() const { return m_pageView.data(); }
    KRPDFPageRef PDFPage() const;
    void setPDFPage(const KRPDFPageRef &page);
    QSizeF borderDepth() const { return m_borderDepth; }
    void setBorderDepth(const QSizeF &depth);
    bool isShowingShadow() const { return m_showingShadow; }
    void setShowingShadow(bool shadow);

    // The paper's size for the page, landscape sheets turned.
    QSizeF paperSize() const;
    // Fits the paper into a rectangle of the size, centred.
    QTransform transformForRect(const QRectF &rect) const;
    // The paper rectangle into the bounds inside the border.
    QTransform paperTransform() const;

    void setFrame(const QRectF &frame) override;
    void layoutSubviews() override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void drawPaperSheet(QPainter &painter);

private:
    GBPrintInfo::Ptr m_printInfo;
    QPointer<KRPDFPageView> m_pageView;
    QSizeF m_borderDepth;
    bool m_showingShadow = false;
};
