// The roads' stall figure: the interface thread held up counts, the road's own reading of results
// under a pause does not.
#include "ApplicationRoad.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

void turnTheLoop()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(RoadWatchdogTest, AHeldUpThreadCountsAndReadingUnderAPauseDoesNot)
{
    {
        testsupport::StallWatchdog watchdog;
        QThread::msleep(300);
        turnTheLoop();
        EXPECT_GE(watchdog.longestMs(), 300);
    }
    testsupport::StallWatchdog watchdog;
    turnTheLoop();
    {
        const testsupport::StallWatchdog::Pause reading;
        EXPECT_TRUE(testsupport::StallWatchdog::isPaused());
        {
            // Readers inside a paused block pause again.
            const testsupport::StallWatchdog::Pause nested;
            QThread::msleep(600);
        }
        EXPECT_TRUE(testsupport::StallWatchdog::isPaused());
        QThread::msleep(600);
    }
    EXPECT_FALSE(testsupport::StallWatchdog::isPaused());
    turnTheLoop();
    EXPECT_LT(watchdog.longestMs(), 1200);
    // Counting goes on after the pause.
    QThread::msleep(300);
    turnTheLoop();
    EXPECT_GE(watchdog.longestMs(), 300);
}

} // namespace
