/*
 * Checks a page control and a switch by setting their state in code and by playing touches into a
 * window. The gesture helper turns a list of points into one touch on a manual clock: a single
 * point is a tap, more points are a drag. Expected positions are worked out from the controls'
 * sizes. Device idiom and animation mode are shared by the whole process, so the fixture puts them
 * back after each test.
 */
#include "Sources/ui/KRPageControl.h"
#include "Sources/ui/MPSwitcher.h"

#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using Idiom = platform::Device::UserInterfaceIdiom;
using platform::ui::Animation;
using platform::ui::Touch;

namespace {

class KRSelectionControlsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        platform::Device::current().setUserInterfaceIdiom(saved);
        Animation::setMode(Animation::Mode::Immediate);
    }
    // Read when the fixture is constructed, before a test body can change the idiom, so TearDown
    // restores the value from before the test.
    Idiom saved = platform::Device::current().userInterfaceIdiom();
};

// Sends a touch sequence to the window: down, moves, up.
void gesture(platform::ui::Window &window, const QList<QPointF> &points, platform::ManualScheduler &clock)
{
    // Needs at least one point, since the first and last are read without a check. The touch ends
    // where it last moved to, and steps are 16 ms apart.
    window.sendTouch(Touch::Phase::Began, points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        clock.advance(std::chrono::milliseconds(16));
        window.sendTouch(Touch::Phase::Moved, points[i]);
    }
    clock.advance(std::chrono::milliseconds(16));
    window.sendTouch(Touch::Phase::Ended, points.last());
}

} // namespace

TEST_F(KRSelectionControlsTest, PageControlClampsAndLaysOutDots)
{
    platform::Device::current().setUserInterfaceIdiom(Idiom::Phone);
    KRPageControl control;
    control.setFrame(QRectF(0, 0, 100, 20));
    EXPECT_EQ(control.pagesGap(), 13);
    EXPECT_EQ(control.styleInUse(), KRPageControl::White);
    // Without pages there is no page 3 to go to, so the current page stays 0; a negative page
    // count likewise becomes 0.
    control.setCurrentPage(3);
    EXPECT_EQ(control.currentPage(), 0);
    control.setNumberOfPages(-4);
    EXPECT_EQ(control.numberOfPages(), 0);

    control.setNumberOfPages(5);
    // Five pages have indexes 0 to 4, so 7 is cut to 4 and -2 is raised to 0.
    for (const auto &[asked, shown] : { std::pair { 7, 4 }, std::pair { -2, 0 }, std::pair { 2, 2 } }) {
        control.setCurrentPage(asked);
        EXPECT_EQ(control.currentPage(), shown) << asked;
    }

    control.setNumberOfPages(3);
    control.layoutIfNeeded();
    std::vector<qreal> xs;
    std::vector<bool> lit;
    for (auto *view : control.subviews()) {
        auto *dot = static_cast<platform::ui::ImageView *>(view);
        xs.push_back(dot->frame().x());
        lit.push_back(dot->isHighlighted());
        EXPECT_EQ(dot->frame().size(), QSizeF(8, 8));
        EXPECT_EQ(dot->frame().y(), 6);
    }
    // Three dots of 8 and two gaps of 13 take 24 + 26 = 50 points. Centred in 100 they start at 25
    // and repeat every 21; vertically (20 - 8) / 2 gives 6. Page 2, set by the last case above,
    // stays valid with three pages and lights the third dot.
    EXPECT_EQ(xs, (std::vector<qreal> { 25, 46, 67 }));
    EXPECT_EQ(lit, (std::vector<bool> { false, false, true }));

    platform::Device::current().setUserInterfaceIdiom(Idiom::Pad);
    // The same control now answers differently, so gap and style follow the idiom when asked and
    // are not fixed at construction; a style given to the constructor overrides it.
    EXPECT_EQ(control.pagesGap(), 10);
    EXPECT_EQ(control.styleInUse(), KRPageControl::Blue);
    EXPECT_EQ(KRPageControl(KRPageControl::Grey).styleInUse(), KRPageControl::Grey);
}

TEST_F(KRSelectionControlsTest, PageControlTapsMoveOnePageWithinTheEnds)
{
    platform::ScopedManualScheduler clock;
    platform::ui::Window window(QRectF(0, 0, 200, 100));
    auto *control = new KRPageControl(KRPageControl::Blue);
    control->setFrame(QRectF(0, 0, 100, 20));
    window.addSubview(control);
    control->setNumberOfPages(3);
    int changes = 0;
    control->addTarget([&](platform::ui::Control *) { ++changes; }, platform::ui::Control::ValueChanged);

    // Each entry gives the tap's x, the page after it and the running number of actions. Taps past
    // an end, such as 20 on the first page or 90 on the last, change nothing and send nothing. The
    // tap at 10 goes from page 2 to 1 and not straight to 0.
    const struct
    {
        qreal x;
        int page;
        int changes;
    } taps[] = { { 20, 0, 0 }, { 50, 1, 1 }, { 80, 2, 2 }, { 90, 2, 2 }, { 10, 1, 3 } };
    for (const auto &tap : taps) {
        gesture(window, { QPointF(tap.x, 10) }, clock);
        EXPECT_EQ(control->currentPage(), tap.page) << tap.x;
        EXPECT_EQ(changes, tap.changes) << tap.x;
    }
}

