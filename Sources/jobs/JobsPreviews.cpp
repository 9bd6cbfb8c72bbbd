/*
 * Builds the named preview screens of the print jobs area from invented jobs, printers and
 * documents. Each group of names is registered with one function, which prepares the data, puts a
 * root controller into the window and lays it out. Nothing is printed: progress, warnings and
 * endings come from calling the controllers' callbacks by hand, in the order a print would. Some
 * screens replace shared objects such as the document factory, the default history or the rating
 * prompt and do not put them back, so they stay in force for screens shown later in the same
 * process.
 */
#include "JobsPreviews.h"
#include "OVServiceInfo.h"
#include "Sources/jobs/KRMSVPrintJobHistoryJob.h"
#include "Sources/jobs/KRPendingJobsBadgeView.h"
#include "Sources/jobs/KRPrintJobHistoryInfoViewController.h"
#include "Sources/jobs/KRPrintJobHistoryManager.h"
#include "Sources/jobs/KRPrintJobHistoryViewController.h"
#include "Sources/jobs/KRPrintJobNotificationController.h"
#include "Sources/jobs/KRTRAKPrintJobHistoryJob.h"
#include "Sources/jobs/KRiPadPrintProgressController.h"
#include "Sources/jobs/KRiPhonePrintProgressBars.h"
#include "Sources/jobs/KRiPhonePrintProgressController.h"
#include "Sources/printers/KRAddPrinterController.h"
#include "Sources/printers/KRAllPrintersListGuidanceViewController.h"
#include "Sources/printers/KRAllPrintersListViewController.h"
#include "Sources/printers/KRHomePrinterCell.h"
#include "Sources/printers/KRPrinterCellFactory.h"
#include "Sources/printers/KRPrinterSelectionButton.h"
#include "Sources/printers/KRPrintersListSearchBar.h"
#include "Sources/printers/KRPrintersListSearchViewController.h"
#include "Sources/printers/KRRefreshCell.h"
#include "Sources/printers/KRiPadHomePrinterSelectionButton.h"
#include "Sources/printers/PrintersPreviewSupport.h"
#include "Sources/settings/KRCrossPromoViewController.h"
#include "Sources/settings/KRDiagnosticViewController.h"
#include "Sources/settings/KRMSVCrossPromoMonitor.h"
#include "Sources/settings/KRRestrictionsViewController.h"
#include "Sources/settings/KRTonebridgeCrossPromoMonitor.h"
#include "Sources/settings/KRTuneYourAppController.h"
#include "Sources/settings/KRVendloCrossPromoMonitor.h"
#include "Sources/settings/KRWhatsNewPagesViewController.h"
#include "Sources/shell/KRApplicationMain.h"
#include "Sources/shell/KRContentSourceGadget.h"
#include "Sources/shell/KRContentSourcesGadgetsHolder.h"
#include "Sources/shell/KRCurrentPrinterTableViewSection.h"
#include "Sources/shell/KRHomeScreenGadgetsHolder.h"
#include "Sources/shell/KRMainGadgetsHolder.h"
#include "Sources/shell/KRWelcomeScreenController.h"
#include "Sources/shell/KRiPadHomeScreenController.h"
#include "Sources/shell/KRiPhoneHomeScreenController.h"
#include "Sources/ui/GBInformationViewController.h"
#include "Sources/ui/KRActivityIndicatorView.h"
#include "Sources/ui/KRButton.h"
#include "Sources/ui/KRCellBackgroundView.h"
#include "Sources/ui/KRColumnHolderViewController.h"
#include "Sources/ui/KRColumnViewController.h"
#include "Sources/ui/KRContentSourceTableViewCell.h"
#include "Sources/ui/KRFormattedButton.h"
#include "Sources/ui/KRGroupedTableViewUIBuilder.h"
#include "Sources/ui/KRLabelWithCopy.h"
#include "Sources/ui/KRLinkLabel.h"
#include "Sources/ui/KRNavigationController.h"
#include "Sources/ui/KRProgressBar.h"
#include "Sources/ui/KRProgressCell.h"
#include "Sources/ui/KRProgressView.h"
#include "Sources/ui/KRResizableTableViewCell.h"
#include "Sources/ui/KRSearchViewController.h"
#include "Sources/ui/KRTableViewController.h"
#include "Sources/ui/KRTextSizableTableViewCell.h"
#include "Sources/ui/KRUIBuilder.h"
#include "Sources/ui/KRViewWithLabel.h"
#include "Sources/ui/KRViewWithTextAndLabel.h"
#include "Sources/ui/MPActivityView.h"
#include "Sources/ui/MPUIBuilder.h"
#include "Sources/ui/MPUIManager.h"
#include "Sources/ui/NavigationBarCustomHeight.h"
#include "Sources/ui/ScreenPreviewRegistry.h"
#include "Sources/ui/ScreenPreviewSupport.h"
#include "Sources/ui/UIPreviews.h"
#include "Sources/ui/ViewControllerFinderAdditions.h"
#include "Spoolcraft/PrintService/core/GBPaperDescriptionManager.h"
#include "Spoolcraft/PrintService/core/GBPrintInfo.h"
#include "Spoolcraft/PrintService/core/GBPrintJobState.h"
#include "Spoolcraft/PrintService/core/GBPrintServiceBase.h"
#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRPrintJobQueue.h"
#include "documents/DocumentInfos/KRDocumentInfo.h"
#include "documents/DocumentInfos/KRFileDocumentInfo.h"
#include "documents/Loaders/KRDocumentLoader.h"
#include "documents/Types/KRUTI.h"
#include "foundation/GBDelegateMultiplexer.h"
#include "foundation/KRLocationManager.h"
#include "platform/Bundle.h"
#include "platform/Device.h"
#include "platform/Dispatch.h"
#include "platform/NamedImageCache.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QtCore/QCoreApplication>

