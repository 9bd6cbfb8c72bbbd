/*
 * Tests the detail screens of print history records: which screen a record gets, how its buttons
 * and alerts act, and what its status header and table rows show. The records stand on a scripted
 * job and a fake print service. A test changes the job's flags or the record's state, then reads
 * the screen, the alerts shown and the list of delegate calls. The first fixture leaves opening a
 * screen to each test, while the second, built on it, opens one over a raster record in SetUp.
 * Registered screen makers outlive a test, so a record's class name matters beyond the test that
 * uses it.
 */
#include "JobDetailScreenTestSupport.h"

#include "GBPrintableContent.h"
#include "KRAlertController.h"
#include "KRCPPrintJobHistoryInfoViewController.h"
#include "KRFilesListSection.h"
#include "KRJobStatusSection.h"
#include "KRMSVPrintJobHistoryJob.h"
#include "KRPrintQueueJobHistoryInfoViewController.h"
#include "KRTRAKPrintJobHistoryJob.h"
#include "MPCPPrintJobHistoryJob.h"

#include "../../Spoolcraft/PrintService/core/PrintServiceFakes.h"

#include "GBPrinter.h"
#include "KRPrintJobQueue.h"
#include "foundation/GBResources.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"

namespace jobdetailtest {

using JobInfoScreen = KRPrintJobHistoryInfoViewController;

// A record whose status texts and link the test sets.
class StatusTextsJob : public ScriptedHistoryJob
{
public:
    using ScriptedHistoryJob::ScriptedHistoryJob;
    // The factory finds a screen by this string, not by the C++ type, so each record class made
    // here returns a name of its own.
    QString className() const override { return QStringLiteral("StatusTextsJob"); }
    QString statusMessage() const override { return status; }
    QString detailedStatusMessage() const override { return detailed; }
    QString statusLinkText() const override { return linkText; }
    // The getters read the public fields at each call, so a test can change a text or link on one
    // record and build a new section from it.
    QUrl statusLinkURL() const override { return linkURL; }
    QString status, detailed, linkText;
    QUrl linkURL;
};

// A record class only the registration test registers: the registry keeps what a test registers,
// so the factory test's unregistered class must stay unregistered in any test order.
class ReregisteredJob : public StatusTextsJob
{
public:
    using StatusTextsJob::StatusTextsJob;
    // Must equal the name given to registerInfoViewController(). With the inherited name the
    // lookup would miss that registration.
    QString className() const override { return QStringLiteral("ReregisteredJob"); }
};

// A raster record of a subclass of its own: the factory must not take it for its base.
class DerivedRasterJob : public KRTRAKPrintJobHistoryJob
{
public:
    using KRTRAKPrintJobHistoryJob::KRTRAKPrintJobHistoryJob;
    // The object still casts to a raster record but reports another name, which shows that the
    // lookup wants the exact name and does not fall back to a parent class.
    QString className() const override { return QStringLiteral("DerivedRasterJob"); }
};

// Supplies one raster job on one fake printer. Members are initialised in the order they are
// declared, and printer is made from service, so service must stay above it.
struct DetailScreenTest : DetailScreenFixture
{
    // The job starts as processing, so a screen opened on it has a cancel button.
    // completeOnNextBrowse() is what ends it.
    std::shared_ptr<FlagPrintJob> printJob = [] {
        auto job = std::make_shared<FlagPrintJob>(QStringLiteral("raster-1"));
        job->processing = true;
        return job;
    }();
    // The identifier DETAIL-1 matters: the availability test makes a second service with the same
    // one to get an equal printer. The two names are what the printer row is expected to show.
    std::shared_ptr<FakePrintService> service = [] {
        auto made
            = std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, QStringLiteral("DETAIL-1"));
        made->readableName = QStringLiteral("Office Printer");
        made->makeAndModel = QStringLiteral("Model X");
        return made;
    }();
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(service);

