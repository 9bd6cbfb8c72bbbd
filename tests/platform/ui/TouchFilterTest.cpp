/*
 * Checks that a filter registered with the shared application hears of a touch and may change the
 * view tree before the touch is delivered. The filter records the points it is given and detaches
 * a panel when a point falls outside it. The tests compare that record, the panel's superview and
 * the taps a button receives. Registration is by pointer, so a test removes its filter before the
 * local object dies.
 */
#include "UITestFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/Control.h"

using namespace platform::ui;

namespace {

// Closes a panel on any touch outside it, as a popover does, and records the touches it saw.
class ClosingTouchFilter : public TouchFilter
{
public:
    void touchWillBegin(Window *, const QPointF &point) override
    {
        seen.push_back(point);
        // Frame and point can be compared directly because the test puts the panel straight into
        // the window.
        if (panel && !panel->frame().contains(point))
            panel->removeFromSuperview();
    }
    QPointer<View> panel;
    std::vector<QPointF> seen;
};

} // namespace

TEST(TouchFilterTestPlain, RemovedFiltersHearNothing)
{
    ClosingTouchFilter filter;
    Application::shared().addTouchFilter(&filter);
    Application::shared().addTouchFilter(&filter);
    Application::shared().notifyTouchWillBegin(nullptr, QPointF(1, 2));
    EXPECT_EQ(filter.seen.size(), 1u) << "added once";
    Application::shared().removeTouchFilter(&filter);
    Application::shared().notifyTouchWillBegin(nullptr, QPointF(1, 2));
    EXPECT_EQ(filter.seen.size(), 1u);
}

class TouchFilterTest : public UITest
{
};

TEST_F(TouchFilterTest, ATouchThatClosesAPanelGoesOnToTheViewUnderIt)
{
    auto *button = new Control(QRectF(20, 300, 100, 44));
    window->addSubview(button);
    int taps = 0;
    button->addTarget([&](Control *) { ++taps; }, Control::TouchUpInside);
    auto *panel = new View(QRectF(0, 0, 375, 200));
    window->addSubview(panel);
    ClosingTouchFilter filter;
    filter.panel = panel;
    Application::shared().addTouchFilter(&filter);

    testsupport::tap(*window, QPointF(50, 100)); // inside the panel: it stays
    EXPECT_EQ(panel->superview(), window.get());
    // y 320 is below the panel, which ends at 200, and inside the button, which spans 300 to 344.
    testsupport::tap(*window, QPointF(50, 320));
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(taps, 1) << "the closing touch still reached the button";
    // Only the finger going down is shown to the filter.
    EXPECT_EQ(filter.seen.size(), 2u);
    Application::shared().removeTouchFilter(&filter);
    // Detached from the window, the panel is the test's to delete.
    delete panel;
}
