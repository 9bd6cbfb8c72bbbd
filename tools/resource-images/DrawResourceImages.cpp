// Draws the bundle's interface images into a folder as "<name>@2x.png". Simple shapes only, so
// that the images can be drawn again at any time: tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

using namespace imagedrawing;

// Paints most of the interface pictures from code: buttons, icons, switches, bars, list rows,
// document sheets and overlays. Small helpers such as printer(), chevron() and documentSheet()
// paint one shape in the colours given, and the bool functions build families of images from them,
// mostly with local lambdas that join a name, a size and a painting callback. main() draws the
// single images itself and calls those functions in turn. Success is carried as a flag from each
// draw() up through the families to the exit code, so one failure marks the whole run but doesn't
// cut it short.
void bubble(QPainter &p, const QColor &color)
{
    // The light centre at 6, 5 lies up and left of the disc's own centre, 8, 8, so the bubble
    // looks lit from that corner.
    QRadialGradient gradient(QPointF(6, 5), 10);
    gradient.setColorAt(0, color.lighter(150));
    gradient.setColorAt(1, color);
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(gradient);
    p.drawEllipse(QRectF(2, 2, 12, 12));
}

// Lighter at the top, darker at the bottom, with a still darker rim, all derived from one colour.
// The derived shades keep the colour's alpha, which is how the faded disabled buttons come out
// translucent as a whole.
void button(QPainter &p, const QColor &color, QSizeF size, qreal radius)
{
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, color.lighter(125));
    gradient.setColorAt(1, color.darker(110));
    p.setPen(QPen(color.darker(140), 1));
    p.setBrush(gradient);
    // The rectangle is one point smaller than the size and shifted by half a point, so that the
    // outline isn't cut at the edge. A size of 31 by 31 leaves 30 by 30, which a radius of 15
    // turns into a full circle.
    p.drawRoundedRect(QRectF(QPointF(0.5, 0.5), size - QSizeF(1, 1)), radius, radius);
}

void gear(QPainter &p, const QColor &color)
{
    QPainterPath path;
    const QPointF centre(15, 15);
    constexpr int Teeth = 8;
    // Four points make a tooth: two at radius 13 for its top and two at radius 10 for the gap
    // after it, 32 points in all, 11.25 degrees apart. The shift by half a step sets points 0 and
    // 1 at -5.6 and 5.6 degrees, so the first tooth is centred on the horizontal axis.
    for (int i = 0; i < Teeth * 4; ++i) {
        const qreal angle = (i - 0.5) * M_PI * 2 / (Teeth * 4);
        const qreal r = (i % 4 < 2) ? 13 : 10;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    path.addEllipse(centre, 4.5, 4.5);
    // With the odd-even rule the circle inside the outline counts as outside, which leaves a
    // see-through hub instead of a filled one.
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void page(QPainter &p, QRectF rect)
{
    // The fold has a fixed size, so the rectangle must be clearly larger than 6 points both ways.
    const qreal fold = 6;
    QPainterPath sheet;
    sheet.moveTo(rect.topLeft());
    sheet.lineTo(rect.right() - fold, rect.top());
    sheet.lineTo(rect.right(), rect.top() + fold);
    sheet.lineTo(rect.bottomRight());
    sheet.lineTo(rect.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(Grey, 1.5));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.drawPolyline(QPolygonF { QPointF(rect.right() - fold, rect.top()),
        QPointF(rect.right() - fold, rect.top() + fold), QPointF(rect.right(), rect.top() + fold) });
    p.setPen(QPen(LightGrey, 1.5, Qt::SolidLine, Qt::RoundCap));
    // The text starts below the fold and stops 3 points above the bottom edge. The portrait sheet,
    // from y 3 to 27, gets lines at 12, 16 and 20; the landscape one, from 7 to 23, gets a single
    // line at 16.
    for (qreal y = rect.top() + fold + 3; y < rect.bottom() - 3; y += 4)
        p.drawLine(QPointF(rect.left() + 3.5, y), QPointF(rect.right() - 3.5, y));
}

void checkBox(QPainter &p, bool checked)
{
    const QRectF box(3, 3, 18, 18);
    p.setPen(QPen(checked ? Blue : Grey, 1.5));
    // The box is filled with the outline's blue when ticked, and the tick is then drawn in white
    // on top; unticked it is white with a grey outline.
    p.setBrush(checked ? Blue : QColor(Qt::white));
    p.drawRoundedRect(box, 4, 4);
    if (checked) {
        p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF { QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 8.5) });
    }
}

void tick(QPainter &p, const QColor &color)
{
    p.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF { QPointF(3.5, 9.5), QPointF(7.5, 13.5), QPointF(14.5, 4.5) });
}

// A printer seen from the front: body, paper tray at the top, paper coming out.
void printer(QPainter &p, const QColor &body, const QColor &background, bool wifi)
{
    // A background with alpha 0 stands for no tile at all, and the later colour choices test the
    // same alpha.
    if (background.alpha()) {
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(1, 1, 42, 42), 8, 8);
    }
    // White on colour: the paper takes the colour so that it stands out from the body.
    const bool inverted = body == QColor(Qt::white);
    // A white body on a blue tile gets blue paper. A white body without a tile falls back to Blue,
    // the case of the application icon, which paints its own gradient first. Any other body colour
    // gets white paper.
    const QColor paper = inverted ? (background.alpha() ? background : Blue) : QColor(Qt::white);
    p.setPen(QPen(body, 1.5));
    p.setBrush(paper);
    p.drawRect(QRectF(13, 10, 18, 8)); // paper in
    // The body goes between the two sheets: it covers the lower edge of the one going in, and the
    // one coming out is drawn over it. Changing this order would lose the sense of paper passing
    // through.
    p.setBrush(body);
    p.drawRoundedRect(QRectF(7, 17, 30, 14), 3, 3);
    p.setBrush(paper);
    p.drawRect(QRectF(13, 27, 18, 9)); // paper out
    p.setPen(QPen(body, 1.2));
    p.drawLine(QPointF(16, 31), QPointF(28, 31));
    p.drawLine(QPointF(16, 33.5), QPointF(25, 33.5));
    p.setPen(Qt::NoPen);
    // The small lamp has to contrast with the body, so it takes the paper's colour on a white body
    // and is white otherwise.
    p.setBrush(inverted ? paper : QColor(Qt::white));
    p.drawEllipse(QPointF(32.5, 21), 1.3, 1.3);
    if (wifi) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(body, 1.6, Qt::SolidLine, Qt::RoundCap));
        for (const qreal r : { 3.0, 6.0 }) {
            const QRectF arc(36 - r, 9 - r, 2 * r, 2 * r);
            // Both arcs run from 60 to 150 degrees round the dot at 36, 9, so the waves lean to
            // the upper left.
            p.drawArc(arc, 60 * 16, 90 * 16);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        p.drawEllipse(QPointF(36, 9), 1.3, 1.3);
    }
}

