// Draws the images of the e-mail source (account thumbnails by service and state, the add-account
// rows) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainterPath>

#include <cstdio>

namespace {

using namespace imagedrawing;

// An envelope in the frame: the body, and the flap as a V.
void envelope(QPainter &p, QRectF frame, const QColor &ink, const QColor &fill)
{
    p.setPen(QPen(ink, frame.width() / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawRoundedRect(frame, frame.width() / 10, frame.width() / 10);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({ frame.topLeft() + QPointF(frame.width() * 0.08, frame.height() * 0.12),
        QPointF(frame.center().x(), frame.top() + frame.height() * 0.58),
        frame.topRight() + QPointF(-frame.width() * 0.08, frame.height() * 0.12) }));
}

// A thumbnail of 29 points: a round tile of the service's colour with a white envelope; dim when
// the account failed.
bool thumbnail(const char *name, const QColor &colour, bool active)
{
    return draw(name, { 29, 29 }, [colour, active](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(active ? colour : LightGrey);
        p.drawRoundedRect(QRectF(1, 1, 27, 27), 7, 7);
        envelope(p, QRectF(6.5, 9, 16, 11.5), Qt::white, active ? colour : LightGrey);
    });
}

// A row picture of the add-account list: the envelope in the service's colour and its name.
bool presetImage(const char *name, const QString &text, const QColor &colour)
{
    return draw(name, { 180, 40 }, [text, colour](QPainter &p) {
        envelope(p, QRectF(6, 10, 26, 19), colour, Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(20);
        font.setBold(true);
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRectF(42, 0, 136, 40), Qt::AlignLeft | Qt::AlignVCenter, text);
    });
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    struct Service
    {
        const char *active;
        const char *inactive;
        const char *preset;
        const char *title;
        QColor colour;
    };
    const Service services[] = {
        { "yahoo_active", "yahoo_inactive", "yahoo_preset_image", "Yahoo", Purple },
        { "gmail_active", "gmail_inactive", "gmail_preset_image", "Gmail", Red },
        { "hotmail_active", "hotmail_inactive", "hotmail_preset_image", "Hotmail", Blue },
        { "exchange_active", "exchange_inactive", "exchange_preset_image", "Exchange", Orange },
    };
    bool ok = true;
    for (const Service &service : services) {
        ok &= thumbnail(service.active, service.colour, true);
        ok &= thumbnail(service.inactive, service.colour, false);
        ok &= presetImage(service.preset, QString::fromLatin1(service.title), service.colour);
    }
    ok &= thumbnail("email_default_thumbnail_active", Green, true);
    ok &= thumbnail("email_default_thumbnail_inactive", Green, false);

    // The source's menu row and home-screen tile, and the tablet's edit button.
    ok &= draw("Main_menu_mail_icon", { 30, 30 }, [](QPainter &p) { envelope(p, QRectF(4, 7, 22, 16), Blue, Qt::white); });
    ok &= draw("Main_menu_mail_icon_pressed", { 30, 30 }, [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Blue);
        p.drawEllipse(QPointF(15, 15), 13, 13);
        envelope(p, QRectF(7, 9.5, 16, 11.5), Qt::white, Blue);
    });
    for (const bool pressed : { false, true }) {
        ok &= draw(pressed ? "Homescreen-button-email-pressed" : "Homescreen-button-email-normal", { 100, 100 },
            [pressed](QPainter &p) {
                const QColor tile = pressed ? Orange.darker(130) : Orange;
                p.setPen(Qt::NoPen);
                p.setBrush(tile);
                p.drawRoundedRect(QRectF(4, 4, 92, 92), 20, 20);
                envelope(p, QRectF(24, 31, 52, 38), pressed ? LightGrey : Qt::white, tile);
            });
    }
    return ok ? 0 : 1;
}
