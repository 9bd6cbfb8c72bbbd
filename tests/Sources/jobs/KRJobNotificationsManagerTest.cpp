#include "KRJobNotificationsManager.h"
#include "JobNotificationsTestSupport.h"
#include "KRMSVPrintJobHistoryJob.h"
#include "KRPendingJobsBadgeView.h"

#include "Sources/ui/KRActivityIndicatorView.h"
#include "platform/NamedImageCache.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace {

using jobnotificationstest::FedHistory;

struct NotificationsCalls : KRJobNotificationsManagerDelegate
{
    QStringList calls;
    void jobNotificationsManagerAvailabilityDidChange(KRJobNotificationsManagerBinding *manager, bool post) override
    {
        calls << QStringLiteral("availability %1 %2").arg(manager->isActive()).arg(post);
    }
    void jobNotificationsManagerDidUpdateNumberOfJobs(KRJobNotificationsManagerBinding *manager) override
    {
        calls << QStringLiteral("update %1").arg(manager->numberOfPendingJobs());
    }
    QStringList take() { return std::exchange(calls, {}); }
};

class JobNotificationsManagerTest : public ::testing::Test
{
protected:
    platform::ScopedManualScheduler clock;
    FedHistory history { QStringLiteral("job-notifications") };
    NotificationsCalls calls;
};

} // namespace

TEST_F(JobNotificationsManagerTest, CountsOnlyRecordsThatNeedTheUser)
{
    // Waiting and running jobs and failed ones count; a job that printed (code 4, completed),
    // a cancelled one (5, 6) does not. Code 4 on a record that is not completed yet (a cloud job
    // still marked "Canceling") is still pending.
    struct Case
    {
        quint64 code;
        bool completed;
        bool counted;
    };
    const Case cases[] = {
        { 0, false, true }, // timed out
        { 0, true, true }, // completed with an error
        { 1, false, true },
        { 2, false, true },
        { 3, false, true },
        { 4, true, false },
        { 4, false, true },
        { 5, true, false },
        { 6, false, false },
        { 7, true, true },
        { 8, true, true },
    };
    qint64 expected = 0;
    int index = 0;
    for (const Case &c : cases) {
        history.report(QStringLiteral("job-%1").arg(index++), c.code)->done = c.completed;
        expected += c.counted ? 1 : 0;
    }
    KRJobNotificationsManager manager(history.manager);
    EXPECT_EQ(manager.numberOfPendingJobs(), expected);
    EXPECT_TRUE(manager.isActive());
}

TEST_F(JobNotificationsManagerTest, APrintLocationJobReadyForReleaseNeedsTheUserUntilReleased)
{
    // A ready print-location job is complete for the history, yet it waits at the location until
    // the user releases it there; once released or cancelled it needs nobody (a refused one failed).
    struct Case
    {
        qint32 status;
        bool released;
        bool counted;
    };
    const Case cases[] = {
        { OVJob::Created, false, true },
        { OVJob::Processing, false, true },
        { OVJob::Ready, false, true },
        { OVJob::Ready, true, false },
        { OVJob::Cancelled, false, false },
        { OVJob::Denied, false, true },
        { OVJob::NotSupported, false, true },
    };
    KRJobNotificationsManager manager(history.manager);
    qint64 expected = 0;
    int index = 0;
    for (const Case &c : cases) {
        auto sdkJob = std::make_shared<OVJob>();
        sdkJob->setJobId(QString::number(index++));
        sdkJob->setDirectoryId(QStringLiteral("d"));
        sdkJob->setStatusCode(c.status);
        sdkJob->setTimestamp(platform::Scheduler::current().now());
        if (c.released)
            sdkJob->setHistorySessionReleaseDate(platform::Scheduler::current().now());
        history.finder->report(std::make_shared<KRMSVPrintJobHistoryJob>(sdkJob, std::make_shared<OVUser>()));
        expected += c.counted ? 1 : 0;
        EXPECT_EQ(manager.numberOfPendingJobs(), expected) << "status " << c.status << " released " << c.released;
    }
    // A queue job that printed beside them still counts for nobody.
    history.report(QStringLiteral("printed"), 4);
    EXPECT_EQ(manager.numberOfPendingJobs(), expected);
}

