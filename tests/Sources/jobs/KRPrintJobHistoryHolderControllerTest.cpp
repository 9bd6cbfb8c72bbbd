/*
 * Checks the holder, a screen that wraps the details of one history record and adds a "Done"
 * button, on phones and tablets. The first tests build holders directly and look at their bars,
 * layout and delegate calls. The last two run a whole print through a progress screen: the
 * finished queue job names a history record, and that record's release type decides whether a
 * holder opens before the screen ends. The queue job and the history record share one SDK job
 * object, so a change to it reaches both.
 */
#include "JobDetailScreenTestSupport.h"
#include "PrintProgressTestSupport.h"

#include "KRMSVPrintJobHistoryInfoViewController.h"
#include "KRiPadJobHistoryGroupedTableViewUIBuilder.h"
#include "KRiPadJobHistoryInfoUIBuilder.h"
#include "KRiPadPrintJobHistoryHolderController.h"
#include "KRiPadPrintProgressController.h"
#include "KRiPhonePrintProgressController.h"
#include "MPUIManager.h"

#include "OVServiceInfo.h"

#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"


namespace {

// Closes the holder when told; records the calls.
struct HolderDelegateRecorder : KRPrintJobHistoryHolderControllerDelegate
{
    int finished = 0;
    // Only a delegate that overrides this counts as listening; the plain base class serves as the
    // one that doesn't.
    std::optional<bool> printJobHistoryHolderControllertDidFinish(KRPrintJobHistoryHolderController *) override
    {
        ++finished;
        return true;
    }
};

// A print-location job of the queue that carries its SDK job.
class ReleaseCodeQueueJob : public FakeJob, public KRMSVPrintJob
{
public:
    using FakeJob::FakeJob;
    std::shared_ptr<OVJob> job() const override { return sdkJob; }
    // The record this job made on completion.
    QString historyJobID() const override { return recordID; }
    // The same object the history record holds, not a copy, so a test can change the release type
    // once for both.
    std::shared_ptr<OVJob> sdkJob;
    // Links the finished queue job to its history record. The progress screen's record to show is
    // the one with this ID.
    QString recordID;
};

// Makes print-location jobs with a release code; the last one made is kept.
class ReleaseCodePrintService : public printprogresstest::ProgressPrintService
{
public:
    using ProgressPrintService::ProgressPrintService;
    // Both values are handed to a job at the moment it is made, so they must be set before the
    // progress screen starts printing.
    std::shared_ptr<OVJob> sdkJob;
    QString historyID;

protected:
    JobPtr makeLocationJob(const PrintInfoPtr &info)
    {
        auto job = std::make_shared<ReleaseCodeQueueJob>(info);
        job->sdkJob = sdkJob;
        job->recordID = historyID;
        return job;
    }
    // Both ways of making a job ignore the content and end in the same helper, so it doesn't
    // matter whether the processor prints one document or a list.
    JobPtr newJobWithPrintableContent(const PrintableContentPtr &, const PrintInfoPtr &info) override
    {
        return makeLocationJob(info);
    }
    JobPtr newJobWithPrintableContents(const QList<PrintableContentPtr> &, const PrintInfoPtr &info) override
    {
        return makeLocationJob(info);
    }
};

// Provides one print-location record that is still processing, is released with a code and is
// already known to the history.
struct HolderTest : jobdetailtest::DetailScreenFixture
{
    std::shared_ptr<OVJob> sdkJob = std::make_shared<OVJob>();
    std::shared_ptr<KRMSVPrintJobHistoryJob> record;

    void SetUp() override
    {
        // The base set-up goes first because the last step here reports through the base fixture's
        // finder.
        jobdetailtest::DetailScreenFixture::SetUp();
        sdkJob->setJobId(QStringLiteral("J9"));
        sdkJob->setDirectoryId(QStringLiteral("D9"));
        sdkJob->setStatusCode(OVJob::Processing);
        sdkJob->setReleaseTypeId(OVJob::ReleaseTypeReleaseCode);
        sdkJob->setReleaseCode(QStringLiteral("5150"));
        auto chosen = std::make_shared<OVServiceInfo>();
        chosen->setName(QStringLiteral("Print Corner"));
        sdkJob->setServiceSelected(chosen);
        record = std::make_shared<KRMSVPrintJobHistoryJob>(sdkJob, std::make_shared<OVUser>());
        // Puts the record into the history, where the progress screen later looks it up by ID;
        // without this there would be no details to show.
        finder->report(record);
    }
};

// A print to a location whose jobs are released with a code: the printer, its print info and the
// preview the progress screen is shown over, on a queue of its own (not the shared one the other
// tests print through).
struct ReleaseCodePrint
{
    // Fills the service before any screen exists, and gives the preview a window so that a
    // progress screen can be presented over it.
    ReleaseCodePrint(const std::shared_ptr<OVJob> &sdkJob, const QString &historyID)
    {
        service->sdkJob = sdkJob;
        service->historyID = historyID;
        info->setPrinter(printer);
        window.setRootViewController(preview);
    }
    // Runs at the end of each pass of the test loops. The active flag is static, so it would
    // otherwise stay set for the next pass and for later tests.
    ~ReleaseCodePrint()
    {
        service->removeAllJobs();
        KRPrintProgressController::setIsActive(false);
    }