    // Each call wraps the same job and printer in a new queue item and a new record. Two results
    // are therefore different objects that stand for one job, which the test of history events
    // relies on.
    std::shared_ptr<KRTRAKPrintJobHistoryJob> rasterRecord()
    {
        return std::make_shared<KRTRAKPrintJobHistoryJob>(std::make_shared<KRPrintJobQueueItem>(printJob, printer));
    }
    // The job ends between two visits of the history.
    void completeOnNextBrowse()
    {
        // The change is made inside the resolve hook, so the job ends while the history browses
        // and not before. Both flags are set ahead of the calls to the listeners, so one that
        // reads the job in jobDidComplete() finds it completed.
        resolver->onResolve = [this] {
            printJob->processing = false;
            printJob->completed = true;
            for (GBPrintJobDelegate *listener : printJob->delegates())
                listener->jobDidComplete(printJob.get());
        };
        // The hook must be in place before the clock moves, since the browse runs within this
        // call: the caller checks the screen as soon as the method returns.
        clock.advance(std::chrono::seconds(5));
    }
};

// The last four records must get no screen: a base class, a subclass, a class nobody registered,
// and no record at all. Each is a way in which a looser lookup could return a screen.
TEST_F(DetailScreenTest, FactoryMakesTheScreenRegisteredForTheRecordsExactClass)
{
    auto queued = std::make_shared<KRPrintJobQueueItem>(printJob, printer);
    struct Case
    {
        const char *name;
        KRPrintJobHistoryJobPtr record;
        const char *screenClass; // null: no screen
    };
    const Case cases[] = {
        { "raster record", std::make_shared<KRTRAKPrintJobHistoryJob>(queued),
            "KRPrintQueueJobHistoryInfoViewController" },
        { "cloud record", std::make_shared<MPCPPrintJobHistoryJob>(cloudPrintJobWithID(QStringLiteral("c-1"))),
            "KRCPPrintJobHistoryInfoViewController" },
        { "print-location record", std::make_shared<KRMSVPrintJobHistoryJob>(std::shared_ptr<OVJob>(), std::shared_ptr<OVUser>()),
            "KRMSVPrintJobHistoryInfoViewController" },
        { "queue record of the base class", std::make_shared<KRPrintQueueJobHistoryJob>(queued), nullptr },
        { "subclass of a registered class", std::make_shared<DerivedRasterJob>(queued), nullptr },
        { "unregistered class", std::make_shared<StatusTextsJob>(QStringLiteral("s-1")), nullptr },
        { "no record", nullptr, nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto screen = JobInfoScreen::screenForJob(c.record);
        // Rows without a screen stop here, because the checks below dereference it.
        if (!c.screenClass) {
            EXPECT_EQ(screen, nullptr);
            continue;
        }
        ASSERT_NE(screen, nullptr);
        // The run-time class is compared through the meta object, so a screen of a shared base
        // class would not pass for the right one.
        EXPECT_STREQ(screen->metaObject()->className(), c.screenClass);
        EXPECT_EQ(screen->job(), c.record);
        EXPECT_EQ(screen->title(), c.record->name());
        // Both flags are on before any setter is called, so a screen offers the two buttons unless
        // its owner turns one off.
        EXPECT_TRUE(screen->showRemoveButton());
        EXPECT_TRUE(screen->showCancelButton());
    }
}

// The makers write to local counters, and the registry keeps the later maker after the test.
// Records of this class must therefore not be looked up in another test, where those counters no
// longer exist.
TEST_F(DetailScreenTest, ALaterRegistrationReplacesTheEarlierOne)
{
    int firstMade = 0, secondMade = 0;
    const QString name = QStringLiteral("ReregisteredJob");
    JobInfoScreen::registerInfoViewController(
        [&](const KRPrintJobHistoryJobPtr &job) -> JobInfoScreen::Ptr {
            ++firstMade;
            return std::make_shared<KRPrintQueueJobHistoryInfoViewController>(job);
        },
        name);
    JobInfoScreen::registerInfoViewController(
        [&](const KRPrintJobHistoryJobPtr &job) -> JobInfoScreen::Ptr {
            ++secondMade;
            return std::make_shared<KRPrintQueueJobHistoryInfoViewController>(job);
        },
        name);
    EXPECT_NE(JobInfoScreen::screenForJob(std::make_shared<ReregisteredJob>(QStringLiteral("s-1"))), nullptr);
    // Zero shows that the first maker was replaced, not kept as a fallback or called before the
    // second.
    EXPECT_EQ(firstMade, 0);
    EXPECT_EQ(secondMade, 1);
    // An empty maker leaves the registration alone.
    JobInfoScreen::registerInfoViewController(JobInfoScreen::Maker(), name);
    // The second maker has to answer again, taking its count from 1 to 2. A cleared registration
    // would give no screen here.
    EXPECT_NE(JobInfoScreen::screenForJob(std::make_shared<ReregisteredJob>(QStringLiteral("s-2"))), nullptr);
    EXPECT_EQ(secondMade, 2);
}

// Walks one screen through both answers, No first, so that the Yes part also shows that a refused
// confirmation can be opened again.
TEST_F(DetailScreenTest, CancelConfirmationNoPerformsNothingYesDisablesCancelAndAsksOnce)
{
    auto screen = open(rasterRecord());
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->cancelButton(), nullptr);

    screen->cancelButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts.back().title, text("cCancelPrintJob"));
    EXPECT_EQ(interface.alerts.back().message, text("cCancelPrintJobMessage"));
    EXPECT_EQ(visibleAlertButtons(), QStringList({ text("cNo"), text("cYes") }));
    // Button indexes follow the order just checked: 0 is No and 1 is Yes.
    ASSERT_TRUE(interface.tapAlertButton(0));
    EXPECT_TRUE(screen->cancelButton()->isEnabled());
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_EQ(screen->alertView(), nullptr);

    // Calling cancel() directly opens the same confirmation as the tap on the button did.
    screen->cancel();
    ASSERT_TRUE(interface.tapAlertButton(1));
    // The button goes dead once the request is made, so the user cannot send a second one while
    // the job is still ending.
    EXPECT_FALSE(screen->cancelButton()->isEnabled());
    EXPECT_EQ(delegate.calls, QStringList({ "cancel raster-1" }));
    // The pending action is cleared after it has run, so it cannot be taken for the action of a
    // later alert.
    EXPECT_EQ(screen->alertAction(), nullptr);
    EXPECT_EQ(interface.visibleAlert(), nullptr);
}

