/*
 * Checks how static tracker calls are passed to a replaceable backend. A recording backend turns
 * each call into a line of text, and the tests compare those lines in order. Calls made on the
 * main thread arrive at once, while screens and events from another thread wait in the main run
 * loop until the test turns it. The installed backend is shared by the whole process, so each test
 * has to leave it unset.
 */
#include "foundation/KRGATracker.h"

#include "platform/RunLoop.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include <mutex>
#include <thread>

namespace {

class RecordingBackend : public KRGATrackerBackend
{
public:
    bool enabled = true;
    // Guards the list of calls, since a report may be recorded on one thread while another reads
    // it.
    std::mutex mutex;
    QStringList calls;
    // Starts true and is cleared by a screen or event that arrives on another thread; nothing sets
    // it back, so one stray report is enough to fail the check.
    bool reportsOnMainThread = true;

    void record(const QString &call)
    {
        std::lock_guard lock(mutex);
        calls.append(call);
    }
    // Returns a copy made under the lock, so the caller can compare it while more calls arrive.
    QStringList recorded()
    {
        std::lock_guard lock(mutex);
        return calls;
    }

    bool isTrackingEnabled() override { return enabled; }
    void startTrackerWithAccountID(const QString &accountID, double dispatchPeriod) override
    {
        record(QStringLiteral("start %1 %2").arg(accountID).arg(dispatchPeriod));
    }
    void stopTracker() override { record(QStringLiteral("stop")); }
    void setLogEnabled(bool enabled) override
    {
        record(enabled ? QStringLiteral("log on") : QStringLiteral("log off"));
    }
    void setCustomVariableAtIndex(int index, const QString &value) override
    {
        record(QStringLiteral("dimension %1=%2").arg(index).arg(value));
    }
    void trackAddItem(const QString &transactionID, const QString &itemSKU, const QVariant &itemPrice,
        const QVariant &itemCount, const QString &itemName, const QString &itemCategory) override
    {
        record(QStringLiteral("item %1 %2 %3 %4 %5 %6")
                   .arg(transactionID, itemSKU, itemPrice.toString(), itemCount.toString(), itemName, itemCategory));
    }
    void trackAddTransaction(const QString &transactionID, const QVariant &totalPrice, const QString &storeName,
        const QVariant &totalTax, const QVariant &shippingCost) override
    {
        // Absent amounts are written as "none" to tell them from zero: a tax of 0.5 without
        // shipping gives "tax:0.5 shipping:none".
        record(QStringLiteral("transaction %1 %2 %3 tax:%4 shipping:%5")
                   .arg(transactionID, totalPrice.toString(), storeName,
                       totalTax.isValid() ? totalTax.toString() : QStringLiteral("none"),
                       shippingCost.isValid() ? shippingCost.toString() : QStringLiteral("none")));
    }
    void trackEventWithCategory(
        const QString &category, const QString &action, const QString &label, const QVariant &value) override
    {
        if (!platform::isMainThread())
            reportsOnMainThread = false;
        // A null label is written as "none", while an empty one would leave nothing between the
        // slashes.
        record(QStringLiteral("event %1/%2/%3/%4")
                   .arg(category, action, label.isNull() ? QStringLiteral("none") : label,
                       value.isValid() ? value.toString() : QStringLiteral("none")));
    }
    void trackScreen(const QString &screenPath) override
    {
        if (!platform::isMainThread())
            reportsOnMainThread = false;
        record(QStringLiteral("screen ") + screenPath);
    }
};

// Removes the backend on every way out of a test, including the early return of a failed ASSERT,
// so that the next test starts without one.
struct BackendGuard
{
    ~BackendGuard() { KRGATracker::setBackend(nullptr); }
};

} // namespace

TEST(KRGATrackerTest, CallsDoNothingWithoutABackend)
{
    // Holds only if earlier tests in the process have removed their backend.
    ASSERT_EQ(KRGATracker::backend(), nullptr);
    EXPECT_FALSE(KRGATracker::isTrackingEnabled());
    KRGATracker::setCustomVariableAtIndex(3, "NQ Corin 2200dn");
    KRGATracker::trackAddItem("t1", "sku", 1.5, 2, "name", "category");
    KRGATracker::trackAddTransaction("t1", 3.0, "store", {}, {});
    KRGATracker::trackEventWithCategory("printing", "print");
    KRGATracker::trackScreen("/printers");
    std::thread([] { KRGATracker::trackScreen("/printers/background"); }).join();
    // Turns the loop so that the screen queued by the finished thread is also delivered with no
    // backend installed.
    platform::RunLoop::main()->runFor(10);
}

TEST(KRGATrackerTest, CallsReachTheInstalledBackend)
{
    BackendGuard guard;
    auto backend = std::make_shared<RecordingBackend>();
    KRGATracker::setBackend(backend);

    EXPECT_TRUE(KRGATracker::isTrackingEnabled());
    // The backend is asked again on each query, so a change after installation shows at once.
    backend->enabled = false;
    EXPECT_FALSE(KRGATracker::isTrackingEnabled());

    KRGATracker::setCustomVariableAtIndex(1, "WiFi");
    KRGATracker::trackAddItem("t1", "sku-1", 2.5, 3, "Photo", "Prints");
    KRGATracker::trackAddTransaction("t1", 7.5, "Store", 0.5, {});
    KRGATracker::trackEventWithCategory("printing", "print", {}, {});
    KRGATracker::trackScreen("/printers/verifying-orvioer");
    // No loop turn is needed before this check, because the calls were made on the main thread.
    EXPECT_EQ(backend->recorded(),
        (QStringList { "dimension 1=WiFi", "item t1 sku-1 2.5 3 Photo Prints",
            "transaction t1 7.5 Store tax:0.5 shipping:none", "event printing/print/none/none",
            "screen /printers/verifying-orvioer" }));
}

TEST(KRGATrackerTest, ScreensFromOtherThreadsAreReportedOnTheMainThread)
{
    BackendGuard guard;
    auto backend = std::make_shared<RecordingBackend>();
    KRGATracker::setBackend(backend);

    std::thread([] {
        KRGATracker::trackScreen("/printers/adding-as-orvioer");
        KRGATracker::trackEventWithCategory("Location Request", "Allow");
    }).join();
    EXPECT_TRUE(backend->recorded().isEmpty()); // queued, not yet run
    // Waiting turns the main loop, which delivers both queued reports in the order they were made.
    ASSERT_TRUE(testsupport::waitUntil([&] { return backend->recorded().size() == 2; }));
    EXPECT_EQ(backend->recorded(),
        (QStringList { "screen /printers/adding-as-orvioer", "event Location Request/Allow/none/none" }));
    EXPECT_TRUE(backend->reportsOnMainThread);

    // Consent calls reach the backend on the calling thread.
    backend->calls.clear();
    KRGATracker::startTrackerWithAccountID("orvio-phone", 10.0);
    KRGATracker::setLogEnabled(true);
    KRGATracker::stopTracker();
    // The period 10.0 is formatted without decimals, hence "start orvio-phone 10".
    EXPECT_EQ(backend->recorded(), (QStringList { "start orvio-phone 10", "log on", "stop" }));

    // A report queued before the backend is removed reaches no one.
    std::thread([] { KRGATracker::trackScreen("/printers/error-orvioer-not-subscribed"); }).join();
    // The loop has not turned since the thread queued its screen, so the backend is already gone
    // when the report's turn comes.
    KRGATracker::setBackend(nullptr);
    platform::RunLoop::main()->runFor(10);
    // These are the three consent calls from above; the late screen would have made it four.
    EXPECT_EQ(backend->recorded().size(), 3);
}
