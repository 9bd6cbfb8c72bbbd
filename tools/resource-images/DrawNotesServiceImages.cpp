// Draws the notes service's storage images (its logo in the provider list and its small mark in
// the accounts list) into a folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

#include <QtGui/QPainterPath>

namespace {

using namespace imagedrawing;

const QColor NotesGreen(46, 160, 90);

// A sheet with a folded corner and three ruled lines, in the frame.
void noteSheetShape(QPainter &p, const QRectF &frame, const QColor &ink)
{
    const qreal w = frame.width(), h = frame.height(), fold = w * 0.32;
    QPainterPath sheet;
    sheet.moveTo(frame.left(), frame.top());
    sheet.lineTo(frame.right() - fold, frame.top());
    sheet.lineTo(frame.right(), frame.top() + fold);
    sheet.lineTo(frame.right(), frame.bottom());
    sheet.lineTo(frame.left(), frame.bottom());
    sheet.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(sheet);
    p.setBrush(ink.lighter(140));
    p.drawPolygon(QPolygonF({ QPointF(frame.right() - fold, frame.top()), QPointF(frame.right(), frame.top() + fold),
        QPointF(frame.right() - fold, frame.top() + fold) }));
    p.setPen(QPen(Qt::white, qMax<qreal>(1.2, h * 0.07), Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 3; ++line) {
        const qreal y = frame.top() + h * (0.45 + line * 0.17);
        p.drawLine(QPointF(frame.left() + w * 0.18, y), QPointF(frame.right() - w * (line == 2 ? 0.4 : 0.18), y));
    }
}

void notesLogoWord(QPainter &p, const QRectF &frame, const QString &word, const QColor &ink)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(int(frame.height() * 0.62));
    p.setFont(font);
    p.setPen(ink);
    p.drawText(frame, Qt::AlignLeft | Qt::AlignVCenter, word);
}

} // namespace

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    bool ok = true;
    ok &= draw("evernote_logo", { 140, 34 }, [](QPainter &p) {
        noteSheetShape(p, QRectF(12, 4, 20, 26), NotesGreen);
        notesLogoWord(p, QRectF(40, 2, 100, 30), QStringLiteral("Evernote"), Black);
    });
    ok &= draw("evernote", { 30, 30 }, [](QPainter &p) { noteSheetShape(p, QRectF(6, 3, 18, 24), NotesGreen); });
    return ok ? 0 : 1;
}