    // The tests unpack this struct with a structured binding, which goes by declaration order.
    // Adding a member breaks the build there, and swapping two gives the names to the wrong
    // members. The printer is also built from the service, so the service must stay above it.
    printprogresstest::ScopedLoader loader;
    ScopedQueue queue;
    std::shared_ptr<ReleaseCodePrintService> service = std::make_shared<ReleaseCodePrintService>(QStringLiteral("LOC-7"));
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(service);
    std::shared_ptr<GBPrintInfo> info = std::make_shared<GBPrintInfo>();
    platform::ui::Window window { QRectF(0, 0, 768, 1024) };
    std::shared_ptr<KRViewController> preview = std::make_shared<KRViewController>();
    printprogresstest::ProgressDelegateRecorder progress;
};

} // namespace

TEST_F(HolderTest, HoldersNeverShowCancelOrRemove)
{
    for (const auto idiom : { platform::Device::UserInterfaceIdiom::Phone, platform::Device::UserInterfaceIdiom::Pad }) {
        SCOPED_TRACE(int(idiom));
        platform::Device::current().setUserInterfaceIdiom(idiom);
        std::shared_ptr<KRPrintJobHistoryHolderController> holder
            = idiom == platform::Device::UserInterfaceIdiom::Pad
            ? std::make_shared<KRiPadPrintJobHistoryHolderController>(record)
            : std::make_shared<KRPrintJobHistoryHolderController>(record);
        // The detail screen exists as soon as the holder is constructed, before the holder's view
        // is loaded.
        const auto detail = holder->historyViewController();
        ASSERT_TRUE(std::dynamic_pointer_cast<KRMSVPrintJobHistoryInfoViewController>(detail));
        EXPECT_EQ(detail->parentViewController(), holder.get());
        // The holder isn't in a window here, so loading and appearing are driven by hand. The
        // detail's transition is nested inside the holder's, as it would be for a child screen.
        holder->view();
        holder->beginAppearanceTransition(true, false);
        detail->beginAppearanceTransition(true, false);
        detail->endAppearanceTransition();
        holder->endAppearanceTransition();
        EXPECT_FALSE(detail->showCancelButton());
        EXPECT_FALSE(detail->showRemoveButton());
        // A button counts as not shown if it was never made, is hidden, or isn't part of a view
        // hierarchy. Any one of the three is enough.
        EXPECT_TRUE(!detail->cancelButton() || detail->cancelButton()->isHidden() || !detail->cancelButton()->superview());
        EXPECT_TRUE(!detail->removeButton() || detail->removeButton()->isHidden() || !detail->removeButton()->superview());
        EXPECT_EQ(holder->title(), detail->title());
    }
}

TEST_F(HolderTest, TheTabletHolderCarriesTheOnlyDoneAboveTheDetails)
{
    platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Pad);
    auto holder = std::make_shared<KRiPadPrintJobHistoryHolderController>(record);
    // The bar takes the top 44 of the 450 points, so the details start at 44 and get the remaining
    // 406.
    holder->view()->setFrame(QRectF(0, 0, 540, 450));
    ASSERT_TRUE(holder->customNavigationBar());
    EXPECT_DOUBLE_EQ(holder->customNavigationBar()->frame().height(), 44);
    // With a single item there is nothing to go back to, which leaves "Done" as the way out.
    EXPECT_EQ(holder->customNavigationBar()->items().size(), 1u);
    EXPECT_EQ(holder->customNavigationBar()->topItem()->title(), holder->title());
    ASSERT_TRUE(holder->customNavigationBar()->topItem()->rightBarButtonItem());
    EXPECT_EQ(holder->customNavigationBar()->topItem()->rightBarButtonItem()->title(), jobdetailtest::text("cDone"));
    EXPECT_DOUBLE_EQ(holder->historyViewController()->view()->frame().top(), 44);
    EXPECT_DOUBLE_EQ(holder->historyViewController()->view()->frame().height(), 450 - 44);
    // The detail screen's own view is not inside any other bar's screen.
    EXPECT_EQ(holder->historyViewController()->navigationController(), nullptr);
}

