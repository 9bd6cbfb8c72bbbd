#include "tests/platform/ui/UITestFixture.h"

#include "Sources/printconfig/KRCropView.h"
#include "platform/ui/PanGestureRecognizer.h"

#include <QtGui/QPainter>

using namespace KRCropGeometry;

namespace {

// A crop view whose image rectangle is (20, 20, 200, 300), in a phone window.
class KRCropViewTest : public UITest
{
protected:
    KRCropView *makeCropView(bool symmetric, const QMarginsF &cropEdge = QMarginsF(), double ratio = 1)
    {
        auto *made = new KRCropView(symmetric);
        made->setEdgeInsets(QMarginsF(20, 20, 20, 20));
        made->setFrame(QRectF(0, 0, 240, 340));
        made->setCropEdge(cropEdge);
        made->setAspectRatio(ratio);
        window->addSubview(made);
        made->layoutSubviews();
        return made;
    }
    // A drag of a marker as its pan reports it: the translation set by hand, then the action.
    static void dragMarker(KRCropMarker *marker, const QPointF &translation)
    {
        platform::ui::PanGestureRecognizer *pan = marker->panGestureRecognizer();
        pan->setTranslation(pan->translationInView(nullptr) + translation, nullptr);
        marker->pan(pan);
    }
    static QPointF centerOf(KRCropMarker *marker) { return marker->center(); }
};

} // namespace

TEST_F(KRCropViewTest, MarkersSitOnTheCropInDrawingOrder)
{
    KRCropView *free = makeCropView(false, QMarginsF(0.25, 0.1, 0.25, 0.1));
    EXPECT_EQ(free->croppedRect(), QRectF(70, 50, 100, 240));
    QList<QPointF> centers;
    for (KRCropMarker *m : free->markers()) {
        centers << m->center();
        EXPECT_EQ(m->restrictedArea(), QRectF(20, 20, 200, 300));
    }
    EXPECT_EQ(centers,
        QList<QPointF>({ { 70, 50 }, { 120, 50 }, { 170, 50 }, { 170, 170 }, { 170, 290 }, { 120, 290 }, { 70, 290 },
            { 70, 170 } }));
    KRCropView *locked = makeCropView(true);
    EXPECT_EQ(locked->markers().size(), 4);
    EXPECT_EQ(locked->markers().at(2), locked->bottomRightCropMarker());
    EXPECT_EQ(locked->topCropMarker(), nullptr);
    // The corners follow each other: top-left moves the y of top-right and the x of bottom-left.
    QStringList followers;
    for (const KRCropMarkerDependency &d : free->topLeftCropMarker()->markerDependencies())
        followers << QStringLiteral("%1:%2").arg(free->markers().indexOf(d.cropMarker())).arg(d.dependency());
    EXPECT_EQ(followers, QStringList({ "2:1", "6:2", "1:1", "7:2" }));
}

TEST_F(KRCropViewTest, TopMarkerMovesUpAndDownOnlyAndStopsAtTheMinimum)
{
    KRCropView *view = makeCropView(false);
    KRCropMarker *top = view->topCropMarker();
    dragMarker(top, QPointF(30, 10));
    EXPECT_EQ(centerOf(top), QPointF(120, 30));
    EXPECT_EQ(centerOf(view->topLeftCropMarker()), QPointF(20, 30));
    EXPECT_EQ(centerOf(view->topRightCropMarker()), QPointF(220, 30));
    EXPECT_NEAR(view->cropEdge().top(), 10.0 / 300, 1e-9);
    EXPECT_EQ(view->cropEdge().left(), 0);

    // Opposite sides stay more than a corner marker plus an edge marker apart.
    const double minimum = view->topLeftCropMarker()->frame().height() + view->leftCropMarker()->frame().height();
    ASSERT_GT(minimum, 0);
    const double last = 320 - minimum - 1;
    dragMarker(top, QPointF(0, last - 30));
    EXPECT_EQ(centerOf(top).y(), last);
    dragMarker(top, QPointF(0, 1));
    EXPECT_EQ(centerOf(top).y(), last);
    dragMarker(top, QPointF(0, 200));
    EXPECT_EQ(centerOf(top).y(), last);
}

TEST_F(KRCropViewTest, SlowMovementsAddUpToWholePoints)
{
    KRCropView *view = makeCropView(false, QMarginsF(0.25, 0.25, 0.25, 0.25));
    KRCropMarker *corner = view->topLeftCropMarker();
    const QPointF start = corner->center();
    dragMarker(corner, QPointF(0.3, 0));
    EXPECT_EQ(corner->center(), start);
    EXPECT_NEAR(corner->panGestureRecognizer()->translationInView(nullptr).x(), 0.3, 1e-9);
    dragMarker(corner, QPointF(0.3, 0));
    EXPECT_EQ(corner->center(), start + QPointF(1, 0));
    EXPECT_NEAR(corner->panGestureRecognizer()->translationInView(nullptr).x(), -0.4, 1e-6);
    EXPECT_EQ(centerOf(view->bottomLeftCropMarker()).x(), start.x() + 1);
}

