/*
 * Drives a photo preview inside a window and checks its transforms, editing state, delegate calls
 * and rendered pixels. makePreview builds a view from the fixture's current print info, puts it in
 * the window and waits until image work is done; a test then changes the view or the info and
 * reads the result. Two kinds of time run side by side: delays and animations follow the manual
 * clock, while image operations take real time on their own thread. A later change of colour mode
 * or image count therefore needs updateWithPrintInfo and then finishImageWork before the result is
 * read.
 */
#include "Sources/preview/GBImagePreviewView.h"

#include "PreviewTestSupport.h"
#include "TestSupport.h"
#include "tests/Spoolcraft/PrintService/core/PrintServiceFakes.h"
#include "ui/InputSynthesis.h"

#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Compares the six affine entries and leaves out the projective column. The tolerance absorbs
// single-precision steps in the view's arithmetic, which an exact comparison would reject.
void expectPreviewTransform(const QTransform &actual, const QTransform &expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.m11(), expected.m11(), tolerance);
    EXPECT_NEAR(actual.m12(), expected.m12(), tolerance);
    EXPECT_NEAR(actual.m21(), expected.m21(), tolerance);
    EXPECT_NEAR(actual.m22(), expected.m22(), tolerance);
    EXPECT_NEAR(actual.dx(), expected.dx(), tolerance);
    EXPECT_NEAR(actual.dy(), expected.dy(), tolerance);
}

// Counts calls and has no reset of its own. A test that needs a fresh start assigns a new record
// to the same object, so the delegate pointer given to the views stays valid.
struct PreviewDelegateRecord : GBImagePreviewViewDelegate
{
    int willStart = 0;
    int didComplete = 0;
    int editingStarted = 0;
    int editingFinished = 0;
    int transformChanges = 0;
    void imageLoadingWillStart(GBImagePreviewView *) override { ++willStart; }
    void imageLoadingDidComplete(GBImagePreviewView *) override { ++didComplete; }
    void imageEditingDidStart(GBImagePreviewView *) override { ++editingStarted; }
    void imageEditingDidFinish(GBImagePreviewView *) override { ++editingFinished; }
    void imageTransformationDidChange(GBImagePreviewView *) override { ++transformChanges; }
};

// A phone window on a manual clock with a preview of a 600 x 800 sheet (printable from (30, 40),
// 540 x 720) in a 300 x 500 frame.
class GBImagePreviewViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        info = previewTestPrintInfo(QSizeF(600, 800), QRectF(30, 40, 540, 720));
    }
    void TearDown() override
    {
        // The window goes first and running animations are finished after it, so that none carries
        // over into the next test.
        window.reset();
        platform::ui::Animation::finishAll();
        platform::Device::current().setMainScreen(QSizeF(), 0);
    }

    // Reads info when called, so a test that wants another sheet, mode or crop must change it
    // beforehand. The photo is the picture on show and originalSize the full photo's pixel size,
    // e.g. 100 x 150 for 1000 x 1500. The zero size passed for the resolution makes the view
    // report 72 x 72 DPI.
    GBImagePreviewView *makePreview(const QImage &photo, const QSizeF &originalSize,
        const QRectF &frame = QRectF(0, 0, 300, 500),
        platform::ImageOrientation orientation = platform::ImageOrientationUp)
    {
        auto *view = new GBImagePreviewView(photo, originalSize, info, QSizeF(0, 0), orientation);
        view->setDelegate(&record);
        view->setFrame(frame);
        window->addSubview(view);
        // Advancing by zero runs what is already due without letting a delay pass.
        clock.advance(std::chrono::milliseconds(0));
        view->layoutIfNeeded();
        finishImageWork(view);
        return view;
    }

    // Image operations run on their own thread; their results arrive on the main run loop.
    void finishImageWork(GBImagePreviewView *view)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with the
        // view as it is.
        ASSERT_TRUE(testsupport::waitUntil([view] { return !view->isProcessingImage(); }));
        view->layoutIfNeeded();
        // A full second is well past the 100 ms after which the view reports its photo as loaded,
        // so tests start with that call behind them.
        clock.advance(std::chrono::milliseconds(1000));
    }

    void advance(int ms) { clock.advance(std::chrono::milliseconds(ms)); }

    // Touches are sent in window coordinates, while the tests pick their points in the view's own
    // frame.
    QPointF windowPoint(GBImagePreviewView *view, const QPointF &point) const
    {
        return view->convertPointToView(point, nullptr);
    }

    // Declared before the window, so the clock exists when the window is made and outlives it:
    // members are destroyed in reverse order.
    platform::ScopedManualScheduler clock;
    platform::ui::ScopedAnimationMode mode { platform::ui::Animation::Mode::Clocked };
    std::unique_ptr<platform::ui::Window> window;
    GBPrintInfo::Ptr info;
    PreviewDelegateRecord record;
};

