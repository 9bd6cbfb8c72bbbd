/*
 * Runs the consumable subscription loader against a fake printer on the loopback address and
 * checks what it hands to its delegate, a Recorder that collects the answers. The first test
 * covers two overlapping requests and the mapping of the printer's status text. The second covers
 * a printer whose manifest address cannot be resolved, where a value and an error arrive in the
 * same answer.
 */
#include "GBNDXConsumableSubscriptionInfoLoader.h"
#include "GBConsumableSubscriptionInfo.h"

#include "NdxTestPrinter.h"

#include "platform/RunLoop.h"
#include "platform/Scheduler.h"

using namespace suppliestest;
using namespace ndxtest;
using testsupport::FakeNdxPrinter;
using testsupport::waitUntil;

namespace {

// A variant that holds no info pointer gives a null string, so a missing value fails the
// comparison instead of dereferencing null.
QString status(const QVariant &value)
{
    const auto info = value.value<GBConsumableSubscriptionInfoPtr>();
    return info ? info->status() : QString();
}

} // namespace

TEST(GBNDXConsumableSubscriptionInfoLoaderTest, ActiveOnlyWhenThePrinterSaysExactlyThat)
{
    platform::ScopedManualScheduler scheduler;
    Recorder recorder;
    FakeNdxPrinter printer;
    NdxPortForPrinter port(printer);
    GBLocalConsumableSubscriptionInfoLoader loader(loopback());
    loader.setDelegate(&recorder);
    loader.setDelegateQueue(platform::RunLoop::current());

    // Asking again while the first answer is outstanding gives a single answer.
    loader.obtainConsumableSubscriptionInfo();
    loader.obtainConsumableSubscriptionInfo();
    ASSERT_TRUE(waitUntil([&] { return !recorder.answers.isEmpty(); }));
    // The condition never holds, so this waits out its whole limit and gives a wrong second answer
    // time to arrive before the count is checked.
    waitUntil([] { return false; }, 50);
    ASSERT_EQ(recorder.answers.size(), 1);
    EXPECT_EQ(recorder.answers[0].provider, &loader);
    EXPECT_EQ(recorder.answers[0].key, GBStatusProviderKey::ConsumableSubscription);
    EXPECT_EQ(status(recorder.answers[0].value), QStringLiteral("Active"));
    EXPECT_FALSE(recorder.answers[0].error);

    // The first text differs from "Active" only in case and the second is another word; both give
    // "Other" without an error. The same loader sees each new text, so the status is read again
    // for each request.
    for (const QByteArray &text : { QByteArray("active"), QByteArray("Inactive") }) {
        printer.serve("/Subscription/ConsumableSubscriptionInfo.xml", "<I><Status>" + text + "</Status></I>");
        const auto answer = ask(recorder, [&] { loader.obtainConsumableSubscriptionInfo(); });
        EXPECT_EQ(status(answer.value), QStringLiteral("Other")) << text.constData();
        EXPECT_FALSE(answer.error);
    }
}

TEST(GBNDXConsumableSubscriptionInfoLoaderTest, PrinterWithoutTheManifestGivesOtherWithTheError)
{
    platform::ScopedManualScheduler scheduler;
    Recorder recorder;
    FakeNdxPrinter printer(FakeNdxPrinter::Mode::Normal, QStringLiteral("DiscoveryTreeUnprefixed.xml"));
    NdxPortForPrinter port(printer);
    GBLocalConsumableSubscriptionInfoLoader loader(loopback());
    loader.setDelegate(&recorder);
    const auto answer = ask(recorder, [&] { loader.obtainConsumableSubscriptionInfo(); });
    EXPECT_EQ(status(answer.value), QStringLiteral("Other"));
    // Must stop the test on failure, because the next check dereferences the error.
    ASSERT_TRUE(hasError(answer, MPNDXProviderErrorDomain, MPNDXProviderErrorInvalidResponse));
    EXPECT_EQ(answer.error->localizedDescription(),
        QStringLiteral("Failed to resolve manifest URI with type ndx:nqNdxConsumableSubscriptionManifest"));
}
