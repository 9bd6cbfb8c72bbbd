/*
 * Checks which registrations of a notification center a post reaches, in what order they are
 * called and on which thread. Callbacks append to a string list, so one comparison covers both who
 * was called and in what sequence. The first two tests use a center of their own, while the last
 * works on the shared default center and has to take its registration out again.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <thread>

using platform::Notification;
using platform::NotificationCenter;

namespace {

struct Observer
{
    QString id;
    QStringList *log;
    void observe(NotificationCenter &center, const QString &name, const void *sender = nullptr)
    {
        // The Observer's own address is the key for later removal, and the callback captures it
        // too, so the object must stay in place while posts can reach it.
        center.addObserver(
            this, name,
            [this](const Notification &n) {
                log->append(QStringLiteral("%1:%2:%3").arg(id, n.name, n.userInfo.value("key").toString()));
            },
            sender);
    }
};

} // namespace

TEST(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder)
{
    NotificationCenter center;
    QStringList log;
    int senderA = 0, senderB = 0;
    Observer byName { "byName", &log }, fromA { "fromA", &log }, everything { "all", &log };
    byName.observe(center, "Reset");
    fromA.observe(center, "Reset", &senderA);
    // An empty name without a sender matches whatever is posted, so this one logs both "Reset"
    // posts and "Other".
    everything.observe(center, {});

    center.postNotificationName("Reset", &senderA, { { "key", "1" } });
    center.postNotificationName("Reset", &senderB, { { "key", "2" } });
    center.postNotificationName("Other", nullptr);
    EXPECT_EQ(log,
        (QStringList {
            "byName:Reset:1", "fromA:Reset:1", "all:Reset:1", "byName:Reset:2", "all:Reset:2", "all:Other:" }));

    // Removing by name and sender leaves the observer's other registrations.
    log.clear();
    fromA.observe(center, "Other");
    center.removeObserver(&fromA, "Reset", &senderA);
    center.removeObserver(&everything);
    center.postNotificationName("Reset", &senderA);
    center.postNotificationName("Other");
    EXPECT_EQ(log, (QStringList { "byName:Reset:", "fromA:Other:" }));

    // Null observers and callbacks are ignored.
    center.addObserver(nullptr, "Reset", [](const Notification &) { FAIL(); });
    // The address of log is just a handy non-null observer, which leaves the null callback as the
    // only thing to ignore.
    center.addObserver(&log, "Reset", nullptr);
    center.removeObserver(nullptr);
    log.clear();
    center.postNotificationName("Reset");
    EXPECT_EQ(log, QStringList { "byName:Reset:" });
}

TEST(NotificationCenterTest, ObserversMayChangeTheRegistrationsDuringAPost)
{
    NotificationCenter center;
    QStringList log;
    int first = 0, second = 0, third = 0, late = 0;
    center.addObserver(&first, "Changed", [&](const Notification &) {
        log << "first";
        center.removeObserver(&first);
        center.removeObserver(&second); // not called by this post any more
        // Registered under the very name being posted, yet "late" is first called by the second
        // post.
        center.addObserver(&late, "Changed", [&](const Notification &) { log << "late"; });
        center.postNotificationName("Nested");
    });
    center.addObserver(&second, "Changed", [&](const Notification &) { log << "second"; });
    center.addObserver(&third, "Nested", [&](const Notification &) { log << "nested"; });

    center.postNotificationName("Changed");
    EXPECT_EQ(log, (QStringList { "first", "nested" }));
    log.clear();
    center.postNotificationName("Changed");
    EXPECT_EQ(log, QStringList { "late" });
}

TEST(NotificationCenterTest, PostsRunOnThePostingThread)
{
    auto &center = NotificationCenter::defaultCenter();
    int observer = 0;
    std::thread::id seenOn;
    center.addObserver(&observer, "Background", [&](const Notification &) { seenOn = std::this_thread::get_id(); });
    std::thread::id poster;
    std::thread([&] {
        poster = std::this_thread::get_id();
        center.postNotificationName("Background");
    }).join();
    // The default center outlives this test and the callback refers to the local seenOn, so a
    // registration left behind would let a later "Background" post write to a dead variable.
    center.removeObserver(&observer);
    EXPECT_EQ(seenOn, poster);
}