TEST_F(HolderTest, DoneTellsOnlyADelegateThatListens)
{
    struct Case
    {
        const char *name;
        bool implements;
    };
    for (const auto &c : { Case { "listening", true }, Case { "not implementing", false } }) {
        SCOPED_TRACE(c.name);
        HolderDelegateRecorder listening;
        // The base class itself is the delegate here, which stands for one that leaves the call
        // unimplemented.
        KRPrintJobHistoryHolderControllerDelegate silent;
        auto holder = std::make_shared<KRPrintJobHistoryHolderController>(record);
        holder->setDelegate(c.implements ? static_cast<KRPrintJobHistoryHolderControllerDelegate *>(&listening) : &silent);
        holder->view();
        ASSERT_TRUE(holder->navigationItem()->rightBarButtonItem());
        holder->done();
        EXPECT_EQ(listening.finished, c.implements ? 1 : 0);
        // done() only tells the delegate; the holder doesn't take its own view down, even when
        // nobody listens.
        EXPECT_TRUE(holder->isViewLoaded());
    }
}

// A record type with no detail screen leaves the child null. Loading the view must cope with that
// and still offer "Done", or the user would be stuck on an empty screen.
TEST_F(HolderTest, ARecordWithoutScreenGivesAnEmptyHolderWithDone)
{
    auto unknown = std::make_shared<ScriptedHistoryJob>(QStringLiteral("x"));
    auto holder = std::make_shared<KRiPadPrintJobHistoryHolderController>(unknown);
    EXPECT_EQ(holder->historyViewController(), nullptr);
    holder->view();
    ASSERT_TRUE(holder->customNavigationBar());
    EXPECT_TRUE(holder->customNavigationBar()->topItem()->rightBarButtonItem());
}

TEST_F(HolderTest, DetailScreensTakeTheTabletBuilderOnlyOnTablets)
{
    // Nothing in the test installs it: the application's own registration does.
    for (const auto idiom : { platform::Device::UserInterfaceIdiom::Pad, platform::Device::UserInterfaceIdiom::Phone }) {
        SCOPED_TRACE(int(idiom));
        // Clears what an earlier pass or test has set up, so that the builder is chosen anew for
        // the idiom set next.
        MPUIManager::sharedManager().reset();
        platform::Device::current().setUserInterfaceIdiom(idiom);
        const auto screen = KRPrintJobHistoryInfoViewController::screenForJob(record);
        ASSERT_TRUE(screen);
        // The cast gives null for any other builder, so the phone case passes with whatever plain
        // builder is in use.
        const bool tabletBuilder
            = dynamic_cast<KRiPadJobHistoryInfoUIBuilder *>(UIBuilderOrPlain(screen.get()).get()) != nullptr;
        EXPECT_EQ(tabletBuilder, idiom == platform::Device::UserInterfaceIdiom::Pad);
    }
    // Leaves nothing chosen for this test's last idiom behind for the tests that follow.
    MPUIManager::sharedManager().reset();
}

TEST_F(HolderTest, TabletCellsAreBoldOnlyWithADetailText)
{
    KRiPadJobHistoryGroupedTableViewUIBuilder builder;
    struct Case
    {
        QString detail;
        bool bold;
    };
    // Only the weight depends on the detail text; the size stays at 17 points in both cases.
    for (const auto &c : { Case { QString(), false }, Case { QStringLiteral("Open 8-20"), true } }) {
        platform::ui::TableViewCell cell(platform::ui::TableViewCell::Style::Subtitle);
        cell.textLabel()->setText(QStringLiteral("Shop"));
        cell.detailTextLabel()->setText(c.detail);
        builder.setupCell(&cell, nullptr, platform::ui::IndexPath { 0, 0 });
        EXPECT_EQ(cell.textLabel()->font().bold(), c.bold);
        EXPECT_DOUBLE_EQ(platform::ui::Font::pointSize(cell.textLabel()->font()), 17);
    }
}