// Going to the background closes the alert with no button chosen, and here that counts as No. The
// warning alert treats the same event the other way, as a request to cancel.
TEST_F(DetailScreenTest, ConfirmationClosedByTheBackgroundPerformsNothing)
{
    auto screen = open(rasterRecord());
    screen->cancel();
    ASSERT_NE(screen->alertView(), nullptr);
    screen->alertView()->applicationDidEnterBackground();
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    EXPECT_EQ(screen->alertView(), nullptr);
    EXPECT_TRUE(screen->cancelButton()->isEnabled());
    EXPECT_TRUE(delegate.calls.isEmpty());
}

// The open question is about a job that can no longer be cancelled. The update closes the alert
// without running its action and drops the cancel button, while removal stays possible.
TEST_F(DetailScreenTest, JobCompletingUnderTheCancelConfirmationClosesItAndKeepsRemoveAlone)
{
    auto record = rasterRecord();
    auto screen = open(record);
    ASSERT_NE(screen->cancelButton(), nullptr);
    screen->cancel();
    ASSERT_NE(interface.visibleAlert(), nullptr);

    completeOnNextBrowse();
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    EXPECT_EQ(screen->alertView(), nullptr);
    EXPECT_EQ(screen->cancelButton(), nullptr);
    EXPECT_TRUE(delegate.calls.isEmpty());
    ASSERT_NE(screen->removeButton(), nullptr);
    EXPECT_TRUE(screen->removeButton()->isEnabled());
    // One button: the holder is 81 high and the remove button sits 26 above its bottom.
    EXPECT_EQ(screen->buttonsHolder()->frame().height(), 81);
    // The top is 81 - 26 - 45 = 10, so the button covers 10 to 55 in the holder. Its width of 300
    // leaves 10 free on each side.
    EXPECT_EQ(screen->removeButton()->frame(), QRectF(10, 81 - 26 - 45, 320 - 20, 45));
}

