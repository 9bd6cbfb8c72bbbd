// Draws the images of the cloud source (home row and button, the tablet edit button) into a
// folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtGui/QPainterPath>

namespace {

using namespace imagedrawing;

// A cloud of three puffs on a flat base, in the frame.
void cloudShape(QPainter &p, const QRectF &frame, const QColor &ink)
{
    // All parts are fractions of the frame, so one routine serves both the 26 by 17 menu cloud and
    // the 56 by 38 one on the home-screen tile.
    const qreal w = frame.width(), h = frame.height();
    QPainterPath cloud;
    // The parts overlap, and the default odd-even rule would leave holes wherever two of them
    // cross; with the winding rule they add up to one solid shape.
    cloud.setFillRule(Qt::WindingFill);
    // Both side puffs end at 95% of the height (0.4 + 0.55 and 0.3 + 0.65), as does the rectangle
    // below, which gives the flat base. Change one of these and the base gets a step.
    cloud.addEllipse(QRectF(frame.left(), frame.top() + h * 0.4, w * 0.4, h * 0.55));
    cloud.addEllipse(QRectF(frame.left() + w * 0.2, frame.top(), w * 0.5, h * 0.8));
    cloud.addEllipse(QRectF(frame.left() + w * 0.52, frame.top() + h * 0.3, w * 0.48, h * 0.65));
    // Fills the gaps under the puffs, from below the left puff's centre (0.2) to just past the
    // right one's (0.52 + 0.24 = 0.76).
    cloud.addRect(QRectF(frame.left() + w * 0.2, frame.top() + h * 0.6, w * 0.6, h * 0.35));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(cloud.simplified());
}

// An open cube seen from above, in the frame: the storage logos' mark.
void cubeShape(QPainter &p, const QRectF &frame, const QColor &ink)
{
    const qreal w = frame.width(), h = frame.height();
    const QPointF top(frame.left() + w / 2, frame.top());
    const QPointF left(frame.left(), frame.top() + h * 0.25);
    const QPointF right(frame.right(), frame.top() + h * 0.25);
    // The corner nearest the viewer, shared by all three faces; the faces reuse the same points,
    // so they meet without gaps.
    const QPointF middle(frame.left() + w / 2, frame.top() + h * 0.5);
    const QPointF bottom(frame.left() + w / 2, frame.bottom());
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({ left, middle, bottom, QPointF(frame.left(), frame.top() + h * 0.75) }));
    // The faces differ only in brightness: darker(125) divides it by 1.25 and lighter(135)
    // multiplies it by 1.35. A black ink would lose the effect, as scaling leaves it black.
    p.setBrush(ink.darker(125));
    p.drawPolygon(QPolygonF({ middle, right, QPointF(frame.right(), frame.top() + h * 0.75), bottom }));
    p.setBrush(ink.lighter(135));
    p.drawPolygon(QPolygonF({ top, right, middle, left }));
}

// A word in bold type, left-aligned and centred vertically in the frame.
void logoWord(QPainter &p, const QRectF &frame, const QString &word, const QColor &ink)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Pixel sizes are whole numbers, so the fraction is dropped: a frame 30 high gives int(18.6) =
    // 18.
    font.setPixelSize(int(frame.height() * 0.62));
    p.setFont(font);
    p.setPen(ink);
    // The text is clipped to the frame, so a word too wide for it loses its end.
    p.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter, word);
}

// An open tray with an arrow dropping into it, in the frame.
void trayShape(QPainter &p, const QRectF &frame, const QColor &ink)
{
    const qreal w = frame.width(), h = frame.height();
    // The stroke is centred on the frame's edges, so half its width falls outside: a frame 24 wide
    // gives a 2.64 pen and 1.32 of overhang. Callers must leave that margin.
    p.setPen(QPen(ink, w * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ QPointF(frame.left(), frame.top() + h * 0.5), QPointF(frame.left(), frame.bottom()),
        QPointF(frame.right(), frame.bottom()), QPointF(frame.right(), frame.top() + h * 0.5) }));
    p.drawLine(QPointF(frame.left() + w / 2, frame.top()), QPointF(frame.left() + w / 2, frame.top() + h * 0.68));
    // The head's tip is the shaft's lower end, at 68% of the height; move the two together.
    p.drawPolyline(QPolygonF({ QPointF(frame.left() + w * 0.28, frame.top() + h * 0.46),
        QPointF(frame.left() + w / 2, frame.top() + h * 0.68), QPointF(frame.left() + w * 0.72, frame.top() + h * 0.46) }));
}

const QColor SkyBlue(40, 110, 190);
const QColor Teal(20, 140, 130);
const QColor DriveGreen(30, 140, 90);

