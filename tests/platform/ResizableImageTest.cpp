/*
 * Draws a five-column image with fixed side caps into a wider target and checks the colour of
 * every column along the middle row.
 */
#include "platform/ResizableImage.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

// Caps keep their pixels, the middle column takes up the rest.
TEST(ResizableImage, CapsStayAndTheMiddleStretches)
{
    QImage source(5, 3, QImage::Format_ARGB32_Premultiplied);
    const QColor columns[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan };
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            source.setPixelColor(x, y, columns[x]);
    const platform::ResizableImage image { source, QMarginsF(2, 0, 2, 0) };

    QImage target(11, 3, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    image.draw(painter, QRectF(0, 0, 11, 3));
    painter.end();
    // The caps take 2 + 2 of the 11 columns, so the single blue column fills the other 7, x = 2 to
    // 8.
    const QColor expected[] = { Qt::red, Qt::green, Qt::blue, Qt::blue, Qt::blue, Qt::blue, Qt::blue, Qt::blue,
        Qt::blue, Qt::yellow, Qt::cyan };
    for (int x = 0; x < 11; ++x)
        EXPECT_EQ(target.pixelColor(x, 1), expected[x]) << x;
}
