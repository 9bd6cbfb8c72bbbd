/*
 * Checks how the comparator ranks two printers by the SortIndex held in their search info, and how
 * GBPrinterKinds reads distance values through a printer. A helper builds printers whose near
 * index and text index can each be left out. The comparator's two flags decide which index counts,
 * and setting one clears the other.
 */
#include "KRMSVPrintersListComparator.h"
#include "KRMSRPrintService.h"

#include "Spoolcraft/PrintService/core/GBPrinterKinds.h"

#include <gtest/gtest.h>

namespace {

// An index given as std::nullopt leaves its entry out of searchInfo(), which differs from an index
// of 0: "a" has text index 0 and is still ranked.
GBPrinter::Ptr locationFoundAt(const QString &id, std::optional<int> nearIndex, std::optional<int> textIndex)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(id);
    auto location = KRMSVPrintService::create<KRMSRPrintService>(service, nullptr);
    if (nearIndex)
        location->searchInfo().insert(
            QStringLiteral("SearchInfoTypeNear"), QVariantMap { { QStringLiteral("SortIndex"), *nearIndex } });
    if (textIndex)
        location->searchInfo().insert(QStringLiteral("SearchInfoTypeWithSearchString"),
            QVariantMap { { QStringLiteral("SortIndex"), *textIndex } });
    return std::make_shared<GBPrinter>(location);
}

} // namespace

TEST(KRMSVPrintersListComparator, OrdersByTheChosenSearchsIndexAndElseCallsPrintersEqual)
{
    // "b" comes after "a" by name, before it in the near answer and after it in the text answer.
    const auto a = locationFoundAt(QStringLiteral("a"), 4, 0);
    const auto b = locationFoundAt(QStringLiteral("b"), 1, 2);
    const auto unindexed = locationFoundAt(QStringLiteral("c"), std::nullopt, std::nullopt);

    KRMSVPrintersListComparator comparator;
    // With neither flag set the indexes are ignored, although a and b differ in both.
    EXPECT_EQ(comparator.comparePrinter(a, b), 0);
    EXPECT_EQ(comparator.comparePrinter(a, unindexed), 0);

    comparator.setSortingNearServices(true);
    EXPECT_EQ(comparator.comparePrinter(a, b), 1);
    EXPECT_EQ(comparator.comparePrinter(b, a), -1);
    // One missing index is enough for a tie: 4 against nothing gives 0.
    EXPECT_EQ(comparator.comparePrinter(a, unindexed), 0);

    // The text indexes 0 and 2 decide from here on, so a now comes first.
    comparator.setSortingServicesFoundWithSearchString(true);
    EXPECT_FALSE(comparator.sortingNearServices());
    EXPECT_EQ(comparator.comparePrinter(a, b), -1);
    EXPECT_EQ(comparator.comparePrinter(a, a), 0);

    comparator.setSortingNearServices(true);
    EXPECT_FALSE(comparator.sortingServicesFoundWithSearchString());
}

TEST(KRMSVPrintersListComparator, PrintingCoreAsksThePrintLocationForRankAndDistance)
{
    auto service = std::make_shared<OVService>();
    service->setServiceId(QStringLiteral("9"));
    service->setGeoDistanceRank(2);
    service->setGeoDistance(640);
    const auto printer = std::make_shared<GBPrinter>(KRMSVPrintService::create<KRMSRPrintService>(service, nullptr));
    EXPECT_EQ(GBPrinterKinds::distanceRank(*printer), 2u);
    EXPECT_EQ(GBPrinterKinds::distance(*printer), 640.0);
    EXPECT_TRUE(GBPrinterKinds::isMSRPrinter(*printer));
}
