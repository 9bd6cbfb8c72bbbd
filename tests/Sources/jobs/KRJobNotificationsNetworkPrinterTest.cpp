// The running-job strip, its detail screen and the history list against a fake network printer on
// loopback: a raster job goes through the real queue and history on the hand-moved clock.
#include "KRPrintJobHistoryCell.h"
#include "KRPrintJobHistoryManager.h"
#include "KRPrintJobHistoryViewController.h"
#include "KRPrintJobNotificationController.h"
#include "KRPrintQueueJobHistoryInfoViewController.h"

#include "GBPrintInfo.h"
#include "GBPrintableContent.h"
#include "GBPrinter.h"
#include "GBSNMPService.h"
#include "KRPrintJobQueue.h"
#include "MPNDXProvider.h"
#include "TRAKIPPrintService.h"

#include "ClockWithRealTime.h"
#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "RecordingAnalytics.h"
#include "TestSupport.h"
#include "ui/RecordingInterface.h"

#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/MPUIManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/NamedImageCache.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeNetworkPrinter;

// Records what the strip reports to its owner. The counter lets the test prove that update()
// notifies once per change of state, and the shared pointer keeps the detail screen alive after
// showHistory() has returned.
struct NetworkStripOwner : KRPrintJobNotificationControllerDelegate
{
    int updates = 0;
    std::shared_ptr<platform::ui::ViewController> shown;
    void printJobNotificationControllerDidUpdate(KRPrintJobNotificationControllerBinding *) override { ++updates; }
    void printJobNotificationControllerWantToShowController(KRPrintJobNotificationControllerBinding *,
        const std::shared_ptr<platform::ui::ViewController> &controller) override
    {
        shown = controller;
    }
};

class JobNotificationsNetworkPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body does not run, but gtest still calls
        // TearDown. The window, list and navigation pointers are empty then, and reset() on them
        // does nothing.
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        snmp->scheduleInRunLoop(platform::RunLoop::current());
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(QSizeF(375, 667), 2);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        // The history is backed by a defaults file in this fixture's own folder. The test later
        // expects exactly one row in the list, which a record left by another test would break.
        KRPrintJobHistoryManager::setDefaultManager(std::make_unique<KRPrintJobHistoryManager>(defaults));
        KRPrintJobHistoryManager::defaultManager().start();
    }
    void TearDown() override
    {
        if (!snmp)
            return;
        // The screens are released before the default history manager is replaced, so that the
        // list does not outlive the manager whose jobs it shows.
        navigation.reset();
        list.reset();
        window.reset();
        KRPrintJobHistoryManager::setDefaultManager(nullptr);
        snmp->removeFromRunLoop(platform::RunLoop::current());
        // 161 is the standard SNMP port. The ports, the screen size and the UI manager are shared
        // by the whole process, so they are put back here or a later test would inherit them.
        snmp->setAgentPort(161);
        MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
        platform::Device::current().setMainScreen(QSizeF(), 0);
        MPUIManager::sharedManager().reset();
    }

    // Sends a one-page colour photo through the printer's normal print path. The member service
    // must be set first, because its paper list is read here. On failure the error text is
    // reported and the result is null, so the caller has to assert on it.
    std::shared_ptr<GBPrintJob> queuePhoto(const GBPrinter::Ptr &printer)
    {
        auto info = std::make_shared<GBPrintInfo>();
        info->setPrinter(printer);
        // The paper is taken from what the printer itself offers. If it reports no list, value_or
        // gives an empty one, the loop does nothing and the info keeps the paper it had.
        for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>())) {
            if (paper.name() == QLatin1String("iso-a4"))
                info->setPaper(paper, false);
        }
        info->setQuality("normal");
        info->setColorMode("color");
        info->setMediaType("plain-paper");
        info->setDocumentPageCount(1);
        info->setJobName(QStringLiteral("Garden.jpg"));
        QImage image(300, 400, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // Width and height get their own factors, so the image fills the page rectangle without
        // keeping its proportions: a rectangle of 600 x 1200 would give 2 and 3 for this 300 x 400
        // image. The rectangle is read here, which is why printer and paper are set earlier.
        info->setTransform(QTransform::fromScale(
            info->pageRect().width() / image.width(), info->pageRect().height() / image.height()));
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(image);
        platform::ErrorPtr error;
        auto job = printer->printContent(content, info, &error);
        EXPECT_TRUE(job) << (error ? error->localizedDescription().toStdString() : std::string());
        return job;
    }
    // Finds the history record by the ID the print job carries. It searches anew on each call, so
    // a wait loop sees a record as soon as the history has it; until then the result is null.
    KRPrintJobHistoryJobPtr record(const std::shared_ptr<GBPrintJob> &job) const
    {
        for (const auto &candidate : KRPrintJobHistoryManager::defaultManager().jobs())
            if (candidate->jobID() == job->historyJobID())
                return candidate;
        return nullptr;
    }
    // Waits for the condition while the clock, and so the history's browses, follow real time.
    bool browseUntil(const std::function<bool()> &condition)
    {
        return testsupport::waitMovingClockWithRealTime(clock, condition);
    }

    // Declared first, so the manual clock is in place before the members below are built and is
    // destroyed after them.
    platform::ScopedManualScheduler clock;
    testsupport::ScopedRecordingAnalytics analytics;
    testsupport::RecordingInterface interface;
    std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    std::shared_ptr<TRAKIPPrintService> service;
    QString folder = testsupport::freshFolder(QStringLiteral("job-notifications-net"));
    // Must stay below folder, since members are initialised in the order of their declaration and
    // the path is built from it.
    platform::UserDefaults defaults { folder + QStringLiteral("/defaults.plist") };
    std::unique_ptr<platform::ui::Window> window;
    std::shared_ptr<KRPrintJobHistoryViewController> list;
    std::shared_ptr<KRNavigationController> navigation;
};

} // namespace

