/*
 * Sets up a complete job history around a screen under test, with the test deciding what is found
 * and how it resolves. The fixture builds a manager from its finder and resolver, installs it as
 * the shared one and starts it. open() then has the finder report a record, asks for that record's
 * screen and takes it through loading and appearing. What the screen requests lands in the
 * recording delegate, alerts and analytics in their own recorders. Shared device and animation
 * settings are changed in SetUp and must be put back in TearDown.
 */
#pragma once

// A shared job history fed by a scripted finder and resolver, and a recording delegate, for the
// job detail screen tests.
#include "JobHistoryTestJobs.h"

#include "KRPrintJobHistoryInfoViewController.h"
#include "KRPrintJobHistoryJobFinder.h"
#include "KRPrintJobHistoryJobResolver.h"
#include "KRPrintJobHistoryManager.h"

#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "JobsTestText.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"

#include <gtest/gtest.h>

namespace jobdetailtest {

// Finds nothing by itself: records enter the history when a test calls report(), and
// reportUpdate() announces a change to a record.
class DetailScreenFinder : public KRPrintJobHistoryJobFinderBase
{
public:
    QString className() const override { return QStringLiteral("DetailScreenFinder"); }
    void report(const KRPrintJobHistoryJobPtr &job) { addJob(job); }
    void reportUpdate(const KRPrintJobHistoryJobPtr &job) { notifyDidUpdateJob(job); }
};

// Resolves every record at once; a scripted change runs once at the next resolution.
class DetailScreenResolver : public KRPrintJobHistoryJobResolverBase
{
public:
    QString className() const override { return QStringLiteral("DetailScreenResolver"); }
    bool canResolveJob(const KRPrintJobHistoryJob &) const override { return true; }
    // Stays in place while there is no job to resolve, and is emptied just before it runs.
    std::function<void()> onResolve;

protected:
    KRPrintJobHistoryJobPtr processNextJob() override
    {
        // The base class picks the job; null means there is none to resolve.
        auto job = KRPrintJobHistoryJobResolverBase::processNextJob();
        if (job) {
            // Emptied before the call, so a change may set onResolve again for the following
            // resolution without having it wiped afterwards.
            if (auto change = std::exchange(onResolve, nullptr))
                change();
            // Comes after the change, so the record is handed on as resolved with its new state
            // already in it.
            processResolvedJob(job);
        }
        return job;
    }
};

// Records what a screen asks for: "cancel <id>", "remove <id>", "restart <id>".
struct DetailScreenDelegate : KRPrintJobHistoryInfoViewControllerDelegate
{
    // One list for the three kinds of request, so a test can also check their order.
    QStringList calls;
    void printJobHistoryInfoViewControllerRequiresJobCanceling(
        KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &job) override
    {
        calls << QStringLiteral("cancel ") + job->jobID();
    }
    void printJobHistoryInfoViewControllerRequiresJobRemoving(
        KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &job) override
    {
        calls << QStringLiteral("remove ") + job->jobID();
    }
    void printJobHistoryInfoViewControllerRequiresJobRestarting(
        KRPrintJobHistoryInfoViewController *, const KRPrintJobHistoryJobPtr &job) override
    {
        calls << QStringLiteral("restart ") + job->jobID();
    }
};

using jobstesttext::text;

// The shared history, started, on a manual clock; alerts, opened links and analytics recorded.
struct DetailScreenFixture : ::testing::Test
{
    // Declared first so that the manual clock is in place before the other members are built, and
    // is removed after they are gone.
    platform::ScopedManualScheduler clock;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    QString folder = testsupport::freshFolder(QStringLiteral("job-detail-screen"));
    // Reads folder while being initialised, so it has to stay declared after it.
    platform::UserDefaults defaults { folder + QStringLiteral("/defaults.plist") };
    std::shared_ptr<DetailScreenFinder> finder = std::make_shared<DetailScreenFinder>();
    std::shared_ptr<DetailScreenResolver> resolver = std::make_shared<DetailScreenResolver>();
    // Not owned: the shared-manager slot owns the history, and this pointer must not be used once
    // TearDown has emptied the slot.
    KRPrintJobHistoryManager *history = nullptr;
    DetailScreenDelegate delegate;

    void SetUp() override
    {
        // Animations finish at once, so tests need not advance the clock for them.
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Immediate);
        platform::Device::current().setMainScreen(QSizeF(320, 568), 2);
        auto manager = std::make_unique<KRPrintJobHistoryManager>(defaults,
            QList<std::shared_ptr<KRPrintJobHistoryJobFinder>> { finder },
            QList<std::shared_ptr<KRPrintJobHistoryJobResolver>> { resolver });
        // Taken before the move below, which leaves the unique_ptr null.
        history = manager.get();
        KRPrintJobHistoryManager::setDefaultManager(std::move(manager));
        history->start();
    }
    void TearDown() override
    {
        KRPrintJobHistoryManager::setDefaultManager(nullptr);
        // SetUp does not choose an idiom; this undoes the choice of a test that switched to
        // another one.
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(), 0);
        platform::ui::Animation::setMode(platform::ui::Animation::Mode::Clocked);
    }

    // The screen of a record the history found, loaded and on view.
    template <typename Screen = KRPrintJobHistoryInfoViewController>
    std::shared_ptr<Screen> open(const KRPrintJobHistoryJobPtr &record)
    {
        // The history gets the record before the screen is made, so the screen opens on a job that
        // has already been reported.
        finder->report(record);
        // Gives null if the record's screen is of another class than the one asked for, so callers
        // check the result before using it.
        auto screen = std::dynamic_pointer_cast<Screen>(KRPrintJobHistoryInfoViewController::screenForJob(record));
        if (!screen)
            return nullptr;
        screen->setDelegate(&delegate);
        // Called for its side effect of loading the view; the appearance calls after it are made
        // by hand, in the order a real presentation would use.
        screen->view();
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
        return screen;
    }
    // Titles of the buttons of the alert on screen; empty when none.
    QStringList visibleAlertButtons() const
    {
        // Titles are in index order, so a position in this list is also the button's index.
        QStringList titles;
        if (auto *alert = interface.visibleAlert())
            for (int i = 0; i < alert->numberOfButtons(); ++i)
                titles << alert->buttonTitleAtIndex(i);
        return titles;
    }
};

} // namespace jobdetailtest
