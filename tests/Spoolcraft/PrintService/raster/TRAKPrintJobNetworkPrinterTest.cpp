// The raster job against a fake network printer that takes the connection and then stops reading:
// the silence is noticed on the hand-moved clock, the printer's status (or its not answering at
// all) turns it into a warning, and a cancelled job ends instead of waiting for ever.
#include "TRAKIPPrintService.h"
#include "TRAKPrintJob.h"

#include "GBPaperOption.h"
#include "GBPrintInfo.h"
#include "GBPrintJobState.h"
#include "GBPrintableContent.h"
#include "GBPrinter.h"
#include "GBSNMPService.h"
#include "GBStreamDataSender.h"
#include "KRPrinterSearchCriteriaManager.h"
#include "MPNDXProvider.h"
#include "TRAKDataSender.h"

#include "ClockWithRealTime.h"
#include "FakeNetworkPrinter.h"
#include "FakeNetworkPrinterService.h"
#include "TestSupport.h"

#include <QtCore/QScopeGuard>

#include "platform/Bundle.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

#include <QtCore/QRandomGenerator>
#include <QtGui/QImage>

#include <gtest/gtest.h>

namespace {

using testsupport::FakeNetworkPrinter;

struct Listener : GBPrintJobDelegate
{
    int completed = 0;
    std::optional<QVariantMap> warning;
    void jobStateDidChange(GBPrintJob *, const QVariantMap &state) override
    {
        if (state.contains(GBPrintJobState::WarningTypeKey))
            warning = state;
    }
    void jobDidComplete(GBPrintJob *) override { ++completed; }
};

class TRAKPrintJobNetworkPrinterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!FakeNetworkPrinter::isAvailable())
            GTEST_SKIP() << "snmpd is not installed";
        snmp->scheduleInRunLoop(platform::RunLoop::current());
    }
    void TearDown() override
    {
        snmp->removeFromRunLoop(platform::RunLoop::current());
        snmp->setAgentPort(161);
        MPNDXProvider::setDefaultPort(MPNDXProvider::DefaultPort);
        GBStreamDataSender::setNotRespondingAfter(GBStreamDataSender::NotRespondingSeconds);
    }

    // Waits for the condition with the clock following real time. The printer's SNMP and NDX
    // answers come in real time under time-outs of this clock: a clock ahead of real time would let
    // a slow answer on a busy machine time out and change the warning.
    bool advanceUntil(const std::function<bool()> &condition)
    {
        return testsupport::waitMovingClockWithRealTime(clock, condition);
    }

    // Waits for the condition when no answer of the printer can come in between (a cancelled job's
    // wind-down, time-outs of a printer that answers nothing): the clock moves a sender's timer
    // tick at each look.
    bool windDown(const std::function<bool()> &condition)
    {
        return testsupport::waitUntil([&] {
            clock.advance(GBStreamDataSender::OperationTimerInterval);
            return condition();
        });
    }

    // A printer that takes the connection and never reads from it, its receive buffer small so
    // that the job's data backs up at once; null when it could not start.
    static std::unique_ptr<FakeNetworkPrinter> printerThatNeverReads()
    {
        FakeNetworkPrinter::Options options;
        options.receiveBufferSize = 4096;
        auto printer = std::make_unique<FakeNetworkPrinter>(options);
        if (!printer->start())
            return nullptr;
        printer->sink().setPaused(true);
        return printer;
    }

    // A resolved service for the printer and a job of a page of noise (it does not compress, so it
    // fills the socket's buffers), bound to the printer and started.
    std::shared_ptr<TRAKPrintJob> startJob(FakeNetworkPrinter &printer, Listener &listener,
        const QString &paperName = QStringLiteral("iso-a4"), const QString &paperSource = QString())
    {
        service = testsupport::resolvedServiceOf(printer, *snmp);
        if (!service)
            return nullptr;

        auto info = std::make_shared<GBPrintInfo>();
        info->setPrinter(GBPrinter::printerWithPrintService(service));
        for (const GBPaper &paper : service->availablePapers().value_or(QList<GBPaper>())) {
            if (paper.name() == paperName)
                info->setPaper(paper, false);
        }
        info->setQuality("normal");
        info->setColorMode("color");
        info->setMediaType("plain-paper");
        // The paper compared with the trays, as the print settings screen sets it.
        if (const auto option = GBPaperOption::singlePaperOptionForPaperName(paperName))
            info->setValue(QVariant::fromValue(*option), GBPrintInfo::PaperOptionKey);
        if (!paperSource.isEmpty())
            info->setPaperSource(paperSource);
        info->setDocumentPageCount(1);
        QImage image(600, 850, QImage::Format_RGB32);
        QRandomGenerator random(11);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, random.generate() | 0xff000000u);
        }
        info->setTransform(QTransform::fromScale(
            info->pageRect().width() / image.width(), info->pageRect().height() / image.height()));
        auto content = std::make_shared<GBPrintableContent>();
        content->setImageContent(image);
        auto job = std::dynamic_pointer_cast<TRAKPrintJob>(service->submitJobWithPrintableContent(content, info));
        if (!job)
            return nullptr;
        job->addDelegate(&listener);
        EXPECT_TRUE(service->startJob(job));
        return job;
    }

    platform::ScopedManualScheduler clock;
    std::shared_ptr<GBSNMPService> snmp = GBSNMPService::defaultService();
    std::shared_ptr<TRAKIPPrintService> service;
};

} // namespace