// The application's own printers carry a small round badge.
void ownPrinter(QPainter &p, const QColor &body, const QColor &background)
{
    // Drawn without the wireless sign, because the badge takes the same upper right corner.
    printer(p, body, background, false);
    // The rim takes the tile's colour, which makes the badge look cut out of the printer; without
    // a tile it is white.
    p.setPen(QPen(background.alpha() ? background : QColor(Qt::white), 1.5));
    p.setBrush(Green);
    p.drawEllipse(QPointF(35, 9), 4.5, 4.5);
}

// The selection controls: switch, page dots, segment backgrounds and the stepper's signs.
bool drawControlImages()
{
    bool ok = true;
    const QSizeF track(77, 27);
    // Builds one track image. onSide says where the word goes: true leaves the right 27 points
    // free and centres the word in the left 50, false does the reverse. 27 is also the width of
    // the Switcher_Circle image.
    auto switchTrack = [&](const char *name, const QColor &fill, const char *symbol, bool onSide) {
        return draw(name, track, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(QPointF(0, 0), track), 13.5, 13.5);
            // The word's colour follows from the fill: grey on the light grey track, white on the
            // blue one.
            p.setPen(fill == LightGrey ? Grey : QColor(Qt::white));
            QFont font = p.font();
            font.setPixelSize(11);
            font.setBold(true);
            p.setFont(font);
            // The text sits in the half the thumb leaves free.
            const QRectF free = onSide ? QRectF(0, 0, track.width() - 27, 27) : QRectF(27, 0, track.width() - 27, 27);
            p.drawText(free, Qt::AlignCenter, QString::fromLatin1(symbol));
        });
    };
    ok &= switchTrack("Switcher_ON", Blue, "ON", true);
    ok &= switchTrack("Switcher_OFF", LightGrey, "OFF", false);
    ok &= switchTrack("Switcher_I", Blue, "I", true);
    ok &= switchTrack("Switcher_O", LightGrey, "O", false);
    ok &= draw("Switcher_Circle", { 27, 27 }, [](QPainter &p) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1, 1, 25, 25));
    });
    const struct
    {
        const char *style;
        QColor normal;
        QColor selected;
    } dots[] = {
        { "blue", QColor(Blue.red(), Blue.green(), Blue.blue(), 90), Blue },
        { "gray", LightGrey, Grey },
        { "white", QColor(255, 255, 255, 110), Qt::white },
    };
    // Two images for each of the three styles, with names such as page-control-gray-icon-selected.
    // For blue and white the normal dot is the selected colour made translucent.
    for (const auto &dot : dots) {
        for (bool selected : { false, true }) {
            const QByteArray name = QByteArray("page-control-") + dot.style + (selected ? "-icon-selected" : "-icon-normal");
            ok &= draw(name.constData(), { 8, 8 }, [&](QPainter &p) {
                p.setPen(Qt::NoPen);
                p.setBrush(selected ? dot.selected : dot.normal);
                p.drawEllipse(QRectF(0.5, 0.5, 7, 7));
            });
        }
    }
    // Segments: 20 x 29 with rounded outer ends, stretched from their centre.
    const QSizeF segment(20, 29);
    // roundSide 1 keeps the left end round and squares the right, -1 does the opposite, and 0
    // squares both ends for a middle segment. Squaring works by adding a plain rectangle over that
    // half of the rounded one, which fills its corners.
    auto segmentImage = [&](const char *name, int roundSide, bool active) {
        return draw(name, segment, [&](QPainter &p) {
            QPainterPath path;
            const QRectF r(0.5, 0.5, segment.width() - 1, segment.height() - 1);
            const qreal radius = 5;
            path.addRoundedRect(r, radius, radius);
            if (roundSide >= 0) // square the right end
                path.addRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
            if (roundSide <= 0) // square the left end
                path.addRect(QRectF(r.left(), r.top(), r.width() / 2, r.height()));
            // The rounded shape and the added rectangles overlap. Under the winding rule the
            // overlap counts as inside, and simplified() then merges them into one outline;
            // without these two steps the overlap would drop out or inner edges would be stroked.
            path.setFillRule(Qt::WindingFill);
            p.setPen(QPen(Blue, 1));
            p.setBrush(active ? Blue : QColor(Qt::white));
            p.drawPath(path.simplified());
        });
    };
    ok &= segmentImage("segmented-control-left", 1, false);
    ok &= segmentImage("segmented-control-left-active", 1, true);
    ok &= segmentImage("segmented-control-center", 0, false);
    ok &= segmentImage("segmented-control-center-active", 0, true);
    ok &= segmentImage("segmented-control-right", -1, false);
    ok &= segmentImage("segmented-control-right-active", -1, true);
    // A minus is the plus without its upright, so both signs share the same bar and line up when
    // placed side by side.
    auto sign = [&](const char *name, bool plus, const QColor &color) {
        return draw(name, { 22, 22 }, [&](QPainter &p) {
            p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(6, 11), QPointF(16, 11));
            if (plus)
                p.drawLine(QPointF(11, 6), QPointF(11, 16));
        });
    };
    ok &= sign("minus-icon-ios7", false, Blue);
    ok &= sign("plus-icon-ios7", true, Blue);
    ok &= sign("minus-icon-disabled-ios7", false, LightGrey);
    ok &= sign("plus-icon-disabled-ios7", true, LightGrey);
    return ok;
}