TEST_F(DetailScreenTest, ConfirmedRemovalReportsDisablesAndAsksTheDelegate)
{
    auto screen = open(rasterRecord());
    screen->removeButton()->sendActionsForControlEvents(platform::ui::Control::TouchUpInside);
    // Opening the confirmation reports its screen alone. The event and the success line must wait
    // for the answer.
    EXPECT_EQ(analytics.lines(), QStringList({ "screen /job-queue/remove-notification" }));
    ASSERT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.alerts.back().title, text("cRemoveNotification"));
    EXPECT_EQ(interface.alerts.back().message, text("cRemoveNotificationMessage"));
    EXPECT_EQ(visibleAlertButtons(), QStringList({ text("cCancel"), text("cRemove") }));

    ASSERT_TRUE(interface.tapAlertButton(1));
    EXPECT_FALSE(screen->removeButton()->isEnabled());
    EXPECT_EQ(delegate.calls, QStringList({ "remove raster-1" }));
    // lines() holds all that was reported since the start of the test, so the first line appears
    // again ahead of the two that the confirmed removal adds.
    EXPECT_EQ(analytics.lines(),
        QStringList({ "screen /job-queue/remove-notification", "event Job Queue/Remove/Remove Notification/0",
            "screen /job-queue/remove-notification/success" }));
}