TEST_F(TRAKPrintJobNetworkPrinterTest, APrinterThatStopsReadingRaisesItsProblemAndACancelEndsTheJob)
{
    struct Case
    {
        QString status; // what the printer reports once it stopped reading; empty: nothing at all
        int warningType;
        QString message;
    };
    const QList<Case> cases {
        { "jamInPrinter", GBPrintJobState::ProblemWhileSendingWarning, "cPrintJobErrorPrinterJammed" },
        { "trayEmptyOrOpen", GBPrintJobState::ClearableProblemWhileSendingWarning, "cPrintJobErrorOutOfPaper" },
        { "", GBPrintJobState::ProblemWhileSendingWarning, "cPrintJobErrorPrinterOffline" },
    };
    // The silence before the job asks the printer how it is, shortened from its thirty seconds.
    GBStreamDataSender::setNotRespondingAfter(1.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto stalled = printerThatNeverReads();
        ASSERT_TRUE(stalled);
        FakeNetworkPrinter &printer = *stalled;
        Listener listener;
        const auto job = startJob(printer, listener);
        ASSERT_TRUE(job);
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return job->didStartJobSending() && printer.sink().hasConnection(); }));
        if (c.status.isEmpty()) {
            printer.snmp().stop();
            printer.ndx().server().setHoldResponses(true);
        } else {
            printer.setStatus(c.status);
        }

        // The silence: the job asks the printer how it is and warns. Until the job notices it, the
        // clock follows real time, so the silence is the printer's and not a clock run ahead of the
        // writes. A printer that answers is then waited for on that clock; one that answers nothing
        // can only time out, so its clock moves a sender's tick at each look.
        const auto silenceNoticed = std::make_shared<bool>(false);
        job->setNotRespondingHandler([silenceNoticed](double) { *silenceNoticed = true; });
        ASSERT_TRUE(advanceUntil([&] { return *silenceNoticed || listener.warning.has_value(); }));
        if (c.status.isEmpty())
            ASSERT_TRUE(windDown([&] { return listener.warning.has_value(); }));
        else
            ASSERT_TRUE(advanceUntil([&] { return listener.warning.has_value(); }));
        EXPECT_EQ(listener.warning->value(GBPrintJobState::WarningTypeKey).toInt(), c.warningType);
        EXPECT_EQ(listener.warning->value(GBPrintJobState::WarningMessageKey).toString(),
            platform::localizedString(c.message));
        EXPECT_EQ(printer.sink().received(), 0);
        EXPECT_EQ(listener.completed, 0);

        // Nobody clears it: the job is cancelled and winds down although the printer stays silent.
        // The status check has answered and the printer is asked nothing more: only the stream's
        // wind-down is left.
        job->cancel();
        ASSERT_TRUE(windDown([&] { return listener.completed > 0; }));
        EXPECT_EQ(listener.completed, 1);
        EXPECT_TRUE(job->isCancelled());
        job->setNotRespondingHandler({});
        job->removeDelegate(&listener);
    }
}

TEST_F(TRAKPrintJobNetworkPrinterTest, ALaserCancelWritesOnlyTheJobNumberTheStreamCarried)
{
    struct Case
    {
        const char *name;
        qint64 printerJobOffset; // the printer's current job is ours plus this
        bool expectSet;
    };
    const QList<Case> cases { { "our job", 0, true }, { "another job", 1000, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeNetworkPrinter::Options options = FakeNetworkPrinter::colorLaser();
        options.receiveBufferSize = 4096;
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start());
        // It reads the job's PJL header and then stops reading.
        printer.sink().pauseAfter(512);
        Listener listener;
        const auto job = startJob(printer, listener, QStringLiteral("na-letter"));
        ASSERT_TRUE(job);
        // Its tray holds another media type: print anyway.
        ASSERT_TRUE(testsupport::waitUntil([&] { return job->didStartJobSending() || listener.warning; }));
        if (!job->didStartJobSending())
            job->resolveWarning();
        const QByteArray prefix = "@PJL JOB NAME = \"";
        ASSERT_TRUE(testsupport::waitUntil([&] { return printer.sink().data().contains(prefix); }))
            << "no job name in: " << printer.sink().data().left(200).toStdString();
        const QByteArray data = printer.sink().data();
        const qsizetype start = data.indexOf(prefix) + prefix.size();
        bool ok = false;
        const qint64 sent = data.mid(start, data.indexOf('"', start) - start).toLongLong(&ok);
        ASSERT_TRUE(ok && sent > 0);
        ASSERT_TRUE(printer.setCurrentJob(sent + c.printerJobOffset));

        // The printer answers on its own time; the clock stays put until it has.
        job->cancel();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !job->isCancellingInPrinter(); }));
        EXPECT_EQ(printer.cancelledJob(), c.expectSet ? sent : 0);
        ASSERT_TRUE(windDown([&] { return listener.completed > 0; }));
        EXPECT_TRUE(job->isCancelled());
        job->removeDelegate(&listener);
    }
}