// Suggestion screens, the message bar and the pull-to-refresh header.
bool drawScreenImages()
{
    bool ok = true;
    ok &= draw("No-notifications-icon", { 64, 64 }, [](QPainter &p) {
        p.setPen(QPen(Grey, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        QPainterPath bell;
        bell.moveTo(16, 46);
        bell.cubicTo(22, 40, 18, 14, 32, 14);
        bell.cubicTo(46, 14, 42, 40, 48, 46);
        bell.closeSubpath();
        p.drawPath(bell);
        // The lower half of a small ellipse hangs below the bell's closed bottom edge at y 46 as
        // its clapper. The diagonal stroke comes last so that it crosses the finished bell.
        p.drawArc(QRectF(27, 44, 10, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(10, 10), QPointF(54, 54));
    });
    ok &= draw("no_access_icon", { 64, 64 }, [](QPainter &p) {
        p.setPen(QPen(Grey, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(16, 28, 32, 26), 4, 4);
        // The shackle is the upper half of an ellipse whose middle is at y 26. The two short lines
        // carry its ends down to the body, which starts at 28.
        p.drawArc(QRectF(22, 12, 20, 28), 0, 180 * 16);
        p.drawLine(QPointF(22, 26), QPointF(22, 28));
        p.drawLine(QPointF(42, 26), QPointF(42, 28));
        p.setBrush(Grey);
        p.drawEllipse(QPointF(32, 40), 2.5, 2.5);
    });
    ok &= draw("Warning_bar", { 21, 24 }, [](QPainter &p) {
        QLinearGradient gradient(0, 0, 0, 24);
        gradient.setColorAt(0, QColor(255, 240, 170));
        gradient.setColorAt(1, QColor(246, 216, 110));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRect(QRectF(0, 0, 21, 24));
        p.setPen(QPen(QColor(200, 170, 70), 1));
        // A one-point line centred on 23.5 covers exactly the last point of the 24-point height.
        p.drawLine(QPointF(0, 23.5), QPointF(21, 23.5));
    });
    ok &= draw("Notification_alert_icon", { 15, 15 }, [](QPainter &p) {
        QPainterPath triangle;
        triangle.moveTo(7.5, 1);
        triangle.lineTo(14, 13.5);
        triangle.lineTo(1, 13.5);
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(133, 107, 15));
        p.drawPath(triangle);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7.5, 5.5), QPointF(7.5, 9));
        // With a round cap a single point is painted as a dot as wide as the pen, here 1.6, which
        // finishes the exclamation mark.
        p.drawPoint(QPointF(7.5, 11.5));
    });
    ok &= draw("refresh_arrow", { 16, 32 }, [](QPainter &p) {
        p.setPen(QPen(Grey, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8, 3), QPointF(8, 28));
        p.drawLine(QPointF(2, 22), QPointF(8, 28));
        p.drawLine(QPointF(14, 22), QPointF(8, 28));
    });
    // Step icons: rounded tiles in the style of a settings list.
    auto tile = [](QPainter &p, const QColor &color) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawRoundedRect(QRectF(1, 1, 28, 28), 6, 6);
    };
    // Both suffixes get the same five drawings, so a change to one of these icons shows under both
    // names.
    for (const char *suffix : { "IOS7", "IOS6" }) {
        const QByteArray s(suffix);
        ok &= draw(("SystemSettings" + s).constData(), { 30, 30 }, [&](QPainter &p) {
            tile(p, Grey);
            p.setPen(QPen(Qt::white, 2.2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(15, 15), 7, 7);
            for (int i = 0; i < 8; ++i) {
                // Saving and restoring inside the loop makes each turn start from the upright
                // position, so spoke i stands at 45 * i degrees. The spokes run outwards from the
                // ring's radius of 7 to 10.
                p.save();
                p.translate(15, 15);
                p.rotate(45 * i);
                p.drawLine(QPointF(0, -7), QPointF(0, -10));
                p.restore();
            }
        });
        ok &= draw(("PrivacyIcon" + s).constData(), { 30, 30 }, [&](QPainter &p) {
            tile(p, Blue);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(11, 5, 8, 8));
            p.drawRoundedRect(QRectF(8, 14, 14, 11), 5, 5);
        });
        ok &= draw(("PhotosIcon" + s).constData(), { 30, 30 }, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(1, 1, 28, 28), 6, 6);
            const QColor petals[] = { Red, QColor(255, 149, 0), QColor(255, 204, 0), Green, Blue, QColor(175, 82, 222) };
            for (int i = 0; i < 6; ++i) {
                QColor c = petals[i];
                // The petals are slightly translucent, so their colours blend where neighbours
                // overlap. The colour is copied first because the table is constant.
                c.setAlpha(200);
                p.save();
                p.translate(15, 15);
                p.rotate(60 * i);
                p.setBrush(c);
                p.drawEllipse(QRectF(-3, -11, 6, 10));
                p.restore();
            }
        });
        ok &= draw(("ContactsIcon" + s).constData(), { 30, 30 }, [&](QPainter &p) {
            tile(p, QColor(180, 130, 90));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(11, 6, 8, 8));
            // The chord closes the upper half of the circle with a straight line at y 23, giving
            // shoulders with a flat base under the head.
            p.drawChord(QRectF(7, 15, 16, 16), 0, 180 * 16);
        });
        ok &= draw(("SwitchControlIcon" + s).constData(), { 52, 32 }, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Green);
            p.drawRoundedRect(QRectF(1, 1, 50, 30), 15, 15);
            p.setBrush(Qt::white);
            // The knob sits at the right end, 2 points inside the track's edge, so the picture
            // shows a switch that is turned on.
            p.drawEllipse(QRectF(23, 3, 26, 26));
        });
    }
    return ok;
}

} // namespace

