/*
 * Checks how search words for printers are gathered, reported and cached. Printers are queued,
 * their print settings are read on the main thread, and a delegate hears once the words are ready.
 * Reports arrive later through the main queue, so the tests wait for an expected one, flush the
 * queue and then compare the whole list to catch extras. The last test follows the cache file
 * through stops, restarts, damage and the termination notice.
 */
#include "KRPrinterSearchCriteriaManager.h"
#include "PrintSettingsFakes.h"
#include "PrintersListFakes.h"

#include "MainQueue.h"
#include "TestSupport.h"

#include "platform/NotificationCenter.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

// Counts the calls that reach the service from a thread other than the main one.
class ThreadCheckingService : public FakePrintService
{
public:
    explicit ThreadCheckingService(const QString &serial)
        : FakePrintService(GBPrintService::TRAKPrintServiceType, serial)
    {
        papers = QList<GBPaper> { genericPaper("na-letter"), genericPaper("iso-a4") };
        constrains = std::make_shared<FakeConstrains>();
    }
    // Atomic because a call may come from a worker thread, which is the very case being looked
    // for, and mutable because namesOfChangeableSettings() is const.
    mutable std::atomic<int> offMainThread { 0 };
    mutable std::atomic<int> calls { 0 };
    void note() const
    {
        ++calls;
        // The application object's thread counts as the main one, so an application must exist
        // before the service is used.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offMainThread;
    }
    std::shared_ptr<GBPrintSettingsConstrains> printSettingsConstrainsForPrintInfo(const GBPrintInfo &info) override
    {
        note();
        return FakePrintService::printSettingsConstrainsForPrintInfo(info);
    }
    std::optional<QStringList> namesOfChangeableSettings() const override
    {
        note();
        return FakePrintService::namesOfChangeableSettings();
    }
};

struct Listener : KRPrinterSearchCriteriaManagerDelegate
{
    QStringList reports;
    void printerSearchCriteriaManagerDidUpdateSearchCriteriasForPrinter(
        KRPrinterSearchCriteriaManager *, const GBPrinter::Ptr &printer) override
    {
        reports << printer->identifier();
    }
};

struct CriteriaTest : ::testing::Test
{
    ScopedPrinterKinds kinds;
    GBPrintersManager printers;
    Listener listener;

    // Waits for at least the given number of reports. Surplus ones don't fail here; the exact list
    // comparisons in the tests find them.
    bool reported(const QString &identifier, int times = 1)
    {
        return testsupport::waitUntil([&] { return listener.reports.count(identifier) >= times; });
    }
};

} // namespace

TEST(KRPrinterSearchCriteriaManager, KeysFollowTheMaskInTheirFixedOrder)
{
    using M = KRPrinterSearchCriteriaManager;
    EXPECT_EQ(M::keysForSearchCriteria(M::CriteriaAll),
        (QStringList {
            M::IPAdressKey, M::NameKey, M::HumanreadableNameKey, M::SearchStringKey, M::PrintInfoKey, M::EmailKey }));
    // The mask 8 | 1 is 9, two bits and so two keys, with the name ahead of the email as in the
    // full list.
    EXPECT_EQ(M::keysForSearchCriteria(8 | 1), (QStringList { M::NameKey, M::EmailKey }));
    EXPECT_TRUE(M::keysForSearchCriteria(0).isEmpty());
}

