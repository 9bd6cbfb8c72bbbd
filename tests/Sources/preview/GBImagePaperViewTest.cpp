/*
 * Checks where a photo sheet and its printable area land on screen, and how a cover view shifts
 * those rectangles to its own origin. The fixture fixes the screen, the print info and a 300 x 500
 * frame; a test then sets an image size, a composition or the autolayout flag and reads the
 * rectangles back. The expected numbers follow one chain: fit the sheet into the frame, shrink it
 * to 88 %, then scale the printable area by the same factor. The print info is shared by pointer,
 * so a composition set on it later still reaches the paper view.
 */
#include "Sources/preview/GBImagePaperView.h"
#include "Sources/preview/GBPaperCoverView.h"

#include "PreviewTestSupport.h"

#include "platform/Device.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace {

// A 600 x 800 sheet printable from (30, 40), 540 x 720, on a 300 x 500 host: the fitted sheet
// is 300 x 400 at y 50, and the drawn sheet 88 % of it.
class GBImagePaperViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The screen is process-wide state that maxPageRectSize() measures against. TearDown sets
        // it to an empty size and scale 0 so that this one does not leak into other tests.
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
        info = previewTestPrintInfo(QSizeF(600, 800), QRectF(30, 40, 540, 720));
        paper.setPrintInfo(info);
        paper.setFrame(QRectF(0, 0, 300, 500));
    }
    void TearDown() override { platform::Device::current().setMainScreen(QSizeF(), 0); }

    GBPrintInfo::Ptr info;
    GBImagePaperView paper;
};

TEST_F(GBImagePaperViewTest, SheetIsEightyEightPercentOfTheFittedSizeWithSixPercentMargins)
{
    paper.setImageSize(QSizeF(200, 300));
    EXPECT_FALSE(paper.isImageLandscape());
    EXPECT_EQ(paper.paperRect(), QRectF(18, 74, 264, 352));
    // sx = sy = 0.44: (31.2, 91.6, 237.6, 316.8), made integral.
    EXPECT_EQ(paper.pageRect(), QRectF(31, 91, 238, 318));
    EXPECT_EQ(paper.imageRect(), paper.pageRect());
    // The unrounded rectangle: 18 + 30 x 0.44 = 31.2 and 74 + 40 x 0.44 = 91.6. pageRect() widens
    // it outwards to whole points, from 31 to 269 and from 91 to 409, hence 238 x 318.
    const QRectF exact = paper.pageRectForLandscapeImage(false, false);
    EXPECT_DOUBLE_EQ(exact.x(), 31.2);
    EXPECT_DOUBLE_EQ(exact.y(), 91.6);
    EXPECT_DOUBLE_EQ(exact.width(), 237.6);
    EXPECT_DOUBLE_EQ(exact.height(), 316.8);
}

TEST_F(GBImagePaperViewTest, SquarePhotoKeepsPortraitAndLandscapePhotoTurnsTheSheet)
{
    // Equal sides do not count as landscape; the width has to exceed the height.
    paper.setImageSize(QSizeF(300, 300));
    EXPECT_FALSE(paper.isImageLandscape());
    EXPECT_EQ(paper.printingPaperSize(), QSizeF(600, 800));

    paper.setImageSize(QSizeF(300, 200));
    EXPECT_TRUE(paper.isImageLandscape());
    EXPECT_EQ(paper.printingPaperSize(), QSizeF(800, 600));
    EXPECT_EQ(paper.printingPageRect(), QRectF(40, 30, 720, 540));
    // s = 0.375: fitted (0, 137.5, 300, 225), inset by 18 and 13.5.
    EXPECT_EQ(paper.paperRect(), QRectF(18, 151, 264, 198));
    // sx = sy = 0.33: (31.2, 160.9, 237.6, 178.2), made integral.
    EXPECT_EQ(paper.pageRect(), QRectF(31, 160, 238, 180));

    // Without autolayout the sheet stays upright.
    paper.setAllowAutolayout(false);
    // The photo is still 300 x 200, so the flag alone brings the upright sheet back.
    EXPECT_FALSE(paper.isImageLandscape());
    EXPECT_EQ(paper.paperRect(), QRectF(18, 74, 264, 352));
}

