/*
 * Exercises the print progress controller by feeding it job states and processor events, then
 * comparing what it shows, reports to analytics and tells its delegate. Many tests call the
 * controller's processor callbacks directly with a hand-made state map; those about retries and a
 * rediscovered printer run a request through the queue and let the printer report the job. The
 * recording subclass and the delegate recorder keep ordered lists of strings, so a test checks
 * both what happened and in which order. Time moves only when a test advances the manual clock.
 * The active flag, the printer kind hook and the fake service's jobs are reset after each test.
 */
#include "PrintProgressTestSupport.h"

#include "GBPrintJobState.h"
#include "GBPrinterKinds.h"
#include "GBPrintersManager.h"

#include "RecordingAnalytics.h"
#include "TestSupport.h"

#include "platform/FileManager.h"
#include "platform/Scheduler.h"

#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace printprogresstest;

namespace {

// With no title argument the QString is null and the title key is left out altogether, which is
// how a test reaches the controller's default title. An empty but non-null title would still be
// inserted.
QVariantMap warningState(int type, const QString &message, const QString &title = {})
{
    QVariantMap state { { GBPrintJobState::WarningMessageKey, message }, { GBPrintJobState::WarningTypeKey, type } };
    if (!title.isNull())
        state.insert(GBPrintJobState::WarningTitleKey, title);
    return state;
}

// The state is completed in both forms. The cancelled flag is separate from the error, so a test
// can build a job that was cancelled and also carries an error, and check which of the two wins.
QVariantMap failedState(const QString &domain, qint64 code, bool cancelled = false)
{
    return { { GBPrintJobState::IsCompletedKey, true }, { GBPrintJobState::IsCancelledKey, cancelled },
        { GBPrintJobState::ErrorInfoKey, QVariant::fromValue(std::make_shared<platform::Error>(domain, code)) } };
}

// Members are destroyed in reverse order of declaration, so the delegate, print info and printer
// go before the clock, the recording analytics and the scoped queue. Keep the scoped helpers first
// when adding members.
struct PrintProgressControllerTest : ::testing::Test
{
    ScopedQueue scoped;
    ScopedLoader loader;
    testsupport::ScopedRecordingAnalytics analytics;
    platform::ScopedManualScheduler clock;
    // Kept as its own member beside the printer built on it, because tests switch its printing
    // mode and the teardown has to empty it.
    std::shared_ptr<ProgressPrintService> service
        = std::make_shared<ProgressPrintService>(QStringLiteral("PROGRESS-1"));
    GBPrinter::Ptr printer = GBPrinter::printerWithPrintService(service);
    GBPrintInfo::Ptr info = std::make_shared<GBPrintInfo>();
    ProgressDelegateRecorder delegate;

    void SetUp() override { info->setPrinter(printer); }
    // The active flag and the hook are static state that outlives the fixture. Left set, they
    // would leak into the next test, for example into the check that a newly built controller is
    // not yet active.
    void TearDown() override
    {
        KRPrintProgressController::setIsActive(false);
        GBPrinterKinds::hooks().isMSVPrinter = nullptr;
        // The fake jobs never end, so the service would keep them, and through their print info
        // the printer that holds the service.
        service->removeAllJobs();
    }

    // The delegate is attached before presenting, so nothing the controller tells it from then on
    // is missed. The controller is handed the address of a fixture member, not a share in it. By
    // default the request holds one document, which the tests below see as a PDF called Report.
    std::shared_ptr<RecordingProgressController> make(
        QList<KRDocumentInfoBindingPtr> documents = { std::make_shared<Document>() })
    {
        auto made = std::make_shared<RecordingProgressController>(documents, info);
        made->setDelegate(&delegate);
        made->presentAnimated(false);
        return made;
    }
    // Keeps just the screen reports, in order, and cuts the seven characters of the prefix:
    // "screen /printing/error-wifi-print" becomes "/printing/error-wifi-print". Other recorded
    // analytics lines are dropped, so they cannot upset a comparison.
    QStringList screens() const
    {
        QStringList found;
        for (const QString &line : analytics.lines())
            if (line.startsWith(QLatin1String("screen ")))
                found << line.mid(7);
        return found;
    }
};

} // namespace

