/*
 * Checks a printers list that mirrors a GBPrintersManager, both on its own and as the source of
 * filtered and sorted lists. Changes in the manager reach the list as delegate calls, and the list
 * passes them to its own delegates, where PrintersListRecorder writes them down as text with the
 * position. The list follows the manager only between startMonitoring and stopMonitoring; after
 * that a rebuild brings it up to date.
 */
#include "KRPrintersManagerPrintersList.h"
#include "KRPrintersListComparator.h"
#include "KRPrintersListFilter.h"
#include "PrintersListFakes.h"

#include "FakeNetServiceBackend.h"
#include "MainQueue.h"
#include "TestSupport.h"

#include "foundation/KRFilteredObjectsList.h"
#include "foundation/KRSortedObjectsList.h"

#include <gtest/gtest.h>

TEST(KRPrintersManagerPrintersList, FollowsTheManagerOnePrinterAtATime)
{
    GBPrintersManager manager;
    const auto first = manager.registerPrintService(rasterService(QStringLiteral("P1")));
    KRPrintersManagerPrintersList list(&manager);
    PrintersListRecorder recorder;
    // The recorder is attached before monitoring starts, yet P1 yields no insert event, because
    // the first load of the list is not reported as a change.
    list.addDelegate(&recorder);
    ASSERT_TRUE(list.startMonitoring());
    EXPECT_EQ(identifiersOf(list.objects()), QStringList { "P1" });

    const auto second = manager.registerPrintService(rasterService(QStringLiteral("P2")));
    manager.setCurrentPrinter(first);
    // Changing the current printer updates both the old and the new one, hence P1 and then P2. The
    // first call had no previous printer, so it updated P1 alone.
    manager.setCurrentPrinter(second);
    // A printer the list does not hold gets no notification.
    const auto stranger = printerOf(rasterService(QStringLiteral("X")));
    list.printersManagerPrinterAvailabilityDidChange(&manager, stranger, GBPrintersManager::AvailabilityRemoved);
    // The value 7 adds no event although P1 is in the list: the last update recorded before the
    // removal is that of P2.
    list.printersManagerPrinterAvailabilityDidChange(&manager, first, 7);
    manager.removePrinter(first);
    EXPECT_EQ(
        recorder.events, (QStringList { "insert P2@1", "update P1@0", "update P1@0", "update P2@1", "remove P1@0" }));
    EXPECT_EQ(identifiersOf(list.objects()), QStringList { "P2" });

    // Once stopped the list keeps its contents; a rebuild answers whether the manager differs.
    ASSERT_TRUE(list.stopMonitoring());
    recorder.events.clear();
    manager.registerPrintService(rasterService(QStringLiteral("P3")));
    EXPECT_TRUE(recorder.events.isEmpty());
    // The first rebuild picks up P3, which was registered while the list was not listening, and
    // answers true. The second finds the same printers and answers false.
    EXPECT_TRUE(list.rebuildList());
    EXPECT_FALSE(list.rebuildList());
    EXPECT_EQ(identifiersOf(list.objects()), (QStringList { "P2", "P3" }));
}

TEST(KRPrintersManagerPrintersList, EmptiesWithOneWholeChangeWhenTheManagerStops)
{
    testsupport::FakeNetServiceBackend backend;
    ScopedQueue queue;
    // A weak pointer lets the test see when the manager's run is released without keeping it alive
    // itself.
    std::weak_ptr<KRPrintersManagerBrowsingInfo> run;
    {
        GBPrintersManager manager;
        manager.start();
        run = manager.browsingInfo();
        manager.registerPrintService(rasterService(QStringLiteral("P1")));
        KRPrintersManagerPrintersList list(&manager);
        PrintersListRecorder recorder;
        list.addDelegate(&recorder);
        list.startMonitoring();
        recorder.events.clear();
        manager.stop();
        EXPECT_TRUE(list.objects().isEmpty());
        // Stopping is reported as a single change of the whole list, not as a removal of P1.
        EXPECT_EQ(recorder.events, QStringList { "change" });
    }
    // The browsing info may outlive the manager's scope, so the test waits for its release while
    // the backend and the queue still exist.
    EXPECT_TRUE(testsupport::waitUntil([&] { return run.expired(); }));
    testsupport::flushMainQueue();
}

TEST(KRPrintersManagerPrintersList, FilteredAndSortedByReadiness)
{
    GBPrintersManager manager;
    auto offline = rasterService(QStringLiteral("A"), false);
    manager.registerPrintService(offline);
    manager.registerPrintService(cloudService(QStringLiteral("B")));
    manager.registerPrintService(rasterService(QStringLiteral("C")));
    auto source = std::make_shared<KRPrintersManagerPrintersList>(&manager);
    auto all = std::make_shared<KRPrintersListAllFilter>();
    // B is a cloud printer without the whiteListed mark, so it would be filtered out without this
    // switch.
    all->setShowingAddedCloudPrinters(true);
    auto filtered = std::make_shared<KRFilteredObjectsList<GBPrinter::Ptr>>(
        source, QList<KRPrintersListFilter::Ptr> { all, KRPrintersListFilter::readinessFilter() });
    // Readiness is compared first, so A moves behind B and C although it was registered before
    // them. The second comparator has a say only between printers of equal readiness.
    auto unfilteredSorted = std::make_shared<KRSortedObjectsList<GBPrinter::Ptr>>(source,
        QList<KRPrintersListComparator::Ptr> {
            KRPrintersListComparator::readinessComparator(), std::make_shared<KRPrintersListComparator>() });
    EXPECT_EQ(identifiersOf(filtered->objects()), (QStringList { "B", "C" }));
    EXPECT_EQ(identifiersOf(unfilteredSorted->objects()), (QStringList { "B", "C", "A" }));
}