TEST_F(GBImagePaperViewTest, FixedSizeCompositionCentresItsContentInThePrintableArea)
{
    setPreviewTestComposition(*info, QStringLiteral("4x6-composition"), QSizeF(288, 432));
    paper.setImageSize(QSizeF(200, 300));
    // 288 x 432 at 0.44 = 126.72 x 190.08, centred on (150, 250).
    const QRectF page = paper.pageRect();
    EXPECT_DOUBLE_EQ(page.x(), 150 - 63.36);
    EXPECT_DOUBLE_EQ(page.y(), 250 - 95.04);
    EXPECT_DOUBLE_EQ(page.width(), 126.72);
    EXPECT_DOUBLE_EQ(page.height(), 190.08);
    EXPECT_EQ(paper.imageRect().center(), page.center());
    EXPECT_DOUBLE_EQ(paper.imageRect().width(), 126.72);

    // A landscape photo turns the content size too.
    paper.setImageSize(QSizeF(300, 200));
    // The turned sheet is drawn at 0.33 instead of 0.44, so the swapped content is 142.56 x 95.04.
    const QRectF turned = paper.pageRect();
    EXPECT_DOUBLE_EQ(turned.width(), 432 * 0.33);
    EXPECT_DOUBLE_EQ(turned.height(), 288 * 0.33);
    EXPECT_EQ(turned.center(), QPointF(150, 250));
}

TEST_F(GBImagePaperViewTest, CustomCompositionKeepsThePrintableAreaAndCentresOnlyThePhotoFrame)
{
    // Unlike the fixed-size case, pageRect() stays the whole printable area and only imageRect()
    // takes the 288 x 432 size.
    setPreviewTestComposition(*info, QStringLiteral("custom-composition"), QSizeF(288, 432));
    paper.setImageSize(QSizeF(200, 300));
    EXPECT_EQ(paper.pageRect(), QRectF(31, 91, 238, 318));
    const QRectF frame = paper.imageRect();
    EXPECT_DOUBLE_EQ(frame.width(), 126.72);
    EXPECT_DOUBLE_EQ(frame.height(), 190.08);
    EXPECT_EQ(frame.center(), QPointF(150, 250));

    // Without autolayout the frame sits at the printable area's corner.
    paper.setAllowAutolayout(false);
    EXPECT_EQ(paper.imageRect().topLeft(), QPointF(31, 91));
}

TEST_F(GBImagePaperViewTest, MaxPageRectSizeCoversTheScreenRoundingHalvesAwayFromZero)
{
    const QSizeF cover = paper.maxPageRectSize();
    EXPECT_GE(cover.width(), 375);
    EXPECT_GE(cover.height(), 667);

    // Page 66 x 88 on a 100 x 100 host; a 80 x 110 screen gives the factor 1.25: 82.5 x 110.
    platform::Device::current().setMainScreen(QSizeF(80, 110), 2);
    auto square = previewTestPrintInfo(QSizeF(100, 100), QRectF(0, 0, 75, 100));
    GBImagePaperView small(square);
    small.setFrame(QRectF(0, 0, 100, 100));
    // 80 / 66 is about 1.21 and 110 / 88 is 1.25; the larger one is used so that neither side
    // falls short of the screen. 82.5 then becomes 83, where rounding halves to even would give
    // 82.
    EXPECT_EQ(small.maxPageRectSize(), QSizeF(83, 110));
}

TEST_F(GBImagePaperViewTest, NoPaperGivesNoSheet)
{
    GBImagePaperView empty(std::make_shared<GBPrintInfo>());
    // The view does get a frame, so the null rectangles come from the missing paper alone.
    empty.setFrame(QRectF(0, 0, 300, 500));
    EXPECT_TRUE(empty.paperRect().isNull());
    EXPECT_TRUE(empty.pageRect().isNull());
    EXPECT_EQ(empty.maxPageRectSize(), QSizeF(0, 0));
}

TEST_F(GBImagePaperViewTest, CoverMeasuresThePaperFromItsOwnOrigin)
{
    paper.setImageSize(QSizeF(200, 300));
    GBPaperCoverView cover(&paper);
    // The cover starts 200 points left of and above the paper, so the paper's (31, 91) reads as
    // (231, 291) here while sizes stay the same.
    cover.setFrame(QRectF(-200, -200, 900, 1100));
    EXPECT_EQ(cover.horizontalOffset(), 200);
    EXPECT_EQ(cover.verticalOffset(), 200);
    EXPECT_EQ(cover.pageRect(), QRectF(231, 291, 238, 318));
    EXPECT_EQ(cover.paperRect(), QRectF(218, 274, 264, 352));
}

TEST_F(GBImagePaperViewTest, ClipRectLeavesTheInnerRectangleUntouched)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The clip left on the painter is the outer rectangle minus the inner one, so the fill over
    // the whole image paints only the 10-pixel ring.
    GBPaperCoverView::clipRect(QRectF(10, 10, 20, 20), QRectF(0, 0, 40, 40), painter);
    painter.fillRect(QRectF(0, 0, 40, 40), Qt::black);
    painter.end();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(35, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
}

} // namespace