TEST_F(PrintProgressControllerTest, TitleComesFromTheDocumentsAndPresentingMarksActive)
{
    struct Case
    {
        QList<KRDocumentInfoBindingPtr> documents;
        QString title;
    };
    auto untitled = std::make_shared<Document>();
    // With its name gone, a single document falls back to the one-photo text, even though this one
    // is not made as a photo.
    untitled->name.clear();
    // One named document gives its own name. Otherwise the count decides, and a single non-photo
    // in the list is enough to turn "photos" into "documents": two photos give the photo text with
    // 2, a photo and a report give the document text with 2. An empty list counts as zero photos.
    const QList<Case> cases {
        { { std::make_shared<Document>() }, QStringLiteral("Report") },
        { { untitled }, text("cOnePhoto") },
        { {}, text("cNumberPhotos").arg(0) },
        { { Document::photo(), Document::photo() }, text("cNumberPhotos").arg(2) },
        { { Document::photo(), std::make_shared<Document>() }, text("cNumberDocuments").arg(2) },
    };
    for (const Case &c : cases) {
        const auto controller = std::make_shared<RecordingProgressController>(c.documents, info);
        EXPECT_EQ(controller->title(), c.title);
    }
    // The controllers built in the loop above were never presented, so construction alone must not
    // set the flag.
    EXPECT_FALSE(KRPrintProgressController::isActive());
    const auto controller = make();
    EXPECT_TRUE(KRPrintProgressController::isActive());
    EXPECT_EQ(controller->printJobProcessor()->delegate(), controller.get());
    controller->dismissAnimated(false);
    EXPECT_FALSE(KRPrintProgressController::isActive());
}

