// Draws the images of the photo tools (crop markers, crop and adjust icons of the tablet bar, the phone
// editor's tool icons and bar background) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cstdio>

using namespace imagedrawing;

namespace {

// Draws the crop and editing tool icons, the crop handles and the editor's bar background as small
// vector pictures. toolIcon() picks a drawing by its kind string and paints it in a 30-unit
// square, which it scales to the size asked for; arrowHead() and ratioFrame() paint the parts that
// several kinds share. main() combines kinds, states and name patterns into file names and hands
// draw() a painting callback for each. The results are gathered in one flag that becomes the exit
// code, 0 or 1; a tool that isn't ready ends the run with 2.
void arrowHead(QPainter &p, QPointF tip, qreal angleDegrees, const QColor &ink)
{
    p.save();
    // Moving to the tip before turning makes the head swing about its tip, so callers give the
    // point the arrow touches. Unturned it points right, and angles run clockwise: 90 points down,
    // -90 up, 180 left.
    p.translate(tip);
    p.rotate(angleDegrees);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-5, -3.5);
    head.lineTo(-5, 3.5);
    head.closeSubpath();
    p.fillPath(head, ink);
    p.restore();
}

// A picture frame of the given width:height inside a 30-point square, with a dashed crop inside.
void ratioFrame(QPainter &p, qreal w, qreal h, const QColor &ink)
{
    // The longer side becomes 22 units and the other follows, so w and h must be positive: 3.5 by
    // 5 gives a scale of 4.4 and a frame of 15.4 by 22, centred on 15, 15.
    const qreal scale = 22 / std::max(w, h);
    const QRectF r(15 - w * scale / 2, 15 - h * scale / 2, w * scale, h * scale);
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

// The tool icons share one drawing; the size differs between bars.
void toolIcon(QPainter &p, const QString &kind, const QColor &ink, qreal size)
{
    p.save();
    // Pen widths shrink with the shapes: at size 26 the 1.8 line comes out about 1.56 points wide.
    // The save and restore around it keep the scale from reaching the caller.
    p.scale(size / 30, size / 30);
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (kind == "crop") {
        p.drawPolyline(QPolygonF({ { 9, 3 }, { 9, 21 }, { 27, 21 } }));
        p.drawPolyline(QPolygonF({ { 3, 9 }, { 21, 9 }, { 21, 27 } }));
    } else if (kind == "freeform") {
        p.setPen(QPen(ink, 1.6, Qt::DashLine));
        p.drawRect(QRectF(5, 8, 20, 14));
    } else if (kind == "square") {
        ratioFrame(p, 1, 1, ink);
    } else if (kind == "35-5") {
        ratioFrame(p, 3.5, 5, ink);
    } else if (kind == "4-6") {
        ratioFrame(p, 4, 6, ink);
    } else if (kind == "5-7") {
        ratioFrame(p, 5, 7, ink);
    } else if (kind == "adjust" || kind == "rotate") {
        // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock. This one
        // runs from the top round the left and bottom to the right, leaving the upper right
        // quarter open for the arrow to point into.
        p.drawArc(QRectF(6, 6, 18, 18), 90 * 16, 270 * 16);
        arrowHead(p, { 15, 6 }, 0, ink);
    } else if (kind == "left") {
        p.drawArc(QRectF(7, 8, 16, 16), 0, 180 * 16);
        arrowHead(p, { 7, 18 }, 90, ink);
    } else if (kind == "right") {
        p.drawArc(QRectF(7, 8, 16, 16), 0, 180 * 16);
        arrowHead(p, { 23, 18 }, 90, ink);
    } else if (kind == "flip-h") {
        p.drawLine(QPointF(15, 4), QPointF(15, 26));
        p.drawPolygon(QPolygonF({ { 12, 8 }, { 12, 22 }, { 4, 22 } }));
        // Only the second triangle is filled: the brush is set after the first, which stays an
        // outline and so reads as the mirrored copy.
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({ { 18, 8 }, { 18, 22 }, { 26, 22 } }));
    } else if (kind == "flip-v") {
        p.drawLine(QPointF(4, 15), QPointF(26, 15));
        p.drawPolygon(QPolygonF({ { 8, 12 }, { 22, 12 }, { 22, 4 } }));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({ { 8, 18 }, { 22, 18 }, { 22, 26 } }));
    } else if (kind == "move") {
        p.drawLine(QPointF(15, 4), QPointF(15, 26));
        p.drawLine(QPointF(4, 15), QPointF(26, 15));
        arrowHead(p, { 15, 3 }, -90, ink);
        arrowHead(p, { 15, 27 }, 90, ink);
        arrowHead(p, { 3, 15 }, 180, ink);
        arrowHead(p, { 27, 15 }, 0, ink);
    } else if (kind == "resize") {
        p.drawRect(QRectF(4, 12, 14, 14));
        p.drawLine(QPointF(14, 16), QPointF(25, 5));
        arrowHead(p, { 26, 4 }, -45, ink);
    }
    p.restore();
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    const QColor markerBlue(49, 148, 212);
    // Corner handle: a white disc ringed in the crop line's blue. Its size sets the smallest crop.
    ok &= draw("crop-marker", { 24, 24 }, [&](QPainter &p) {
        p.setPen(QPen(markerBlue, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(4, 4, 16, 16));
    });
    ok &= draw("CropMarker_Horiz", { 32, 12 }, [&](QPainter &p) {
        p.setPen(QPen(markerBlue, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 3, 26, 6), 3, 3);
    });
    ok &= draw("CropMarker_Vert", { 12, 32 }, [&](QPainter &p) {
        p.setPen(QPen(markerBlue, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 3, 6, 26), 3, 3);
    });
    for (const bool active : { false, true }) {
        const QColor ink = active ? Blue : Grey;
        const QString suffix = active ? "-active" : "";
        for (const char *kind :
            { "crop", "freeform", "square", "35-5", "4-6", "5-7", "adjust", "left", "right", "flip-h", "flip-v" }) {
            const QString name = QStringLiteral("header-setting-icon-") + kind + suffix;
            ok &= draw(name.toLatin1().constData(), { 30, 30 },
                [&](QPainter &p) { toolIcon(p, QString::fromLatin1(kind), ink, 30); });
        }
    }
    // The first word goes into the file name, the second selects the drawing in toolIcon(), so
    // RotateL is drawn as "left" and saved as IconTool_RotateL_Nrml and IconTool_RotateL_Prsd.
    const QList<QPair<const char *, const char *>> phoneTools { { "Move", "move" }, { "Crop", "crop" },
        { "Rotate", "rotate" }, { "Resize", "resize" }, { "RotateL", "left" }, { "RotateR", "right" },
        { "FlipHorz", "flip-h" }, { "FlipVert", "flip-v" } };
    for (const auto &[name, kind] : phoneTools) {
        for (const bool pressed : { false, true }) {
            const QString file = QStringLiteral("IconTool_") + name + (pressed ? "_Prsd" : "_Nrml");
            ok &= draw(file.toLatin1().constData(), { 26, 26 },
                [&](QPainter &p) { toolIcon(p, QString::fromLatin1(kind), pressed ? Blue : Black, 26); });
        }
    }
    // The editor's bottom bar: a hairline on top of a light panel, stretched below a top cap of 23.
    ok &= draw("navigation-bar-bottom", { 1, 49 }, [](QPainter &p) {
        // The panel goes first, because the hairline lies over its top half point.
        p.fillRect(QRectF(0, 0, 1, 49), QColor(250, 250, 250));
        p.fillRect(QRectF(0, 0, 1, 0.5), LightGrey);
    });
    return ok ? 0 : 1;
}