TEST_F(DetailScreenTest, ButtonsAreLaidOutByIdiomAndCount)
{
    struct Case
    {
        const char *name;
        bool tablet, remove, cancel;
        // On the phone the buttons are stacked. One needs 10 + 45 + 26 = 81, and a second adds a
        // gap of 12 and another 45, which gives 138. Remove is on top at 138 - 26 - 45 - 12 - 45 =
        // 10 and cancel is below it at 67.
        qreal holderHeight;
        // On the tablet the buttons share a row. The width is (768 - 52) / 2 = 358, where 52 is 17
        // at each edge and 18 between. Remove covers 17 to 375 and cancel 393 to 751. A single
        // button keeps its width and is centred at (768 - 358) / 2 = 205.
        QRectF removeFrame, cancelFrame; // in the holder; empty when absent
    };
    // A 320 x 568 phone screen and a 768 x 1024 tablet screen.
    const Case cases[] = {
        { "phone, both", false, true, true, 138, QRectF(10, 138 - 26 - 45 - 12 - 45, 300, 45),
            QRectF(10, 138 - 26 - 45, 300, 45) },
        { "phone, cancel alone", false, false, true, 81, QRectF(), QRectF(10, 81 - 26 - 45, 300, 45) },
        { "phone, none", false, false, false, 0, QRectF(), QRectF() },
        { "tablet, both", true, true, true, 68, QRectF(17, 10, (768 - 52) / 2.0, 41),
            QRectF(768 - 17 - (768 - 52) / 2.0, 10, (768 - 52) / 2.0, 41) },
        { "tablet, remove alone", true, true, false, 68, QRectF((768 - (768 - 52) / 2.0) / 2, 10, (768 - 52) / 2.0, 41),
            QRectF() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Idiom and screen size are set before the screen is made, because its layout depends on
        // both.
        platform::Device::current().setUserInterfaceIdiom(
            c.tablet ? platform::Device::UserInterfaceIdiom::Pad : platform::Device::UserInterfaceIdiom::Phone);
        platform::Device::current().setMainScreen(c.tablet ? QSizeF(768, 1024) : QSizeF(320, 568), 2);
        auto record = rasterRecord();
        // The factory is called directly because the show flags have to be set before view()
        // builds the buttons. A screen from open() already has them.
        auto screen
            = std::dynamic_pointer_cast<KRPrintQueueJobHistoryInfoViewController>(JobInfoScreen::screenForJob(record));
        ASSERT_NE(screen, nullptr);
        screen->setShowRemoveButton(c.remove);
        screen->setShowCancelButton(c.cancel);
        screen->view();
        screen->viewWillAppear(false);
        const QRectF bounds = screen->view()->bounds();
        EXPECT_EQ(screen->buttonsHolder()->frame(),
            QRectF(0, bounds.height() - c.holderHeight, bounds.width(), c.holderHeight));
        // The table takes the height that the holder leaves. With no buttons the holder is 0 high
        // and the table fills the view.
        EXPECT_EQ(screen->tableView()->frame().height(), bounds.height() - c.holderHeight);
        // An absent button is compared as an empty rectangle, which is how the table of cases
        // writes it.
        EXPECT_EQ(screen->removeButton() ? screen->removeButton()->frame() : QRectF(), c.removeFrame);
        EXPECT_EQ(screen->cancelButton() ? screen->cancelButton()->frame() : QRectF(), c.cancelFrame);
        // Only tablets have a Done button.
        const auto done = screen->navigationItem()->rightBarButtonItem();
        EXPECT_EQ(done != nullptr, c.tablet);
        if (done) {
            EXPECT_EQ(done->title(), text("cDone"));
        }
    }
}

TEST_F(DetailScreenTest, StatusHeaderShowsTheStateIconTextsAndOnlyWebLinks)
{
    // The state code alone picks the icon: 4 is the good state, 0, 7 and 8 are errors, and 1, 2, 5
    // and 6 are warnings.
    const struct
    {
        quint64 code;
        const char *image;
    } icons[] = { { 0, "job_error_icon" }, { 7, "job_error_icon" }, { 8, "job_error_icon" }, { 4, "job_ok_icon" },
        { 1, "job_warn_icon" }, { 2, "job_warn_icon" }, { 5, "job_warn_icon" }, { 6, "job_warn_icon" } };
    for (const auto &icon : icons)
        EXPECT_EQ(KRJobStatusSection::statusImageNameForStateCode(icon.code), QLatin1String(icon.image)) << icon.code;

    auto record = std::make_shared<StatusTextsJob>(QStringLiteral("s-1"));
    // With no texts set the record gets no section at all, so the screen does not show an empty
    // header.
    EXPECT_EQ(KRJobStatusSection::sectionWithPrintJobHistoryJob(record), nullptr);

    // Only a detailed text: no status label, the text starts 10 from the top.
    record->detailed = QStringLiteral("Waiting for the printer");
    record->linkText = QStringLiteral("Details");
    auto section = KRJobStatusSection::sectionWithPrintJobHistoryJob(record);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->headerView(), nullptr);
    EXPECT_EQ(section->statusLabel(), nullptr);
    ASSERT_NE(section->detailedStatusLabel(), nullptr);
    EXPECT_EQ(section->detailedStatusLabel()->frame().top(), 10);
    EXPECT_EQ(section->linkLabel(), nullptr) << "a link text without a URL";
    // The header ends 8 below its last label, so its height follows from how far the text reaches.
    EXPECT_EQ(section->headerView()->frame().height(), section->detailedStatusLabel()->frame().bottom() + 8);

    // A server-given link opens only when it is a web address.
    const struct
    {
        // The last address has a web scheme but no host and must be refused too, so a check of the
        // scheme alone is not enough.
        const char *url;
        bool shown;
    } links[] = { { "https://print.example/jobs/1", true }, { "http://print.example/jobs/1", true },
        { "javascript:alert(1)", false }, { "file:///etc/passwd", false }, { "tel:+100", false },
        { "mailto:help@print.example", false }, { "https://", false } };
    for (const auto &link : links) {
        SCOPED_TRACE(link.url);
        record->linkURL = QUrl(QString::fromLatin1(link.url));
        auto withLink = KRJobStatusSection::sectionWithPrintJobHistoryJob(record);
        // The result is not used. The call is made to have the header and its labels built before
        // linkLabel() is read.
        withLink->headerView();
        ASSERT_EQ(withLink->linkLabel() != nullptr, link.shown);
        if (!link.shown)
            continue;
        // Emptied for each link, so that the count of 1 below belongs to this link and not to an
        // earlier one.
        interface.openedUrls.clear();
        withLink->linkLabel()->onClick();
        ASSERT_EQ(interface.openedUrls.size(), 1u);
        EXPECT_EQ(interface.openedUrls.front(), record->linkURL);
    }
}

TEST_F(DetailScreenTest, StatusLabelAloneIsCentredOnTheIcon)
{
    auto record = std::make_shared<StatusTextsJob>(QStringLiteral("s-1"));
    record->status = QStringLiteral("Printed");
    record->code = 4;
    auto section = KRJobStatusSection::sectionWithPrintJobHistoryJob(record);
    section->headerView();
    // No table lays the header out here, so the test gives the width itself before it reads
    // frames.
    section->layoutViewsForWidth(320);
    ASSERT_NE(section->statusLabel(), nullptr);
    EXPECT_EQ(section->detailedStatusLabel(), nullptr);
    const QRectF image = section->statusImageView()->frame();
    const QRectF label = section->statusLabel()->frame();
    EXPECT_EQ(image.top(), 10);
    EXPECT_EQ(label.left(), image.right() + 10);
    // Half a point is allowed because centring an odd height on an even one cannot land on whole
    // points.
    EXPECT_LE(std::abs(label.center().y() - image.center().y()), 0.5);
}