// Each case hands one completed state to a fresh controller. Cancellation is looked at before the
// error, so a cancelled job with an error shows the cancel and reports no error screen, while a
// plain success shows nothing at this stage.
TEST_F(PrintProgressControllerTest, FinalJobStatesShowCancelOrTheMatchingError)
{
    struct Case
    {
        const char *name;
        QVariantMap state;
        QStringList shown;
        QStringList screens;
    };
    const QString oops = text("cOops");
    const QString retry = text("cRetry");
    const QString couldNot
        = QStringLiteral("/printing/error-could-not-complete-job?filetype=pdf&renderfail=N&mmtype=application/pdf");
    // The two failures differ just in domain and code. That pair selects the message, and the
    // offline printer adds a third screen after the two that both failures report.
    const QList<Case> cases {
        { "cancelled with an error", failedState(platform::Error::POSIXDomain, 32, true), { "cancel" }, {} },
        { "plain cancel", { { GBPrintJobState::IsCompletedKey, true }, { GBPrintJobState::IsCancelledKey, true } },
            { "cancel" }, {} },
        { "success", { { GBPrintJobState::IsCompletedKey, true } }, {}, {} },
        { "printer offline", failedState(platform::Error::POSIXDomain, 32),
            { QStringLiteral("error %1/%2/%3").arg(oops, text("cPrintJobErrorPrinterOffline"), retry) },
            { couldNot, QStringLiteral("/printing/error-wifi-print"),
                QStringLiteral("/printing/error-printer-offline") } },
        { "other error", failedState(QStringLiteral("NSURLUnknownDomain"), 0),
            { QStringLiteral("error %1/%2/%3").arg(oops, text("cWeCouldntCompleteJob"), retry) },
            { couldNot, QStringLiteral("/printing/error-wifi-print") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by all cases of the loop, so screens left from the case before
        // would otherwise be counted again.
        analytics->clear();
        const auto controller = make();
        // Turned on by hand, since no request was started here. Without it the later check that an
        // error ends processing would hold trivially.
        controller->printJobProcessor()->setProcessing(true);
        controller->printJobProcessorDidUpdateState(controller->printJobProcessor().get(), c.state);
        EXPECT_EQ(controller->visible(), c.shown);
        EXPECT_EQ(screens(), c.screens);
        EXPECT_TRUE(controller->isPrintingCompleted());
        EXPECT_EQ(controller->printingIsCanceled(), c.shown == QStringList { "cancel" });
        // An error that ends the job ends processing.
        if (!c.screens.isEmpty()) {
            EXPECT_FALSE(controller->printJobProcessor()->processing());
        }
    }
}

// The warning type picks the label of the action button and what resolving does. Type 3 takes the
// error path, whose entry has no cancel button, and type 1 is the one type here whose resolution
// lets the job go on despite differing settings.
TEST_F(PrintProgressControllerTest, WarningsOfEachTypeGetTheirActionAndResolveAccordingly)
{
    struct Case
    {
        int type;
        const char *action;
        bool asError;
        bool ignoresMismatch;
    };
    const QList<Case> cases {
        { 1, "cPrintAnyway", false, true },
        { 2, "cRetry", false, false },
        { 3, "cRetry", true, false },
        { 4, "cContinue", false, false },
        { 7, "cRetry", false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const auto controller = make();
        controller->printJobProcessor()->setProcessing(true);
        controller->printJobProcessorDidUpdateState(controller->printJobProcessor().get(),
            warningState(c.type, QStringLiteral("Paper jam"), QStringLiteral("Printer")));
        const QString expected = c.asError
            ? QStringLiteral("error Printer/Paper jam/%1").arg(text(c.action))
            : QStringLiteral("warning Printer/Paper jam/%1/%2").arg(text(c.action), text("cCancel"));
        EXPECT_EQ(controller->visible(), QStringList { expected });
        // A warning of type 3 is an error: it keeps no warning and the request waits for the user.
        EXPECT_EQ(controller->warningInfo() == nullptr, c.asError);
        if (c.asError) {
            EXPECT_TRUE(controller->printJobProcessor()->processing());
        }
        // Called for type 3 as well, where no warning is kept: resolving must then leave the
        // mismatch setting off.
        controller->didResolveWarning();
        EXPECT_EQ(controller->printJobProcessor()->shouldIgnoreSettingsMismatch(), c.ignoresMismatch);
    }
}

TEST_F(PrintProgressControllerTest, ARepeatedWarningReportsNothingAndProgressClearsIt)
{
    const auto controller = make();
    auto *processor = controller->printJobProcessor().get();
    const QString defaultTitle = text("cWeFoundAnErrorTitle");
    controller->printJobProcessorDidUpdateState(processor, warningState(2, QStringLiteral("Out of paper")));
    // The same type, message and missing title as the call before, so neither a second entry on
    // screen nor a second analytics report may follow.
    controller->printJobProcessorDidUpdateState(processor, warningState(2, QStringLiteral("Out of paper")));
    EXPECT_EQ(controller->visible(),
        QStringList {
            QStringLiteral("warning %1/Out of paper/%2/%3").arg(defaultTitle, text("cRetry"), text("cCancel")) });
    // Only the first of the two reported the default-title screen.
    EXPECT_EQ(screens(),
        QStringList { "/printing/error-take-look-printer?filetype=pdf&renderfail=N&mmtype=application/pdf" });

    // A new message under the same title replaces the warning.
    controller->printJobProcessorDidUpdateState(processor, warningState(2, QStringLiteral("Cover open")));
    // The recorder keeps the earlier entry, so a size of 2 means that exactly one more warning was
    // shown.
    EXPECT_EQ(controller->visible().size(), 2);
    EXPECT_EQ(controller->warningInfo()->message(), QStringLiteral("Cover open"));

    // Progress again removes warning and error from the screen.
    controller->shown.clear();
    controller->printJobProcessorDidUpdateState(processor, { { GBPrintJobState::ProgressLevelKey, 40 } });
    EXPECT_EQ(controller->shown, QStringList({ "hide warning", "hide error" }));
    EXPECT_EQ(controller->warningInfo(), nullptr);
}

// Checks the query built for analytics URLs: file type, rendering failure, MIME type and a size
// class, where parts that cannot be told are left out. The rendering flag is present in every
// case.
TEST_F(PrintProgressControllerTest, AnalyticsQueryDescribesTheDocument)
{
    const QString folder = testsupport::freshFolder(QStringLiteral("print-progress-sizes"));
    // Resizing gives the file its exact length without writing the content, so the 25 MiB case
    // stays cheap. The size is also the file name, which keeps the files of different cases apart.
    const auto sizedFile = [&](qint64 size) {
        const QString path = folder + QStringLiteral("/%1.bin").arg(size);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        return KRFile::fileWithPath(path);
    };
    struct Case
    {
        const char *name;
        // A function rather than a ready list, so each case builds its documents, and any file on
        // disk, when its turn comes.
        std::function<QList<KRDocumentInfoBindingPtr>()> documents;
        bool renderingDidFail;
        QString query;
        bool separately = false;
    };
    // The size classes include their lower bound. 1048575 bytes is one short of 1024 × 1024 and
    // gives "1", one byte more gives "1-5", and 25 × 1048576 = 26214400 gives "25". Documents
    // without an attached file get no size part.
    const QList<Case> cases {
        { "just below 1 MiB",
            [&] {
                auto d = std::make_shared<Document>();
                d->attachedFile = sizedFile(1048575);
                return QList<KRDocumentInfoBindingPtr> { d };
            },
            false, QStringLiteral("?filetype=pdf&renderfail=N&mmtype=application/pdf&size=1") },
        { "exactly 1 MiB",
            [&] {
                auto d = std::make_shared<Document>();
                d->attachedFile = sizedFile(1048576);
                return QList<KRDocumentInfoBindingPtr> { d };
            },
            false, QStringLiteral("?filetype=pdf&renderfail=N&mmtype=application/pdf&size=1-5") },
        { "exactly 25 MiB",
            [&] {
                auto d = std::make_shared<Document>();
                d->attachedFile = sizedFile(26214400);
                return QList<KRDocumentInfoBindingPtr> { d };
            },
            true, QStringLiteral("?filetype=pdf&renderfail=Y&mmtype=application/pdf&size=25") },
        { "web page",
            [] {
                auto d = std::make_shared<Document>();
                // The extension is left as it was, yet the expected file type is html: being a web
                // page takes precedence over the extension.
                d->web = true;
                d->mime = QStringLiteral("text/html");
                return QList<KRDocumentInfoBindingPtr> { d };
            },
            false, QStringLiteral("?filetype=html&renderfail=N&mmtype=text/html") },
        { "image without extension",
            [] {
                auto d = Document::photo();
                // An image without an extension is reported as png, a fixed fallback that is not
                // derived from the MIME type, which still says image/jpeg.
                d->extension.clear();
                return QList<KRDocumentInfoBindingPtr> { d };
            },
            false, QStringLiteral("?filetype=png&renderfail=N&mmtype=image/jpeg") },
        { "neither extension nor image",
            [] {
                auto d = std::make_shared<Document>();
                d->extension.clear();
                d->mime.clear();
                return QList<KRDocumentInfoBindingPtr> { d };
            },
            false, QStringLiteral("?renderfail=N") },
        { "several printed together",
            [] {
                // When several documents print as one job no single one describes it, so file type
                // and MIME type are dropped.
                return QList<KRDocumentInfoBindingPtr> { std::make_shared<Document>(), std::make_shared<Document>() };
            },
            false, QStringLiteral("?renderfail=N") },
        { "several with a rendering failure",
            [] {
                // Same pair as above, but a rendering failure brings the document details back
                // into the query.
                return QList<KRDocumentInfoBindingPtr> { std::make_shared<Document>(), std::make_shared<Document>() };
            },
            true, QStringLiteral("?filetype=pdf&renderfail=Y&mmtype=application/pdf") },
        { "several printed one by one",
            [] {
                // Printed one by one, the request is described by a single document, here the
                // photo that comes first: jpeg, not pdf.
                return QList<KRDocumentInfoBindingPtr> { Document::photo(), std::make_shared<Document>() };
            },
            false, QStringLiteral("?filetype=jpeg&renderfail=N&mmtype=image/jpeg"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned for every case because the service is shared, and before the controller is made
        // so that its processor works in the right mode from the start.
        service->together = !c.separately;
        const auto controller = make(c.documents());
        EXPECT_EQ(controller->printJobProcessor()->isSingleDocumentPrinting(), c.separately);
        EXPECT_EQ(controller->generateGANURLWithBaseURLString(QStringLiteral("/x"), c.renderingDidFail),
            QStringLiteral("/x") + c.query);
    }
}

// The error comes from the document manager's own domain, and that is what turns the rendering
// flag to Y. Unlike a failed job state, this path reports a single screen and no Wi-Fi one.
TEST_F(PrintProgressControllerTest, ProcessorFailureReportsRenderingFromTheError)
{
    const auto controller = make();
    const auto error = std::make_shared<platform::Error>(KRDocumentManagerBinding::ErrorDomain, -1,
        QVariantMap { { platform::Error::LocalizedDescriptionKey, text("cWeCouldntCompleteJob") } });
    controller->printJobProcessorDidFailWithError(controller->printJobProcessor().get(), error);
    EXPECT_EQ(screens(),
        QStringList { "/printing/error-could-not-complete-job?filetype=pdf&renderfail=Y&mmtype=application/pdf" });
    EXPECT_EQ(controller->visible(),
        QStringList {
            QStringLiteral("error %1/%2/%3").arg(text("cOops"), text("cWeCouldntCompleteJob"), text("cRetry")) });
}

TEST_F(PrintProgressControllerTest, SuccessTextDependsOnPhotosAndPrintLocation)
{
    struct Case
    {
        bool photos;
        bool location;
        const char *key;
    };
    const QList<Case> cases {
        { true, true, "cSuccessNumberPhotoSent" },
        { true, false, "cSuccessNumberPhotoPrinted" },
        { false, true, "cSuccessNumberDocsSent" },
        { false, false, "cSuccessNumberDocsPrinted" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The flag is copied into the lambda, so the global hook holds no reference to the loop's
        // case. Teardown removes the last hook.
        GBPrinterKinds::hooks().isMSVPrinter = [location = c.location](const GBPrinter &) { return location; };
        // Two documents of the same kind, so the success text is filled with the number 2 and the
        // kind alone decides between photo and document wording.
        const QList<KRDocumentInfoBindingPtr> documents { c.photos ? Document::photo() : std::make_shared<Document>(),
            c.photos ? Document::photo() : std::make_shared<Document>() };
        const auto controller = make(documents);
        controller->printJobProcessorDidFinish(controller->printJobProcessor().get(), true);
        EXPECT_EQ(controller->shown, QStringList({ QStringLiteral("status %1 1").arg(text(c.key).arg(2)), "finish" }));
    }
}

// While in the background a warning is kept instead of shown, and it is shown on return if it
// still applies.
TEST_F(PrintProgressControllerTest, AWarningFromTheBackgroundShowsOnceOnReturn)
{
    const auto controller = make();
    auto *processor = controller->printJobProcessor().get();
    controller->inBackground = true;
    controller->printJobProcessorDidUpdateState(
        processor, warningState(4, QStringLiteral("Cover open"), QStringLiteral("T")));
    EXPECT_TRUE(controller->visible().isEmpty());
    controller->inBackground = false;
    controller->printJobProcessorWillBeRestored(processor);
    // The second restore must add nothing, since the first one has already used up the kept
    // warning.
    controller->printJobProcessorWillBeRestored(processor);
    EXPECT_EQ(controller->visible(),
        QStringList { QStringLiteral("warning T/Cover open/%1/%2").arg(text("cContinue"), text("cCancel")) });

    // A warning that a later state took away is not shown on return.
    const auto second = make();
    second->inBackground = true;
    second->printJobProcessorDidUpdateState(second->printJobProcessor().get(), warningState(2, QStringLiteral("Jam")));
    // Progress arriving in the background clears the kept warning, just as it hides a visible one
    // in the foreground.
    second->printJobProcessorDidUpdateState(
        second->printJobProcessor().get(), { { GBPrintJobState::ProgressLevelKey, 10 } });
    second->inBackground = false;
    second->printJobProcessorWillBeRestored(second->printJobProcessor().get());
    EXPECT_TRUE(second->visible().isEmpty());
}

// A type 3 state arriving after a kept type 2 warning takes its place. On return just the error
// appears, and its stored details are emptied once shown, so it cannot appear twice.
TEST_F(PrintProgressControllerTest, AnErrorFromTheBackgroundWinsOverAKeptWarning)
{
    const auto controller = make();
    auto *processor = controller->printJobProcessor().get();
    controller->inBackground = true;
    controller->printJobProcessorDidUpdateState(processor, warningState(2, QStringLiteral("Jam"), QStringLiteral("T")));
    controller->printJobProcessorDidUpdateState(
        processor, warningState(3, QStringLiteral("Lost"), QStringLiteral("Stopped")));
    EXPECT_TRUE(controller->visible().isEmpty());
    EXPECT_EQ(controller->errorInfo().value(QStringLiteral("message")).toString(), QStringLiteral("Lost"));
    controller->inBackground = false;
    controller->printJobProcessorWillBeRestored(processor);
    EXPECT_EQ(controller->visible(), QStringList { QStringLiteral("error Stopped/Lost/%1").arg(text("cRetry")) });
    EXPECT_TRUE(controller->errorInfo().isEmpty());
}

TEST_F(PrintProgressControllerTest, SuspensionEndsWithFailureThreeSecondsAfterReturn)
{
    auto controller = make();
    // After the reset below, the delegate holds the last lasting reference. This sets up the case
    // where the owner releases the controller from inside the finish callback; the weak pointer
    // observes it without keeping it alive.
    delegate.owned = controller;
    auto *processor = controller->printJobProcessor().get();
    const std::weak_ptr<RecordingProgressController> weak = controller;
    controller.reset();
    weak.lock()->printJobProcessorWillBeSuspended(processor);
    EXPECT_EQ(delegate.calls, QStringList { "stop" });
    EXPECT_TRUE(weak.lock()->printJobProcessorDidFailInBackground());
    // The stop while loading reports the cancel at once.
    EXPECT_TRUE(weak.lock()->printingIsCanceled());

    // Time spent suspended does not count. Ten seconds pass without a finish, because the
    // three-second delay starts at the restore.
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(delegate.calls, QStringList { "stop" });
    weak.lock()->printJobProcessorWillBeRestored(processor);
    EXPECT_FALSE(weak.lock()->printJobProcessorDidFailInBackground());
    // 2999 ms is one short of the delay, and the next single millisecond makes it due. Together
    // the two steps pin the delay to exactly 3000 ms.
    clock.advance(std::chrono::milliseconds(2999));
    EXPECT_EQ(delegate.calls, QStringList { "stop" });
    clock.advance(std::chrono::milliseconds(1));
    // An assertion that stops the test, because the lines after it read the first result, which
    // exists only if the finish call came.
    ASSERT_EQ(delegate.calls, QStringList({ "stop", "finish" }));
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::SuccessKey), QVariant(false));
    EXPECT_EQ(delegate.results.first().value(KRPrintJobProgressFinishingResultInfo::CancelKey), QVariant(true));
    // The delegate let the screen go inside the call.
    EXPECT_TRUE(weak.expired());
}

// Suspending and restoring leaves a delayed unsuccessful finish waiting. Either a job error
// received in the background or a dismissal must withdraw it, or the delegate would be told of an
// end that no longer applies.
TEST_F(PrintProgressControllerTest, AnErrorInTheBackgroundOrADismissalCancelsThePendingEnd)
{
    for (const bool byError : { true, false }) {
        SCOPED_TRACE(byError);
        // The delegate recorder belongs to the fixture and is used by both passes, so the calls of
        // the first would spoil the comparison in the second.
        delegate.calls.clear();
        const auto controller = make();
        auto *processor = controller->printJobProcessor().get();
        controller->printJobProcessorWillBeSuspended(processor);
        controller->printJobProcessorWillBeRestored(processor);
        EXPECT_TRUE(controller->hasDelayedCall(QStringLiteral("notifyDidFinishSuccessfully:NO")));
        if (byError) {
            controller->inBackground = true;
            controller->printJobProcessorDidUpdateState(processor, failedState(QStringLiteral("D"), 1));
        } else {
            controller->dismissAnimated(false);
        }
        // Five seconds is well past the three-second delay, so a call still waiting would have
        // added "finish" by now.
        clock.advance(std::chrono::seconds(5));
        EXPECT_EQ(delegate.calls, QStringList { "stop" });
    }
}

TEST_F(PrintProgressControllerTest, FinishingResultCarriesCancelAndPagesAndDetachesTheProcessor)
{
    const auto controller = make();
    // The cancelled state has to come first: the finish call takes just the success flag, and the
    // cancel entry of the result comes from what the controller remembered.
    controller->printJobProcessorDidUpdateState(controller->printJobProcessor().get(),
        { { GBPrintJobState::IsCompletedKey, true }, { GBPrintJobState::IsCancelledKey, true } });
    controller->notifyDidFinishSuccessfully(false);
    // Finishing detaches the controller, so later processor events no longer reach it through the
    // delegate.
    EXPECT_EQ(controller->printJobProcessor()->delegate(), nullptr);
    ASSERT_EQ(delegate.results.size(), 1);
    EXPECT_EQ(delegate.results.first(),
        QVariantMap({ { KRPrintJobProgressFinishingResultInfo::SuccessKey, false },
            { KRPrintJobProgressFinishingResultInfo::CancelKey, true },
            { KRPrintJobProgressFinishingResultInfo::PageNumberKey, quint64(0) } }));
}

TEST_F(PrintProgressControllerTest, ARetryIgnoresTheCancellationOfTheEarlierRunsJob)
{
    const auto controller = make();
    controller->start();
    auto processor = controller->printJobProcessor();
    ASSERT_EQ(processor->currentPrintJobs().size(), 1);
    // Holds its own reference to the first job, so that its late end can still be reported after
    // the processor has moved on to the new one.
    const auto oldJob = processor->currentPrintJobs().first();
    ASSERT_TRUE(printer->isPrinting());

    // Retry: the request is stopped and started again at once; the stopped job ends later.
    controller->retry();
    EXPECT_EQ(delegate.calls, QStringList({ "start", "stop", "start" }));
    ASSERT_EQ(processor->currentPrintJobs().size(), 1);
    EXPECT_NE(processor->currentPrintJobs().first(), oldJob);
    // Clears what the retry itself showed, so that anything recorded from here on was caused by
    // the old job.
    controller->shown.clear();
    // The stopped job reports its end as a state change and then as a completion. Both must be
    // ignored, because the processor now follows a different job; otherwise the old cancellation
    // would end the new run.
    printer->jobStateDidChange(
        oldJob.get(), { { GBPrintJobState::IsCompletedKey, true }, { GBPrintJobState::IsCancelledKey, true } });
    printer->jobDidComplete(oldJob.get());
    EXPECT_FALSE(controller->printingIsCanceled());
    EXPECT_FALSE(controller->isPrintingCompleted());
    EXPECT_TRUE(controller->shown.isEmpty()) << controller->shown.join(" | ").toStdString();

    // The new run's job still ends the request.
    printer->jobDidComplete(processor->currentPrintJobs().first().get());
    EXPECT_EQ(controller->visible().last(), QStringLiteral("finish"));
}

TEST_F(PrintProgressControllerTest, APrinterFoundAgainMidRequestEndsTheJobOnTheNewObject)
{
    // The same identifier is used again for the service registered below, and it is what ties the
    // two printer objects together as one printer.
    const auto ownService = std::make_shared<ProgressPrintService>(QStringLiteral("PROGRESS-REFOUND"));
    const auto original = GBPrinter::printerWithPrintService(ownService);
    // Replaces the printer set in SetUp and has to happen before the controller is made with this
    // print info.
    info->setPrinter(original);
    const auto controller = make();
    controller->start();
    auto processor = controller->printJobProcessor();
    ASSERT_EQ(processor->currentPrintJobs().size(), 1);
    const auto job = processor->currentPrintJobs().first();

    // The printer dropped out of discovery and was found again as a new object.
    GBPrintersManager &printers = GBPrintersManager::defaultManager();
    const auto replacement
        = printers.registerPrintService(std::make_shared<ProgressPrintService>(QStringLiteral("PROGRESS-REFOUND")));
    ASSERT_TRUE(replacement && replacement != original);
    EXPECT_EQ(processor->currentPrinter(), replacement);

    // A warning of the running job is answered, and its end finishes the request.
    original->jobStateDidChange(job.get(), warningState(1, QStringLiteral("Paper differs")));
    controller->didResolveWarning();
    EXPECT_TRUE(scoped.queue->resolved.contains(original.get()));
    original->jobDidComplete(job.get());
    EXPECT_EQ(controller->visible().last(), QStringLiteral("finish"));
    // The printers manager is shared by the whole process, so the replacement is taken out again.
    // The service made here is emptied by hand because teardown empties just the fixture's own.
    printers.removePrinter(replacement);
    ownService->removeAllJobs();
}

TEST_F(PrintProgressControllerTest, ARetryWhileLoadingDoesNotEndTheNewRun)
{
    // The loader holds the document, so the stop reports its cancellation at once.
    KRDocumentManagerBinding::setFactory([](const QList<KRDocumentInfoBindingPtr> &infos, const GBPrintInfo::Ptr &) {
        // The loader is set to hold before it is handed over, so no document finishes loading and
        // each stop in this test happens during loading.
        auto held = std::make_shared<Loader>(infos);
        held->holds = true;
        return held;
    });
    const auto controller = make();
    controller->start();
    // A retry is a stop followed by a start. Here the stop reports its cancellation at once, in
    // the middle of the retry, and it must not be taken as the end of the run that is just
    // beginning.
    controller->retry();
    EXPECT_FALSE(controller->printingIsCanceled());
    EXPECT_FALSE(controller->shown.contains(QStringLiteral("cancel")));
    EXPECT_TRUE(controller->printJobProcessor()->processing());

    // A stop that is not a retry still reports the cancellation.
    controller->stop();
    EXPECT_TRUE(controller->printingIsCanceled());
}