// Follows one job through three views: the strip shows it running, the history list offers the
// screen that cancels it, and both must then agree that it ended. Pausing the printer holds the
// job in the running state until the cancel has been confirmed.
TEST_F(JobNotificationsNetworkPrinterTest, ARunningRasterJobShowsInTheStripAndIsCancelledThroughTheList)
{
    FakeNetworkPrinter fake;
    ASSERT_TRUE(fake.start());
    // The printer takes the connection and reads nothing: the job stays running.
    fake.sink().setPaused(true);
    service = testsupport::resolvedServiceOf(fake, *snmp);
    ASSERT_TRUE(service);
    const auto printer = GBPrinter::printerWithPrintService(service);
    const auto queue = KRPrintJobQueue::sharedQueue();

    // The owner is declared before the strip, so the strip, which is given a pointer to it, is
    // destroyed first.
    NetworkStripOwner owner;
    KRPrintJobNotificationController strip;
    strip.setDelegate(&owner);
    strip.view();
    EXPECT_FALSE(strip.isActive());

    const auto job = queuePhoto(printer);
    ASSERT_TRUE(job);
    // The job reaches the strip through the queue some time after printContent() returns, so the
    // test waits for it before it compares anything.
    ASSERT_TRUE(testsupport::waitUntil([&] { return strip.currentQueueItem() != nullptr; }));
    EXPECT_EQ(strip.currentQueueItem()->job(), job);
    strip.update();
    EXPECT_TRUE(strip.isActive());
    EXPECT_TRUE(strip.activityView()->isAnimating());
    // The count covers everything since setDelegate(): going from idle to active was reported
    // once.
    EXPECT_EQ(owner.updates, 1);
    EXPECT_FALSE(strip.printProgressMessage().isEmpty());
    EXPECT_EQ(strip.infoLabel()->text(), strip.printProgressMessage());

    // The strip's detail screen: the queue job's screen, with cancel and without remove.
    strip.showHistory();
    auto detail = std::dynamic_pointer_cast<KRPrintQueueJobHistoryInfoViewController>(owner.shown);
    ASSERT_TRUE(detail);
    detail->view();
    detail->viewWillAppear(false);
    EXPECT_FALSE(detail->showRemoveButton());
    EXPECT_FALSE(detail->removeButton());
    EXPECT_TRUE(detail->cancelButton());
    EXPECT_EQ(detail->delegate(), &strip);
    EXPECT_EQ(detail->job()->jobID(), job->historyJobID());

    // The list shows the running job with a spinner; its screen cancels it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return record(job) != nullptr; }));
    list = std::make_shared<KRPrintJobHistoryViewController>();
    navigation = std::make_shared<KRNavigationController>(list);
    window->setRootViewController(navigation);
    clock.advance(std::chrono::milliseconds(1000));
    ASSERT_EQ(list->jobs().size(), 1);
    {
        // The test owns the returned cell. The inner block destroys it before the row is selected,
        // and a new cell is requested after the cancel to see the changed state.
        std::unique_ptr<KRPrintJobHistoryCell> cell(qobject_cast<KRPrintJobHistoryCell *>(
            list->cellForRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 0 })));
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->activityView());
        EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("Garden.jpg"));
    }
    list->didSelectRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 0 });
    clock.advance(std::chrono::milliseconds(1000));
    auto *screen = dynamic_cast<KRPrintJobHistoryInfoViewController *>(navigation->topViewController());
    ASSERT_TRUE(screen);
    screen->cancel();
    auto *alert = interface.visibleAlert();
    ASSERT_TRUE(alert);
    // The button is found by its localized title, so the test does not depend on the order of the
    // buttons. -1 means there is no such button, and the assertion below stops before a tap.
    int yes = -1;
    for (int i = 0; i < alert->numberOfButtons(); ++i)
        if (alert->buttonTitleAtIndex(i) == platform::localizedString(QStringLiteral("cYes")))
            yes = i;
    ASSERT_GE(yes, 0);
    ASSERT_TRUE(interface.tapAlertButton(yes));
    clock.advance(std::chrono::milliseconds(1000));

    // Confirming the cancel has closed the job's screen, which leaves the list on top again.
    EXPECT_EQ(navigation->topViewController(), list.get());
    EXPECT_TRUE(analytics.lines().contains(QStringLiteral("screen /printing/canceled")));
    // The printer reads again only now. Had it been released earlier, the job could have printed
    // before the cancel reached it.
    fake.sink().setPaused(false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return job->isCompleted() && !queue->hasJobs(); }));
    EXPECT_FALSE(queue->queueItemForJob(job));
    // The print job and its history record finish separately: the record changes only with a later
    // browse, and that needs the clock to move. The null check comes first because record() may
    // find nothing.
    ASSERT_TRUE(browseUntil([&] { return record(job) && record(job)->isCompleted(); }));
    const auto cancelled = record(job);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(cancelled->isCompleted());
    std::unique_ptr<KRPrintJobHistoryCell> cell(qobject_cast<KRPrintJobHistoryCell *>(
        list->cellForRowAtIndexPath(list->tableView(), platform::ui::IndexPath { 0, 0 })));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->statusImageView()) << cancelled->stateCode();
    EXPECT_EQ(
        cell->statusImageView()->image().image, platform::NamedImageCache::imageNamed(QStringLiteral("job_warn_icon")))
        << cancelled->stateCode();

    // The queue is empty: the strip goes quiet and tells its owner once.
    strip.update();
    EXPECT_FALSE(strip.isActive());
    EXPECT_EQ(strip.infoLabel()->text(), QString());
    // Two calls in total, one when the strip became active and one when it went quiet.
    EXPECT_EQ(owner.updates, 2);
}