TEST_F(HolderTest, AReleaseCodeJobShowsItsDetailsBeforeTheEndOnBothDevices)
{
    for (const bool tablet : { false, true }) {
        SCOPED_TRACE(tablet ? "tablet" : "phone");
        platform::Device::current().setUserInterfaceIdiom(
            tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        // A new print for each device. It is declared before the screen, so the screen is
        // destroyed first and never outlives the recorder and the preview it was given.
        ReleaseCodePrint print(sdkJob, record->jobID());
        auto &[loader, queue, service, printer, info, window, preview, progress] = print;
        const QList<KRDocumentInfoBindingPtr> documents { printprogresstest::Document::photo() };

        std::shared_ptr<KRPrintProgressControllerBase> screen;
        if (tablet)
            screen = std::make_shared<KRiPadPrintProgressController>(documents, info);
        else
            screen = std::make_shared<KRiPhonePrintProgressController>(documents, info);
        screen->setDelegate(&progress);
        screen->presentAnimated(false, preview.get());
        printprogresstest::waitForPresentation();
        // Gives the screen time to start the job; before that there might be no current job to
        // complete.
        clock.advance(std::chrono::milliseconds(600));
        const auto jobs = screen->printJobProcessor()->currentPrintJobs();
        ASSERT_FALSE(jobs.isEmpty());
        ASSERT_TRUE(dynamic_cast<KRMSVPrintJob *>(jobs.first().get()));
        // Ends the job by hand. Its effects are immediate: the next lines already see it finished
        // and its details opened, with no further clock movement.
        printer->jobDidComplete(jobs.first().get());
        ASSERT_EQ(screen->printJobProcessor()->finishedPrintJobs().size(), 1);
        ASSERT_EQ(history->jobs().size(), 1);
        EXPECT_EQ(screen->printJobProcessor()->finishedPrintJobs().last()->historyJobID(), record->jobID());
        EXPECT_EQ(history->jobs().first()->jobID(), record->jobID());
        // Compares pointers: the screen must find the very record in the history, not make another
        // one for the same job.
        ASSERT_EQ(screen->historyJobToShow(), record);

        KRPrintJobHistoryHolderController *holder = nullptr;
        if (tablet) {
            auto *pad = static_cast<KRiPadPrintProgressController *>(screen.get());
            holder = pad->jobHistoryHolderController();
            ASSERT_TRUE(holder);
            // On a tablet the holder is placed inside the progress screen's own view at a fixed
            // size, while on a phone it sits in a navigation controller.
            EXPECT_EQ(holder->view()->frame().size(), QSizeF(540, 450));
            EXPECT_EQ(holder->view()->superview(), pad->view());
        } else {
            holder = static_cast<KRiPhonePrintProgressController *>(screen.get())->jobHistoryHolderController();
            ASSERT_TRUE(holder);
            ASSERT_TRUE(holder->navigationController());
        }
        // No prompt and no 3.0 s end: the details stay until "Done".
        clock.advance(std::chrono::seconds(10));
        EXPECT_TRUE(progress.results.isEmpty());
        // "Done" is what finally lets the print end: no result had come in the ten seconds before,
        // and exactly one comes within the second after.
        holder->done();
        clock.advance(std::chrono::seconds(1));
        ASSERT_EQ(progress.results.size(), 1);
        EXPECT_EQ(progress.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(true));
        screen->willBeDissmissed();
    }
}

// The details follow a job released with a code even before the location has given the code; a
// job released otherwise ends as any other.
TEST_F(HolderTest, TheReleaseTypeDecidesWhetherTheDetailsShow)
{
    struct Case
    {
        qint32 releaseType;
        QString code;
        bool shown;
    };
    // The first case has the release type but no code and still shows the details. The last has a
    // code but another type and doesn't. Together they prove that the code itself plays no part.
    for (const Case &c : { Case { OVJob::ReleaseTypeReleaseCode, QString(), true },
             Case { OVJob::ReleaseTypeReleaseCode, QStringLiteral("5150"), true },
             Case { OVJob::ReleaseTypeReleaseCode + 1, QStringLiteral("5150"), false } }) {
        SCOPED_TRACE(c.releaseType);
        SCOPED_TRACE(qPrintable(c.code));
        // The record and the queue job share this object, so setting it before the print starts
        // changes what both of them say.
        sdkJob->setReleaseTypeId(c.releaseType);
        sdkJob->setReleaseCode(c.code);
        platform::Device::current().setUserInterfaceIdiom(platform::Device::UserInterfaceIdiom::Phone);
        ReleaseCodePrint print(sdkJob, record->jobID());
        auto &[loader, queue, service, printer, info, window, preview, progress] = print;
        auto screen = std::make_shared<KRiPhonePrintProgressController>(
            QList<KRDocumentInfoBindingPtr> { printprogresstest::Document::photo() }, info);
        screen->setDelegate(&progress);
        screen->presentAnimated(false, preview.get());
        printprogresstest::waitForPresentation();
        clock.advance(std::chrono::milliseconds(600));
        const auto jobs = screen->printJobProcessor()->currentPrintJobs();
        ASSERT_FALSE(jobs.isEmpty());
        printer->jobDidComplete(jobs.first().get());
        // In the last case the job does have a matching record in the history, yet null is
        // expected, because the release type rules it out.
        EXPECT_EQ(screen->historyJobToShow(), c.shown ? record : nullptr);
        EXPECT_EQ(screen->jobHistoryHolderController() != nullptr, c.shown);
        // Only the cases that show details have a holder, and it stays open until "Done". The
        // other case ends by itself during the ten seconds that follow.
        if (auto *holder = screen->jobHistoryHolderController())
            holder->done();
        clock.advance(std::chrono::seconds(10));
        screen->willBeDissmissed();
    }
}