// A storage drive seen from the front: a rounded case with a slot and a light.
void driveShape(QPainter &p, const QRectF &frame, const QColor &ink)
{
    const qreal w = frame.width(), h = frame.height();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // Both radii come from the height, so the corners stay circular however wide the frame is.
    p.drawRoundedRect(frame, h * 0.22, h * 0.22);
    p.setBrush(Qt::white);
    // The slot's radius is half its height (0.08 of 0.16), which makes its ends fully round, and
    // its middle lies at 0.42 + 0.08 = 0.5, level with the light.
    p.drawRoundedRect(QRectF(frame.left() + w * 0.14, frame.top() + h * 0.42, w * 0.5, h * 0.16), h * 0.08, h * 0.08);
    p.drawEllipse(QPointF(frame.left() + w * 0.8, frame.top() + h * 0.5), h * 0.11, h * 0.11);
}

} // namespace

// Exits with 2 when the tool is not ready, 1 when at least one draw reported false, and 0
// otherwise.
int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    // The &= operator does not short-circuit, so the remaining images are still drawn after one
    // fails, while the failure is kept for the exit code.
    bool ok = true;
    ok &= draw("Main_menu_cloud_icon", { 30, 30 }, [](QPainter &p) { cloudShape(p, QRectF(2, 7, 26, 17), Blue); });
    ok &= draw("Main_menu_cloud_icon_pressed", { 30, 30 },
        [](QPainter &p) { cloudShape(p, QRectF(2, 7, 26, 17), Qt::white); });
    ok &= draw("Homescreen-button-cloud-normal", { 100, 100 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
        // The frame's middle is at y = 51, but the cloud fills only 95% of its height, so the
        // visible shape runs from 32 to 68.1 and sits in the middle of the tile.
        cloudShape(p, QRectF(22, 32, 56, 38), Qt::white);
    });
    ok &= draw("Homescreen-button-cloud-pressed", { 100, 100 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue.darker(130));
        // Same geometry as the normal tile, so only the colours change on a press.
        p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
        cloudShape(p, QRectF(22, 32, 56, 38), LightGrey);
    });
    // A pencil: the tablet accounts list's edit button.
    ok &= draw("edit-icon", { 24, 24 }, [](QPainter &p) {
        p.setPen(QPen(Blue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(QPolygonF({ QPointF(5, 19), QPointF(6, 14.5), QPointF(16, 4.5), QPointF(19.5, 8),
            QPointF(9.5, 18), QPointF(5, 19) }));
        // Both ends lie on the pencil's long edges (x + y = 20.5 and 27.5), parallel to its blunt
        // end; if the outline moves, this line must follow.
        p.drawLine(QPointF(13.5, 7), QPointF(17, 10.5));
    });
    // The storages' logos in the provider list, and their small marks in the accounts list.
    ok &= draw("box_logo", { 120, 34 }, [](QPainter &p) {
        cubeShape(p, QRectF(14, 5, 22, 24), Blue);
        // The word's frame reaches the picture's right edge (44 + 76 = 120), as in the other
        // logos, so a longer word needs both numbers raised.
        logoWord(p, QRectF(44, 2, 76, 30), QStringLiteral("Box"), Black);
    });
    ok &= draw("box", { 30, 30 }, [](QPainter &p) { cubeShape(p, QRectF(5, 3, 20, 24), Blue); });
    ok &= draw("SkyDrive_logo", { 160, 34 }, [](QPainter &p) {
        cloudShape(p, QRectF(6, 8, 32, 20), SkyBlue);
        logoWord(p, QRectF(46, 2, 114, 30), QStringLiteral("OneDrive"), Black);
    });
    ok &= draw("SkyDrive", { 30, 30 }, [](QPainter &p) { cloudShape(p, QRectF(2, 7, 26, 17), SkyBlue); });
    ok &= draw("dropbox_logo", { 150, 34 }, [](QPainter &p) {
        trayShape(p, QRectF(10, 6, 24, 22), Teal);
        logoWord(p, QRectF(44, 2, 106, 30), QStringLiteral("Dropbox"), Black);
    });
    ok &= draw("dropbox", { 30, 30 }, [](QPainter &p) { trayShape(p, QRectF(5, 4, 20, 21), Teal); });
    ok &= draw("google_drive_logo", { 180, 34 }, [](QPainter &p) {
        driveShape(p, QRectF(6, 9, 32, 17), DriveGreen);
        logoWord(p, QRectF(46, 2, 134, 30), QStringLiteral("Google Drive"), Black);
    });
    ok &= draw("google_drive", { 30, 30 }, [](QPainter &p) { driveShape(p, QRectF(2, 8, 26, 14), DriveGreen); });
    return ok ? 0 : 1;
}
