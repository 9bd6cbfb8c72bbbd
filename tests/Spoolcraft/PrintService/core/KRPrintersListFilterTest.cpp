/*
 * Runs the printer list filters on fake printers and compares the answer of filterStatusForObject
 * with an expected value. printerOfKind builds a fake service for a kind and an availability and
 * wraps it in a printer. The first two tests are tables whose rows set the filter's switches and
 * give the expected verdict; the last one takes the ready-made availability and readiness filters.
 * Each row gets new filter objects, so no switch carries over to the next row.
 */
#include "KRPrintersListFilter.h"
#include "PrintersListFakes.h"

#include <gtest/gtest.h>

namespace {

enum Kind { WiFi, WhiteListedCloud, AddedCloud, Location };

GBPrinter::Ptr printerOfKind(Kind kind, bool available)
{
    std::shared_ptr<FakePrintService> service;
    switch (kind) {
    case WiFi:
        service = rasterService(QStringLiteral("W"), available);
        break;
    // An added cloud printer is the same service without the whiteListed entry, so both cloud
    // kinds share this branch.
    case WhiteListedCloud:
    case AddedCloud:
        service = cloudService(QStringLiteral("C"), available);
        if (kind == WhiteListedCloud)
            service->searchInfo().insert(QStringLiteral("whiteListed"), true);
        break;
    case Location:
        service = locationService(QStringLiteral("L"), { QStringLiteral("SearchInfoTypeNear") });
        service->available = available;
        break;
    }
    return printerOf(service);
}

} // namespace

TEST(KRPrintersListAllFilter, KeepsAvailablePrintersOfTheShownKinds)
{
    struct Case
    {
        Kind kind;
        bool available, wifi, cloud, added, kept;
    };
    // An added cloud printer needs both cloud switches: it is kept with cloud and added on and
    // dropped with either one off, while a white-listed one is kept with added off. The location
    // is dropped with all three switches on.
    const Case cases[] = {
        { WiFi, true, true, true, false, true },
        { WiFi, false, true, true, true, false },
        { WiFi, true, false, true, true, false },
        { WhiteListedCloud, true, true, true, false, true },
        { WhiteListedCloud, false, true, true, true, false },
        { AddedCloud, true, true, true, false, false },
        { AddedCloud, true, true, true, true, true },
        { AddedCloud, true, true, false, true, false },
        { Location, true, true, true, true, false },
    };
    for (const Case &c : cases) {
        KRPrintersListAllFilter filter;
        filter.setShowingWiFiPrinters(c.wifi);
        filter.setShowingCloudPrinters(c.cloud);
        filter.setShowingAddedCloudPrinters(c.added);
        EXPECT_EQ(filter.filterStatusForObject(printerOfKind(c.kind, c.available)), c.kept)
            << "kind " << c.kind << " available " << c.available << " flags " << c.wifi << c.cloud << c.added;
    }
    EXPECT_FALSE(KRPrintersListAllFilter().filterStatusForObject(nullptr));
}

TEST(KRPrintersListMSVFilter, KeepsLocationsByHowTheyWereFound)
{
    ScopedPrinterKinds kinds;
    // Locations named "R..." are MSR print locations.
    kinds.hooks.isMSRPrinter = [](const GBPrinter &p) { return p.identifier().startsWith(QLatin1Char('R')); };
    const QString text = QStringLiteral("SearchInfoTypeWithSearchString");
    const QString near = QStringLiteral("SearchInfoTypeNear");
    struct Case
    {
        QString serial;
        QStringList foundBy;
        bool dropText, dropNear, keptByMSV;
    };
    // A location is kept while at least one of its tags is left after the drops. V1 loses the text
    // tag but still has near, so it stays; V2 loses both; V6 has no tag to begin with and is
    // rejected though nothing is dropped.
    const Case cases[] = {
        { "V1", { text, near }, true, false, true },
        { "V2", { text, near }, true, true, false },
        { "V3", { text }, true, false, false },
        { "V4", { text }, false, true, true },
        { "V5", { near }, false, true, false },
        { "V6", {}, false, false, false },
        { "R1", { near }, false, false, true },
        { "R2", { text, near }, true, true, false },
    };
    for (const Case &c : cases) {
        const auto printer = printerOf(locationService(c.serial, c.foundBy));
        KRPrintersListMSVFilter msv;
        KRPrintersListMSRFilter msr;
        // The cast gives both pointers one type, without which the element type of the braced list
        // could not be deduced.
        for (KRPrintersListMSVFilter *filter : { &msv, static_cast<KRPrintersListMSVFilter *>(&msr) }) {
            filter->setFilteringServicesFoundWithSearchString(c.dropText);
            filter->setFilteringNearServices(c.dropNear);
        }
        EXPECT_EQ(msv.filterStatusForObject(printer), c.keptByMSV) << c.serial.toStdString();
        // The MSR filter needs the base verdict and the R name together, so V1 fails here for its
        // name and R2 for its dropped tags.
        EXPECT_EQ(msr.filterStatusForObject(printer), c.keptByMSV && c.serial.startsWith('R'))
            << c.serial.toStdString();
    }
    // Not a print location at all.
    EXPECT_FALSE(KRPrintersListMSVFilter().filterStatusForObject(printerOfKind(WiFi, true)));
}

TEST(KRPrintersListFilter, ClosureFiltersFollowAvailabilityAndReadiness)
{
    const auto available = printerOfKind(WiFi, true);
    const auto unavailable = printerOfKind(WiFi, false);
    for (const auto &filter :
        { KRPrintersListFilter::availabilityFilter(), KRPrintersListAllFilter::readinessFilter() }) {
        ASSERT_TRUE(filter);
        EXPECT_TRUE(filter->filterStatusForObject(available));
        EXPECT_FALSE(filter->filterStatusForObject(unavailable));
    }
    EXPECT_TRUE(KRPrintersListFilter().filterStatusForObject(unavailable));
}
