/*
 * Checks two links between the printer code and the local status loaders. The first test goes from
 * a raster printer through the registered factory to a loader, which reads the cloud ID from a
 * fake printer on loopback and answers on the main thread. It then runs the whole cloud provider
 * over the same path. The second test watches the SNMP service of the browsing thread from the
 * start of its run loop to the end.
 */
#include "GBLocalPrinterInfoLoaderBindingAdapter.h"

#include "../core/PrintServiceFakes.h"
#include "NdxTestPrinter.h"

#include "Spoolcraft/PrintService/core/GBPrintersManager.h"
#include "Spoolcraft/PrintService/core/KRPrinterCPServiceProvider.h"
#include "platform/RunLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <atomic>

using namespace ndxtest;
using testsupport::FakeNdxPrinter;
using testsupport::waitUntil;

namespace {

// Keeps each answer, and for the latest one whether it arrived on the application's main thread.
struct CloudIDAnswers : GBLocalPrinterInfoLoaderBindingDelegate
{
    void statusProvider(GBLocalPrinterInfoLoaderBinding *, const QVariant &value, const QString &key,
        const platform::ErrorPtr &error) override
    {
        values << value;
        keys << key;
        errors << error;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    QVariantList values;
    QStringList keys;
    QList<platform::ErrorPtr> errors;
    bool onMainThread = false;
};

// Raster print services of the test reach the fake printer on loopback.
struct LoopbackRasterAddresses
{
    LoopbackRasterAddresses()
    {
        GBStatusLoaderBase::setRasterServiceAddresses(
            [](const GBPrintService &service) -> std::optional<QList<KRIPAddressPtr>> {
                // The hook answers for raster services alone; nullopt tells the caller that it has
                // no addresses for another type.
                if (service.printServiceType() != GBStatusLoaderBase::RasterPrintServiceType)
                    return std::nullopt;
                return suppliestest::loopback();
            });
    }
    // The hook is global, so it has to be taken out before other tests look up addresses.
    ~LoopbackRasterAddresses() { GBStatusLoaderBase::setRasterServiceAddresses(nullptr); }
};

} // namespace

TEST(GBLocalPrinterInfoLoaderBindingAdapterTest, TheCloudPrinterProviderReadsARasterPrintersCloudID)
{
    FakeNdxPrinter printer;
    NdxPortForPrinter port(printer);
    LoopbackRasterAddresses addresses;
    const auto &make = KRPrinterCPServiceProviderBindings::shared().statusProviderForPrinter;
    ASSERT_TRUE(make); // filled when the library loads

    const auto cloudPrinter = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(QStringLiteral("CloudPrintServiceType"), QStringLiteral("C1")));
    // A loader exists just for printers that can be asked locally: a cloud printer and a null
    // printer both give none.
    EXPECT_FALSE(make(cloudPrinter));
    EXPECT_FALSE(make(nullptr));

    const auto networkPrinter = GBPrinter::printerWithPrintService(
        std::make_shared<FakePrintService>(GBStatusLoaderBase::RasterPrintServiceType, QStringLiteral("N1")));
    const auto loader = make(networkPrinter);
    ASSERT_TRUE(loader);
    CloudIDAnswers answers;
    loader->setDelegate(&answers);
    loader->obtainOrvioerID();
    ASSERT_TRUE(waitUntil([&] { return !answers.values.isEmpty(); }));
    EXPECT_EQ(answers.keys, QStringList { GBLocalPrinterInfoLoaderBinding::StatusProviderOrvioerIDKey });
    EXPECT_EQ(answers.values.first(), QVariant(QStringLiteral("orvio-7f3a2b91c4")));
    EXPECT_FALSE(answers.errors.first());
    EXPECT_TRUE(answers.onMainThread);

    // The provider itself now gets that far; without a cloud print service it ends by saying the
    // printer is not subscribed, instead of failing before asking.
    auto &bindings = KRPrinterCPServiceProviderBindings::shared();
    // The alert hook is shared by the whole process and the replacement refers to a local list, so
    // it must be put back before the test ends. Until then only EXPECT checks are used, as a
    // failing ASSERT would return early and skip the restore.
    const auto savedAlert = bindings.showDismissableAlert;
    QStringList alerts;
    bindings.showDismissableAlert
        = [&alerts](const QString &, const QString &message, const QString &) { alerts << message; };
    // Taken after the first loader has finished, so a higher count later proves that the provider
    // sent requests of its own.
    const int requests = printer.server().requestCount();
    auto provider = KRPrinterCPServiceProvider::providerWithPrinter(networkPrinter);
    provider->start();
    EXPECT_TRUE(provider->isStarted());
    EXPECT_TRUE(waitUntil([&] { return !alerts.isEmpty(); }));
    // The alert ends the run, so the provider no longer counts as started.
    EXPECT_FALSE(provider->isStarted());
    EXPECT_GT(printer.server().requestCount(), requests);
    bindings.showDismissableAlert = savedAlert;
}

TEST(GBLocalPrinterInfoLoaderBindingAdapterTest, TheBrowsingThreadsSNMPServiceIsOpenForTheLifeOfItsLoop)
{
    // Runs after the library's own hooks: reads the browsing thread's service as they left it.
    static std::atomic<int> scheduledAtStart { -1 }, scheduledAtEnd { -1 };
    // A static initialiser, so the hooks are registered once per process. They capture nothing and
    // write to static atomics, because they run on the browsing thread and may be called again
    // after this test has returned. In both flags -1 means not yet called, 1 scheduled and 0 not
    // scheduled.
    static const bool observing = [] {
        GBPrintersManager::registerBrowsingThreadService(
            [](platform::RunLoop *, const QString &) {
                scheduledAtStart = GBSNMPService::defaultService()->isScheduled() ? 1 : 0;
            },
            [](platform::RunLoop *, const QString &) {
                scheduledAtEnd = GBSNMPService::defaultService()->isScheduled() ? 1 : 0;
            });
        return true;
    }();
    Q_UNUSED(observing);
    {
        GBPrintersManager manager;
        manager.start();
        // Waits for the start hook before stopping, so that the loop has really run.
        ASSERT_TRUE(waitUntil([] { return scheduledAtStart.load() != -1; }));
        EXPECT_EQ(scheduledAtStart.load(), 1);
        manager.stop();
    }
    // The end hook runs on the browsing thread, so its result is awaited even though the manager
    // has already been stopped and destroyed.
    ASSERT_TRUE(waitUntil([] { return scheduledAtEnd.load() != -1; }));
    EXPECT_EQ(scheduledAtEnd.load(), 0);
}