// Transforms

TEST_F(GBImagePreviewViewTest, OrientationTableOnOnePoint)
{
    // The mirroring uses the 40 x 30 picture, not the 400 x 300 original: Down gives (40 - 3, 30 -
    // 5). The quarter turns swap the axes as well: Left gives (40 - 5, 3) and Right (5, 30 - 3).
    const QPointF point(3, 5);
    const struct
    {
        platform::ImageOrientation orientation;
        QPointF expected;
    } rows[] = {
        { platform::ImageOrientationUp, { 3, 5 } },
        { platform::ImageOrientationDown, { 37, 25 } },
        { platform::ImageOrientationLeft, { 35, 3 } },
        { platform::ImageOrientationRight, { 5, 27 } },
        { platform::ImageOrientationUpMirrored, { 37, 5 } },
        { platform::ImageOrientationDownMirrored, { 3, 25 } },
        { platform::ImageOrientationLeftMirrored, { 35, 27 } },
        { platform::ImageOrientationRightMirrored, { 5, 3 } },
    };
    for (const auto &row : rows) {
        GBImagePreviewView view(
            previewTestPhoto(40, 30, Qt::red), QSizeF(400, 300), info, QSizeF(72, 72), row.orientation);
        EXPECT_EQ(view.imageRotationCGTransform().map(point), row.expected) << "orientation " << row.orientation;
    }
}

TEST_F(GBImagePreviewViewTest, ViewScaleFactorOfALandscapePhotoUsesThePageHeight)
{
    auto *portrait = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    EXPECT_EQ(portrait->paperView().pageRect(), QRectF(31, 91, 238, 318));
    // The factor is print points per screen point. It uses the page width made integral, 238, and
    // not the exact 237.6, so it is about 2.269.
    EXPECT_DOUBLE_EQ(portrait->viewScaleFactor(), 540.0 / 238);

    auto *landscape = makePreview(previewTestPhoto(150, 100, Qt::red), QSizeF(1500, 1000));
    EXPECT_EQ(landscape->paperView().pageRect(), QRectF(31, 160, 238, 180));
    // The turned sheet shows the 720-point side of the page along its 238-point width; dividing
    // 540 here would make the factor a quarter too small.
    EXPECT_DOUBLE_EQ(landscape->viewScaleFactor(), 720.0 / 238);
}

TEST_F(GBImagePreviewViewTest, ViewScaleFactorOfAFixedSizeIsMeasuredOnThePhotoFrame)
{
    setPreviewTestComposition(*info, QStringLiteral("4x6-composition"), QSizeF(288, 432));
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    EXPECT_DOUBLE_EQ(view->paperView().imageRect().width(), 126.72);
    // About 2.27, the inverse of the 0.44 at which the sheet is drawn.
    EXPECT_DOUBLE_EQ(view->viewScaleFactor(), 288 / 126.72);
    // The content offset centres the 4 x 6 content on the 540 x 720 page, in screen points.
    const double f = view->viewScaleFactor();
    // (540 - 288) / 2 = 126 and (720 - 432) / 2 = 144 print points; divided by the factor they are
    // 55.44 and 63.36 on screen.
    expectPreviewTransform(view->contentOffsetCGTransform(), QTransform::fromTranslate(126 / f, 144 / f));
}