TEST_F(KRSelectionControlsTest, SwitcherStatesTapsAndDrags)
{
    Animation::setMode(Animation::Mode::Immediate);
    platform::ScopedManualScheduler clock;
    platform::ui::Window window(QRectF(0, 0, 200, 100));
    auto *switcher = new MPSwitcher();
    window.addSubview(switcher);
    const QSizeF size = switcher->frame().size();
    EXPECT_EQ(size, QSizeF(77, 27));
    EXPECT_EQ(switcher->centerOFFState(), QPointF(38.5, 13.5));
    // The thumb view's centre is at 88.5 when on and 38.5 when off, so it travels 50 points, the
    // same as 77 - 27 below.
    EXPECT_EQ(switcher->centerONState(), QPointF(1.5 * 77 - 27, 13.5));
    int changes = 0;
    switcher->addTarget([&](platform::ui::Control *) { ++changes; }, platform::ui::Control::ValueChanged);

    // setOn without animation: no action; with animation: an action even without a change.
    switcher->setOn(false);
    switcher->setOn(true);
    EXPECT_TRUE(switcher->isOn());
    EXPECT_EQ(switcher->mainView()->center(), switcher->centerONState());
    EXPECT_EQ(switcher->onImage()->alpha(), 1);
    EXPECT_EQ(switcher->offImage()->alpha(), 0);
    EXPECT_EQ(changes, 0);
    switcher->setOn(true, true);
    EXPECT_EQ(changes, 1);

    // A tap flips it.
    gesture(window, { QPointF(20, 13) }, clock);
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_FALSE(switcher->isOn());
    EXPECT_EQ(changes, 2);

    // Dragged past the middle: on; short of it: back off, one action each.
    const qreal travel = 77 - 27;
    // The pan begins at the second point; its translation counts from there.
    gesture(window, { QPointF(10, 13), QPointF(22, 13), QPointF(22 + travel / 2 + 1, 13) }, clock);
    EXPECT_TRUE(switcher->isOn());
    EXPECT_EQ(changes, 3);
    // Measured from 48, the thumb goes back 23 points, two short of the middle, so it returns to
    // the on position. The action is sent even though the state is the same as before.
    gesture(window, { QPointF(60, 13), QPointF(48, 13), QPointF(48 - travel / 2 + 2, 13) }, clock);
    EXPECT_TRUE(switcher->isOn());
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(switcher->mainView()->center(), switcher->centerONState());

    // Disabled: taps and drags do nothing.
    switcher->setEnabled(false);
    gesture(window, { QPointF(20, 13) }, clock);
    gesture(window, { QPointF(60, 13), QPointF(40, 13), QPointF(10, 13) }, clock);
    // Lets time pass, so that a delayed reaction to these touches would show before the checks.
    clock.advance(std::chrono::milliseconds(400));
    EXPECT_TRUE(switcher->isOn());
    EXPECT_EQ(changes, 4);
}

TEST_F(KRSelectionControlsTest, SwitcherDrawsTheWholeImageOfEachState)
{
    Animation::setMode(Animation::Mode::Immediate);
    platform::ui::Window window(QRectF(0, 0, 200, 100));
    window.setBackgroundColor(Qt::white);
    auto *switcher = new MPSwitcher();
    window.addSubview(switcher);
    const QImage onArt = switcher->onImage()->image().image;
    const QImage offArt = switcher->offImage()->image().image;
    ASSERT_FALSE(onArt.isNull());
    ASSERT_FALSE(offArt.isNull());
    // Left of the thumb in the on state, right of it in the off state: the state's own colour.
    const struct
    {
        bool on;
        QPoint drawn;
        QImage art;
    } cases[] = { { true, QPoint(6, 13), onArt }, { false, QPoint(70, 13), offArt } };
    for (const auto &c : cases) {
        switcher->setOn(c.on);
        window.layoutIfNeeded();
        const QImage shot = window.screenshot(1);
        const qreal ratio = c.art.devicePixelRatio();
        // The shot is taken at scale 1, where a pixel is a point, while the art may be denser: at
        // a ratio of 2, point (6, 13) is pixel (12, 26). The switch sits at the window's origin,
        // so the same point serves for both.
        const QColor expected = c.art.pixelColor(QPoint(qRound(c.drawn.x() * ratio), qRound(c.drawn.y() * ratio)));
        const QColor seen = shot.pixelColor(c.drawn);
        // A margin of 24 per channel allows for small differences from drawing and scaling.
        EXPECT_NEAR(seen.red(), expected.red(), 24) << c.on;
        EXPECT_NEAR(seen.green(), expected.green(), 24) << c.on;
        EXPECT_NEAR(seen.blue(), expected.blue(), 24) << c.on;
    }
}
