#include "InputSynthesis.h"

#include "platform/Scheduler.h"
#include "platform/ui/Window.h"

#include <QtTest/QTest>

namespace testsupport {

void press(platform::ui::Window &window, const QPointF &point)
{
    QTest::mousePress(&window, Qt::LeftButton, {}, point.toPoint());
}

void move(platform::ui::Window &window, const QPointF &point)
{
    QTest::mouseMove(&window, point.toPoint());
}

void release(platform::ui::Window &window, const QPointF &point)
{
    QTest::mouseRelease(&window, Qt::LeftButton, {}, point.toPoint());
}

void tap(platform::ui::Window &window, const QPointF &point)
{
    press(window, point);
    release(window, point);
}

void drag(platform::ui::Window &window, const QPointF &from, const QPointF &to, int steps,
    platform::ManualScheduler *scheduler, std::chrono::milliseconds step)
{
    steps = std::max(1, steps);
    press(window, from);
    for (int i = 1; i <= steps; ++i) {
        if (scheduler)
            scheduler->advance(step);
        move(window, from + (to - from) * (qreal(i) / steps));
    }
    release(window, to);
}

} // namespace testsupport