namespace demo {

using namespace platform::ui;

namespace {

// Documents that stay loading, so the progress screen shows what it is told.
class DemoLoadingDocuments : public KRDocumentManagerBinding
{
public:
    // The delegate is dropped and loading does nothing, so nobody is ever told that the documents
    // are ready or have failed.
    void setDelegate(KRDocumentManagerBindingDelegate *) override { }
    void cancel() override { }
    void load() override { }
    // The count is 1 although no document can be had: the list is empty and the lookup by index
    // gives null.
    quint64 numberOfDocumentInfos() const override { return 1; }
    QList<KRDocumentInfoBindingPtr> documentInfos() const override { return {}; }
    KRDocumentInfoBindingPtr documentInfoAtIndex(quint64) const override { return nullptr; }
    void setCurrentDocumentInfo(const KRDocumentInfoBindingPtr &) override { }
    GBPrintService::PreviewJobPtr previewJob() const override { return nullptr; }
    bool isPreviewJobCanBePrinted() const override { return false; }
};

// The phone's progress bars one above the other, or the progress screen over the printers with a warning.
void showPrintProgress(Window &window, const std::shared_ptr<ViewController> &root, bool warning)
{
    // Static because the window's views do not keep the controllers made here: without these
    // variables the bars' controllers would be destroyed when the function returns.
    static std::vector<std::shared_ptr<QObject>> bars;
    static std::shared_ptr<KRiPhonePrintProgressController> screen;
    // They go with the window, while the notification center they observe still stands; left to
    // the end of the program they outlive it.
    QObject::connect(&window, &QObject::destroyed, [] {
        // Each call of the function connects one more handler. That does no harm, since a second
        // run finds both variables empty already.
        screen.reset();
        bars.clear();
    });
    if (!warning) {
        auto progress = std::make_shared<KRiPhonePrintProgressBarController>();
        progress->updateWithStatus(QObject::tr("Printing 1 of 2"), 0.4);
        auto finished = std::make_shared<KRiPhonePrintFinishedBarController>(QObject::tr("2 photo(s) printed"));
        auto redirect = std::make_shared<KRiPhonePrintRedirectBarController>();
        const QList<std::shared_ptr<KRPrintProgressHolderController>> all { progress, finished, redirect };
        // The three bars stand alone on the list's ground: a list row cut in half under them
        // would look like a fault of the bars.
        auto *ground = new View(root->view()->bounds());
        ground->setBackgroundColor(QColor(236, 238, 241));
        root->view()->addSubview(ground);
        // The panels are 132 high and start 150 apart, at 24, 174 and 324, which leaves a gap of
        // 18 between them.
        for (int i = 0; i < all.size(); ++i) {
            auto *panel = new ImageView();
            panel->setImage(platform::ResizableImage {
                platform::NamedImageCache::imageNamed(QStringLiteral("navigation-bar-preview")),
                QMarginsF(2, 2, 2, 2) });
            panel->setFrame(QRectF(0, 24 + i * 150, window.bounds().width(), 132));
            panel->setUserInteractionEnabled(true);
            root->view()->addSubview(panel);
            // The bar takes the panel's bounds, not its frame: inside the panel the origin is
            // zero, and the frame would shift the second bar down by another 174.
            all[i]->view()->setFrame(panel->bounds());
            panel->addSubview(all[i]->view());
            bars.push_back(all[i]);
        }
        return;
    }
    // Set before the screen is constructed, so that documents made through the factory are the
    // ones that stay loading. Both arguments are ignored.
    KRDocumentManagerBinding::setFactory([](const QList<KRDocumentInfoBindingPtr> &, const GBPrintInfo::Ptr &) {
        return std::make_shared<DemoLoadingDocuments>();
    });
    screen = std::make_shared<KRiPhonePrintProgressController>(
        QList<KRDocumentInfoBindingPtr>(), std::make_shared<GBPrintInfo>());
    screen->presentAnimated(false, root.get());
    // The screen comes up once the blurred picture behind it is made on the background queue.
    platform::Dispatch::waitForGlobalQueue();
    // The wait above ends the background work, but whatever it posted to this thread runs only
    // when the posted events are delivered here.
    QCoreApplication::sendPostedEvents();
    KRPrintJobProcessor *processor = screen->printJobProcessor().get();
    // The processor is passed as the sender and has not started anything itself. The order is
    // start, progress, warning, with the warning last so that it is the state left on the screen.
    screen->printJobProcessorWillStartPrinting(processor);
    screen->printJobProcessorDidUpdateStatus(processor, QObject::tr("Printing page 2 of 3"), 0.6);
    screen->printJobProcessorDidUpdateState(processor,
        { { GBPrintJobState::WarningTitleKey, QObject::tr("Paper Tray Empty") },
            { GBPrintJobState::WarningMessageKey, QObject::tr("Load paper in the tray, then continue.") },
            { GBPrintJobState::WarningTypeKey, 4 } });
}

// The printer a demo job goes to.
class JobDetailDemoPrintService : public PreviewPrintService<JobDetailDemoPrintService>
{
public:
    QString name() const override { return QStringLiteral("Model 9100"); }
    QString serialNumber() const override { return QStringLiteral("JD-9100"); }
    QString humanReadableName() const override { return QObject::tr("Office Printer"); }
    QString makeAndModelName() const override { return QObject::tr("Laser Model 9100"); }
    bool isAvailable() const override { return true; }
};

// A job the printer is printing.
class JobDetailDemoPrintJob : public GBPrintJob
{
public:
    QString jobID() const override { return QStringLiteral("demo-raster-1"); }
    std::shared_ptr<GBPrintInfo> printInfo() const override { return nullptr; }
    std::shared_ptr<GBDocument> jobDocument() const override { return nullptr; }
    QList<std::shared_ptr<GBDocument>> jobDocuments() const override { return {}; }
    // Listeners are really kept, so adding, removing and listing agree with each other. The job
    // itself never notifies them; a demo that wants a change to show must report it to the record
    // directly.
    void addDelegate(GBPrintJobDelegate *delegate) override { m_listeners.addDelegate(delegate); }
    void removeDelegate(GBPrintJobDelegate *delegate) override { m_listeners.removeDelegate(delegate); }
    QList<GBPrintJobDelegate *> delegates() const override { return m_listeners.delegates(); }
    // Of all the state questions, isProcessing alone answers true. A job meant to show another
    // state has to change two answers, or it would claim to be in two states at once.
    bool isPending() const override { return false; }
    bool isHeld() const override { return false; }
    bool isProcessing() const override { return true; }
    bool isCompleted() const override { return false; }
    bool isStopped() const override { return false; }
    bool isCancelled() const override { return false; }
    bool isAborted() const override { return false; }
    bool isCompletedSuccessfully() const override { return false; }
    platform::ErrorPtr jobError() const override { return nullptr; }
    quint64 printedPagesCount() const override { return 1; }
    std::optional<QVariantMap> warningState() const override { return std::nullopt; }
    void cancel() override { }
    void abort() override { }
    void resolveWarning() override { }

private:
    GBDelegateMultiplexer<GBPrintJobDelegate> m_listeners;
};

} // namespace

QStringList jobDetailScreenNames()
{
    return { QStringLiteral("job-detail") };
}

bool showJobDetailScreen(platform::ui::Window &window, const QString &name)
{
    // Checked before anything is set up, so an unknown name leaves the window and the builder as
    // they were.
    if (!jobDetailScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Static, so that the job and its record are still there when the screen asks for them after
    // this function has returned. Showing the screen again replaces both.
    static std::shared_ptr<JobDetailDemoPrintJob> job;
    static std::shared_ptr<KRTRAKPrintJobHistoryJob> record;
    job = std::make_shared<JobDetailDemoPrintJob>();
    const auto printer = GBPrinter::printerWithPrintService(std::make_shared<JobDetailDemoPrintService>());
    record = std::make_shared<KRTRAKPrintJobHistoryJob>(std::make_shared<KRPrintJobQueueItem>(job, printer));
    // No queue runs this job, so the record is told of the progress as if the job had reported it.
    // The level is given as 60 here, whereas the processor callbacks of the progress screens take
    // a fraction such as 0.6.
    record->jobStateDidChange(job.get(),
        { { GBPrintJobState::ProgressMessageKey, QObject::tr("Printing page 2 of 3") },
            { GBPrintJobState::ProgressLevelKey, 60 } });
    auto screen = KRPrintJobHistoryInfoViewController::screenForJob(record);
    // The window has not been touched at this point, so a record without a details screen leaves
    // its content alone.
    if (!screen)
        return false;
    screen->setTitle(QObject::tr("Holiday Photos"));
    showRoot(window, std::make_shared<KRNavigationController>(screen));
    // Lays the window out at once, so it is complete when the function returns true.
    window.layoutIfNeeded();
    return true;
}

namespace {

// A finished or running job of the demonstration history.
class DemoHistoryJob : public KRPrintJobHistoryJob
{
public:
    // The age becomes a point in time here and does not move on later: 45 minutes give the current
    // time less 2700 seconds. The time comes from the scheduler, so the records follow its clock
    // and not the system's.
    DemoHistoryJob(QString id, QString name, QString source, quint64 code, bool done, int minutesAgo)
        : m_id(std::move(id))
        , m_name(std::move(name))
        , m_source(std::move(source))
        , m_code(code)
        , m_done(done)
        , m_created(platform::Scheduler::current().now().addSecs(-60 * minutesAgo))
    { }
    QString jobID() const override { return m_id; }
    QString name() const override { return m_name; }
    QString source() const override { return m_source; }
    quint64 stateCode() const override { return m_code; }
    bool isCompleted() const override { return m_done; }
    QDateTime dateTimeAtCreation() const override { return m_created; }

private:
    QString m_id, m_name, m_source;
    quint64 m_code;
    bool m_done;
    QDateTime m_created;
};

// A screen with a plain background that shows the views it is given.
class JobNotificationsDemoController : public KRViewController
{
public:
    // Has to be set before the view is first asked for, because viewDidLoad calls it as the view
    // loads. Setting it later has no effect, and an empty function leaves just the grey
    // background.
    std::function<void(platform::ui::View *)> build;
    void viewDidLoad() override
    {
        KRViewController::viewDidLoad();
        view()->setBackgroundColor(QColor(240, 240, 240));
        if (build)
            build(view());
    }
};

// A printer that takes every job and a job that keeps running.
class JobStripDemoPrintService : public JobDetailDemoPrintService
{
public:
    // Accepting without starting anything means that no end is ever reported, so the job goes on
    // answering that it is being processed.
    bool startJob(const JobPtr &) override { return true; }
};
class JobStripDemoPrintJob : public JobDetailDemoPrintJob
{
};

} // namespace

QStringList jobNotificationsScreenNames()
{
    return { QStringLiteral("job-history"), QStringLiteral("job-badges"), QStringLiteral("job-strip"),
        QStringLiteral("job-home-strip") };
}

bool showJobNotificationsScreen(platform::ui::Window &window, const QString &name)
{
    if (!jobNotificationsScreenNames().contains(name))
        return false;
    if (name == QLatin1String("job-home-strip")) {
        // The phone home screen while the queue runs a job: the strip above the current printer.
        static std::shared_ptr<JobStripDemoPrintJob> job = std::make_shared<JobStripDemoPrintJob>();
        const auto printer = GBPrinter::printerWithPrintService(std::make_shared<JobStripDemoPrintService>());
        // The job is queued before the home screen is built, so the screen meets a queue that
        // already has work.
        KRPrintJobQueue::sharedQueue()->addJob(job, printer, nullptr);
        // This call fills the window itself, which is why the branch returns without the builder
        // and root setup that the other names share further down.
        KRApplicationMain::showHomeScreen(window);
        // Either lookup can come back null, when the root is not the phone's home screen or the
        // section holds another kind of controller. The strip then keeps the text it has, and the
        // function still returns true.
        if (auto *home = KRiPhoneHomeScreenController::fromNavigationController(window.rootViewController()))
            if (auto *strip = dynamic_cast<KRPrintJobNotificationController *>(
                    home->currentPrinterSection()->notificationViewController())) {
                // The text goes in first, then the strip updates itself, and the reload comes last
                // so that the table lays out its rows with the strip as it now stands.
                strip->updateWithState(
                    { { QStringLiteral("progressMessage"), QObject::tr("Printing page 2 of 3 on Office Printer") } });
                strip->update();
                home->reloadData();
            }
        window.layoutIfNeeded();
        return true;
    }
    installDefaultBuilder();
    std::shared_ptr<ViewController> root;
    if (name == QLatin1String("job-history")) {
        // A history of its own with no finders: only the records below.
        KRPrintJobHistoryManager::setDefaultManager(std::make_unique<KRPrintJobHistoryManager>(
            platform::UserDefaults::standard(), QList<std::shared_ptr<KRPrintJobHistoryJobFinder>>(),
            QList<std::shared_ptr<KRPrintJobHistoryJobResolver>>()));
        // Fetched after the replacement above; a reference taken earlier would refer to the
        // previous manager, and the records would not reach the list.
        auto &history = KRPrintJobHistoryManager::defaultManager();
        const QString office = QObject::tr("Office Printer 4th floor");
        // The last argument is the age in minutes: 1, 45, 300, 1800 and 4320 for the five records,
        // so the list runs from a minute ago to three days ago. This first job is the one that is
        // not completed.
        history.registerJob(
            std::make_shared<DemoHistoryJob>("d1", QObject::tr("Quarterly report.pdf"), office, 2, false, 1));
        history.registerJob(
            std::make_shared<DemoHistoryJob>("d2", QObject::tr("Boarding pass.pdf"), office, 0, true, 45));
        history.registerJob(std::make_shared<DemoHistoryJob>(
            "d3", QObject::tr("Holiday photos"), QObject::tr("Living room printer"), 4, true, 60 * 5));
        history.registerJob(std::make_shared<DemoHistoryJob>(
            "d4", QObject::tr("Invoice 2026-114.docx"), QObject::tr("Cloud printer"), 5, true, 60 * 30));
        // A null name shows how the list presents a job that has none.
        history.registerJob(
            std::make_shared<DemoHistoryJob>("d5", QString(), QObject::tr("Library printer"), 4, true, 60 * 24 * 3));
        root = std::make_shared<KRNavigationController>(std::make_shared<KRPrintJobHistoryViewController>());
    } else if (name == QLatin1String("job-badges")) {
        auto screen = std::make_shared<JobNotificationsDemoController>();
        screen->setTitle(QObject::tr("Badges"));
        screen->build = [](platform::ui::View *holder) {
            // Going by the captions, -1 means that the number is not known, as distinct from 0 for
            // no jobs. 128 tries three digits in a badge of the same width, and 5 comes twice to
            // compare the badge with and without activity.
            const struct
            {
                qint64 number;
                bool activity;
                const char *caption;
            } badges[] = { { -1, false, "not known" }, { 0, false, "none" }, { 5, false, "5 jobs" },
                { 128, false, "128 jobs" }, { 5, true, "printing" } };
            // Rows start at 90, 150, 210, 270 and 330; with views 44 high, 16 remain free between
            // them.
            qreal y = 90;
            for (const auto &b : badges) {
                auto *badge = new KRPendingJobsBadgeView(QRectF(40, y, 60, 44));
                badge->setNumberOfPendingJobs(b.number);
                badge->setShowActivity(b.activity);
                badge->setBackgroundColor(Qt::white);
                holder->addSubview(badge);
                auto *caption = new platform::ui::Label(QRectF(120, y, 200, 44));
                caption->setText(QObject::tr(b.caption));
                holder->addSubview(caption);
                y += 60;
            }
        };
        root = std::make_shared<KRNavigationController>(screen);
    } else {
        // "job-strip" is the one name left here, since the check at the top turned away unknown
        // names and the others have branches of their own. A name added to the list without a
        // branch would show this screen too.
        auto screen = std::make_shared<JobNotificationsDemoController>();
        screen->setTitle(QObject::tr("Home"));
        // The build function runs later, when the view loads, and the strip's view stays in the
        // window after that, so a local controller would be gone too early. It is assigned before
        // build can run.
        static std::unique_ptr<KRPrintJobNotificationController> strip;
        strip = std::make_unique<KRPrintJobNotificationController>();
        screen->build = [](platform::ui::View *holder) {
            platform::ui::View *view = strip->view();
            view->setFrame(QRectF(0, 0, holder->bounds().width(), KRPrintJobNotificationController::Height));
            strip->updateWithState(
                { { QStringLiteral("progressMessage"), QObject::tr("Printing page 2 of 3 on Office Printer") } });
            holder->addSubview(view);
        };
        root = std::make_shared<KRNavigationController>(screen);
    }
    showRoot(window, root);
    window.layoutIfNeeded();
    return true;
}

namespace {

// A print-location job waiting for its release code at a shop.
std::shared_ptr<KRMSVPrintJobHistoryJob> demoReleaseCodeRecord()
{
    auto job = std::make_shared<OVJob>();
    job->setJobId(QStringLiteral("demo-location-1"));
    job->setDirectoryId(QStringLiteral("demo"));
    job->setStatusCode(OVJob::Ready);
    job->setReleaseCode(QStringLiteral("4711 0815"));
    // The extra minute keeps the remaining time above three full days while the screen is being
    // built. With exactly three days, a count of whole days would drop to two a moment later.
    job->setReleaseCodeExpiration(platform::Scheduler::current().now().addDays(3).addSecs(60));
    job->setMessages({ QObject::tr("Ask at the photo counter; the printer is next to the entrance.") });
    auto shop = std::make_shared<OVServiceInfo>();
    shop->setName(QObject::tr("Corner Shop, Main Street 12"));
    shop->setGeoLatitude(48.1372);
    shop->setGeoLongitude(11.5756);
    job->setServiceSelected(shop);
    auto record = std::make_shared<KRMSVPrintJobHistoryJob>(job, std::make_shared<OVUser>());
    record->setMSVJobName(QObject::tr("Holiday Photos"));
    return record;
}

// The tablet screen with a record of its own to show after success.
class DemoTabletProgress : public KRiPadPrintProgressController
{
public:
    using KRiPadPrintProgressController::KRiPadPrintProgressController;
    // The override answers with this field even while it is null, so the base class's own choice
    // of a record is not used. The using-declaration below makes cancelPrinting callable from
    // outside, which the cancelled screen needs.
    KRPrintJobHistoryJobPtr record;
    KRPrintJobHistoryJobPtr historyJobToShow() const override { return record; }
    using KRiPadPrintProgressController::cancelPrinting;
};

// The phone's progress screen of a release-code print, which ends on the job's details.
class DemoPhoneReleaseCodeProgress : public KRiPhonePrintProgressController
{
public:
    using KRiPhonePrintProgressController::KRiPhonePrintProgressController;
    KRPrintJobHistoryJobPtr record;
    KRPrintJobHistoryJobPtr historyJobToShow() const override { return record; }
};

// Never asks for a rating.
class DemoQuietRatePrompt : public KRRateApplicationManager
{
public:
    // Returning false without calling the delegate reports that no dialog came up.
    bool showRateApplicationDialogIfRequired(KRRateApplicationManagerDelegate *, const QVariantMap &) override
    {
        return false;
    }
};

} // namespace

QStringList tabletProgressScreenNames()
{
    return { QStringLiteral("progress-tablet"), QStringLiteral("progress-tablet-finished"),
        QStringLiteral("progress-tablet-cancelled"), QStringLiteral("job-release-code"),
        QStringLiteral("job-print-location") };
}

// Takes one of three ways. "job-print-location" shows the record's details with no print behind
// them. "job-release-code" on a device that is not a tablet takes the phone's progress controller
// to its end. The remaining cases, among them "job-release-code" on a tablet, drive the tablet's
// controller over a photo.
bool showTabletProgressScreen(platform::ui::Window &window, const QString &name)
{
    if (!tabletProgressScreenNames().contains(name))
        return false;
    installDefaultBuilder();
    // Kept for the life of the process and never destroyed: the views must not outlive the application.
    static auto &record = *new std::shared_ptr<KRMSVPrintJobHistoryJob>();
    // Made anew on each call, so the release code's expiry counts from the current time and not
    // from the first showing.
    record = demoReleaseCodeRecord();
    if (name == QLatin1String("job-print-location")) {
        auto screen = KRPrintJobHistoryInfoViewController::screenForJob(record);
        if (!screen)
            return false;
        showRoot(window, std::make_shared<KRNavigationController>(screen));
        // The screen is loaded and laid out before the location arrives, so that listeners it has
        // added by then hear of it. The second layout below takes in what the location changed.
        window.layoutIfNeeded();
        // Then the device learns that the user stands a short walk from the shop.
        auto here = std::make_shared<platform::Location>();
        // Roughly 370 metres north and 1160 metres west of the shop's coordinates, which makes
        // about 1.2 kilometres in a straight line.
        here->coordinate = QGeoCoordinate(48.1405, 11.5600);
        here->horizontalAccuracy = 10;
        KRLocationManager &locations = KRLocationManager::sharedManager();
        // The location is stored before the listeners are told, so one that asks the manager
        // during its callback finds the new value.
        locations.setLocation(here);
        for (const auto &entry : locations.delegatesHolder())
            locations.postDidUpdateLocationForEntry(entry);
        window.layoutIfNeeded();
        return true;
    }
    const bool tablet = platform::Device::current().userInterfaceIdiom() == platform::Device::UserInterfaceIdiom::Pad;
    if (name == QLatin1String("job-release-code") && !tablet) {
        // A phone shows the job's details full screen once the print ends, as the product does.
        static auto &phone = *new std::shared_ptr<DemoPhoneReleaseCodeProgress>();
        auto root = std::make_shared<KRViewController>();
        showRoot(window, root);
        KRDocumentManagerBinding::setFactory([](const QList<KRDocumentInfoBindingPtr> &, const GBPrintInfo::Ptr &) {
            return std::make_shared<DemoLoadingDocuments>();
        });
        phone = std::make_shared<DemoPhoneReleaseCodeProgress>(
            QList<KRDocumentInfoBindingPtr>(), std::make_shared<GBPrintInfo>());
        // Has to be set before the finish is reported, because historyJobToShow gives the screen
        // this record to end on.
        phone->record = record;
        phone->presentAnimated(false, root.get());
        platform::Dispatch::waitForGlobalQueue();
        QCoreApplication::sendPostedEvents();
        KRPrintJobProcessor *processor = phone->printJobProcessor().get();
        phone->printJobProcessorWillStartPrinting(processor);
        // The prompt is handed over as a plain pointer and stays installed after this function
        // returns, so it must not be a local object. It has to be in place before the finish is
        // reported.
        static DemoQuietRatePrompt quiet;
        KRRateApplicationManager::setSharedRateAppManager(&quiet);
        phone->printJobProcessorDidFinish(processor, true);
        // Delivered events can start an animation, and the end of an animation can post further
        // events, so the two steps alternate. Five rounds are a fixed limit: a longer chain of
        // steps would be left part way.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            platform::ui::Animation::finishAll();
        }
        window.layoutIfNeeded();
        return true;
    }
    static auto &screen = *new std::shared_ptr<DemoTabletProgress>();
    auto root = std::make_shared<KRViewController>();
    showRoot(window, root);
    root->view()->setBackgroundColor(QColor(236, 238, 241));
    // The screen is given a real document below, but this factory ignores it, so loading never
    // completes and the progress stays as the calls below set it.
    KRDocumentManagerBinding::setFactory([](const QList<KRDocumentInfoBindingPtr> &, const GBPrintInfo::Ptr &) {
        return std::make_shared<DemoLoadingDocuments>();
    });
    // One photo, as a person prints it from the library; the preview behind the progress shows it
    // on its page.
    const QImage photo = demoPhoto(true);
    // The lowest 120 of the view are left out, so the photo is centred in the part above them.
    const QRectF area = root->view()->bounds().adjusted(0, 0, 0, -120);
    // The photo is fitted into 80 percent of the area without distortion. In an area of 1000 by
    // 800 the box is 800 by 640, and a photo of 1500 by 1000 becomes 800 by about 533.
    const QSizeF page = QSizeF(photo.size()).scaled(area.size() * 0.8, Qt::KeepAspectRatio);
    // The centre less half the size gives the top left corner that the rectangle needs.
    auto *sheet = new platform::ui::ImageView(QRectF(area.center() - QPointF(page.width(), page.height()) / 2, page));
    sheet->setImage(photo);
    root->view()->addSubview(sheet);
    // Made from the same image as the sheet behind, so the document handed to the screen is the
    // one in view.
    const KRDocumentInfoBindingPtr document = KRDocumentInfo::documentInfoWithUIImage(photo);
    screen = std::make_shared<DemoTabletProgress>(
        QList<KRDocumentInfoBindingPtr> { document }, std::make_shared<GBPrintInfo>());
    // Under the other names the record stays null, and the tablet screen then has no job to show
    // after its end.
    if (name == QLatin1String("job-release-code"))
        screen->record = record;
    // Even without an animated presentation, animations may have been started; they are brought to
    // their end so that the callbacks below meet a settled screen.
    screen->presentAnimated(false, root.get());
    platform::ui::Animation::finishAll();
    KRPrintJobProcessor *processor = screen->printJobProcessor().get();
    screen->printJobProcessorWillStartPrinting(processor);
    // Each arg call fills the lowest-numbered placeholder still open, so both numbers read 1, in
    // keeping with the single photo.
    screen->printJobProcessorDidUpdateStatus(
        processor, platform::localizedString(QStringLiteral("cPrintingNumberOfNumber")).arg(1).arg(1), 0.6);
    // "progress-tablet" matches neither branch and so keeps the running state at 0.6. The finished
    // and release code screens report the same success and differ in the record set above.
    if (name == QLatin1String("progress-tablet-finished") || name == QLatin1String("job-release-code")) {
        // The picture shows the end itself, not the rate prompt that may follow.
        static DemoQuietRatePrompt quiet;
        KRRateApplicationManager::setSharedRateAppManager(&quiet);
        screen->printJobProcessorDidFinish(processor, true);
    } else if (name == QLatin1String("progress-tablet-cancelled"))
        screen->cancelPrinting();
    window.layoutIfNeeded();
    return true;
}

namespace {

// The phone's progress bars over the UI kit's printers list, or the progress screen covering its
// navigation controller, as over the preview.
bool showPrintProgressScreen(Window &window, const QString &name)
{
    // The default builder is installed after the printers demo, so the progress views are made
    // with it whatever the demo left in place.
    auto printers = showPrintersDemo(window);
    installDefaultBuilder();
    // The name is judged by its ending alone and is not checked against a list: whatever does not
    // end in "warning" shows the bars, and the result is true in either case.
    const bool warning = name.endsWith(QLatin1String("warning"));
    // The two controllers are of different types, so one is converted to the common pointer type
    // to give the conditional expression a single type.
    showPrintProgress(
        window, warning ? std::shared_ptr<ViewController>(printers.navigation) : printers.printers, warning);
    return true;
}

} // namespace

} // namespace demo

// The later groups take their names from the same functions that the show functions check against,
// so registration and check cannot drift apart. A name added there is registered at once and needs
// a branch in its show function.
void registerJobsPreviews()
{
    auto &registry = ScreenPreviewRegistry::shared();
    registry.add(QStringLiteral("jobs"),
        { QStringLiteral("print-progress-bars"), QStringLiteral("print-progress-warning") },
        &demo::showPrintProgressScreen);
    registry.add(QStringLiteral("jobs"), demo::jobDetailScreenNames(), &demo::showJobDetailScreen);
    registry.add(QStringLiteral("jobs"), demo::jobNotificationsScreenNames(), &demo::showJobNotificationsScreen);
    registry.add(QStringLiteral("jobs"), demo::tabletProgressScreenNames(), &demo::showTabletProgressScreen);
    // Of the tablet group, "job-release-code" is left out because it has a way of its own for
    // phones, and "job-print-location" because its branch does not ask for the kind of device.
    registry.setTabletOnly({ QStringLiteral("progress-tablet"), QStringLiteral("progress-tablet-finished"),
        QStringLiteral("progress-tablet-cancelled") });
}
