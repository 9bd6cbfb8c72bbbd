#include "platform/Reachability.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;
using namespace platform::ReachabilityFlag;

TEST(Reachability, TheSystemSourceKnowsThisHostsOwnAddresses)
{
    // No source installed: the system's.
    for (const QString &host : { QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), QStringLiteral("::1") }) {
        auto target = Reachability::createWithName(host);
        ASSERT_TRUE(target);
        quint32 flags = 0;
        ASSERT_TRUE(target->getFlags(&flags));
        EXPECT_EQ(flags, Reachable | IsLocalAddress | IsDirect) << host.toStdString();
    }
    auto loopback = Reachability::createWithAddress(QHostAddress(QHostAddress::LocalHost));
    quint32 flags = 0;
    ASSERT_TRUE(loopback->getFlags(&flags));
    EXPECT_TRUE(flags & IsLocalAddress);
    EXPECT_FALSE(Reachability::createWithName(QString()));
    EXPECT_FALSE(Reachability::createWithAddress(QHostAddress()));
    // Scheduling twice is one subscription; unscheduling an idle target says so.
    EXPECT_TRUE(loopback->scheduleWithMainRunLoop());
    EXPECT_TRUE(loopback->scheduleWithMainRunLoop());
    EXPECT_TRUE(loopback->unscheduleFromMainRunLoop());
    EXPECT_FALSE(loopback->unscheduleFromMainRunLoop());
}

TEST(Reachability, ATargetKeptUntilTheProcessEndsUnschedulesSafelyFromTheSystemSource)
{
    // A fresh process, so that the system's source is made after the static that keeps the target
    // and would be destroyed first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::unique_ptr<Reachability> keptToTheEnd;
            keptToTheEnd = Reachability::createWithName(QStringLiteral("localhost"));
            keptToTheEnd->scheduleWithMainRunLoop();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}
