/*
 * Drives the automatic suggestion of a printer through its phases on a manual clock. A run starts
 * in the preferred phase when there is a favourite and otherwise in the WiFi phase, and moves to
 * the remote phase if no printer is found. The suggestion manager hands its result to the printers
 * manager, whose delegate calls ManagerRecorder stores as text. Tests move time with
 * scheduler.advance or call the suggestion manager's delegate methods themselves, so nothing waits
 * for real time.
 */
#include "KRPrintersSuggestionManager.h"
#include "KRFavoritesPrinterManager.h"
#include "KRPrintServicesBrowsingManager.h"
#include "PrintersListFakes.h"

#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Records each change of the current printer with its reason, writing "-" when there is none, and
// each run that ended without a suggestion.
struct ManagerRecorder : GBPrintersManagerDelegate
{
    QStringList events;
    void printersManagerCurrentPrinterDidChange(
        GBPrintersManager *, const GBPrinter::Ptr &p, const GBPrinter::Ptr &, qint32 reason) override
    {
        events << QStringLiteral("current %1 reason %2").arg(p ? p->identifier() : "-").arg(reason);
    }
    void printersManagerDidFailToFindSuggestedPrinter(GBPrintersManager *) override { events << "none found"; }
};

struct SuggestionTest : ::testing::Test
{
    // Members are destroyed in reverse order, so the scheduler and the printers manager outlive
    // the objects declared after them that use them.
    platform::ScopedManualScheduler scheduler;
    GBPrintersManager printers;
    KRFavoritesPrinterManager favorites { &printers };
    ManagerRecorder recorder;
    std::unique_ptr<KRPrintersSuggestionManager> suggestion;
    int nearSearches = 0;

    SuggestionTest()
    {
        // The standard defaults are shared by the whole process, so favourites left by an earlier
        // test would change the phase a run starts in. They are removed before the favourites
        // manager starts.
        platform::UserDefaults::standard().removeObjectForKey(KRFavoritesPrinterManager::FavoritesPrinterKey);
        platform::UserDefaults::standard().removeObjectForKey(KRFavoritesPrinterManager::LastUsedPrinterKey);
        // Replaces the nearby search by a counter. The hook is shared and captures this fixture,
        // so the destructor has to clear it.
        KRPrintServicesBrowsingManager::operations().searchForNearMSRServices
            = [this](GBPrintersManager &) { ++nearSearches; };
        favorites.start();
        printers.addDelegate(&recorder);
    }
    ~SuggestionTest() override
    {
        // The suggestion manager holds pointers to the printers and favourites managers, so it
        // goes first.
        suggestion.reset();
        printers.removeDelegate(&recorder);
        KRPrintServicesBrowsingManager::operations().searchForNearMSRServices = nullptr;
    }
    // Suggestions go to the printers manager, which makes them current (reason 1).
    void startSuggestion()
    {
        // A test may call this more than once; each call replaces the former suggestion manager
        // with a new one.
        suggestion = std::make_unique<KRPrintersSuggestionManager>(&printers, &favorites);
        suggestion->setDelegate(&printers);
        suggestion->start();
    }
};

} // namespace

TEST_F(SuggestionTest, ARunsWithoutFavouritesPicksAReadyWiFiPrinterAtThreeSeconds)
{
    printers.registerPrintService(cloudService(QStringLiteral("CLOUD")));
    printers.registerPrintService(rasterService(QStringLiteral("OFF"), false));
    printers.registerPrintService(rasterService(QStringLiteral("WIFI")));
    startSuggestion();
    EXPECT_EQ(suggestion->state(), KRPrintersSuggestionManager::StateWiFi);
    // The checkpoint lies at exactly 3000 ms: nothing may happen at 2999, and the one millisecond
    // that follows triggers the choice. CLOUD and OFF were registered earlier but are passed over,
    // one not being WiFi and the other not available.
    scheduler.advance(2999ms);
    EXPECT_TRUE(recorder.events.isEmpty());
    scheduler.advance(1ms);
    EXPECT_EQ(recorder.events, QStringList { "current WIFI reason 1" });
    EXPECT_FALSE(suggestion->isStarted());
    EXPECT_EQ(scheduler.pendingCount(), 0) << "no later checkpoint";
}

TEST_F(SuggestionTest, AnUnreachableWiFiFavouriteKeepsThePreferredPhaseForFiveSeconds)
{
    auto service = rasterService(QStringLiteral("FAV"), false);
    const auto favourite = printers.registerPrintService(service);
    favorites.addPrinter(favourite);
    startSuggestion();
    ASSERT_EQ(suggestion->state(), KRPrintersSuggestionManager::StatePrefered);
    // Resolving has finished, but the favourite is still unavailable, so the phase goes on until
    // its time limit.
    suggestion->printersManagerDidFinishResolvingFavoriteServices(&printers);
    EXPECT_EQ(suggestion->state(), KRPrintersSuggestionManager::StatePrefered);
    scheduler.advance(5s);
    EXPECT_EQ(suggestion->state(), KRPrintersSuggestionManager::StateWiFi);
    // Stopping a run that has suggested nothing reports "none found", which is the first event
    // expected below.
    suggestion->stop();

    // Reachable favourites end the phase as soon as they are resolved.
    service->available = true;
    startSuggestion();
    suggestion->printersManagerDidFinishResolvingFavoriteServices(&printers);
    EXPECT_EQ(recorder.events, (QStringList { "none found", "current FAV reason 1" }));
}