// The overlays' artwork: activity box, completion tick, popover panel and arrows, coach-mark bubble.
bool drawOverlayImages()
{
    const QColor panel(30, 30, 32, 215);
    bool ok = true;
    ok &= draw("Activity_Background", { 24, 104 }, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(panel);
        // Corners of radius 10 leave 4 points of straight edge in the 24-point width.
        p.drawRoundedRect(QRectF(0, 0, 24, 104), 10, 10);
    });
    ok &= draw("Completed_Checkmark", { 30, 30 }, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({ QPointF(6, 16), QPointF(12, 22), QPointF(24, 8) }));
    });
    ok &= draw("Popover", { 30, 30 }, [](QPainter &p) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0.5, 0.5, 29, 29), 8, 8);
    });
    auto arrow = [](QPainter &p, QPolygonF triangle) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(triangle);
    };
    // The base lies at y 12.5, half a point below the 12-point image, so its stroke falls outside
    // and is cut off. Only the two slanted sides show a line, and the open base can join a panel
    // without a seam. The bottom and left arrows use the same trick with -0.5 and 12.5.
    ok &= draw("PopoverArrowTop", { 25, 12 },
        [&](QPainter &p) { arrow(p, QPolygonF({ QPointF(0, 12.5), QPointF(12.5, 0.5), QPointF(25, 12.5) })); });
    ok &= draw("PopoverArrowBottom", { 25, 12 },
        [&](QPainter &p) { arrow(p, QPolygonF({ QPointF(0, -0.5), QPointF(12.5, 11.5), QPointF(25, -0.5) })); });
    ok &= draw("PopoverArrowLeft", { 12, 25 },
        [&](QPainter &p) { arrow(p, QPolygonF({ QPointF(12.5, 0), QPointF(0.5, 12.5), QPointF(12.5, 25) })); });
    ok &= draw("Coachmark_Bubble", { 40, 40 }, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(0, 122, 255, 230));
        p.drawRoundedRect(QRectF(1, 1, 38, 38), 12, 12);
    });
    ok &= draw("Coachmark_tail", { 16, 10 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        // The tail needs the very colour and alpha of the bubble's fill, or the two would show as
        // separate pieces.
        p.setBrush(QColor(0, 122, 255, 230));
        p.drawPolygon(QPolygonF({ QPointF(0, 0), QPointF(8, 10), QPointF(16, 0) }));
    });
    return ok;
}

// Twelve spokes fading round the circle; turned as a whole by the spinner.
void spinner(QPainter &p, const QColor &color)
{
    // Moves the origin to the middle of the 20-point image. Nothing here undoes it, so a caller
    // that wants to draw more afterwards has to save the painter first.
    p.translate(10, 10);
    for (int spoke = 0; spoke < 12; ++spoke) {
        QColor c = color;
        // The alpha climbs from 0.18 at the first spoke to 1 at the last, with about 0.63 at spoke
        // 6. It replaces whatever alpha the colour had.
        c.setAlphaF(0.18 + 0.82 * spoke / 11.0);
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -4.5), QPointF(0, -8.5));
        // The turns add up, 30 degrees a spoke, so the twelve spokes fill the circle once.
        p.rotate(30);
    }
}

// Chevron pointing right (or left) inside the box.
void chevron(QPainter &p, const QColor &color, QRectF box, bool left)
{
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const qreal inset = 2;
    // The tip sits on the side the chevron points to and the two back ends on the other, each 2
    // points inside the box so that the round caps aren't cut. For the back arrow's box, from 2, 2
    // to 11, 19, the tip is at 4, 10.5 and the ends at x 9.
    const QPointF tip(left ? box.left() + inset : box.right() - inset, box.center().y());
    const qreal back = left ? box.right() - inset : box.left() + inset;
    p.drawPolyline(QPolygonF({ QPointF(back, box.top() + inset), tip, QPointF(back, box.bottom() - inset) }));
}