TEST_F(GBImagePreviewViewTest, FitPhotoPrintTransformIsTheBaseFitTimesTheScaleFactor)
{
    // A 100 x 100 borderless sheet in a 50 x 50 view: page (3, 3, 44, 44), factor 100 / 44.
    info = previewTestPrintInfo(QSizeF(100, 100), QRectF(0, 0, 100, 100));
    // Set before the view is made; the check on contentMode() below shows that setting up the view
    // keeps it.
    info->setContentMode(GBImagePreviewView::ContentModeFit);
    auto *view = makePreview(previewTestPhoto(22, 44, Qt::red), QSizeF(220, 440), QRectF(0, 0, 50, 50));
    EXPECT_EQ(view->paperView().imageRect(), QRectF(3, 3, 44, 44));
    const double f = 100.0 / 44;
    EXPECT_DOUBLE_EQ(view->viewScaleFactor(), f);
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFit));
    // 220 x 440 fitted into 44 x 44 (in single precision): scale 0.1, centred at x 11.
    expectPreviewTransform(view->imageBaseCGTransform(), QTransform(0.1, 0, 0, 0.1, 11, 0));
    expectPreviewTransform(view->imageCGTransform(), QTransform());
    // The 11 screen points become 11 x 100 / 44 = 25 print points, and the scale of 0.1 becomes
    // about 0.227.
    expectPreviewTransform(view->imageTransform(), QTransform(0.1 * f, 0, 0, 0.1 * f, 11 * f, 0));

    // The user's movement, y down on screen, is y up in print coordinates.
    view->imageView().setTransform(QTransform::fromTranslate(5, 3));
    expectPreviewTransform(view->imageCGTransform(), QTransform::fromTranslate(5, -3));
    // A quarter turn about the frame's centre (22, 22), expressed about its corner with y up.
    view->imageView().setTransform(QTransform(0, 1, -1, 0, 0, 0));
    const QTransform turned = view->imageCGTransform();
    // This maps (x, y) to (y, 44 - x): the centre stays put while the corner (0, 0) goes to (0,
    // 44).
    expectPreviewTransform(turned, QTransform(0, -1, 1, 0, 0, 44));
    EXPECT_EQ(turned.map(QPointF(22, 22)), QPointF(22, 22));
}

TEST_F(GBImagePreviewViewTest, LandscapePhotoTurnsTheSheetBackToPortraitForPrinting)
{
    info->setContentMode(GBImagePreviewView::ContentModeFit);
    auto *view = makePreview(previewTestPhoto(150, 100, Qt::red), QSizeF(1500, 1000));
    const double f = view->viewScaleFactor();
    // 720 / f is the page's 238 points on screen, so (x, y) goes to (y, 238 - x) and the 238 x 180
    // page becomes 180 x 238.
    expectPreviewTransform(view->viewRotationCGTransform(), QTransform(0, -1, 1, 0, 0, 720 / f));
    // The whole photo lands on the 540 x 720 page, its long side down the page.
    const QRectF printed = view->imageTransform().mapRect(QRectF(0, 0, 1500, 1000));
    // 238 / 1500 is the smaller fitting scale, so the photo is about 238 x 158.7 on screen and 720
    // x 480 in print points. It fills the length of the page and leaves room on both sides of its
    // width.
    EXPECT_NEAR(printed.top(), 0, 1e-3);
    EXPECT_NEAR(printed.bottom(), 720, 1e-3);
    EXPECT_GT(printed.left(), 0);
    EXPECT_LT(printed.right(), 540);
}

TEST_F(GBImagePreviewViewTest, HalfWidthCropFillsTheFrame)
{
    info = previewTestPrintInfo(QSizeF(100, 100), QRectF(0, 0, 100, 100));
    // Half of 880 x 440 is a 440 x 440 square, which fits the 44 x 44 frame exactly at scale 0.1,
    // so source x 440 lands on the frame's right edge.
    info->setSelectedPhotoArea(QRectF(0, 0, 0.5, 1));
    auto *view = makePreview(previewTestPhoto(88, 44, Qt::red), QSizeF(880, 440), QRectF(0, 0, 50, 50));
    ASSERT_EQ(view->paperView().imageRect().size(), QSizeF(44, 44));
    const QTransform base = view->imageBaseCGTransform();
    EXPECT_NEAR(base.map(QPointF(0, 0)).x(), 0, 1e-5);
    EXPECT_NEAR(base.map(QPointF(0, 0)).y(), 0, 1e-5);
    EXPECT_NEAR(base.map(QPointF(440, 440)).x(), 44, 1e-5);
    EXPECT_NEAR(base.map(QPointF(440, 440)).y(), 44, 1e-5);
    // The shown size is the cropped part of the full photo.
    EXPECT_EQ(view->imageSize(), QSizeF(440, 440));
}

