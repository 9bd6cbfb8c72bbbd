// Draws the images of the tablet print settings (bar background, group and setting icons, value tiles,
// copies list) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstdio>

namespace {

using namespace imagedrawing;

// A sheet of paper with a folded corner, in a box.
void tabletSheet(QPainter &p, const QRectF &box)
{
    // Draws with the caller's pen and brush. The outline cuts the top-right corner diagonally, and
    // the two lines afterwards complete the folded triangle. The fold is 22% of the shorter side,
    // so it suits upright and wide sheets alike: a 14 x 22 box gets about 3.1.
    QPainterPath sheet;
    const qreal fold = std::min(box.width(), box.height()) * 0.22;
    sheet.moveTo(box.topLeft());
    sheet.lineTo(box.right() - fold, box.top());
    sheet.lineTo(box.right(), box.top() + fold);
    sheet.lineTo(box.bottomRight());
    sheet.lineTo(box.bottomLeft());
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawLine(QPointF(box.right() - fold, box.top()), QPointF(box.right() - fold, box.top() + fold));
    p.drawLine(QPointF(box.right() - fold, box.top() + fold), QPointF(box.right(), box.top() + fold));
}

// The 30-point icon of a group or setting item, in one colour.
void tabletHeaderIcon(QPainter &p, const QString &kind, const QColor &ink)
{
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Groups and single settings share pictures where their kinds are listed together. A kind that
    // matches no branch draws nothing, so the image stays empty. With no brush set, the
    // overlapping circles show through each other.
    if (kind == "color-quality" || kind == "color") {
        p.drawEllipse(QRectF(5, 5, 12, 12));
        p.drawEllipse(QRectF(13, 5, 12, 12));
        p.drawEllipse(QRectF(9, 12, 12, 12));
    } else if (kind == "quality") {
        p.drawEllipse(QRectF(5, 5, 20, 20));
        p.drawLine(QPointF(10, 15), QPointF(14, 19));
        p.drawLine(QPointF(14, 19), QPointF(21, 11));
    } else if (kind == "paper" || kind == "size") {
        tabletSheet(p, QRectF(8, 4, 14, 22));
    } else if (kind == "source") {
        p.drawRect(QRectF(4, 14, 22, 10));
        // The sheet ends at y 16, 2 units below the tray's top edge, so it looks inserted.
        tabletSheet(p, QRectF(9, 4, 12, 12));
    } else if (kind == "type") {
        tabletSheet(p, QRectF(8, 4, 14, 22));
        p.drawLine(QPointF(11, 19), QPointF(19, 19));
    } else if (kind == "layout" || kind == "orientation") {
        p.drawRect(QRectF(4, 9, 22, 14));
        p.drawLine(QPointF(8, 13), QPointF(22, 13));
        p.drawLine(QPointF(8, 17), QPointF(18, 17));
    } else if (kind == "2sided") {
        tabletSheet(p, QRectF(5, 7, 13, 19));
        // Only the top and right edges of a second sheet are drawn, which suggests a page behind
        // the first.
        p.drawLine(QPointF(10, 4), QPointF(24, 4));
        p.drawLine(QPointF(24, 4), QPointF(24, 22));
    }
}

// A value tile's picture: a 90 × 110 sheet with what the value means drawn on it.
void tabletValuePicture(QPainter &p, const QString &kind)
{
    p.setPen(QPen(Grey, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    // The size is settled first and the content later, both from the same kind. Kinds not named in
    // these tests, such as "a4" or "plain", keep this upright sheet; "landscape" and "short" swap
    // its sides to 84 x 60.
    QRectF sheet(15, 5, 60, 84);
    if (kind == "landscape" || kind == "short")
        sheet = QRectF(3, 17, 84, 60);
    if (kind == "letter")
        sheet = QRectF(12, 7, 66, 85);
    else if (kind == "legal")
        sheet = QRectF(20, 2, 50, 90);
    else if (kind == "4x6" || kind == "5-7" || kind == "3_5-5")
        sheet = QRectF(20, 18, 50, kind == "4x6" ? 70 : kind == "5-7" ? 66 : 64);
    tabletSheet(p, sheet);
    // The content area. Its top margin of 16 is larger than the others so that drawings clear the
    // fold, which is 13.2 on the default sheet. That sheet leaves 40 x 58 units starting at (25,
    // 21).
    const QRectF inner = sheet.adjusted(10, 16, -10, -10);
    p.setPen(Qt::NoPen);
    if (kind == "color") {
        const QColor inks[] = { Red, Green, Blue };
        for (int i = 0; i < 3; ++i) {
            p.setBrush(inks[i]);
            // Discs 18 wide every 12 units overlap by 6. Together they take 42 units, slightly
            // more than the default content width of 40 but well within the sheet.
            p.drawEllipse(QRectF(inner.left() + i * 12, inner.top() + 10, 18, 18));
        }
    } else if (kind == "black" || kind == "greyscale") {
        for (int i = 0; i < 3; ++i) {
            // The grey discs step through 60, 120 and 180, from dark to light; for "black" all
            // three are the same.
            p.setBrush(kind == "black" ? Black : QColor(60 + 60 * i, 60 + 60 * i, 60 + 60 * i));
            p.drawEllipse(QRectF(inner.left() + i * 12, inner.top() + 10, 18, 18));
        }
    } else if (kind == "draft" || kind == "normal" || kind == "best") {
        // Better quality means more and darker lines. The seven of "best" end 48 units down,
        // inside the 58 available.
        const int lines = kind == "draft" ? 3 : kind == "normal" ? 5 : 7;
        p.setPen(QPen(kind == "draft" ? LightGrey : kind == "normal" ? Grey : Black, 3, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < lines; ++i)
            p.drawLine(QPointF(inner.left(), inner.top() + i * 8), QPointF(inner.right(), inner.top() + i * 8));
    } else if (kind == "photo" || kind == "4x6" || kind == "5-7" || kind == "3_5-5") {
        p.setBrush(QColor(120, 170, 220));
        p.drawRect(inner);
        p.setBrush(QColor(90, 160, 90));
        QPainterPath hill;
        // The path is left open, since filling joins the last point to the first along the bottom
        // edge. The peak is 40% across at half height.
        hill.moveTo(inner.bottomLeft());
        hill.lineTo(inner.left() + inner.width() * 0.4, inner.center().y());
        hill.lineTo(inner.bottomRight());
        p.drawPath(hill);
    } else {
        // Every kind without a branch above lands here, so an unknown one still gives a sheet of
        // text. The last line is 27 down, which also fits the 34 units of the landscape content
        // area.
        p.setPen(QPen(LightGrey, 3, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(inner.left(), inner.top() + i * 9), QPointF(inner.right(), inner.top() + i * 9));
        p.setPen(QPen(Blue, 2));
        p.setBrush(Qt::NoBrush);
        // The blue marks are additions to the text lines. The binding line runs 4 units outside
        // the sheet, on the left for "long" and along the top of the wide sheet for "short".
        if (kind == "long" || kind == "short") {
            // The binding edge.
            if (kind == "long")
                p.drawLine(sheet.topLeft() + QPointF(-4, 0), sheet.bottomLeft() + QPointF(-4, 0));
            else
                p.drawLine(sheet.topLeft() + QPointF(0, -4), sheet.topRight() + QPointF(0, -4));
        } else if (kind == "auto-tray" || kind == "main-tray" || kind == "photo-tray") {
            // One frame serves all three trays. It reaches 6 units past the sheet on both sides,
            // from 16 above its bottom edge to 4 below.
            p.drawRect(QRectF(sheet.left() - 6, sheet.bottom() - 16, sheet.width() + 12, 20));
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    // The main bar: light with a hairline at the bottom, stretched between a left cap of 1 and a top cap of 2.
    ok &= draw("print-settings-background", { 3, 4 }, [](QPainter &p) {
        p.fillRect(QRectF(0, 0, 3, 4), QColor(247, 247, 247));
        p.fillRect(QRectF(0, 3, 3, 1), LightGrey);
    });
    // The chosen tile: a soft rounded panel.
    ok &= draw("print-settings-value-background", { 21, 21 }, [](QPainter &p) {
        p.setPen(QPen(QColor(180, 200, 225), 1));
        p.setBrush(QColor(255, 255, 255));
        p.drawRoundedRect(QRectF(0.5, 0.5, 20, 20), 8, 8);
    });
    ok &= draw("numberOfCopies-cell-background-active", { 9, 9 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        // Corners of 3 on a 9-unit square leave a straight run of 3 in the middle of each side.
        p.drawRoundedRect(QRectF(0, 0, 9, 9), 3, 3);
    });
    // Each pass draws the copies icon and ten header icons: first in grey under the plain name,
    // then in blue with "-active" appended.
    for (const bool active : { false, true }) {
        const QColor ink = active ? Blue : Grey;
        const QString suffix = active ? "-active" : "";
        // The temporary byte array lives until the end of the full expression, so the name pointer
        // stays valid for the whole draw call but must not be kept beyond it.
        ok &= draw(("numberOfCopies-icon" + suffix).toLatin1().constData(), { 30, 30 }, [&](QPainter &p) {
            p.setPen(QPen(ink, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(9, 3, 17, 21));
            // The opaque fill hides the part of the back sheet that lies under the front one. It
            // is the same grey as the bar background above, so the icon blends in there.
            p.setBrush(QColor(247, 247, 247));
            p.drawRect(QRectF(4, 7, 17, 21));
        });
        // These strings serve both as part of the file name and as the selector in
        // tabletHeaderIcon, so a new entry needs a matching branch there.
        for (const char *kind : { "color-quality", "paper", "layout", "quality", "color", "size", "source", "type",
                 "orientation", "2sided" }) {
            const QString name = QStringLiteral("header-setting-icon-") + kind + suffix;
            ok &= draw(name.toLatin1().constData(), { 30, 30 },
                [&](QPainter &p) { tabletHeaderIcon(p, QString::fromLatin1(kind), ink); });
        }
    }
    // Pairs an image name with the kind passed to tabletValuePicture. "plain", "portrait", "a4"
    // and "one-sided" have no case of their own and so come out as the same picture.
    const QList<QPair<const char *, const char *>> pictures {
        { "setting-option-icon-color-black", "black" },
        { "setting-option-icon-color-greyscale", "greyscale" },
        { "setting-option-icon-color-color", "color" },
        { "setting-option-icon-quality-normal", "normal" },
        { "setting-option-icon-quality-draft", "draft" },
        { "setting-option-icon-quality-best", "best" },
        { "setting-option-icon-auto-tray", "auto-tray" },
        { "setting-option-icon-main-tray", "main-tray" },
        { "setting-option-icon-photo-tray", "photo-tray" },
        { "setting-option-icon-type-photo", "photo" },
        { "setting-option-icon-type-plain", "plain" },
        { "setting-option-icon-orientation-portrait", "portrait" },
        { "setting-option-icon-orientation-landscape", "landscape" },
        { "setting-option-icon-letter", "letter" },
        { "setting-option-icon-a4", "a4" },
        { "setting-option-icon-legal", "legal" },
        { "setting-option-icon-4x6", "4x6" },
        { "setting-option-icon-5-7", "5-7" },
        { "setting-option-icon-3_5-5", "3_5-5" },
        { "setting-option-icon-2sided-normal", "one-sided" },
        { "setting-option-icon-2sided-long", "long" },
        { "setting-option-icon-2sided-short", "short" },
    };
    for (const auto &[name, kind] : pictures)
        ok &= draw(name, { 90, 110 }, [&](QPainter &p) { tabletValuePicture(p, QString::fromLatin1(kind)); });
    return ok ? 0 : 1;
}