// The default and feature builders' images: bars, buttons, fields, progress bars, list rows. Plain
// shapes with square-ish middles so that they stretch cleanly from their centre.
bool drawBuilderImages()
{
    bool ok = true;
    const QColor Line(200, 199, 204);
    const QColor Pressed(0, 152, 210);
    struct Tone
    {
        const char *name;
        QColor color;
    };
    // Buttons: normal, disabled (faded), pressed (darker).
    const Tone buttonTones[] = { { "blue", Blue }, { "red", Red }, { "gray", Grey } };
    // Three tones in three states give nine images, named like Button_red_pressed. button()
    // derives its gradient and rim from the colour passed in, so a state needs only one changed
    // colour.
    for (const Tone &tone : buttonTones) {
        const QSizeF size(21, 40);
        auto face = [&](const char *state, QColor color) {
            const QByteArray name = QByteArray("Button_") + tone.name + "_" + state;
            // The size goes to draw() and to button() alike; if they differed, the face would be
            // cut off or leave a bare margin.
            return draw(name.constData(), size, [&](QPainter &p) { button(p, color, size, 6); });
        };
        QColor faded = tone.color;
        faded.setAlphaF(0.45f);
        ok &= face("normal", tone.color);
        ok &= face("disabled", faded);
        ok &= face("pressed", tone.color.darker(125));
    }
    // Bar buttons. The done style's title is blue, white when pressed: its button is light with a
    // blue rim, filled blue only while pressed.
    const QSizeF navSize(13, 30);
    // Unlike the plain buttons these faces are flat, and the rim is given separately because the
    // light blue-toned button needs a rim that can't be derived from its fill.
    auto navFace = [&](const char *tone, const char *state, const QColor &fill, const QColor &rim) {
        const QByteArray name = QByteArray("Nav_button_") + tone + "_" + state;
        return draw(name.constData(), navSize, [&](QPainter &p) {
            p.setPen(QPen(rim, 1));
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(0.5, 0.5, navSize.width() - 1, navSize.height() - 1), 5, 5);
        });
    };
    QColor fadedBlue = Blue;
    fadedBlue.setAlphaF(0.45f);
    ok &= navFace("blue", "normal", QColor(247, 250, 253), Blue);
    ok &= navFace("blue", "disabled", QColor(247, 250, 253, 200), fadedBlue);
    ok &= navFace("blue", "pressed", Blue, Blue.darker(120));
    const QColor greyFace(235, 235, 238);
    QColor fadedGrey = greyFace;
    fadedGrey.setAlphaF(0.5f);
    ok &= navFace("grey", "normal", greyFace, greyFace.darker(120));
    // darker() keeps the alpha, so the disabled rim is as faded as its fill.
    ok &= navFace("grey", "disabled", fadedGrey, fadedGrey.darker(120));
    ok &= navFace("grey", "pressed", greyFace.darker(125), greyFace.darker(150));
    ok &= draw("Back_arrow_new", { 13, 21 }, [](QPainter &p) { chevron(p, Blue, QRectF(2, 2, 9, 17), true); });

    // Bars: a light fill with a hairline at the bottom.
    auto bar = [&](const char *name, QSizeF size, const QColor &top, const QColor &bottom) {
        return draw(name, size, [&](QPainter &p) {
            QLinearGradient gradient(0, 0, 0, size.height());
            gradient.setColorAt(0, top);
            gradient.setColorAt(1, bottom);
            p.fillRect(QRectF(QPointF(0, 0), size), gradient);
            // The hairline is painted over the gradient's last half point, so the bar's height
            // includes it.
            p.fillRect(QRectF(0, size.height() - 0.5, size.width(), 0.5), Line);
        });
    };
    ok &= bar("navigation-bar-normal", { 10, 44 }, QColor(250, 250, 251), QColor(236, 237, 240));
    ok &= bar("navigation-bar-landscape", { 10, 32 }, QColor(250, 250, 251), QColor(236, 237, 240));
    ok &= bar("Nav_toolbar", { 10, 46 }, QColor(252, 252, 252), QColor(242, 242, 244));
    ok &= bar("Printers_Nav_bar", { 10, 44 }, QColor(246, 249, 252), QColor(226, 236, 245));

    // Search fields.
    auto field = [&](const char *name, qreal radius) {
        return draw(name, { 21, 30 }, [&](QPainter &p) {
            p.setPen(QPen(Line, 1));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(0.5, 0.5, 20, 29), radius, radius);
        });
    };
    ok &= field("Search_field", 6);
    ok &= field("browser-toolbar-search-bg-normal", 9);

    // Progress bar: an 11 x 9 pill, 5 points of round end on each side.
    auto pill = [&](const char *name, const QColor &color) {
        return draw(name, { 11, 9 }, [&](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            // The radius is half the height, which makes the ends full half circles. There is no
            // outline, so the colour reaches the image's edge.
            p.drawRoundedRect(QRectF(0, 0, 11, 9), 4.5, 4.5);
        });
    };
    ok &= pill("printing-progressbar-fill", Blue);
    ok &= pill("printing-progressbar-bg", QColor(225, 225, 230));

    // List arrows and checkmarks.
    const std::pair<const char *, QColor> arrows[] = { { "list-menu-arrow-normal", Grey },
        { "list-menu-arrow-pressed", Qt::white }, { "Forward_arrow", QColor(199, 199, 204) },
        { "Forward_arrow-pressed", Qt::white }, { "grouped-list-menu-arrow-normal", Grey },
        { "grouped-list-menu-arrow-pressed", Qt::white } };
    for (const auto &[name, color] : arrows)
        ok &= draw(name, { 9, 14 }, [&](QPainter &p) { chevron(p, color, QRectF(0, 0, 9, 14), false); });

    // Grouped rows: rounded corners only at the ends of the group, a line between rows.
    const char *const positions[] = { "single", "top", "middle", "bottom" };
    for (const char *position : positions) {
        // qstrcmp() returns 0 for equal strings, hence the negation. A "single" row is both the
        // first and the last of its group and so is rounded at both ends.
        const bool roundTop = !qstrcmp(position, "single") || !qstrcmp(position, "top");
        const bool roundBottom = !qstrcmp(position, "single") || !qstrcmp(position, "bottom");
        for (const bool pressed : { false, true }) {
            const QByteArray name = QByteArray("grouped-list-menu-") + position + "-item-bg-"
                + (pressed ? "pressed" : "normal");
            ok &= draw(name.constData(), { 21, 21 }, [&](QPainter &p) {
                // An end that must look square is pushed 8 points past the image, as far as the
                // corner radius, so its curve falls outside. "middle" runs from -8 to 29, "top"
                // from 0.5 to 29, "bottom" from -8 to 20.5 and "single" from 0.5 to 20.5. The
                // overhang has to grow with the radius.
                const QRectF box(0.5, roundTop ? 0.5 : -8, 20, 21 + (roundTop ? -0.5 : 8) + (roundBottom ? -0.5 : 8));
                p.setClipRect(QRectF(0, 0, 21, 21));
                p.setPen(QPen(pressed ? Pressed.darker(110) : Line, 1));
                p.setBrush(pressed ? Pressed : QColor(Qt::white));
                p.drawRoundedRect(box, 8, 8);
                // A row with another below has its lower border outside the image, so a separator
                // is painted instead. It starts at x 8 and runs to the right edge.
                if (!roundBottom)
                    p.fillRect(QRectF(8, 20.5, 13, 0.5), pressed ? Pressed.darker(110) : Line);
            });
        }
    }

    // Home screen and printer list cards.
    auto card = [&](const char *name, QSizeF size, const QColor &fill) {
        return draw(name, size, [&](QPainter &p) {
            p.setPen(QPen(Line, 1));
            p.setBrush(fill);
            // The inset of 4.5 leaves a clear margin of 4 points round the outline, so the visible
            // card is smaller than its image on all sides.
            p.drawRoundedRect(QRectF(4.5, 4.5, size.width() - 9, size.height() - 9), 8, 8);
        });
    };
    ok &= card("Home_printer_cell", { 25, 86 }, Qt::white);
    ok &= card("Home_printer_cell_pressed", { 25, 86 }, QColor(220, 238, 250));
    ok &= card("printers-list-cell", { 25, 70 }, Qt::white);
    auto row = [&](const char *name, bool topLine) {
        return draw(name, { 10, 55 }, [&](QPainter &p) {
            p.fillRect(QRectF(0, 0, 10, 55), Qt::white);
            // Only the top row draws a line above itself. The others rely on the bottom line of
            // the row before, which avoids a double line between rows.
            if (topLine)
                p.fillRect(QRectF(0, 0, 10, 0.5), Line);
            p.fillRect(QRectF(0, 54.5, 10, 0.5), Line);
        });
    };
    ok &= row("HomeScreenCellTop", true);
    ok &= row("HomeScreenCell", false);
    return ok;
}