TEST_F(GBImagePreviewViewTest, StoredTranslationFollowsTheScaleFactorOfTheView)
{
    auto *view = makePreview(previewTestPhoto(40, 40, Qt::red), QSizeF(400, 400));
    const double f = view->viewScaleFactor();
    info->setContentMode(GBImagePreviewView::ContentModeCustom);
    info->setTransform(QTransform(0, 1.5, -1.5, 0, 10, 0));
    // Made by a view whose points were twice as large (factor 2f): the translation doubles.
    view->updateWithPrintInfo(info, 2 * f);
    // The offset is rescaled by 2f / f, from 10 to 20, while the rotation and the 1.5 scale have
    // no unit and stay. The result is written back into the print info too, so that the stored
    // translation matches this view's points.
    expectPreviewTransform(info->transform(), QTransform(0, 1.5, -1.5, 0, 20, 0));
    expectPreviewTransform(view->viewTransform(), QTransform(0, 1.5, -1.5, 0, 20, 0));
}

TEST_F(GBImagePreviewViewTest, UserTransformIsIdentityUntilTheUserMovesThePhoto)
{
    // Built without a frame or a window, so that no set-up has run.
    GBImagePreviewView unset(previewTestPhoto(40, 40, Qt::red), QSizeF(400, 400), info);
    // Before the first set-up there is nothing to invert.
    EXPECT_TRUE(unset.userTransform().isIdentity());
    EXPECT_TRUE(unset.previewImage().isNull());

    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    expectPreviewTransform(view->userTransform(), QTransform());
    // QTransform products apply the left factor first: the set-up transform, then the 4-point
    // move. userTransform() takes the set-up part off again. With the factors swapped, the fill
    // scale of about 1.12 would stretch the move to about 4.49.
    view->imageView().setTransform(view->originalImageTransform() * QTransform::fromTranslate(4, 0));
    expectPreviewTransform(view->userTransform(), QTransform::fromTranslate(4, 0));
    EXPECT_FALSE(view->previewImage().isNull());
}

TEST_F(GBImagePreviewViewTest, ContentModesPlaceThePhoto)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    // Fill: the page is 238 x 318, so the photo scales by max(2.38, 2.12) / min(...).
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFill));
    // 2.38 is 238 / 100 and 2.12 is 318 / 150. The view transform is relative to the fitted photo,
    // so Fill is about 1.12 and Fit is the identity.
    expectPreviewTransform(view->viewTransform(), QTransform::fromScale(2.38 / 2.12, 2.38 / 2.12));

    view->setEditMode(GBImagePreviewView::EditModeFit);
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFit));
    expectPreviewTransform(view->viewTransform(), QTransform());

    // Original size: the full photo's 1000 px at 72 dpi on a 600-point-wide sheet, not the
    // 100 px picture on show.
    view->setEditMode(GBImagePreviewView::EditModeOriginalSize);
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeOriginalSize));
    expectPreviewTransform(view->viewTransform(), QTransform::fromScale(1000.0 / 600, 1000.0 / 600));
}

TEST_F(GBImagePreviewViewTest, OriginalSizeComesFromTheFullPhotoWhateverPictureIsShown)
{
    // The expected scale is the printed pixel width over the 600-point sheet width, one point per
    // pixel at 72 DPI. The size of the picture on show must not enter: the first two rows differ
    // in it and both give 2.
    const struct
    {
        QSize shown;
        QSizeF full;
        QRectF area;
        double expected;
    } rows[] = {
        // A thumbnail of a larger photo.
        { { 100, 150 }, { 1200, 1800 }, { 0, 0, 1, 1 }, 1200.0 / 600 },
        // A photo more than twice the screen, shown as its screen-sized copy.
        { { 1200, 1800 }, { 1200, 1800 }, { 0, 0, 1, 1 }, 1200.0 / 600 },
        // Half the width selected: the printed part is 600 px wide.
        { { 1200, 1800 }, { 1200, 1800 }, { 0, 0, 0.5, 1 }, 600.0 / 600 },
    };
    for (const auto &row : rows) {
        // setEditMode writes the mode into the print info, so each row takes a fresh one to start
        // from the same state.
        info = previewTestPrintInfo(QSizeF(600, 800), QRectF(30, 40, 540, 720));
        info->setSelectedPhotoArea(row.area);
        auto *view = makePreview(previewTestPhoto(row.shown.width(), row.shown.height(), Qt::red), row.full);
        view->setEditMode(GBImagePreviewView::EditModeOriginalSize);
        expectPreviewTransform(view->viewTransform(), QTransform::fromScale(row.expected, row.expected));
        // Even the 1200-pixel photos are shown as a copy no wider than the 375-point screen, which
        // is why the shown picture cannot supply the original size.
        EXPECT_LE(view->image().width(), 375) << row.shown.width();
    }
}

