/*
 * Checks how the storage merges reports of one print service coming from several browsers.
 * Services with the same serial and type share one entry, and each report adds its owner to that
 * entry, so the entry lasts until the last owner has withdrawn. A recording delegate keeps the
 * order of events and the objects passed along, which lets the tests tell an add from an update
 * and see which object was kept.
 */
#include "KRPrintServicesStorage.h"
#include "PrintServiceFakes.h"

#include <gtest/gtest.h>

namespace {

// Appends to both lists on each event, so an event and its service have the same index.
class RecordingStorageDelegate : public KRPrintServicesStorageDelegate
{
public:
    QStringList events;
    QList<GBPrintService::Ptr> services;
    void printServicesStorageDidAddService(KRPrintServicesStorage *, const GBPrintService::Ptr &s) override
    {
        events.append("add");
        services.append(s);
    }
    void printServicesStorageDidUpdateService(KRPrintServicesStorage *, const GBPrintService::Ptr &s) override
    {
        events.append("update");
        services.append(s);
    }
    void printServicesStorageDidRemoveService(KRPrintServicesStorage *, const GBPrintService::Ptr &s) override
    {
        events.append("remove");
        services.append(s);
    }
};

// Builds a new service and a new owner on each call, always with serial SN1. Two results of the
// same type therefore meet in one storage entry while remaining different objects, which shows
// that matching does not go by pointer.
std::shared_ptr<FakePrintService> reported(const QString &ownerID, const QVariantMap &searchInfo = {},
    bool available = true, const QString &type = GBPrintService::GBCPPrintServiceType)
{
    auto service = std::make_shared<FakePrintService>(type, "SN1");
    service->available = available;
    auto owner = std::make_shared<KRPrintServiceOwner>(ownerID);
    owner->searchInfo() = searchInfo;
    service->setOwner(owner);
    return service;
}

struct KRPrintServicesStorageTest : ::testing::Test
{
    KRPrintServicesStorage storage;
    RecordingStorageDelegate delegate;
    KRPrintServicesStorageTest() { storage.setDelegate(&delegate); }
};

} // namespace

TEST_F(KRPrintServicesStorageTest, ServiceStaysUntilItsLastOwnerRemovesIt)
{
    const auto fromCloud = reported("GBCPWhiteListServiceBrowser", { { "whiteListed", true } });
    const auto fromFavourites = reported("KRFavoritesServiceBrowser", { { "favourite", true } });
    storage.addPrintService(fromCloud);
    storage.addPrintService(fromFavourites);
    EXPECT_EQ(delegate.events, QStringList({ "add", "update" }));
    ASSERT_EQ(storage.services().size(), 1);
    const auto stored = storage.services().first();
    // The later report replaces the stored object, yet the first browser remains an owner of the
    // entry.
    EXPECT_EQ(stored, fromFavourites);
    // The stored service shows the search info of both owners combined, although each report
    // carried only its own key.
    EXPECT_EQ(stored->searchInfo(), QVariantMap({ { "whiteListed", true }, { "favourite", true } }));

    // Withdrawing one of two owners is reported as an update. The entry stays, and whiteListed
    // disappears from the combined info because only that owner supplied it.
    storage.removePrintService(fromCloud);
    EXPECT_EQ(delegate.events.last(), "update");
    // The lookup goes by identity of the service, not of the object: asking with the cloud report
    // returns the favourites object that is stored.
    EXPECT_EQ(storage.containsPrintService(fromCloud), stored);
    EXPECT_EQ(stored->searchInfo(), QVariantMap({ { "favourite", true } }));

    storage.removePrintService(fromFavourites);
    EXPECT_EQ(delegate.events.last(), "remove");
    EXPECT_EQ(delegate.services.last(), stored);
    EXPECT_TRUE(storage.services().isEmpty());
    // The owners table must be emptied together with the services, or a later report of SN1 would
    // inherit old owners.
    EXPECT_TRUE(storage.servicesOwners().isEmpty());
}