// Table cell images: the stepper's two segments (rounded on the outer end, stretched from their
// centre) and the disclosure triangle, turned by the cell when it opens.
bool drawCellImages()
{
    bool ok = true;
    const QSizeF segment(20, 30);
    // left names the segment's place in the pair: the left one is squared on its right half and
    // the other on its left half.
    auto stepperSegment = [&](const char *name, bool left, bool pressed) {
        return draw(name, segment, [&](QPainter &p) {
            const QRectF r(0.5, 0.5, segment.width() - 1, segment.height() - 1);
            QPainterPath path;
            path.addRoundedRect(r, 4, 4);
            // Square the inner end, where the other segment joins.
            path.addRect(left ? QRectF(r.center().x(), r.top(), r.width() / 2, r.height())
                              : QRectF(r.left(), r.top(), r.width() / 2, r.height()));
            // Needed before simplified(): the square half lies over the rounded shape, and the
            // winding rule keeps the overlap filled so that a single outline remains.
            path.setFillRule(Qt::WindingFill);
            p.setPen(QPen(Blue, 1));
            // The pressed face is a translucent blue, so the background it is placed on tints it;
            // the normal face is opaque white.
            p.setBrush(pressed ? QColor(Blue.red(), Blue.green(), Blue.blue(), 60) : QColor(Qt::white));
            p.drawPath(path.simplified());
        });
    };
    ok &= stepperSegment("stepper-control-left", true, false);
    ok &= stepperSegment("stepper-control-left-prsd", true, true);
    ok &= stepperSegment("stepper-control-right", false, false);
    ok &= stepperSegment("stepper-control-right-prsd", false, true);
    ok &= draw("More_triangle", { 12, 8 }, [](QPainter &p) {
        QPainterPath triangle;
        triangle.moveTo(1, 1);
        triangle.lineTo(11, 1);
        triangle.lineTo(6, 7);
        triangle.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Grey);
        p.drawPath(triangle);
    });
    return ok;
}

// A sheet with a folded corner in a 32 x 32 box; the type shows as a coloured label or a picture.
void documentSheet(QPainter &p)
{
    // The callers place labels, lines and pictures by fixed numbers that fit this sheet, which
    // spans x 6 to 26 and y 2 to 30. Moving it means changing those as well.
    const QRectF sheet(6, 2, 20, 28);
    const qreal fold = 6;
    QPainterPath outline;
    outline.moveTo(sheet.topLeft());
    outline.lineTo(sheet.right() - fold, sheet.top());
    outline.lineTo(sheet.right(), sheet.top() + fold);
    outline.lineTo(sheet.bottomRight());
    outline.lineTo(sheet.bottomLeft());
    outline.closeSubpath();
    p.setPen(QPen(Grey, 1));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    p.setBrush(LightGrey);
    // The turned corner keeps the grey pen of the outline, so its edges match the sheet's.
    p.drawPolygon(QPolygonF { QPointF(sheet.right() - fold, sheet.top()),
        QPointF(sheet.right() - fold, sheet.top() + fold), QPointF(sheet.right(), sheet.top() + fold) });
}

void documentLines(QPainter &p, qreal top, qreal bottom)
{
    p.setPen(QPen(LightGrey, 1.2, Qt::SolidLine, Qt::RoundCap));
    // The bottom value is included. A range of 9 to 14 gives lines at 9 and 12, which leaves room
    // for the label at 17; 9 to 26 gives six lines, the last at 24.
    for (qreal y = top; y <= bottom; y += 3)
        p.drawLine(QPointF(9.5, y), QPointF(22.5, y));
}

void documentLabel(QPainter &p, const QColor &color, const char *text)
{
    // The band starts at x 2, 4 points left of the sheet, and ends at 24, just inside its right
    // edge, so it looks like a tag stuck across the page.
    const QRectF band(2, 17, 22, 9);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(band, 1.5, 1.5);
    QFont font = p.font();
    // The font size is in the painter's units and grows with its scale, so the label keeps its
    // proportions in the double-size icons.
    font.setPixelSize(6);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(band, Qt::AlignCenter, QString::fromLatin1(text));
}

// The document type icons: "attachment_<type>" at 32 points and "attachment_<type>_big" at 64.
bool drawDocumentTypeImages()
{
    const struct
    {
        const char *type;
        QColor color;
        const char *label;
    } labelled[] = {
        { "pdf", Red, "PDF" },
        { "html", QColor(255, 149, 0), "HTML" },
        { "doc", Blue, "DOC" },
        { "xls", Green, "XLS" },
        { "ppt", QColor(230, 110, 40), "PPT" },
        { "txt", Grey, "TXT" },
    };
    bool ok = true;
    for (const bool big : { false, true }) {
        const qreal scale = big ? 2 : 1;
        const QByteArray suffix = big ? "_big" : "";
        // Shared frame for the icons: it builds the name, scales the painter so that both sizes
        // use the same 32-unit coordinates, and paints the sheet before the type's own content.
        // The content must come second or the white sheet would cover it.
        auto icon = [&](const char *type, const std::function<void(QPainter &)> &paint) {
            const QByteArray name = QByteArray("attachment_") + type + suffix;
            return draw(name.constData(), QSizeF(32, 32) * scale, [&](QPainter &p) {
                p.scale(scale, scale);
                documentSheet(p);
                paint(p);
            });
        };
        for (const auto &kind : labelled) {
            // The label follows the lines and is the last thing drawn, so nothing crosses its
            // text.
            ok &= icon(kind.type, [&](QPainter &p) {
                documentLines(p, 9, 14);
                documentLabel(p, kind.color, kind.label);
            });
        }
        ok &= icon("image", [](QPainter &p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(200, 228, 250));
            p.drawRect(QRectF(9, 9, 14, 14));
            p.setBrush(QColor(255, 204, 0));
            p.drawEllipse(QPointF(19, 12.5), 2, 2);
            p.setBrush(Green);
            // The hills share the picture's bottom edge at y 23 and reach both its sides, so no
            // sky shows beneath them.
            p.drawPolygon(
                QPolygonF { QPointF(9, 23), QPointF(14, 15), QPointF(18, 20), QPointF(20, 18), QPointF(23, 23) });
        });
        ok &= icon("generic", [](QPainter &p) { documentLines(p, 9, 26); });
    }
    return ok;
}

// The storage item icons "Saved_<type>" at 32 points: a folder, a labelled sheet per document
// type, a picture sheet per image type and a plain sheet for anything else.
void storagePicture(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 228, 250));
    // The picture ends at y 16, one point above the band of documentLabel(), so an image type can
    // carry both.
    p.drawRect(QRectF(9, 5, 14, 11));
    p.setBrush(QColor(255, 204, 0));
    p.drawEllipse(QPointF(19, 8.5), 1.8, 1.8);
    p.setBrush(Green);
    p.drawPolygon(QPolygonF { QPointF(9, 16), QPointF(13.5, 9.5), QPointF(17, 13.5), QPointF(19, 11.5), QPointF(23, 16) });
}