// Starts each test with a queue screen already open on a raster record, so that changes to the
// record reach a screen on view.
struct QueueScreenTest : DetailScreenTest
{
    std::shared_ptr<KRTRAKPrintJobHistoryJob> record = rasterRecord();
    std::shared_ptr<KRPrintQueueJobHistoryInfoViewController> screen;

    void SetUp() override
    {
        // The base goes first, as open() works with what it sets up. If the screen cannot be made,
        // the fatal check below keeps the test body from running with a null pointer.
        DetailScreenTest::SetUp();
        screen = open<KRPrintQueueJobHistoryInfoViewController>(record);
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        // The screen is let go before the base takes down the surroundings it was opened in.
        screen.reset();
        DetailScreenTest::TearDown();
    }
    // The warning is set on the record, not on the screen. The screen follows the record and
    // reacts within this call, so callers can check the alert on the next line.
    void warn(const QVariantMap &state) { record->setWarningState(state); }
    // Lists the sections in table order. A section whose title is null appears under its class
    // name, as the status section does, while an empty title that is not null would appear as an
    // empty string.
    QStringList sectionTitles() const
    {
        QStringList titles;
        for (const auto &section : screen->sections())
            titles << (section->title().isNull() ? QString::fromLatin1(section->metaObject()->className())
                                                 : section->title());
        return titles;
    }
};