TEST_F(CriteriaTest, PrintSettingWordsArriveOnceFromTheMainThread)
{
    auto service = std::make_shared<ThreadCheckingService>(QStringLiteral("BARE"));
    // With the name gone, only the print settings can supply words for this printer.
    service->serviceName.clear();
    const auto bare = printers.registerPrintService(service);
    KRPrinterSearchCriteriaManager criteria(&printers);
    criteria.addDelegate(&listener);
    criteria.start();
    // The cache test below gets a report without such a call for a printer registered beforehand.
    // Here the printer is queued explicitly as well, and it must still be reported only once.
    criteria.addPrinterToQueue(bare);

    // Nothing names the printer until its print settings have been read.
    EXPECT_TRUE(criteria.searchCriteriaGroupsForPrinter(bare, KRPrinterSearchCriteriaManager::CriteriaAll).isEmpty());
    ASSERT_TRUE(reported("BARE"));
    // Lets a second report that is already queued arrive before the list is compared.
    testsupport::flushMainQueue();
    EXPECT_EQ(listener.reports, QStringList { "BARE" });
    const auto groups
        = criteria.searchCriteriaGroupsForPrinter(bare, KRPrinterSearchCriteriaManager::CriteriaPrintInfo);
    ASSERT_EQ(groups.size(), 1);
    // Words from print settings form a hidden group, although they can be searched.
    EXPECT_TRUE(groups.first()->isHidden());
    EXPECT_FALSE(groups.first()->keywords().isEmpty());
    // Without this check, zero calls off the main thread could simply mean that the service was
    // never asked.
    EXPECT_GT(service->calls.load(), 0);
    EXPECT_EQ(service->offMainThread.load(), 0);
    criteria.removeDelegate(&listener);
}

TEST_F(CriteriaTest, LocationsAndRemovedPrintersAreNeverReported)
{
    KRPrinterSearchCriteriaManager criteria(&printers);
    criteria.addDelegate(&listener);
    criteria.start();
    printers.registerPrintService(locationService(QStringLiteral("LOC"), {}));
    const auto gone = printers.registerPrintService(rasterService(QStringLiteral("GONE")));
    // Removed straight after registration, so any work already queued for it must end without a
    // report.
    printers.removePrinter(gone);
    // Registered last as a marker: waiting for its report gives the other two time to show up
    // wrongly.
    printers.registerPrintService(rasterService(QStringLiteral("STAYS")));
    ASSERT_TRUE(reported("STAYS"));
    testsupport::flushMainQueue();
    EXPECT_EQ(listener.reports, QStringList { "STAYS" });
    criteria.removeDelegate(&listener);
}

TEST_F(CriteriaTest, TheCacheFileOutlivesAStopAndADamagedOneIsIgnored)
{
    const auto printer = printers.registerPrintService(rasterService(QStringLiteral("P")));
    const auto mask = KRPrinterSearchCriteriaManager::CriteriaPrintInfo;
    KRPrinterSearchCriteriaManager criteria(&printers);
    criteria.addDelegate(&listener);
    criteria.start();
    ASSERT_TRUE(reported("P"));
    criteria.stop();
    // Stopping empties the cache in memory, so words found after the next start() must come from
    // the file.
    EXPECT_TRUE(criteria.cache().isEmpty());
    const QString path = criteria.cacheFilePath();
    ASSERT_TRUE(QFile::exists(path));

    // Back from the file, without working the words out again, here and in another manager.
    criteria.start();
    // Checked directly after start() with no waiting, so the file has to be read by the time
    // start() returns.
    EXPECT_EQ(criteria.searchCriteriaGroupsForPrinter(printer, mask).size(), 1);
    // A second manager finds the same words, so the file is shared between managers and not tied
    // to the one that wrote it.
    KRPrinterSearchCriteriaManager other(&printers);
    other.start();
    EXPECT_EQ(other.searchCriteriaGroupsForPrinter(printer, mask).size(), 1);
    other.stop();
    criteria.stop();
    testsupport::flushMainQueue();
    // Still the single report from the first run: loading words from the file neither works them
    // out again nor reports them.
    EXPECT_EQ(listener.reports, QStringList { "P" });

    // One sample is a short text of 7 bytes and the other 4096 bytes of 0xff, so both a tiny and a
    // long unreadable file are tried. Each is written while the manager is stopped, for the next
    // start() to read.
    for (const QByteArray &junk : { QByteArray("damaged"), QByteArray(4096, '\xff') }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(junk);
        file.close();
        criteria.start();
        EXPECT_TRUE(criteria.searchCriteriaGroupsForPrinter(printer, mask).isEmpty());
        criteria.stop();
    }

    // Both managers are stopped by now, yet the notification must still lead to the file's
    // removal. The test polls for that, so the removal need not finish within the post.
    platform::NotificationCenter::defaultCenter().postNotificationName(
        KRPrinterSearchCriteriaManager::WillTerminateNotification);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !QFile::exists(path); }));
    criteria.removeDelegate(&listener);
}