TEST_F(JobNotificationsManagerTest, SevenDaysOfSuccessfulPrintsLeaveTheBellQuiet)
{
    KRJobNotificationsManager manager(history.manager);
    manager.setDelegate(&calls);
    const auto running = history.report("running", 2);
    EXPECT_EQ(manager.numberOfPendingJobs(), 1);
    for (int day = 0; day < 7; ++day)
        history.report(QStringLiteral("printed-%1").arg(day), 4, day * 24 * 60);
    // The running job prints: nothing is left for the user.
    history.change(running, 4);
    EXPECT_EQ(manager.numberOfPendingJobs(), 0);
    EXPECT_FALSE(manager.isActive());
}

TEST_F(JobNotificationsManagerTest, TellsAvailabilityOnlyWhenActivityTurnsAndUpdatesEveryTime)
{
    KRJobNotificationsManager manager(history.manager);
    manager.setDelegate(&calls);
    EXPECT_FALSE(manager.isActive());

    // 0 -> 1 -> 2: the first turns it active.
    const auto a = history.report("a", 2);
    const auto b = history.report("b", 1);
    EXPECT_EQ(calls.take().join(" | "), "availability 1 1 | update 1 | update 2");

    const auto c = history.report("c", 3);
    calls.take();
    // A change that leaves the count as it was: only the update.
    history.change(c, 2);
    EXPECT_EQ(calls.take().join(" | "), "update 3");

    // 3 -> 0 in one removal each: the last removal turns it inactive, before its update.
    for (const auto &job : { a, b })
        history.manager.removeJob(job);
    calls.take();
    history.manager.removeJob(c);
    EXPECT_EQ(calls.take().join(" | "), "availability 0 1 | update 0");
    EXPECT_FALSE(manager.isActive());
}

TEST_F(JobNotificationsManagerTest, AManagerMadeLateOrAfterAResetShowsTheHistoryAsItIs)
{
    history.report("a", 1);
    history.manager.registerJob(std::make_shared<ScriptedHistoryJob>("location", QDateTime(), "MSRPrintServiceType"));
    // Deliberate: a manager made after the history started counts at once, so the badge shows the
    // waiting jobs from the start instead of nothing until the next record event.
    KRJobNotificationsManager manager(history.manager);
    manager.setDelegate(&calls);
    EXPECT_EQ(manager.numberOfPendingJobs(), 2);
    EXPECT_TRUE(manager.isActive());

    // A reset restarts the history: the finder's record goes with a removal call, the registered
    // one without; the stop itself brings the count down.
    history.manager.stop();
    EXPECT_EQ(manager.numberOfPendingJobs(), 0);
    EXPECT_FALSE(manager.isActive());
    EXPECT_EQ(calls.take().join(" | "), "update 1 | availability 0 1 | update 0");
    history.manager.start();
    EXPECT_EQ(manager.numberOfPendingJobs(), 0);
}

TEST_F(JobNotificationsManagerTest, StartsTheHistoryAndLeavesItWhenDestroyed)
{
    history.manager.stop();
    {
        KRJobNotificationsManager manager(history.manager);
        EXPECT_TRUE(history.manager.isStarted());
        manager.setDelegate(&calls);
    }
    // Gone: a new record reaches nobody.
    history.report("a", 1);
    EXPECT_TRUE(calls.calls.isEmpty());
}