bool drawStorageImages()
{
    bool ok = draw("Saved_GeneralFolder", { 32, 32 }, [](QPainter &p) {
        const QColor folder(90, 170, 240);
        QPainterPath back;
        back.moveTo(3, 9);
        back.lineTo(3, 6.5);
        back.quadTo(3, 5, 4.5, 5);
        back.lineTo(11, 5);
        back.lineTo(13.5, 7.5);
        back.lineTo(27.5, 7.5);
        back.quadTo(29, 7.5, 29, 9);
        back.lineTo(29, 11);
        back.closeSubpath();
        p.setPen(QPen(folder.darker(125), 1));
        p.setBrush(folder.darker(110));
        // The back with its tab goes first and reaches down to y 11. The front panel starts at 10
        // and covers that edge, so the folder looks like two layers.
        p.drawPath(back);
        // The gradient spans the front panel's own height, from 10 to 27, so the panel shows its
        // full range.
        QLinearGradient gradient(0, 10, 0, 27);
        gradient.setColorAt(0, folder.lighter(115));
        gradient.setColorAt(1, folder);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(3, 10, 26, 17), 1.5, 1.5);
    });
    const struct
    {
        const char *name;
        QColor color;
        const char *label;
        // Chooses what fills the sheet above the label: the small landscape when true, two text
        // lines when false.
        bool picture;
    } kinds[] = {
        { "Saved_PDF", Red, "PDF", false },
        { "Saved_TXT", Grey, "TXT", false },
        { "Saved_DOC", Blue, "DOC", false },
        { "Saved_XLS", Green, "XLS", false },
        { "Saved_PPT", QColor(230, 110, 40), "PPT", false },
        { "Saved_HTML", Orange, "HTML", false },
        { "Saved_TIFF", Purple, "TIFF", true },
        { "Saved_PNG", QColor(0, 150, 160), "PNG", true },
        { "Saved_JPEG", QColor(0, 100, 200), "JPEG", true },
        { "Saved_GIF", QColor(200, 60, 140), "GIF", true },
        { "Saved_BMP", QColor(120, 120, 40), "BMP", true },
    };
    for (const auto &kind : kinds) {
        ok &= draw(kind.name, { 32, 32 }, [&](QPainter &p) {
            documentSheet(p);
            if (kind.picture)
                storagePicture(p);
            else
                documentLines(p, 9, 14);
            documentLabel(p, kind.color, kind.label);
        });
    }
    ok &= draw("Saved_GenericImage", { 32, 32 }, [](QPainter &p) {
        documentSheet(p);
        // Shifted only after the sheet is drawn, so the sheet stays put. With no label below, the
        // picture moves down to y 10 to 21, about the middle of the page.
        p.translate(0, 5);
        storagePicture(p);
    });
    ok &= draw("Saved_Unsupported", { 32, 32 }, [](QPainter &p) {
        documentSheet(p);
        documentLines(p, 9, 26);
    });
    return ok;
}