// Type 1 offers to print anyway and type 3 asks the delegate to restart the job. The other values
// tried, and a missing type, offer a retry that resolves the warning on the job itself.
TEST_F(QueueScreenTest, WarningActionsFollowTheWarningType)
{
    struct Case
    {
        const char *name;
        // An invalid value leaves the key out of the state altogether, which is a different case
        // from type 0.
        QVariant type; // invalid: no type
        const char *action;
        int resolved;
        QStringList calls;
    };
    const Case cases[] = {
        { "type 1", 1, "cPrintAnyway", 1, {} },
        { "type 4", 4, "cRetry", 1, {} },
        { "type 0", 0, "cRetry", 1, {} },
        { "no type", QVariant(), "cRetry", 1, {} },
        { "type 3", 3, "cRetry", 0, { "restart raster-1" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        delegate.calls.clear();
        // The cases share one job and one delegate, so both records of what happened are emptied
        // before each.
        printJob->warningsResolved = 0;
        QVariantMap state { { "warningTitle", "Paper Tray Empty" }, { "warningMessage", "Load paper." } };
        if (c.type.isValid())
            state.insert(QStringLiteral("warningType"), c.type);
        warn(state);
        ASSERT_NE(screen->warningAlertView(), nullptr);
        EXPECT_EQ(interface.alerts.back().title, QStringLiteral("Paper Tray Empty"));
        EXPECT_EQ(interface.alerts.back().message, QStringLiteral("Load paper."));
        EXPECT_EQ(visibleAlertButtons(), QStringList({ text("cCancel"), text(c.action) }));
        ASSERT_TRUE(interface.tapAlertButton(1));
        EXPECT_EQ(printJob->warningsResolved, c.resolved);
        EXPECT_EQ(delegate.calls, c.calls);
        EXPECT_EQ(screen->warningAlertView(), nullptr);
        EXPECT_EQ(screen->warningAction(), nullptr);
        EXPECT_TRUE(screen->cancelButton()->isEnabled());
        // Goes back to no warning, so that the next case raises a new one instead of changing one
        // that still stands.
        record->setWarningState(std::nullopt);
    }
}

// The plain base delegate does nothing with a restart request. The screen must not resolve the
// warning in its place, and the job must stay cancellable.
TEST_F(QueueScreenTest, RetryWithADelegateThatCannotRestartDoesNothing)
{
    KRPrintJobHistoryInfoViewControllerDelegate silent;
    screen->setDelegate(&silent);
    warn({ { "warningType", 3 } });
    ASSERT_TRUE(interface.tapAlertButton(1));
    EXPECT_EQ(printJob->warningsResolved, 0);
    EXPECT_TRUE(screen->cancelButton()->isEnabled());
}

TEST_F(QueueScreenTest, CancelOnAWarningOrItsBackgroundDismissalAsksToCancel)
{
    for (bool background : { false, true }) {
        SCOPED_TRACE(background ? "background" : "cCancel");
        delegate.calls.clear();
        // The first pass leaves the cancel button disabled, so the screen is brought up to date
        // before the second warning.
        screen->update();
        warn({ { "warningType", 1 } });
        ASSERT_NE(screen->warningAlertView(), nullptr);
        if (background)
            screen->warningAlertView()->applicationDidEnterBackground();
        else
            ASSERT_TRUE(interface.tapAlertButton(0));
        // The request goes straight to the delegate. There is no second question, unlike cancel(),
        // because the user has already answered an alert.
        EXPECT_EQ(delegate.calls, QStringList({ "cancel raster-1" }));
        EXPECT_FALSE(screen->cancelButton()->isEnabled());
        EXPECT_EQ(printJob->warningsResolved, 0);
        record->setWarningState(std::nullopt);
    }
}

TEST_F(QueueScreenTest, WarningClearedUnderItsAlertClosesItWithoutAction)
{
    warn({ { "warningTitle", "First" }, { "warningType", 1 } });
    ASSERT_NE(interface.visibleAlert(), nullptr);
    // A change of warning keeps the alert of the first one.
    warn({ { "warningTitle", "Second" }, { "warningType", 3 } });
    EXPECT_EQ(interface.alerts.size(), 1u);
    EXPECT_EQ(interface.visibleAlert()->title(), QStringLiteral("First"));
    // The second warning is of type 3, whose action is a restart. The stored action must still be
    // that of type 1, so that the button does what the visible alert offers.
    EXPECT_EQ(screen->warningAction(), &KRPrintQueueJobHistoryInfoViewController::continuePrinting);

    // Clearing the warning closes the alert as if nothing had been chosen: the job is neither
    // resumed nor cancelled.
    record->setWarningState(std::nullopt);
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    EXPECT_EQ(screen->warningAlertView(), nullptr);
    EXPECT_EQ(printJob->warningsResolved, 0);
    EXPECT_TRUE(delegate.calls.isEmpty());
    EXPECT_TRUE(screen->cancelButton()->isEnabled());
}

// A screen off view must not raise alerts over whatever has replaced it, so it stops observing
// when it disappears. It reads the record's standing warning when it returns, so a change made
// meanwhile is not lost.
TEST_F(QueueScreenTest, WarningsAreFollowedOnlyWhileOnView)
{
    EXPECT_TRUE(screen->isObservingWarningState());
    screen->viewWillDisappear(false);
    screen->viewDidDisappear(false);
    EXPECT_FALSE(screen->isObservingWarningState());
    warn({ { "warningType", 1 } });
    EXPECT_EQ(interface.visibleAlert(), nullptr);
    // On view again, the warning standing then is shown.
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    EXPECT_NE(screen->warningAlertView(), nullptr);
}

TEST_F(QueueScreenTest, SectionsFollowTheProgressMessageAndThePrinter)
{
    const QString status = record->statusMessage();
    // The expected lists below begin with the status section, which needs a text to show, so the
    // test stops here if the record has none.
    ASSERT_FALSE(status.isEmpty());
    const QStringList withProgress { "KRJobStatusSection", text("cMessage"), text("cWhere") };
    EXPECT_EQ(sectionTitles(), withProgress);
    ASSERT_NE(screen->progressSection(), nullptr);

    // Held back in the queue, the job has no message of its own any more.
    printJob->processing = false;
    // The flags change before the message does, so the job is already pending when the change of
    // message reaches the screen.
    printJob->pending = true;
    record->setPrintProgressMessage(QString());
    EXPECT_EQ(screen->progressSection(), nullptr);
    EXPECT_EQ(sectionTitles(), QStringList({ "KRJobStatusSection", text("cWhere") }));

    record->setPrintProgressMessage(QStringLiteral("Printing page 2"));
    ASSERT_NE(screen->progressSection(), nullptr);
    EXPECT_EQ(sectionTitles(), withProgress);
    // A later message goes to the same section.
    const auto progress = screen->progressSection();
    record->setPrintProgressMessage(QStringLiteral("Printing page 3"));
    // The pointers are compared: a new text must update the section in place, not replace it.
    EXPECT_EQ(screen->progressSection(), progress);

    // The printer row names the service and shows its availability.
    auto printerSection = screen->sections().last();
    auto *cell = printerSection->cellForRowIndex(0, screen->tableView());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("Office Printer"));
    EXPECT_EQ(cell->detailTextLabel()->text(), QStringLiteral("Model X"));
    // Status, message and printer make three, so the table agrees with the screen's own list.
    EXPECT_EQ(screen->tableView()->numberOfSections(), 3);
}

TEST_F(QueueScreenTest, PrinterAvailabilityOfTheJobsPrinterUpdatesItsRow)
{
    // Fetches the last section and its cell anew at each call, since an update may replace them,
    // and an old cell would show the old image.
    auto printerRow = [this] {
        return screen->sections().last()->cellForRowIndex(0, screen->tableView())->imageView()->image().image;
    };
    EXPECT_EQ(printerRow(), GBResources::greenBubbleImage());

    // Another printer's change is not the job's.
    const auto otherPrinter = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, QStringLiteral("OTHER-1")));
    screen->printersManagerPrinterAvailabilityDidChange(&GBPrintersManager::defaultManager(), otherPrinter, 0);
    EXPECT_EQ(record->printer(), printer);

    // The same printer as the manager now has it, gone off the network.
    auto offline = std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, QStringLiteral("DETAIL-1"));
    offline->available = false;
    const auto samePrinter = GBPrinter::printerWithPrintService(offline);
    // The rest of the test depends on this: the two printers are different objects but count as
    // equal, as their services share an identifier.
    ASSERT_TRUE(samePrinter->isEqual(*printer));
    screen->printersManagerPrinterAvailabilityDidChange(&GBPrintersManager::defaultManager(), samePrinter, 0);
    // The record takes over the manager's object, not just its state, and the row then shows the
    // new printer as unavailable.
    EXPECT_EQ(record->printer(), samePrinter);
    EXPECT_EQ(printerRow(), GBResources::redBubbleImage());
}