TEST(PendingJobsBadgeViewTest, ShowsTheIconTheNumberOrTheSpinner)
{
    struct Case
    {
        qint64 number;
        bool activity;
        const char *icon;
        bool numberShown;
        bool spinnerShown;
    };
    const Case cases[] = {
        { -1, false, "Error_icon", false, false },
        { 0, false, "Notification_icon", false, false },
        { 5, false, "Notification_icon", true, false },
        { 5, true, "Notification_icon", false, true },
        { -1, true, "Error_icon", false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " activity " << c.activity);
        KRPendingJobsBadgeView badge(QRectF(0, 0, 44, 44));
        badge.setNumberOfPendingJobs(c.number);
        badge.setShowActivity(c.activity);
        const QImage icon = platform::NamedImageCache::imageNamed(QLatin1String(c.icon));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(badge.statusView()->image().image, icon);
        EXPECT_EQ(!badge.isNumberOfJobsHidden(), c.numberShown);
        EXPECT_EQ(!badge.isActivityHidden(), c.spinnerShown);
        EXPECT_EQ(badge.numberOfJobsLabel() != nullptr, c.numberShown);
        EXPECT_EQ(badge.activityView() != nullptr, c.spinnerShown);
        EXPECT_EQ(badge.badgeView() != nullptr, c.numberShown || c.spinnerShown);
        if (c.numberShown) {
            EXPECT_EQ(badge.numberOfJobsLabel()->text(), QString::number(c.number));
        }
        if (c.spinnerShown) {
            EXPECT_TRUE(badge.activityView()->isAnimating());
        }
    }
}

TEST(PendingJobsBadgeViewTest, ANewBadgeShowsTheErrorIconAndTurningTheSpinnerOffBringsTheNumberBack)
{
    KRPendingJobsBadgeView badge(QRectF(0, 0, 44, 44));
    EXPECT_EQ(badge.numberOfPendingJobs(), -1);
    EXPECT_EQ(badge.statusView()->image().image, platform::NamedImageCache::imageNamed("Error_icon"));
    badge.setNumberOfPendingJobs(5);
    badge.setShowActivity(true);
    badge.setShowActivity(false);
    ASSERT_TRUE(badge.numberOfJobsLabel());
    EXPECT_EQ(badge.numberOfJobsLabel()->text(), QStringLiteral("5"));
    EXPECT_FALSE(badge.activityView());
    // Pressing the hosting button changes nothing.
    auto *const icon = badge.statusView();
    badge.updateWithButtonPressed(true);
    EXPECT_EQ(badge.statusView(), icon);
}

TEST(PendingJobsBadgeViewTest, LaysTheBadgeOverTheIconsUpperRightAndSizesToFit)
{
    KRPendingJobsBadgeView badge(QRectF(0, 0, 60, 40));
    badge.setNumberOfPendingJobs(0);
    const QSizeF icon = badge.statusView()->frame().size();
    ASSERT_FALSE(icon.isEmpty());
    // Alone: centred both ways, and the badge is as large as the icon.
    EXPECT_EQ(
        badge.statusView()->frame().center(), QPointF(30, std::round((40 - icon.height()) / 2) + icon.height() / 2));
    EXPECT_EQ(badge.sizeThatFits(QSizeF()), icon);

    badge.setNumberOfPendingJobs(12);
    const qreal top = std::round((40 - icon.height() - 2) / 2);
    const qreal middle = 30;
    const QRectF label = badge.numberOfJobsLabel()->frame();
    EXPECT_EQ(label.topLeft(), QPointF(middle + 3, top));
    EXPECT_EQ(badge.badgeView()->frame(), QRectF(middle + 1, top, label.width() + 4, label.height()));
    EXPECT_EQ(badge.statusView()->frame().top(), top + 2);
    EXPECT_EQ(badge.sizeThatFits(QSizeF()),
        QSizeF(std::max(icon.width(), icon.width() / 2 + 1 + label.width() + 4), icon.height() + 2));

    badge.setShowActivity(true);
    EXPECT_EQ(badge.badgeView()->frame(), QRectF(middle + 1, top, 14, 14));
    EXPECT_EQ(badge.activityView()->frame(), QRectF(middle + 2, top + 1, 12, 12));
    EXPECT_EQ(badge.subviews().back(), badge.activityView());
    EXPECT_EQ(badge.sizeThatFits(QSizeF()), QSizeF(icon.width() / 2 + 15, icon.height() + 2));
}