TEST_F(GBImagePreviewViewTest, LandscapePhotoShownAsGivenTakesTheTurnedSheetsFrame)
{
    // Small enough not to be scaled: no image operation runs, so nothing else lays it out.
    auto *view = new GBImagePreviewView(previewTestPhoto(150, 100, Qt::red), QSizeF(1500, 1000), info);
    view->setFrame(QRectF(0, 0, 300, 500));
    window->addSubview(view);
    // The one explicit layout call. makePreview would lay the view out again in finishImageWork
    // and could hide a frame left over from the upright sheet.
    view->layoutIfNeeded();
    advance(0);
    ASSERT_FALSE(view->isProcessingImage());
    ASSERT_TRUE(view->paperView().isImageLandscape());
    EXPECT_EQ(view->paperView().imageRect(), QRectF(31, 160, 238, 180));
    EXPECT_EQ(view->imageView().frame(), view->paperView().imageRect());
}

TEST_F(GBImagePreviewViewTest, LoadingIsReportedWhenTheFinalPhotoIsShown)
{
    auto *direct = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    EXPECT_EQ(direct->DPI(), QSizeF(72, 72));
    // A photo that needs no image operation is final at once, so its completion is reported
    // without a start.
    EXPECT_EQ(record.willStart, 0);
    EXPECT_EQ(record.didComplete, 1);

    // An image operation first announces that the photo is not final yet.
    record = PreviewDelegateRecord();
    // Monochrome needs a grayscale copy, which makes an image operation run for the next view.
    info->setColorMode(QStringLiteral("monochrome"));
    auto *view
        = new GBImagePreviewView(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500), info, QSizeF(300, 200));
    EXPECT_EQ(view->DPI(), QSizeF(300, 200));
    view->setDelegate(&record);
    view->setFrame(QRectF(0, 0, 300, 500));
    window->addSubview(view);
    advance(0);
    EXPECT_EQ(record.willStart, 1);
    ASSERT_TRUE(testsupport::waitUntil([view] { return !view->isProcessingImage(); }));
    // Completion is reported 100 ms of clock time after the work itself is over, so there is no
    // call yet at 99 ms.
    advance(99);
    EXPECT_EQ(record.didComplete, 0);
    advance(1);
    EXPECT_EQ(record.didComplete, 1);
    // The picture handed out is the whole grayscale photo.
    EXPECT_EQ(view->previewImage().cacheKey(), view->originalGrayscaleImage().cacheKey());
}

TEST_F(GBImagePreviewViewTest, ViewMadeWithoutAPhotoShowsTheEmptySheet)
{
    auto *view = makePreview(QImage(), QSizeF(0, 0));
    // A 0 x 0 photo offers no ratio to take, and the factor is 1 instead of the outcome of a
    // division by zero.
    EXPECT_DOUBLE_EQ(view->imageScaleFactor(), 1);
    EXPECT_TRUE(view->previewImage().isNull());
    const QImage shot = view->snapshotImage();
    const QRectF paper = view->paperView().paperRect();
    EXPECT_EQ(shot.pixelColor(paper.center().toPoint()), QColor(Qt::white));
    // The sheet's left edge is at x 18, so (2, 2) shows the view's background.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(228, 228, 228));
}

// Editing state and touches

TEST_F(GBImagePreviewViewTest, ShortTouchNeverEntersTheEditingState)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    const QPointF p = windowPoint(view, QPointF(150, 250));
    window->sendTouch(platform::ui::Touch::Phase::Began, p);
    // 400 ms is below the 500 ms a finger must stay down. The further 2000 ms show that lifting it
    // cancelled the pending entry and did not merely delay it.
    advance(400);
    window->sendTouch(platform::ui::Touch::Phase::Ended, p);
    advance(2000);
    EXPECT_FALSE(view->isActive());
    EXPECT_EQ(record.editingStarted, 0);
    EXPECT_EQ(view->activeTouchesCount(), 0);
}

