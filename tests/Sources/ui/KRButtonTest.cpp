/*
 * Checks the layout and drawing of the formatted button and the held highlight of the plain one.
 * The layout cases ask for the title and image rectangles directly, then compare them with the
 * subviews and with the size the button asks for, since the three have to agree.
 */
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRFormattedButton.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QtGui/QPainter>

#include <gtest/gtest.h>

TEST(KRFormattedButtonTest, ImageAboveCentredTitleInsideTheMargin)
{
    KRFormattedButton button(QRectF(0, 0, 100, 60));
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    button.setImage(image);
    button.setTitle(QStringLiteral("Print"));
    QRectF title, picture;
    button.getTitleFrame(&title, &picture, button.bounds());
    const QSizeF t = title.size();
    ASSERT_GT(t.width(), 0);
    // A margin of 10 on each side leaves 80 by 40. The image is centred at (80 - 30) / 2 + 10 =
    // 35. With a title 15 high, (40 - 20 - 15 - 4) * 0.5 = 0.5 rounds to 1, so the image starts at
    // y = 11.
    EXPECT_EQ(picture, QRectF(35, std::round((40 - 20 - t.height() - 4) * 0.5) + 10, 30, 20));
    EXPECT_EQ(title.topLeft(), QPointF(std::round((80 - t.width()) * 0.5) + 10, picture.bottom() + 4));

    button.layoutIfNeeded();
    EXPECT_EQ(button.imageView()->frame(), picture);
    EXPECT_EQ(button.titleLabel()->frame(), title);
    EXPECT_EQ(button.sizeThatFits(QSizeF(100, 60)), QSizeF(std::max(30.0, t.width()) + 20, 20 + 4 + t.height() + 20));

    // Either rectangle may be left out.
    QRectF only;
    button.getTitleFrame(nullptr, &only, button.bounds());
    EXPECT_EQ(only, picture);
}

TEST(KRFormattedButtonTest, WithoutImageTheTitleSitsBelowAnEmptyImageRow)
{
    KRFormattedButton button(QRectF(0, 0, 100, 60));
    button.setTitle(QStringLiteral("Print"));
    QRectF title, picture;
    button.getTitleFrame(&title, &picture, button.bounds());
    EXPECT_EQ(picture.size(), QSizeF(0, 0));
    // The gap of 4 stays although the image row has no height.
    EXPECT_EQ(title.top(), picture.top() + 4);
    EXPECT_EQ(title.left(), std::round((80 - title.width()) * 0.5) + 10);
}

TEST(KRFormattedButtonTest, SeparatorLineOnlyWithAColour)
{
    KRFormattedButton button(QRectF(0, 0, 40, 20));
    // Draws on white and reads a pixel halfway down the left edge, where the separator runs.
    const auto leftColumn = [&] {
        QImage canvas(40, 20, QImage::Format_ARGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        button.drawRect(painter, QRectF(0, 0, 40, 20));
        painter.end();
        return canvas.pixelColor(0, 10);
    };
    EXPECT_EQ(leftColumn(), QColor(Qt::white));
    button.setSeparatorColor(Qt::black);
    EXPECT_NE(leftColumn(), QColor(Qt::white));
}

TEST(KRButtonTest, HeldHighlightIgnoresTouchesUntilReleased)
{
    KRButton button;
    button.setHighlighted(true);
    button.setForceHighlighted(true);
    EXPECT_TRUE(button.isHighlighted());
    // The hold freezes the state the button had when it began, whichever that was.
    button.setHighlighted(false); // what a touch ending does
    EXPECT_TRUE(button.isHighlighted());
    button.setForceHighlighted(true); // same value: nothing
    button.setForceHighlighted(false);
    EXPECT_FALSE(button.isHighlighted());

    // Holding an un-highlighted button keeps it un-highlighted.
    button.setForceHighlighted(true);
    button.setHighlighted(true);
    EXPECT_FALSE(button.isHighlighted());
}