// Comparing shared pointers compares objects, so the checks can tell a record from an equal one
// made for the same job.
TEST_F(QueueScreenTest, HistoryEventsOfOtherRecordsAreIgnored)
{
    auto other = std::make_shared<KRTRAKPrintJobHistoryJob>(
        std::make_shared<KRPrintJobQueueItem>(std::make_shared<FlagPrintJob>(QStringLiteral("raster-2")), printer));
    finder->report(other);
    finder->reportUpdate(other);
    EXPECT_EQ(screen->job(), record);
    // An equal record object of the same job is taken over.
    auto again = rasterRecord();
    // The screen has to follow the newer object, since later changes may arrive on that one and
    // not on the record it was opened with.
    screen->printJobHistoryManagerDidAddJob(history, again);
    EXPECT_EQ(screen->job(), again);
}

// A job of several photos lists their names from what it was made from: no photo is decoded on the
// interface thread for the screen.
TEST_F(QueueScreenTest, FileNamesComeFromTheContentsWithoutMakingTheDocuments)
{
    for (const char *name : { "beach.jpg", "hill.jpg" }) {
        auto photo = std::make_shared<GBPrintableContent>();
        photo->setContentTitle(QString::fromLatin1(name));
        printJob->contents << photo;
    }
    // Adding to the job's contents tells nobody, so the screen is asked to build its sections
    // again.
    screen->update();
    // A borrowed pointer: the screen's list owns the section, so nothing that rebuilds the
    // sections may come between the search and the last use.
    KRFilesListSection *files = nullptr;
    for (const auto &section : screen->sections())
        if (auto *found = qobject_cast<KRFilesListSection *>(section.get()))
            files = found;
    ASSERT_NE(files, nullptr);
    QStringList rows;
    for (auto *cell : files->cells())
        rows << cell->textLabel()->text();
    EXPECT_EQ(rows, QStringList({ "beach.jpg", "hill.jpg" }));
    // The job counts the documents it makes. Zero shows that the names were read from the content
    // titles alone.
    EXPECT_EQ(printJob->documentsMade, 0);
}

} // namespace jobdetailtest
