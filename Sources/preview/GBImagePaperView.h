#pragma once

#include "Spoolcraft/PrintService/core/GBPrintInfo.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtGui/QColor>

#include <memory>

class QPainter;

// The sheet of paper under a photo preview, and the one source of its on-screen geometry: where
// the paper, its printable area and the photo's frame lie, and whether the sheet is turned for a
// landscape photo. A part of the preview widget, not a widget of its own: the preview places it
// by its frame and has it draw itself.
class GBImagePaperView
{
public:
    explicit GBImagePaperView(const GBPrintInfo::Ptr &printInfo = nullptr);

    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame) { m_frame = frame; }
    QRectF bounds() const { return QRectF(QPointF(), m_frame.size()); }

    GBPrintInfo::Ptr printInfo() const { return m_printInfo; }
    void setPrintInfo(const GBPrintInfo::Ptr &printInfo) { m_printInfo = printInfo; }
    QSizeF imageSize() const { return m_imageSize; }
    void setImageSize(const QSizeF &size) { m_imageSize = size; }
    bool allowAutolayout() const { return m_allowAutolayout; }
    void setAllowAutolayout(bool allow) { m_allowAutolayout = allow; }
    // What surrounds the sheet (the host's background).
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

    // A photo wider than tall turns the sheet, when allowed.
    bool isImageLandscape() const;

    QRectF paperRect() const { return paperRectForLandscapeImage(isImageLandscape()); }
    QRectF pageRect() const { return pageRectForLandscapeImage(isImageLandscape()); }
    // The frame the photo is fitted into before the user moves it.
    QRectF imageRect() const;
    // The portrait printable area scaled to cover the main screen: the size several photos are
    // composed in.
    QSizeF maxPageRectSize() const;
    QSizeF printingPaperSize() const { return printingPaperSizeForLandscapeImage(isImageLandscape()); }
    QRectF printingPageRect() const { return printingPageRectForLandscapeImage(isImageLandscape()); }

    QRectF paperRectForLandscapeImage(bool landscape) const { return paperRectForLandscapeImage(landscape, true); }
    QRectF paperRectForLandscapeImage(bool landscape, bool integral) const;
    QRectF pageRectForLandscapeImage(bool landscape) const { return pageRectForLandscapeImage(landscape, true); }
    QRectF pageRectForLandscapeImage(bool landscape, bool integral) const;
    QSizeF printingPaperSizeForLandscapeImage(bool landscape) const;
    QRectF printingPageRectForLandscapeImage(bool landscape) const;

    // Draws the background and the sheet with its soft shadow, in the paper view's bounds.
    void drawRect(QPainter &painter, const QRectF &rect) const;

    // The smallest rectangle with whole-number edges that contains the rectangle.
    static QRectF integralRect(const QRectF &rect);

private:
    // The print info's composition, when it has one.
    std::optional<GBContentComposition> composition() const;

    GBPrintInfo::Ptr m_printInfo;
    QRectF m_frame;
    QSizeF m_imageSize { 0, 0 };
    bool m_allowAutolayout = true;
    QColor m_backgroundColor = Qt::transparent;
};
