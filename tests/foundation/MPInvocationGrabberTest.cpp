/*
 * Checks that a grabber stores a call as an invocation that can run later, on a target named then
 * or on the object it was made with, and on another thread.
 */
#include "foundation/MPInvocationGrabber.h"

#include "platform/RunLoop.h"

#include "LoopThread.h"

#include <gtest/gtest.h>

#include <QtCore/QThread>

namespace {

struct Handler
{
    void serviceFound(const QString &name, int port) { found << QStringLiteral("%1:%2").arg(name).arg(port); }
    QStringList found;
    QThread *thread = nullptr;
};

} // namespace

TEST(MPInvocationGrabber, AClassGrabberRecordsTheLastCallWithoutATarget)
{
    MPInvocationGrabber<Handler> grabber;
    QString name = QStringLiteral("first");
    grabber.grab(&Handler::serviceFound, name, 1);
    grabber.grab(&Handler::serviceFound, name, 631);
    name = QStringLiteral("changed"); // the arguments were copied
    ASSERT_TRUE(grabber.invocation());
    EXPECT_FALSE(grabber.invocation()->target());
    // Must be harmless: the single entry expected below shows that this call reached no handler.
    grabber.invocation()->invoke(); // no target: nothing happens

    Handler handler;
    grabber.invocation()->invokeWithTarget(handler);
    // One entry means the second grab replaced the first, and "first" shows the copy was taken
    // before the variable changed.
    EXPECT_EQ(handler.found, QStringList({"first:631"}));
}

TEST(MPInvocationGrabber, AGrabbedCallRunsOnAnotherThreadOnItsObject)
{
    auto handler = std::make_shared<Handler>();
    auto grabber = MPInvocationGrabber<Handler>::invocationGrabberWithObject(handler);
    grabber->grab([](Handler &h) { h.thread = QThread::currentThread(); });
    auto invocation = grabber->invocation();
    EXPECT_EQ(invocation->target(), handler);
    testsupport::LoopThread other;
    // Waits until the call has run, so the handler's field can be read afterwards without a race.
    other.loop()->performAndWait([invocation] { invocation->invoke(); });
    EXPECT_EQ(handler->thread, other.thread());
}