TEST_F(GBImagePreviewViewTest, SecondFingerBeforeTheDelayEntersOnceAndTheStateEndsAfterTheLastFinger)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    const QPointF a = windowPoint(view, QPointF(130, 250));
    const QPointF b = windowPoint(view, QPointF(170, 250));
    window->sendTouch(platform::ui::Touch::Phase::Began, a, 0);
    advance(300);
    window->sendTouch(platform::ui::Touch::Phase::Began, b, 1);
    EXPECT_EQ(view->activeTouchesCount(), 2);
    // The second finger restarts the 500 ms wait, so nothing has started 799 ms after the first
    // touch. Counted from the first finger, editing would have begun 200 ms after the second came
    // down.
    advance(499);
    EXPECT_FALSE(view->isActive());
    advance(1);
    EXPECT_TRUE(view->isActive());
    EXPECT_EQ(record.editingStarted, 1);

    window->sendTouch(platform::ui::Touch::Phase::Ended, b, 1);
    window->sendTouch(platform::ui::Touch::Phase::Ended, a, 0);
    // The editing state outlives the last finger by 1500 ms; it still holds one millisecond
    // earlier.
    advance(1499);
    EXPECT_TRUE(view->isActive());
    advance(1);
    EXPECT_FALSE(view->isActive());
    EXPECT_EQ(record.editingStarted, 1);
    EXPECT_EQ(record.editingFinished, 1);
}

TEST_F(GBImagePreviewViewTest, DoubleTapSwitchesFillAndFit)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    const QPointF p = windowPoint(view, QPointF(150, 250));
    // Setting up the view may already have reported changes, so the later check compares against
    // this count and not against zero.
    const int changes = record.transformChanges;
    for (int i = 0; i < 2; ++i) {
        window->sendTouch(platform::ui::Touch::Phase::Began, p);
        // Two 50 ms taps with 50 ms between them form a double tap, and neither finger stays down
        // for the 500 ms that would start editing.
        advance(50);
        window->sendTouch(platform::ui::Touch::Phase::Ended, p);
        advance(50);
    }
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFit));
    expectPreviewTransform(view->viewTransform(), QTransform());
    EXPECT_GT(record.transformChanges, changes);
    EXPECT_FALSE(view->isActive());
}

TEST_F(GBImagePreviewViewTest, FixedSizeDoubleTapOnlyLeavesCustomPlacement)
{
    setPreviewTestComposition(*info, QStringLiteral("4x6-composition"), QSizeF(288, 432));
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    // With a fixed-size composition Fit is left alone, where a plain page would toggle between
    // Fill and Fit. A Custom placement is replaced by Fill.
    info->setContentMode(GBImagePreviewView::ContentModeFit);
    view->switchPrintContentMode();
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFit));
    info->setContentMode(GBImagePreviewView::ContentModeCustom);
    view->switchPrintContentMode();
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFill));
}

TEST_F(GBImagePreviewViewTest, TwoRealFingersPinchThePhotoInTheEditingState)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    view->setEditMode(GBImagePreviewView::EditModeResize);
    // Read after the mode change, so whatever setEditMode does to the transform stays out of the
    // comparison.
    const QTransform before = view->viewTransform();
    const QPointF c = windowPoint(view, QPointF(150, 250));
    // The fingers start 40 points apart and end 60 apart, hence the factor 1.5. They move evenly
    // about (150, 250), the centre of the photo's frame, so the pinch adds no translation.
    testsupport::touchPress(*window, 11, c - QPointF(20, 0));
    testsupport::touchPress(*window, 12, c + QPointF(20, 0));
    EXPECT_EQ(window->secondaryTouchCount(), 1);
    advance(500);
    ASSERT_TRUE(view->isActive());
    testsupport::touchMoveTwo(*window, 11, c - QPointF(30, 0), 12, c + QPointF(30, 0));
    testsupport::touchRelease(*window, 11, c - QPointF(30, 0));
    testsupport::touchRelease(*window, 12, c + QPointF(30, 0));
    expectPreviewTransform(view->viewTransform(), before * QTransform::fromScale(1.5, 1.5));
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeCustom));
    EXPECT_EQ(window->secondaryTouchCount(), 0);
}

