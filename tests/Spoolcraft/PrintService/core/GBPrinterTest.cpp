/*
 * Follows a printer as it gathers services of one identity, picks the current one, answers from it
 * and hands jobs to the queue. The tests set availability, names or papers directly on fake
 * services, then call the printer and read what it reports. The printer is a delegate of the
 * services it holds and passes events on to its own delegates, so adding and removing a service
 * must also attach and detach it. After an availability flag is changed by hand,
 * updateCurrentPrintService() has to run before the choice is read. The state saver and tracker
 * backend are shared, so they are reset around the tests that touch them.
 */
#include "GBPrinter.h"
#include "GBPrintableContent.h"
#include "KRPrinterStateSaver.h"
#include "PrintServiceFakes.h"

#include "TestSupport.h"
#include "foundation/KRGATracker.h"

#include <thread>

#include <gtest/gtest.h>

namespace {

struct GBPrinterTest : ::testing::Test
{
    // Custom names are stored by printer identity and would otherwise reach later tests that use
    // the same serial number.
    void SetUp() override { KRPrinterStateSaver::defaultPrinterStateSaver().reset(); }
};

// Turns the list into plain addresses, so that assertions check which objects are held and in what
// order; two equal services would still differ here. The result owns nothing and is valid only
// while the printer or the test keeps the services alive.
QList<GBPrintService *> raw(const QList<GBPrintService::Ptr> &services)
{
    QList<GBPrintService *> out;
    for (const auto &s : services)
        out.append(s.get());
    return out;
}

// Keeps the last value written for each variable index and drops items, transactions, events and
// screens, which no test here looks at.
class RecordingTracker : public KRGATrackerBackend
{
public:
    QMap<int, QString> variables;
    bool isTrackingEnabled() override { return true; }
    void setCustomVariableAtIndex(int index, const QString &value) override { variables[index] = value; }
    void trackAddItem(
        const QString &, const QString &, const QVariant &, const QVariant &, const QString &, const QString &) override
    { }
    void trackAddTransaction(
        const QString &, const QVariant &, const QString &, const QVariant &, const QVariant &) override
    { }
    void trackEventWithCategory(const QString &, const QString &, const QString &, const QVariant &) override { }
    void trackScreen(const QString &) override { }
};

} // namespace

TEST_F(GBPrinterTest, ServicesJoinByIdentifier)
{
    EXPECT_FALSE(GBPrinter::printerWithPrintService(nullptr));
    const auto raster = rasterService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(raster);
    EXPECT_EQ(printer->identifier(), "SN1");
    EXPECT_EQ(printer->serialNumber(), "SN1");
    EXPECT_EQ(printer->currentPrintService(), raster);

    // Another type with the same serial number joins, since the identifier decides; SN2 is refused
    // and the list stays at two.
    EXPECT_TRUE(printer->addPrintService(cloudService("SN1")));
    EXPECT_FALSE(printer->addPrintService(cloudService("SN2")));
    EXPECT_EQ(printer->printServices().size(), 2);

    // Without identifiers, a service joins only a printer of the same name.
    const auto anonymous
        = std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, QString(), QString());
    const auto nameless = GBPrinter::printerWithPrintService(anonymous);
    EXPECT_TRUE(nameless->identifier().isNull());
    // Two missing identifiers do not count as a match. Otherwise unrelated services without serial
    // number and name would fold into one printer.
    EXPECT_FALSE(nameless->addPrintService(
        std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, QString(), QString())));
    EXPECT_FALSE(printer->addPrintService(
        std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, QString(), QString())));

    // A service identified by name only: the identifier is its name, and the printer's name matches.
    const auto byName = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(GBPrintService::TRAKPrintServiceType, QString(), "Office"));
    EXPECT_EQ(byName->identifier(), "Office");
    EXPECT_TRUE(byName->addPrintService(
        std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, QString(), "Office")));
    EXPECT_FALSE(byName->addPrintService(
        std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, QString(), "Lobby")));
}