TEST_F(TRAKPrintJobNetworkPrinterTest, ALaserPrintersChosenTrayIsItsMainTrayNotItsBypass)
{
    // The maker's laser printers call their main tray "Tray2" and their bypass "Tray1".
    struct Case
    {
        const char *paper;
        bool mismatch;
    };
    const Case cases[] = { { "iso-a4", false }, { "na-letter", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paper);
        FakeNetworkPrinter::Options options = FakeNetworkPrinter::colorLaser();
        options.trays = { { "Tray1", "plain", "na_letter_8.5x11in" }, { "Tray2", "plain", "iso_a4_210x297mm" } };
        FakeNetworkPrinter printer(options);
        ASSERT_TRUE(printer.start());
        Listener listener;
        const auto job = startJob(printer, listener, QString::fromLatin1(c.paper), QStringLiteral("main-tray"));
        ASSERT_TRUE(job);
        ASSERT_TRUE(testsupport::waitUntil([&] { return job->didStartJobSending() || listener.warning; }));
        EXPECT_EQ(listener.warning.has_value(), c.mismatch)
            << (listener.warning ? listener.warning->value(GBPrintJobState::WarningMessageKey).toString().toStdString()
                                 : std::string());
        if (listener.warning) {
            EXPECT_EQ(listener.warning->value(GBPrintJobState::WarningTypeKey).toInt(),
                GBPrintJobState::SettingsMismatchWarning);
            // The Part's text, then the papers by name.
            EXPECT_TRUE(listener.warning->value(GBPrintJobState::WarningMessageKey)
                            .toString()
                            .startsWith(platform::localizedString("cPaperSizeMismatchDescription") + ' '))
                << listener.warning->value(GBPrintJobState::WarningMessageKey).toString().toStdString();
        }
        job->cancel();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !job->isCancellingInPrinter(); }));
        ASSERT_TRUE(windDown([&] { return listener.completed > 0; }));
        job->removeDelegate(&listener);
    }
}

// The application quits while the job renders for a printer that stopped reading, its rendering
// thread waiting for room to queue more. By the time the quit's notice returns, the rendering has
// stopped and the job has ended, cancelled, as a cancel by the person ends it.
TEST_F(TRAKPrintJobNetworkPrinterTest, AQuitEndsAJobWhoseRenderingWaitsForThePrinter)
{
    const auto reopen = qScopeGuard([] { TRAKPrintJob::reopenRenderingForTesting(); });
    const auto stalled = printerThatNeverReads();
    ASSERT_TRUE(stalled);
    FakeNetworkPrinter &printer = *stalled;
    Listener listener;
    const auto job = startJob(printer, listener);
    ASSERT_TRUE(job);
    const auto renderingWaits = [&] {
        const auto context = job->printContext();
        return context && context->dataSender()->streamer()->queue().isProducerWaiting();
    };
    ASSERT_TRUE(advanceUntil(renderingWaits));

    platform::NotificationCenter::defaultCenter().postNotificationName(
        KRPrinterSearchCriteriaManager::WillTerminateNotification);
    EXPECT_EQ(listener.completed, 1);
    EXPECT_TRUE(job->isCancelled());
    EXPECT_FALSE(job->isProcessing());
    job->removeDelegate(&listener);

    // A job started after the quit (the queue's next, while the run's last events are served)
    // renders nothing: it ends cancelled.
    Listener next;
    const auto later = startJob(printer, next);
    ASSERT_TRUE(later);
    EXPECT_TRUE(advanceUntil([&] { return next.completed == 1; }));
    EXPECT_TRUE(later->isCancelled());
    EXPECT_FALSE(later->printContext() && later->printContext()->dataSender()->streamer()->queue().isProducerWaiting());
    later->removeDelegate(&next);
}