TEST_F(KRCropViewTest, AspectLockKeepsTheRatioAndTheOppositeCorner)
{
    // A centred 200-point square.
    KRCropView *square = makeCropView(true, initialCropEdge(1, QSizeF(200, 300)));
    ASSERT_EQ(square->croppedRect(), QRectF(20, 70, 200, 200));
    dragMarker(square->topLeftCropMarker(), QPointF(10, 2));
    EXPECT_EQ(square->croppedRect(), QRectF(30, 80, 190, 190));
    EXPECT_EQ(centerOf(square->bottomRightCropMarker()), QPointF(220, 270));

    // A 100-point square 20 points above the bottom, its bottom-right corner pulled 50 right and 30 down:
    // the rectangle stops at the image's bottom and keeps the ratio with a smaller width.
    KRCropView *low = makeCropView(true, QMarginsF(0.25, 0.6, 0.25, 20.0 / 300));
    ASSERT_EQ(low->croppedRect(), QRectF(70, 200, 100, 100));
    dragMarker(low->bottomRightCropMarker(), QPointF(50, 30));
    EXPECT_EQ(low->croppedRect(), QRectF(70, 200, 120, 120));
    EXPECT_EQ(low->croppedRect().bottom(), low->imageRect().bottom());

    // 5:7 from 100 x 140, the top-left corner 10 right and 3 down: 90 x 126.
    KRCropView *portrait = makeCropView(true, QMarginsF(0.25, 0.2, 0.25, 1 - 0.2 - 140.0 / 300), 5.0 / 7.0);
    ASSERT_EQ(portrait->croppedRect(), QRectF(70, 80, 100, 140));
    dragMarker(portrait->topLeftCropMarker(), QPointF(10, 3));
    EXPECT_EQ(portrait->croppedRect(), QRectF(80, 94, 90, 126));
}

TEST_F(KRCropViewTest, RectangleDragStopsAtTheSidesPerAxis)
{
    KRCropView *view = makeCropView(false, QMarginsF(0.25, 0.5, 0.25, 1.0 / 6));
    ASSERT_EQ(view->croppedRect(), QRectF(70, 170, 100, 100));
    platform::ui::PanGestureRecognizer *pan = view->panGestureRecognizer();
    pan->setTranslation(QPointF(80, 30), view);
    view->pan(pan);
    // x stops when the right markers reach the side; y goes on.
    EXPECT_EQ(view->croppedRect(), QRectF(120, 200, 100, 100));
    EXPECT_EQ(pan->translationInView(view), QPointF());
    pan->setTranslation(QPointF(0, 100), view);
    view->pan(pan);
    EXPECT_EQ(view->croppedRect(), QRectF(120, 220, 100, 100));
}

TEST_F(KRCropViewTest, DoubleTapInsideSwitchesBetweenCropAndWholePhoto)
{
    const QMarginsF crop(0.25, 0.25, 0.25, 0.25);
    KRCropView *view = makeCropView(false, crop);
    const auto doubleTap = [this, view](const QPointF &point) {
        const QPointF at = view->convertPointToView(point, nullptr);
        testsupport::tap(*window, at);
        testsupport::tap(*window, at);
        clock.advance(std::chrono::milliseconds(500));
    };
    // Outside the crop rectangle: nothing.
    doubleTap(QPointF(40, 40));
    EXPECT_EQ(view->cropEdge(), crop);
    doubleTap(view->croppedRect().center());
    EXPECT_EQ(view->cropEdge(), QMarginsF());
    EXPECT_EQ(view->savedCropEdge(), crop);
    EXPECT_EQ(centerOf(view->bottomRightCropMarker()), QPointF(220, 320));
    doubleTap(view->croppedRect().center());
    EXPECT_EQ(view->cropEdge(), crop);
    EXPECT_EQ(view->savedCropEdge(), QMarginsF());

    // A drag between the taps drops what was put aside.
    doubleTap(view->croppedRect().center());
    dragMarker(view->topLeftCropMarker(), QPointF(5, 5));
    EXPECT_EQ(view->savedCropEdge(), QMarginsF());
}

TEST_F(KRCropViewTest, MarkerFollowsAFingerThroughTheWindow)
{
    KRCropView *view = makeCropView(false, QMarginsF(0.25, 0.25, 0.25, 0.25));
    KRCropMarker *corner = view->topLeftCropMarker();
    const QPointF start = corner->center();
    const QPointF at = view->convertPointToView(start, nullptr);
    testsupport::drag(*window, at, at + QPointF(0, 40), 10, &clock);
    // The pan starts after a few points, where the finger is then.
    EXPECT_GT(corner->center().y(), start.y() + 20);
    EXPECT_EQ(corner->center().x(), start.x());
    EXPECT_EQ(view->croppedRect().top(), corner->center().y());
}

TEST_F(KRCropViewTest, OutsideOfTheCropIsDimmed)
{
    KRCropView *view = makeCropView(false, QMarginsF(0.25, 0.25, 0.25, 0.25));
    QImage picture(view->bounds().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        view->drawRect(painter, view->bounds());
    }
    // Half-black over white outside the crop, white inside it, and nothing outside the image.
    EXPECT_NEAR(qRed(picture.pixel(40, 40)), 127, 2);
    EXPECT_EQ(picture.pixel(120, 170), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(5, 5), qRgb(255, 255, 255));
    // The outline in the crop line's blue.
    EXPECT_EQ(picture.pixel(120, 95), qRgb(49, 148, 212));
}