TEST_F(GBImagePreviewViewTest, MouseWheelPinchesThePhoto)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    view->setEditMode(GBImagePreviewView::EditModeResize);
    const QTransform before = view->viewTransform();
    const QPointF c = windowPoint(view, QPointF(150, 250));
    // A wheel event with no rotation only puts the two simulated fingers down, so that editing can
    // begin before the notch that zooms.
    testsupport::wheel(*window, c, 0);
    EXPECT_EQ(view->activeTouchesCount(), 2);
    advance(500);
    ASSERT_TRUE(view->isActive());
    // One notch spreads the fingers by a fifth.
    testsupport::wheel(*window, c, 120);
    // The simulated fingers are lifted once this delay has passed after the last wheel event.
    advance(platform::ui::Window::WheelPinchEndDelayMs);
    EXPECT_EQ(view->activeTouchesCount(), 0);
    expectPreviewTransform(view->viewTransform(), before * QTransform::fromScale(1.2, 1.2));
}

// Rendering

class GBImagePreviewViewRenderTest : public GBImagePreviewViewTest
{
protected:
    // Photo pixels inside the printable area, inset from its edges.
    static std::vector<QColor> pagePixels(const QImage &shot, const QRectF &page)
    {
        // Page coordinates serve as pixel coordinates, which relies on a snapshot of one pixel per
        // point. The 3-pixel inset keeps blended edges out, and a step of 7 is enough for flat
        // colours.
        std::vector<QColor> pixels;
        const QRect inner = page.toAlignedRect().adjusted(3, 3, -3, -3);
        // QRect::bottom() is the last row inside the rectangle, not one past it, hence the <=.
        for (int y = inner.top(); y <= inner.bottom(); y += 7)
            for (int x = inner.left(); x <= inner.right(); x += 7)
                pixels.push_back(shot.pixelColor(x, y));
        return pixels;
    }
    // Black and white pass as well, so this shows that a pixel has no colour, not that it belongs
    // to a photo.
    static bool isGray(const QColor &c) { return c.red() == c.green() && c.green() == c.blue(); }
};

TEST_F(GBImagePreviewViewRenderTest, OutsideThePrintableAreaOnlySheetAndBackground)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    view->setAnimationEnabled(false);
    info->setContentMode(GBImagePreviewView::ContentModeCustom);
    // Enlarged and moved, the photo would spill over the paper's margin and beyond.
    view->imageView().setTransform(QTransform(1.6, 0, 0, 1.6, 30, -20));
    // The fitted photo is 212 x 318 around (150, 250). At 1.6 and moved by (30, -20) it would span
    // x 10.4 to 349.6 and y -24.4 to 484.4, which covers the page and passes the sheet on all four
    // sides.
    const QImage shot = view->snapshotImage();
    const QRect page = view->paperView().pageRect().toAlignedRect();
    int outside = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            if (page.contains(x, y)) {
                // The page's outermost two pixels may be blended with the sheet, so they are
                // neither required to be red nor counted as outside.
                if (page.adjusted(2, 2, -2, -2).contains(x, y)) {
                    EXPECT_EQ(c, QColor(Qt::red)) << x << "," << y;
                }
                continue;
            }
            ++outside;
            // Background, the white sheet or its grey glow: never the photo.
            EXPECT_TRUE(isGray(c)) << x << "," << y << " " << c.name().toStdString();
        }
    // Without a pixel outside the page the grey check would never have run.
    EXPECT_GT(outside, 0);
}

