// Draws the images of the preview screens (the print settings button of the navigation bar) into a
// folder as "<name>@2x.png": tools/draw-resource-images.sh.
#include "ImageDrawing.h"

using namespace imagedrawing;

int main(int argc, char **argv)
{
    imagedrawing::Tool tool(argc, argv);
    if (!tool.ready())
        return 2;

    // Three sliders, each with its knob at another place.
    const bool ok = draw("print_settings", { 30, 30 }, [](QPainter &p) {
        p.setPen(QPen(Blue, 1.8, Qt::SolidLine, Qt::RoundCap));
        const qreal knobs[] = { 10, 19, 13 };
        for (int row = 0; row < 3; ++row) {
            const qreal y = 8 + row * 7;
            p.drawLine(QPointF(5, y), QPointF(25, y));
        }
        p.setBrush(Qt::white);
        for (int row = 0; row < 3; ++row)
            p.drawEllipse(QPointF(knobs[row], 8 + row * 7), 2.6, 2.6);
    });
    return ok ? 0 : 1;
}