// The preview's images: the empty-state document icon, the coach mark's touch point and the
// suggestion card's close button.
bool drawPreviewImages()
{
    bool ok = draw("generic_document_icon", { 64, 80 }, [](QPainter &p) {
        const QRectF sheet(8, 4, 48, 72);
        const qreal fold = 14;
        QPainterPath outline;
        outline.moveTo(sheet.topLeft());
        outline.lineTo(sheet.right() - fold, sheet.top());
        outline.lineTo(sheet.right(), sheet.top() + fold);
        outline.lineTo(sheet.bottomRight());
        outline.lineTo(sheet.bottomLeft());
        outline.closeSubpath();
        p.setPen(QPen(Grey, 1.5));
        p.setBrush(Qt::white);
        p.drawPath(outline);
        p.setBrush(LightGrey);
        p.drawPolygon(QPolygonF { QPointF(sheet.right() - fold, sheet.top()),
            QPointF(sheet.right() - fold, sheet.top() + fold), QPointF(sheet.right(), sheet.top() + fold) });
        p.setPen(QPen(LightGrey, 2.5, Qt::SolidLine, Qt::RoundCap));
        // Six lines, from y 26 to 61. Only the last lies beyond 60 and ends at 36 instead of 48,
        // like the short last line of a paragraph.
        for (qreal y = 26; y <= 64; y += 7)
            p.drawLine(QPointF(16, y), QPointF(y < 60 ? 48 : 36, y));
    });
    ok &= draw("Coachmark_Circle", { 44, 44 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        // Two translucent discs share one centre, so the inner one adds to the outer and looks
        // brighter, while what lies beneath stays visible.
        p.drawEllipse(QRectF(2, 2, 40, 40));
        p.setPen(QPen(Qt::white, 2.5));
        p.setBrush(QColor(255, 255, 255, 40));
        p.drawEllipse(QRectF(10, 10, 24, 24));
    });
    // The disc's colour is the only difference between the normal and the pressed button. The
    // cross runs from 8.5 to 15.5 both ways, centred on the disc at 12, 12.
    auto close = [](QPainter &p, const QColor &color) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(3, 3, 18, 18));
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    };
    // The tablet toolbar's printer button, stretched in the middle.
    auto printerButton = [](QPainter &p, const QColor &fill) {
        p.setPen(QPen(LightGrey, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(0.5, 0.5, 23, 23), 6, 6);
    };
    ok &= draw("print-settings-printer-button-background", { 24, 24 },
        [&](QPainter &p) { printerButton(p, Qt::white); });
    ok &= draw("print-settings-printer-button-pressed-background", { 24, 24 },
        [&](QPainter &p) { printerButton(p, QColor(0, 122, 224)); });
    ok &= draw("CloseIcon", { 24, 24 }, [&](QPainter &p) { close(p, LightGrey); });
    ok &= draw("CloseIcon_pressed", { 24, 24 }, [&](QPainter &p) { close(p, Grey); });
    return ok;
}

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    // Full transparency tells printer() to leave out the tile.
    const QColor none(Qt::transparent);
    const QColor highlight(Blue.red(), Blue.green(), Blue.blue(), 40);
    // The &= form evaluates its right side even when the flag is already false, so the later
    // images are still drawn after a failure; && would skip them.
    bool ok = true;
    ok &= draw("Bubble_green", { 16, 16 }, [](QPainter &p) { bubble(p, Green); });
    ok &= draw("Bubble_red", { 16, 16 }, [](QPainter &p) { bubble(p, Red); });
    ok &= draw("BlueButton", { 31, 44 }, [](QPainter &p) { button(p, Blue, { 31, 44 }, 6); });
    ok &= draw("RedButton", { 31, 44 }, [](QPainter &p) { button(p, Red, { 31, 44 }, 6); });
    ok &= draw("BlackButton", { 31, 44 }, [](QPainter &p) { button(p, Black, { 31, 44 }, 6); });
    ok &= draw("GreenButton", { 31, 44 }, [](QPainter &p) { button(p, Green, { 31, 44 }, 6); });
    // Size 31 with radius 15 makes button() draw a circle.
    ok &= draw("BlackRoundButton", { 31, 31 }, [](QPainter &p) { button(p, Black, { 31, 31 }, 15); });
    ok &= draw("Configuration", { 30, 30 }, [](QPainter &p) { gear(p, Grey); });
    // The home screen's settings button.
    ok &= draw("Gear_icon", { 24, 24 }, [](QPainter &p) {
        // gear() is laid out for a 30-point square, and 0.8 brings it to the 24 points of this
        // image.
        p.scale(0.8, 0.8);
        gear(p, Blue);
    });
    ok &= draw("Portrait", { 30, 30 }, [](QPainter &p) { page(p, QRectF(7, 3, 16, 24)); });
    // The portrait sheet's width and height swapped, placed so that it is centred in the same
    // square.
    ok &= draw("Landscape", { 30, 30 }, [](QPainter &p) { page(p, QRectF(3, 7, 24, 16)); });
    ok &= draw("Check", { 24, 24 }, [](QPainter &p) { checkBox(p, true); });
    ok &= draw("Uncheck", { 24, 24 }, [](QPainter &p) { checkBox(p, false); });
    // The three states differ only in colours: grey without a tile, blue on a faint blue tile, and
    // white on solid blue, where printer() turns the paper blue. The icons with the badge follow
    // the same scheme.
    ok &= draw("WIFIPrinterIcon", { 44, 44 }, [&](QPainter &p) { printer(p, Grey, none, true); });
    ok &= draw("HighlightedWIFIPrinterIcon", { 44, 44 }, [&](QPainter &p) { printer(p, Blue, highlight, true); });
    ok &= draw("SelectedWIFIPrinterIcon", { 44, 44 }, [&](QPainter &p) { printer(p, Qt::white, Blue, true); });
    ok &= draw("OrvioerIcon", { 44, 44 }, [&](QPainter &p) { ownPrinter(p, Grey, none); });
    ok &= draw("HighlightedOrvioerIcon", { 44, 44 }, [&](QPainter &p) { ownPrinter(p, Blue, highlight); });
    ok &= draw("SelectedOrvioerIcon", { 44, 44 }, [&](QPainter &p) { ownPrinter(p, Qt::white, Blue); });
    ok &= draw("Checkmark", { 18, 18 }, [](QPainter &p) { tick(p, Blue); });
    ok &= draw("HighlightedCheckmark", { 18, 18 }, [](QPainter &p) { tick(p, Qt::white); });
    ok &= draw("CancelJobIcon", { 30, 30 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        p.drawEllipse(QRectF(3, 3, 24, 24));
        p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(19, 19));
        p.drawLine(QPointF(19, 11), QPointF(11, 19));
    });
    // Printer pictures shown until a printer's own icon arrives.
    ok &= draw("GenericPrinterIcon", { 44, 44 }, [&](QPainter &p) { printer(p, Grey, none, false); });
    ok &= draw("MSRPlaceholder", { 44, 44 }, [&](QPainter &p) {
        printer(p, Grey, none, false);
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        // The badge lies over the finished printer at the place where ownPrinter() puts its own, a
        // little larger and carrying an exclamation mark.
        p.drawEllipse(QPointF(35, 9), 5, 5);
        p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(35, 6.5), QPointF(35, 9.5));
        p.drawPoint(QPointF(35, 11.5));
    });
    ok &= draw("no-printer-image", { 44, 44 }, [&](QPainter &p) {
        // The printer is lightened so that the red stroke across it stands out.
        printer(p, Grey.lighter(140), none, false);
        p.setPen(QPen(Red, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 8), QPointF(36, 36));
    });
    ok &= draw("AppIcon", { 60, 60 }, [&](QPainter &p) {
        QLinearGradient gradient(0, 0, 0, 60);
        gradient.setColorAt(0, Blue.lighter(120));
        gradient.setColorAt(1, Blue.darker(115));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawRoundedRect(QRectF(0, 0, 60, 60), 13, 13);
        // Centres the 44-point printer in the 60-point tile, as 60 less 44 leaves 8 on each side.
        // It has to follow the tile, which would otherwise move too.
        p.translate(8, 8);
        printer(p, Qt::white, none, false);
    });
    ok &= draw("activity-indicator", { 20, 20 }, [](QPainter &p) { spinner(p, Grey.darker(130)); });
    ok &= draw("activity-indicator-white", { 20, 20 }, [](QPainter &p) { spinner(p, Qt::white); });
    ok &= drawControlImages();
    ok &= drawOverlayImages();
    ok &= drawBuilderImages();
    ok &= drawScreenImages();
    ok &= drawCellImages();
    ok &= drawDocumentTypeImages();
    ok &= drawStorageImages();
    ok &= drawPreviewImages();
    // The print progress panel: its background, the stop button and the success mark.
    ok &= draw("navigation-bar-preview", { 20, 20 }, [](QPainter &p) {
        QLinearGradient gradient(0, 0, 0, 20);
        gradient.setColorAt(0, QColor(250, 250, 251));
        gradient.setColorAt(1, QColor(236, 236, 239));
        p.fillRect(QRectF(0, 0, 20, 20), gradient);
        // The hairline is at the top here, unlike the bars of drawBuilderImages(), which have
        // theirs at the bottom.
        p.fillRect(QRectF(0, 0, 20, 0.5), LightGrey);
    });
    ok &= draw("Stop-printing", { 24, 24 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Red);
        p.drawEllipse(QRectF(2, 2, 20, 20));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(8, 8, 8, 8), 1.2, 1.2);
    });
    ok &= draw("printing-success", { 36, 36 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Green);
        p.drawEllipse(QRectF(1, 1, 34, 34));
        p.setPen(QPen(Qt::white, 3.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({ QPointF(10, 18.5), QPointF(15.5, 24), QPointF(26, 12.5) }));
    });
    return ok ? 0 : 1;
}