TEST_F(KRPrintServicesStorageTest, OneOwnerPerBrowser)
{
    storage.addPrintService(reported("KRBonjourServiceBrowser"));
    storage.addPrintService(reported("KRBonjourServiceBrowser"));
    // The key is the serial, an underscore and the type. Two reports from the same browser leave
    // one owner under it, so the single removal below empties the entry, even though it is made
    // with a third object.
    EXPECT_EQ(storage.servicesOwners().value("SN1_GBCPPrintServiceType").size(), 1);
    storage.removePrintService(reported("KRBonjourServiceBrowser"));
    EXPECT_TRUE(storage.services().isEmpty());
    EXPECT_EQ(delegate.events, QStringList({ "add", "update", "remove" }));
}

TEST_F(KRPrintServicesStorageTest, UnavailableReportsDoNotDisplaceAvailableServices)
{
    const auto available = reported("A");
    storage.addPrintService(available);
    // B's unavailable report leaves A's available object in place; once B reports the service as
    // available, its object takes over.
    storage.addPrintService(reported("B", {}, false));
    EXPECT_EQ(storage.services().first(), available);
    const auto newer = reported("B");
    storage.addPrintService(newer);
    EXPECT_EQ(storage.services().first(), newer);

    // On update only a raster network service is held back; any other kind replaces.
    const auto cloudDown = reported("A", {}, false);
    storage.updatePrintService(cloudDown);
    EXPECT_EQ(storage.services().first(), cloudDown);

    // A separate storage with no delegate set, so changes also have to work when nobody listens.
    KRPrintServicesStorage rasters;
    const auto rasterUp = reported("A", {}, true, GBPrintService::TRAKPrintServiceType);
    rasters.addPrintService(rasterUp);
    // The same update as for the cloud service above, but with the raster type: the available
    // object stays.
    rasters.updatePrintService(reported("A", {}, false, GBPrintService::TRAKPrintServiceType));
    EXPECT_EQ(rasters.services().first(), rasterUp);
}

TEST_F(KRPrintServicesStorageTest, WhatCannotBeStoredOrRemovedChangesNothing)
{
    // No storage identifier.
    storage.addPrintService(std::make_shared<FakePrintService>(QString(), "SN1"));
    storage.updatePrintService(std::make_shared<FakePrintService>(QString(), "SN1"));
    EXPECT_TRUE(storage.services().isEmpty());

    storage.addPrintService(reported("A"));
    // No owner.
    storage.removePrintService(std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, "SN1"));
    EXPECT_EQ(storage.services().size(), 1);
    // The single add belongs to A. The add and update without an identifier and the removal
    // without an owner reported nothing.
    EXPECT_EQ(delegate.events, QStringList({ "add" }));

    // An update of an unknown service is stored without owners, still as an update.
    auto other = std::make_shared<FakePrintService>(GBPrintService::GBCPPrintServiceType, "SN9");
    storage.updatePrintService(other);
    EXPECT_EQ(delegate.events.last(), "update");
    EXPECT_EQ(storage.containsPrintService(other), other);

    storage.removeAllServices();
    EXPECT_TRUE(storage.services().isEmpty());
    // Still the add of A and the update of SN9: clearing the storage sends no remove events.
    EXPECT_EQ(delegate.events.size(), 2);
}

TEST(KRPrintServiceOwner, EqualByOwnerID)
{
    KRPrintServiceOwner a("Browser");
    KRPrintServiceOwner b("Browser");
    // Gives only one of the owners search info, to show that equality ignores it and looks at the
    // ID alone.
    a.searchInfo().insert("x", 1);
    EXPECT_TRUE(a.isEqual(b));
    EXPECT_FALSE(a.isEqual(KRPrintServiceOwner("Other")));
    EXPECT_TRUE(a.description().contains("printServiceOwnerID: Browser"));
}