TEST_F(GBPrinterTest, TheRasterServiceIsPreferredWhileAvailable)
{
    // Both orders of adding are tried, so the result cannot come from the raster service merely
    // being first or last.
    for (const bool rasterFirst : { true, false }) {
        const auto raster = rasterService("SN1");
        const auto cloud = cloudService("SN1");
        const auto printer = GBPrinter::printerWithPrintService(rasterFirst ? GBPrintService::Ptr(raster) : cloud);
        printer->addPrintService(rasterFirst ? GBPrintService::Ptr(cloud) : raster);
        EXPECT_EQ(printer->currentPrintService(), raster) << rasterFirst;

        // The raster service went away: the first available other one takes over.
        raster->available = false;
        // Writing the fake's flag notifies no one, so the printer has to be asked to choose again.
        printer->updateCurrentPrintService();
        EXPECT_EQ(printer->currentPrintService(), cloud) << rasterFirst;

        // Nothing is available: the raster service is current again.
        cloud->available = false;
        printer->updateCurrentPrintService();
        EXPECT_EQ(printer->currentPrintService(), raster) << rasterFirst;
        // Having a current service does not mean the printer is available: the raster service is
        // current here although it is down.
        EXPECT_FALSE(printer->isAvailable());
    }
}

TEST_F(GBPrinterTest, RemovingServices)
{
    const auto raster = rasterService("SN1");
    raster->bonjour = "Office Printer";
    raster->serviceName = "Model X";
    const auto cloud = cloudService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(raster);
    printer->addPrintService(cloud);

    RecordingPrinterDelegate delegate;
    printer->addDelegate(&delegate);
    // The argument is a new object, not the one held. Removal goes by equality of type and
    // identifier, so it still finds the held service.
    EXPECT_TRUE(printer->removePrintService(rasterService("SN1")));
    EXPECT_EQ(printer->currentPrintService(), cloud);
    EXPECT_FALSE(delegate.availability.isEmpty());
    // The cloud service takes over at once, so listeners hear that the printer is still available;
    // only the removal below turns this to false.
    EXPECT_TRUE(delegate.availability.last());

    EXPECT_TRUE(printer->removePrintService(cloud));
    EXPECT_FALSE(printer->currentPrintService());
    EXPECT_FALSE(printer->isAvailable());
    EXPECT_FALSE(delegate.availability.last());
    // The names stay with the printer.
    EXPECT_EQ(printer->name(), "Model X");
    EXPECT_EQ(printer->bonjourName(), "Office Printer");
    EXPECT_EQ(printer->humanReadableName(), "Office Printer");
    // Without a service the answer is the shared empty set and not a null pointer, so callers can
    // query it as usual.
    EXPECT_EQ(
        printer->printSettingsConstrainsForPrintInfo(GBPrintInfo()), GBPrintSettingsConstrains::emptyConstrains());
    printer->removeDelegate(&delegate);
}

TEST_F(GBPrinterTest, OnlyAHeldServiceIsToldItBecameUnavailableAndOnlyOnce)
{
    const auto raster = rasterService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(raster);
    // Same serial number but another type, so it does not equal the held service and must be left
    // alone.
    const auto stranger = cloudService("SN1");
    EXPECT_FALSE(printer->removePrintService(stranger));
    EXPECT_EQ(stranger->unavailableCalls, 0);

    EXPECT_TRUE(printer->removePrintService(raster));
    EXPECT_EQ(raster->unavailableCalls, 1);
    EXPECT_FALSE(printer->removePrintService(raster));
    // The repeated removal finds nothing and stays silent. A second notice would report another
    // service error to the jobs the service still has.
    EXPECT_EQ(raster->unavailableCalls, 1);
}