TEST_F(SuggestionTest, TheRemotePhaseSearchesNearbyLocationsOnlyUntilOneSearchSucceeded)
{
    // The first pass marks an earlier nearby search as successful, the second clears the mark with
    // an empty QVariant. With the mark the run ends at eight seconds without a search; without it
    // one search starts and the run stays open.
    for (const bool succeededBefore : { true, false }) {
        recorder.events.clear();
        nearSearches = 0;
        printers.setInfo(
            succeededBefore ? QVariant(true) : QVariant(), GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceedKey);
        startSuggestion();
        scheduler.advance(8s);
        EXPECT_EQ(nearSearches, succeededBefore ? 0 : 1);
        EXPECT_EQ(suggestion->isStarted(), !succeededBefore);
        if (!succeededBefore) {
            EXPECT_EQ(suggestion->state(), KRPrintersSuggestionManager::StateRemote);
            // The run waits for the nearby search, so only this call ends it and produces the
            // "none found" event.
            suggestion->printersManagerDidStopSearchingForMSRServices(&printers);
        }
        EXPECT_EQ(recorder.events, QStringList { "none found" }) << succeededBefore;
    }
}

TEST_F(SuggestionTest, WithNoNearSearchRegisteredTheRemotePhaseEndsAtOnce)
{
    KRPrintServicesBrowsingManager::operations().searchForNearMSRServices = nullptr;
    // The mark of an earlier success is cleared, so the missing hook alone is what ends the run
    // here.
    printers.setInfo(QVariant(), GBPrintersManagerMSRAdditions::MSVNearSearchHasSucceedKey);
    startSuggestion();
    scheduler.advance(8s);
    EXPECT_FALSE(suggestion->isStarted());
    EXPECT_EQ(suggestion->state(), KRPrintersSuggestionManager::StateIdle);
    EXPECT_EQ(recorder.events, QStringList { "none found" });
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(SuggestionTest, AWiFiPrinterAppearingDuringTheRemotePhaseIsSuggested)
{
    startSuggestion();
    scheduler.advance(8s);
    ASSERT_EQ(suggestion->state(), KRPrintersSuggestionManager::StateRemote);
    // No time is advanced after this, so the suggestion comes from the registration itself and not
    // from a checkpoint.
    printers.registerPrintService(rasterService(QStringLiteral("LATE")));
    EXPECT_EQ(recorder.events, QStringList { "current LATE reason 1" });
}

TEST_F(SuggestionTest, UserChoiceStopOfDiscoveryAndInvalidationEndARun)
{
    // The printer is unavailable, so the run would not pick it by itself and only the user's
    // choice can make it current.
    const auto chosen = printers.registerPrintService(rasterService(QStringLiteral("P"), false));
    startSuggestion();
    printers.setCurrentPrinter(chosen, GBPrintersManager::ReasonUser);
    EXPECT_FALSE(suggestion->isStarted());
    EXPECT_EQ(recorder.events.last(), "current P reason 2");
    // A run does not start while the user's choice stands.
    suggestion->printersManagerDidStart(&printers);
    EXPECT_FALSE(suggestion->isStarted());

    // Clearing the choice lets a run start again. The events are emptied afterwards so that the
    // change to no printer is not counted.
    printers.setCurrentPrinter(nullptr, GBPrintersManager::ReasonCleared);
    recorder.events.clear();
    suggestion->printersManagerDidStart(&printers);
    EXPECT_TRUE(suggestion->isStarted());
    suggestion->printersManagerDidStop(&printers);
    EXPECT_EQ(recorder.events, QStringList { "none found" });

    recorder.events.clear();
    suggestion->start();
    // Invalidation differs from a stop: it reports nothing, cancels the pending checkpoints, takes
    // the object out of the manager's delegates and makes later starts do nothing.
    suggestion->invalidate();
    EXPECT_FALSE(suggestion->isValid());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    suggestion->start();
    EXPECT_FALSE(suggestion->isStarted());
    EXPECT_TRUE(recorder.events.isEmpty()) << "no stop callback";
    EXPECT_FALSE(printers.delegates().contains(suggestion.get()));
}

TEST(KRPrintersSuggestionManager, IsWhatAutomaticSelectionMakes)
{
    GBPrintersManager printers;
    printers.setPrinterAutoSelectionEnabled(true);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRPrintersSuggestionManager>(printers.suggestionManager()));
}