TEST_F(GBImagePreviewViewRenderTest, MonochromePrinterOrColourModeShowsGrayPhoto)
{
    info->setColorMode(QStringLiteral("monochrome"));
    auto *byMode = makePreview(previewTestPhoto(100, 150, QColor(200, 40, 40)), QSizeF(1000, 1500));
    EXPECT_FALSE(byMode->originalGrayscaleImage().isNull());
    for (const QColor &c : pagePixels(byMode->snapshotImage(), byMode->paperView().pageRect()))
        EXPECT_TRUE(isGray(c)) << c.name().toStdString();

    auto service = std::make_shared<FakePrintService>(QStringLiteral("Fake"), QStringLiteral("SN1"));
    // This print info stays in colour mode, as the assertion below confirms, so the grey must come
    // from the printer's service. The photo's (200, 40, 40) has unequal channels, so an
    // unconverted picture would fail.
    service->monochrome = true;
    info = previewTestPrintInfo(QSizeF(600, 800), QRectF(30, 40, 540, 720));
    info->setPrinter(GBPrinter::printerWithPrintService(service));
    info->setPaper(GBPaper(QStringLiteral("test-paper"), QSizeF(600, 800), QRectF(30, 40, 540, 720)), false);
    ASSERT_EQ(info->colorMode(), QStringLiteral("color"));
    auto *byPrinter = makePreview(previewTestPhoto(100, 150, QColor(200, 40, 40)), QSizeF(1000, 1500));
    for (const QColor &c : pagePixels(byPrinter->snapshotImage(), byPrinter->paperView().pageRect()))
        EXPECT_TRUE(isGray(c)) << c.name().toStdString();
}

TEST_F(GBImagePreviewViewRenderTest, ColourAgainAfterACropShowsTheCroppedColourPhoto)
{
    QImage photo(100, 150, QImage::Format_ARGB32_Premultiplied);
    photo.fill(Qt::blue);
    // The left half is red, the rest stays blue, and the selected area is the left half: any blue
    // found later means that the crop was lost.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 50; ++x)
            photo.setPixelColor(x, y, Qt::red);
    info->setSelectedPhotoArea(QRectF(0, 0, 0.5, 1));
    auto *view = makePreview(photo, QSizeF(1000, 1500));
    view->setAnimationEnabled(false);
    for (const QColor &c : pagePixels(view->snapshotImage(), view->paperView().pageRect()))
        EXPECT_EQ(c, QColor(Qt::red));

    info->setColorMode(QStringLiteral("monochrome"));
    // The changed colour mode is handed to the view here; the wait that follows keeps the snapshot
    // from catching the old picture.
    view->updateWithPrintInfo(info);
    finishImageWork(view);
    for (const QColor &c : pagePixels(view->snapshotImage(), view->paperView().pageRect()))
        EXPECT_TRUE(isGray(c)) << c.name().toStdString();

    info->setColorMode(QStringLiteral("color"));
    view->updateWithPrintInfo(info);
    finishImageWork(view);
    // Going back to colour drops the grayscale copy. The red pixels checked next show that the
    // cropped picture returned and not the full photo.
    EXPECT_TRUE(view->originalGrayscaleImage().isNull());
    for (const QColor &c : pagePixels(view->snapshotImage(), view->paperView().pageRect()))
        EXPECT_EQ(c, QColor(Qt::red));
}

TEST_F(GBImagePreviewViewRenderTest, TwoImagesPerSheetThenOneShowsTheSinglePhotoAgain)
{
    auto *view = makePreview(previewTestPhoto(100, 150, Qt::red), QSizeF(1000, 1500));
    // QImage copies share their data and cacheKey() until one is modified, so equal keys below
    // mean the very same picture and not one that looks alike.
    const QImage single = view->image();
    info->setNumberOfImages(2);
    view->updateWithPrintInfo(info);
    finishImageWork(view);
    EXPECT_TRUE(view->isComposedImage());
    // The composed sheet is shown in Fit mode, and going back to one image restores Fill.
    // Meanwhile previewImage() keeps handing out the single photo.
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFit));
    EXPECT_NE(view->image().cacheKey(), single.cacheKey());
    // The composed page has the size that covers the screen, not the 238 x 318 of the page on
    // show.
    EXPECT_EQ(view->composedImagePageSize(), view->paperView().maxPageRectSize());
    EXPECT_EQ(view->previewImage().cacheKey(), single.cacheKey());

    info->setNumberOfImages(1);
    view->updateWithPrintInfo(info);
    finishImageWork(view);
    EXPECT_FALSE(view->isComposedImage());
    EXPECT_EQ(view->image().cacheKey(), single.cacheKey());
    EXPECT_EQ(info->contentMode(), quint64(GBImagePreviewView::ContentModeFill));
    EXPECT_FALSE(view->previewImage().isNull());
}

} // namespace