TEST_F(GBPrinterTest, FoldingOrderAndCurrentService)
{
    const auto raster = rasterService("SN1");
    const auto cloud = cloudService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(raster);
    printer->addPrintService(cloud);
    // Services are listed in the order they were added, and the checks below depend on that.
    EXPECT_EQ(raw(printer->printServices()), QList<GBPrintService *>({ raster.get(), cloud.get() }));

    // The same available object added again moves to the end.
    EXPECT_TRUE(printer->addPrintService(raster));
    EXPECT_EQ(raw(printer->printServices()), QList<GBPrintService *>({ cloud.get(), raster.get() }));

    // A newer equal object replaces the held one.
    const auto newer = rasterService("SN1");
    EXPECT_TRUE(printer->addPrintService(newer));
    EXPECT_EQ(raw(printer->printServices()), QList<GBPrintService *>({ cloud.get(), newer.get() }));
    EXPECT_EQ(printer->currentPrintService(), newer);
    // The replaced object no longer has the printer as a delegate, so its later events cannot
    // reach a printer that has dropped it.
    EXPECT_FALSE(raster->delegatesHolder().delegates().contains(printer.get()));
    EXPECT_TRUE(newer->delegatesHolder().delegates().contains(printer.get()));

    // Setting a service the printer does not hold changes nothing.
    printer->setCurrentPrintService(cloudService("SN2"));
    EXPECT_EQ(printer->currentPrintService(), newer);
    // Choosing a held service explicitly overrides the preference for the raster one.
    printer->setCurrentPrintService(cloud);
    EXPECT_EQ(printer->currentPrintService(), cloud);

    const auto manual = cloudService("SN1");
    manual->manual = true;
    // It equals the held cloud service in type and serial number and so takes its place; it does
    // not become a third entry.
    printer->addPrintService(manual);
    EXPECT_TRUE(printer->hasManuallyAddedServices());
    // The result tells whether anything was removed: true while the manual service is held, false
    // on the second call.
    EXPECT_TRUE(printer->removeManuallyAddedServices());
    EXPECT_FALSE(printer->hasManuallyAddedServices());
    EXPECT_FALSE(printer->removeManuallyAddedServices());

    printer->removeAllPrintServices();
    EXPECT_TRUE(printer->printServices().isEmpty());
    EXPECT_FALSE(printer->currentPrintService());
    // Removing all services must detach the printer as well, or a service that outlives it would
    // keep a pointer to it.
    EXPECT_FALSE(newer->delegatesHolder().delegates().contains(printer.get()));
}

TEST_F(GBPrinterTest, PrintServiceWithTypePrefersAnAvailableOne)
{
    const auto down1 = rasterService("SN1", false);
    const auto up = rasterService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(down1);
    // An unavailable service is still returned when it is the only one of its type; a type the
    // printer does not hold gives null.
    EXPECT_EQ(printer->printServiceWithType(GBPrintService::TRAKPrintServiceType), down1);
    EXPECT_FALSE(printer->printServiceWithType(GBPrintService::MSRPrintServiceType));
    printer->addPrintService(up);
    EXPECT_EQ(printer->printServiceWithType(GBPrintService::TRAKPrintServiceType), up);
}

TEST_F(GBPrinterTest, HumanReadableNamePreference)
{
    const auto raster = rasterService("SN-names");
    raster->readableName = "Service Name";
    const auto printer = GBPrinter::printerWithPrintService(raster);
    EXPECT_EQ(printer->humanReadableName(), "Service Name");
    // The name is read from the service at each call, so the change shows without a refresh. A
    // Bonjour name ranks above the service's readable name, and a custom name above both.
    raster->bonjour = "Bonjour Name";
    EXPECT_EQ(printer->humanReadableName(), "Bonjour Name");
    printer->setHumanReadableName("My Printer");
    EXPECT_EQ(printer->humanReadableName(), "My Printer");
    // A null name clears the custom one and lets the next in rank show again.
    printer->setHumanReadableName(QString());
    EXPECT_EQ(printer->humanReadableName(), "Bonjour Name");
}

