/*
 * Checks how the application object turns Qt's application states and the end of the event loop
 * into lifecycle signals. The first test feeds states straight into the handler and compares the
 * signals and the resulting state after each one; the last lets a real event loop quit. Between
 * them, the desktop's answers on badge, background tasks and notifications are pinned.
 */
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>

using platform::Application;

TEST(Application, QtStatesBecomeTheLifecycleEvents)
{
    Application application;
    QStringList events;
    QObject::connect(&application, &Application::didEnterBackground, [&] { events << "background"; });
    QObject::connect(&application, &Application::willEnterForeground, [&] { events << "foreground"; });
    QObject::connect(&application, &Application::didBecomeActive, [&] { events << "active"; });
    QObject::connect(&application, &Application::willTerminate, [&] { events << "terminate"; });

    // The rows are one sequence on one object, so each expectation depends on the rows before it.
    // Suspended after Hidden signals nothing because the state is already Background, while
    // Suspended straight from Active does signal it.
    const struct
    {
        Qt::ApplicationState state;
        QStringList events;
        Application::State after;
    } steps[] = {
        {Qt::ApplicationInactive, {}, Application::State::Inactive},
        {Qt::ApplicationHidden, {"background"}, Application::State::Background},
        {Qt::ApplicationSuspended, {}, Application::State::Background},
        {Qt::ApplicationActive, {"foreground", "active"}, Application::State::Active},
        {Qt::ApplicationActive, {}, Application::State::Active},
        {Qt::ApplicationSuspended, {"background"}, Application::State::Background},
        {Qt::ApplicationInactive, {"foreground"}, Application::State::Inactive},
        {Qt::ApplicationActive, {"active"}, Application::State::Active},
    };
    for (const auto &step : steps) {
        // Without this, a row that expects no signals would still see those of the row before.
        events.clear();
        application.handleApplicationStateChange(step.state);
        EXPECT_EQ(events, step.events) << step.state;
        EXPECT_EQ(application.applicationState(), step.after) << step.state;
    }
    events.clear();
    application.handleAboutToQuit();
    EXPECT_EQ(events, QStringList({"terminate"}));
}

TEST(Application, TheDesktopRemembersTheBadgeAndGivesBackgroundTime)
{
    Application application;
    application.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(application.applicationIconBadgeNumber(), 3);
    const auto first = application.beginBackgroundTask([] {});
    const auto second = application.beginBackgroundTask([] {});
    EXPECT_NE(first, Application::BackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_FALSE(application.supportsLocalNotifications());
    EXPECT_EQ(application.isMultitaskingSupported(), true);
}

// Quitting the event loop is the application's termination: the application object the program
// uses and one made beside it both hear it once.
TEST(Application, QuittingTheEventLoopIsTheTermination)
{
    Application made;
    int madeHeard = 0, sharedHeard = 0;
    QObject::connect(&made, &Application::willTerminate, [&] { ++madeHeard; });
    const auto shared = QObject::connect(Application::shared(), &Application::willTerminate, [&] { ++sharedHeard; });
    // Queued because a quit before exec() runs has no effect, and exec() would then not return.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The slot captures a local counter by reference, so it must not stay connected to the shared
    // object after this test.
    QObject::disconnect(shared);
    EXPECT_EQ(madeHeard, 1);
    EXPECT_EQ(sharedHeard, 1);
}
