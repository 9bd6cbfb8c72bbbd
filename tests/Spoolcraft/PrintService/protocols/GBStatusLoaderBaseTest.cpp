#include "GBStatusLoaderBase.h"

#include "../core/PrintServiceFakes.h"
#include "SuppliesTestPrinter.h"

#include "platform/RunLoop.h"

using namespace suppliestest;
using testsupport::waitUntil;

namespace {

// Answers a key only when told to; keeps the serial number.
struct ManualLoader : GBStatusLoaderBase
{
    using GBStatusLoaderBase::GBStatusLoaderBase;
    QStringList scheduled;
    QSet<QString> cachableKeys() const override { return { GBStatusProviderKey::SerialNumber }; }
    void scheduleRequestForKey(const QString &key) override { scheduled << key; }
    void answer(const QVariant &value, const QString &key, const platform::ErrorPtr &error = nullptr)
    {
        notifyObtainedValue(value, key, error);
    }
};

} // namespace

TEST(GBStatusLoaderBaseTest, OneKeyAtATimeWithCachedValues)
{
    ManualLoader loader(loopback());
    Recorder recorder;
    loader.setDelegate(&recorder);

    loader.obtainStatusValueForKey(GBStatusProviderKey::SerialNumber);
    // Another key, or the same one again, while one is outstanding is ignored: no answer of its
    // own and no request.
    loader.obtainStatusValueForKey(GBStatusProviderKey::DeviceID);
    loader.obtainStatusValueForKey(GBStatusProviderKey::SerialNumber);
    EXPECT_EQ(loader.scheduled, QStringList { GBStatusProviderKey::SerialNumber });
    EXPECT_TRUE(recorder.answers.isEmpty());
    EXPECT_TRUE(loader.isLoading());
    // Kept even when it comes with an error; the one answer is for the first key.
    loader.answer(QStringLiteral("SN1"), GBStatusProviderKey::SerialNumber,
        makeStatusProviderError(GBStatusProviderErrorUnusableValue));
    ASSERT_EQ(recorder.answers.size(), 1);
    EXPECT_EQ(recorder.answers[0].key, GBStatusProviderKey::SerialNumber);
    EXPECT_FALSE(loader.isLoading());

    // A cached key is answered before the call returns, without an error.
    loader.obtainStatusValueForKey(GBStatusProviderKey::SerialNumber);
    ASSERT_EQ(recorder.answers.size(), 2);
    EXPECT_EQ(recorder.answers[1].value, QVariant(QStringLiteral("SN1")));
    EXPECT_FALSE(recorder.answers[1].error);
    EXPECT_EQ(loader.scheduled.size(), 1);

    // After a cancel a late answer is dropped and a new key is accepted.
    loader.obtainStatusValueForKey(GBStatusProviderKey::DeviceID);
    loader.cancelObtainingValues();
    loader.answer(QStringLiteral("MFG:NQ;"), GBStatusProviderKey::DeviceID);
    EXPECT_EQ(recorder.answers.size(), 2);
    loader.obtainStatusValueForKey(GBStatusProviderKey::PrinterStatus);
    EXPECT_EQ(loader.scheduled.last(), GBStatusProviderKey::PrinterStatus);

    // With a delegate queue the answer arrives later, on that queue.
    loader.setDelegateQueue(platform::RunLoop::current());
    loader.answer(1, GBStatusProviderKey::PrinterStatus);
    EXPECT_EQ(recorder.answers.size(), 2);
    ASSERT_TRUE(waitUntil([&] { return recorder.answers.size() == 3; }));
    EXPECT_EQ(recorder.answers[2].key, GBStatusProviderKey::PrinterStatus);
    EXPECT_EQ(recorder.answers[2].provider, &loader);
}

TEST(GBStatusLoaderBaseTest, LoadersOnlyForPrintersWithARasterPrintService)
{
    const auto address = loopback();
    GBStatusLoaderBase::setRasterServiceAddresses(
        [&](const GBPrintService &service) -> std::optional<QList<KRIPAddressPtr>> {
            if (!dynamic_cast<const FakePrintService *>(&service))
                return std::nullopt;
            return address;
        });

    GBPrinter cloudPrinter(
        std::make_shared<FakePrintService>(QStringLiteral("CloudPrintServiceType"), QStringLiteral("S1")));
    EXPECT_FALSE(GBStatusLoaderBase::statusProviderForPrinter<ManualLoader>(cloudPrinter));

    GBPrinter networkPrinter(
        std::make_shared<FakePrintService>(GBStatusLoaderBase::RasterPrintServiceType, QStringLiteral("S2")));
    const auto loader = GBStatusLoaderBase::statusProviderForPrinter<ManualLoader>(networkPrinter);
    ASSERT_TRUE(loader);
    EXPECT_EQ(loader->IPAddresses(), address);

    // Until the raster print path tells how to reach its services, no printer gets a loader.
    GBStatusLoaderBase::setRasterServiceAddresses(nullptr);
    EXPECT_FALSE(GBStatusLoaderBase::statusProviderForPrinter<ManualLoader>(networkPrinter));
}