TEST_F(GBPrinterTest, CapabilitiesComeFromTheCurrentService)
{
    const auto raster = rasterService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(raster);
    // A service without papers is asked again.
    EXPECT_TRUE(printer->papers().isEmpty());
    // Set after the printer was built and has already answered with no papers, so an empty answer
    // must not be kept as final.
    raster->papers = QList<GBPaper> { GBPaper("iso-a4", { 595, 842 }, { 0, 0, 595, 842 }) };
    raster->changeable = QStringList { "quality" };
    raster->defaults = QVariantMap { { "quality", "normal" } };
    raster->trays = QStringList { "main-tray" };
    raster->autoTray = true;
    EXPECT_EQ(printer->papers().size(), 1);
    EXPECT_EQ(printer->namesOfChangeableSettings(), QStringList { "quality" });
    EXPECT_EQ(printer->defaultSettings().value("quality"), "normal");
    EXPECT_FALSE(printer->presets().isEmpty());
    EXPECT_EQ(printer->supportedTrays(), QStringList { "main-tray" });
    EXPECT_TRUE(printer->isAutoTraySupported());
}

TEST_F(GBPrinterTest, JobsAreSubmittedAndQueued)
{
    const auto raster = rasterService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(raster);
    auto info = std::make_shared<GBPrintInfo>();

    {
        // A job the queue does not take cannot run.
        ScopedQueue refusing;
        // The fake service does make a job, so this failure comes from the queue alone. The block
        // ends before the accepting queue is set up, and the two do not overlap.
        refusing.queue->refuses = true;
        platform::ErrorPtr error;
        EXPECT_FALSE(printer->printContent(std::make_shared<GBPrintableContent>(), info, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "PrinterDomain");
    }

    ScopedQueue scoped;
    platform::ErrorPtr error;
    const auto job = printer->printContent(std::make_shared<GBPrintableContent>(), info, &error);
    ASSERT_TRUE(job);
    // Success leaves the error unset, so a caller may test either the returned job or the error.
    EXPECT_FALSE(error);
    ASSERT_EQ(scoped.queue->added.size(), 1);
    EXPECT_EQ(scoped.queue->added.first().printer, printer);
    EXPECT_TRUE(printer->isPrinting());

    raster->makesJobs = false;
    // This time the service makes no job, and the caller gets the same error domain with code 0
    // and no details.
    EXPECT_FALSE(printer->printContents({}, info, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "PrinterDomain");
    EXPECT_EQ(error->code(), 0);
    EXPECT_TRUE(error->userInfo().isEmpty());
    // No error pointer: nothing is written.
    EXPECT_FALSE(printer->registerJob(nullptr, info));

    // Restarting always cancels the earlier job; without a queue item there is no new job.
    raster->makesJobs = true;
    auto earlier = std::static_pointer_cast<FakeJob>(job);
    // The earlier job is cancelled before it is known whether a new one can be made, so a failed
    // restart still ends it.
    EXPECT_FALSE(printer->restartPrintJob(earlier, info));
    EXPECT_EQ(earlier->cancels, 1);
    // The aliasing constructor pairs an unrelated owner with a borrowed address. This gives a
    // non-null item without the real type; it may be compared and passed on, but must not be
    // dereferenced.
    scoped.queue->itemForEveryJob = std::shared_ptr<KRPrintJobQueueItem>(
        std::make_shared<int>(0), reinterpret_cast<KRPrintJobQueueItem *>(&scoped));
    const auto restarted = printer->restartPrintJob(earlier, info);
    ASSERT_TRUE(restarted);
    // One cancel from the failed restart and one from this restart.
    EXPECT_EQ(earlier->cancels, 2);
    // The new job is queued after the earlier job's item and so keeps its position instead of
    // going to the end.
    EXPECT_EQ(scoped.queue->added.last().afterItem, scoped.queue->itemForEveryJob);
}

TEST_F(GBPrinterTest, JobCallbacksReachListenersAndCountStartedJobs)
{
    const auto printer = GBPrinter::printerWithPrintService(rasterService("SN1"));
    RecordingPrinterDelegate delegate;
    printer->addDelegate(&delegate);
    FakeJob job(std::make_shared<GBPrintInfo>());
    EXPECT_FALSE(printer->numberOfQueuedJobs());
    // The callbacks are called directly on the printer, so the job needs neither a service nor a
    // queue.
    printer->jobDidStart(&job);
    printer->jobStateDidChange(&job, { { "progressLevel", 10 } });
    printer->jobDidComplete(&job);
    printer->jobDidStart(&job);
    EXPECT_EQ(delegate.events, QStringList({ "start", "state", "complete", "start" }));
    // Only starts are counted: start, complete, start gives 2, as completion does not lower the
    // number.
    EXPECT_EQ(printer->numberOfQueuedJobs(), 2u);
    printer->removeDelegate(&delegate);
}

TEST_F(GBPrinterTest, AnalyticsVariables)
{
    auto tracker = std::make_shared<RecordingTracker>();
    KRGATracker::setBackend(tracker);
    // A null printer is allowed and writes fixed texts, so values from a printer selected earlier
    // do not linger. The two texts differ in case, and the checks are exact.
    GBPrinter::setupGANPrinterCustomVariables(nullptr);
    GBPrinter::setupGANPrintPathCustomVariables(nullptr);
    EXPECT_EQ(tracker->variables.value(3), "None");
    EXPECT_EQ(tracker->variables.value(2), "none");

    const auto raster = rasterService("SN1");
    raster->makeAndModel = "Maker Model 1";
    const auto printer = GBPrinter::printerWithPrintService(raster);
    GBPrinter::setupGANPrinterCustomVariables(printer.get());
    GBPrinter::setupGANPrintPathCustomVariables(printer.get());
    EXPECT_EQ(tracker->variables.value(3), "Maker Model 1");
    // The path variable follows the type of the service, while the printer variable above takes
    // its make and model.
    EXPECT_EQ(tracker->variables.value(2), "WiFi");

    const auto cloudPrinter = GBPrinter::printerWithPrintService(cloudService("SN2"));
    GBPrinter::setupGANPrintPathCustomVariables(cloudPrinter.get());
    EXPECT_EQ(tracker->variables.value(2), "Orvio");

    auto location = std::make_shared<FakePrintService>(GBPrintService::MSRPrintServiceType, "SN3");
    // For this service type the readable name is reported as the printer variable.
    location->readableName = "Front Desk";
    const auto locationPrinter = GBPrinter::printerWithPrintService(location);
    GBPrinter::setupGANPrinterCustomVariables(locationPrinter.get());
    GBPrinter::setupGANPrintPathCustomVariables(locationPrinter.get());
    EXPECT_EQ(tracker->variables.value(3), "Front Desk");
    EXPECT_EQ(tracker->variables.value(2), "MSV");
    // The backend is shared by the process; clearing it stops later tests from writing into this
    // recorder.
    KRGATracker::setBackend(nullptr);
}

TEST_F(GBPrinterTest, IdentityAndDescription)
{
    const auto a = GBPrinter::printerWithPrintService(rasterService("SN1"));
    const auto b = GBPrinter::printerWithPrintService(cloudService("SN1"));
    const auto c = GBPrinter::printerWithPrintService(rasterService("SN2"));
    // Printers compare by identifier whatever type of service they were built from, and equal
    // printers must return equal hashes to work in hashed containers.
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*c));
    EXPECT_TRUE(a->description().contains("name: Model X"));
}

TEST_F(GBPrinterTest, AResolvedServiceRefreshesTheStateOnTheMainThread)
{
    const auto raster = rasterService("SN1");
    const auto printer = GBPrinter::printerWithPrintService(raster);
    // Changed after the printer was built, so the saved state does not contain the name until a
    // resolve refreshes it.
    raster->bonjour = "Resolved Name";
    // Services resolve on the browsing thread; the printer moves the work to the main thread.
    std::thread browsing([&] { printer->serviceDidResolveAttributes(raster.get()); });
    browsing.join();
    // The callback has returned, but its work is only waiting for the main thread, which has been
    // busy in this test. The state must therefore still be the old one.
    EXPECT_FALSE(printer->savedState().contains("bonjourName"));
    EXPECT_TRUE(testsupport::waitUntil([&] { return printer->savedState().value("bonjourName") == "Resolved Name"; }));

    // On the main thread the state is saved at once.
    raster->bonjour = "Again";
    // Here the call goes through the service, which reaches the printer as its delegate and
    // returns only after the state is saved, so no waiting is needed.
    raster->resolve();
    EXPECT_EQ(printer->savedState().value("bonjourName"), "Again");
}
