/*
 * Checks how the smart comparator turns a printer into a number and sorts by it. The fixture's
 * favorites object is handed to each comparator by pointer, so a change of the last used printer
 * shows in the next generated score. generateCriteriaForPrinter() works the score out anew, while
 * criteriaForPrinter() goes through a named cache that is renewed only when the printer's
 * attributes timestamp changes.
 */
#include "KRSmartPrintersListComparator.h"
#include "KRFavoritesPrinterManager.h"
#include "PrintSettingsFakes.h"
#include "PrintersListFakes.h"

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

// Puts the photo profile in place of the base class's default print info, so the colour capability
// is scored for photo printing.
class PhotoComparator : public KRSmartPrintersListComparator
{
public:
    using KRSmartPrintersListComparator::KRSmartPrintersListComparator;

protected:
    GBPrintInfo::Ptr defaultPrintInfo() const override { return GBPrintInfo::defaultPhotoProfilePrintInfo(); }
};

struct SmartComparatorTest : ::testing::Test
{
    KRFavoritesPrinterManager favorites { nullptr };
    SmartComparatorTest()
    {
        // Both stores are reached by fixed names and outlive a single test: a last used printer
        // left behind would add 10, and a kept cache could answer with an old score.
        platform::UserDefaults::standard().removeObjectForKey(KRFavoritesPrinterManager::LastUsedPrinterKey);
        KRPrinterAttributesCache::removePrinterAttributesCacheWithName(KRSmartPrintersListComparator::CacheName);
    }
};

} // namespace

TEST_F(SmartComparatorTest, ScoresAQueuedColourCloudPrinter)
{
    auto service = cloudService(QStringLiteral("C1"));
    auto constrains = std::make_shared<FakeConstrains>();
    constrains->allowed.insert(GBPrintInfo::ColorModeKey, { QStringLiteral("color") });
    service->constrains = constrains;
    const auto printer = printerOf(service);
    // Each started job adds to the queue part of the score, so two calls give the 12 below; a null
    // job is enough for the count.
    printer->jobDidStart(nullptr);
    printer->jobDidStart(nullptr);

    PhotoComparator comparator(&favorites);
    // Cloud 97, available 30, not last used 0, two queued jobs 12, no distance 0, signal 10, colour 3.
    EXPECT_EQ(comparator.generateCriteriaForPrinter(printer), 152u);
    EXPECT_EQ(comparator.capabilitiesCriteriaForPrinter(printer), 3u);
    // The last used printer, available, gains 10.
    favorites.setLastUsedPrinter(printer);
    // The timestamp was not touched, yet the score goes from 152 to 162, because this method does
    // not read the cached value.
    EXPECT_EQ(comparator.generateCriteriaForPrinter(printer), 162u);
}

TEST_F(SmartComparatorTest, OrdersByScoreThenNameThenIdentifier)
{
    const auto wifi = printerOf(rasterService(QStringLiteral("W")));
    const auto cloud = printerOf(cloudService(QStringLiteral("C")));
    const auto offline = printerOf(rasterService(QStringLiteral("O"), false));
    auto first = rasterService(QStringLiteral("B"));
    auto second = rasterService(QStringLiteral("A"));
    first->readableName = second->readableName = QStringLiteral("Same");
    const auto b = printerOf(first);
    const auto a = printerOf(second);

    KRSmartPrintersListComparator comparator(&favorites);
    EXPECT_EQ(comparator.compareObject(wifi, cloud), -1);
    EXPECT_EQ(comparator.compareObject(offline, cloud), 1);
    // Both readable names are "Same" and the scores are equal, so the identifiers decide and "A"
    // comes before "B".
    EXPECT_EQ(comparator.compareObject(b, a), 1);
    EXPECT_EQ(comparator.compareObject(a, a), 0);
}

TEST_F(SmartComparatorTest, ScoreIsKeptUntilTheAttributesStampChanges)
{
    auto service = rasterService(QStringLiteral("W"));
    const auto printer = printerOf(service);
    KRSmartPrintersListComparator comparator(&favorites);
    const quint64 online = comparator.criteriaForPrinter(printer);

    // Unchanged stamp: the cached score stands although the printer went offline.
    service->available = false;
    EXPECT_EQ(comparator.criteriaForPrinter(printer), online);
    printer->setupAttributesTimestamp();
    // The new stamp makes the score be worked out again, and the 30 points for being available are
    // gone.
    EXPECT_EQ(comparator.criteriaForPrinter(printer), online - 30);

    const auto cache = comparator.cache();
    EXPECT_EQ(
        cache, KRPrinterAttributesCache::printerAttributesCacheWithName(KRSmartPrintersListComparator::CacheName));
    printer->setupAttributesTimestamp();
    // A stale stamp gives an invalid value, not the old score.
    EXPECT_FALSE(cache->cachedValueForPrinter(printer).isValid());
    EXPECT_FALSE(KRPrinterAttributesCache::printerAttributesCacheWithName(QString()));
}
