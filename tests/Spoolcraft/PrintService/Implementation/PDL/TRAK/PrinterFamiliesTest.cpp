/*
 * Checks which printer family the kit picks for a model name or a device ID, and that family
 * order, printer types and model counts agree with the tables here. Names go straight to
 * trak::ProxyList::FindProxy, which answers with a family's proxy or null. Device IDs take a
 * longer path: the fake services probe the ID, a PrintContext is built on those services, and the
 * printer type it selected is turned back into a family name. The proxy list is shared by the
 * whole test program, so the order test first filters out names it does not know.
 */
#include "PrinterFamilies.h"
#include "FakeSystemServices.h"
#include "KitStatus.h"
#include "PrintContext.h"
#include "PrinterProxy.h"
#include "ProxyList.h"

#include <gtest/gtest.h>

#include <algorithm>

using traktest::FakeSystemServices;

namespace {

// Every family of the kit, in the order the kit registers them.
const std::vector<std::string> kTableOrder = { "PostScript", "PostScriptRLE", "PostScriptFlate", "Mono Laser",
    "ColorLaser", "PCL5Ostrum", "PSOstrum", "PCLm", "PCLmMono", "IMROchre", "IMRSienna", "GenericVIP", "RBBracken",
    "RBSpruce", "RBSpruceVIP", "MOProSorrel", "RBHazel", "RBClover", "RBAlderPhoto", "RBAlder", "RBThorn", "RBSedge",
    "ZTCTansy", "RBPhotoBest", "RBBlackOnly", "RBFern", "SRMoraine", "SRRill", "SRTarn" };

// The families that print plain or status-reading PCL3 inkjet rows.
const std::vector<std::string> kInkjetFamilies = { "RBSpruce", "RBHazel", "RBClover", "RBAlderPhoto", "RBAlder",
    "RBThorn", "RBSedge", "RBFern", "SRMoraine", "SRRill", "SRTarn" };

TEST(PrinterFamiliesTest, RegisteredInTableOrder)
{
    std::vector<std::string> registered = trak::ProxyList::FamilyNames();
    // The list gives the latest registration first, so reversing it brings back the registration
    // order that kTableOrder is written in.
    std::reverse(registered.begin(), registered.end());
    // Families of other kinds may not all be part of this build; the ones there keep the order.
    std::vector<std::string> expected;
    // Only table names that are registered are expected, so the comparison proves order and not
    // presence: were PCLm absent, PCLmMono would simply follow PSOstrum on both sides.
    std::copy_if(kTableOrder.begin(), kTableOrder.end(), std::back_inserter(expected), [&](const std::string &name) {
        return std::find(registered.begin(), registered.end(), name) != registered.end();
    });
    // Families outside the table are dropped. std::remove_if keeps the rest in their order, which
    // the comparison depends on.
    registered.erase(std::remove_if(registered.begin(), registered.end(),
                         [](const std::string &name) {
                             return std::find(kTableOrder.begin(), kTableOrder.end(), name) == kTableOrder.end();
                         }),
        registered.end());
    EXPECT_EQ(registered, expected);
    // The inkjet families must be there in any build; the order check alone would let a lost one
    // pass.
    for (const std::string &family : kInkjetFamilies)
        EXPECT_NE(std::find(registered.begin(), registered.end(), family), registered.end()) << family;
}

TEST(PrinterFamiliesTest, ModelNamesSelectTheirFamily)
{
    struct Case
    {
        const char *model;
        const char *family;
        int type;
    } cases[] = {
        { "NQ Officewell 6150", "RBSpruce", 8 },
        { "NQ Officewell 6330", "RBSpruce", 8 },
        { "NQ Officewell 6180", "RBSpruce", 8 },
        { "NQ Deskwell 3320", "RBHazel", 5 },
        { "NQ Deskwell 1420", "RBClover", 15 },
        { "NQ Photowell 1150", "RBAlderPhoto", 4 },
        { "NQ Deskwell 840", "RBAlder", 3 },
        { "NQ Deskwell 315", "RBThorn", 10 },
        { "NQ Deskwell 200", "RBSedge", 2 },
        { "NQ Deskwell 250", "RBFern", 14 },
        { "NQ Ribbonjet 640", "SRMoraine", 13 },
        { "NQ Ribbonjet 420", "SRRill", 12 },
        { "NQ Ribbonjet 610", "SRTarn", 11 },
    };
    for (const Case &c : cases) {
        const trak::PrinterProxy *proxy = trak::ProxyList::FindProxy(c.model);
        ASSERT_NE(proxy, nullptr) << c.model;
        EXPECT_EQ(proxy->FamilyName(), c.family) << c.model;
        EXPECT_EQ(proxy->PrinterType(), c.type) << c.model;
    }
    // A longer number must not be taken for a listed one: 61800 begins with 6180, yet no family
    // may claim it.
    EXPECT_EQ(trak::ProxyList::FindProxy("NQ Officewell 61800"), nullptr);
}

TEST(PrinterFamiliesTest, LaserAndPCLmFamiliesListTheirModels)
{
    // Registers the kit's families first, so the lookups and the total below do not depend on
    // which test ran earlier.
    trak::PrinterFamilies::EnsureRegistered();
    struct Family
    {
        const char *name;
        int type;
        size_t models;
    } families[] = {
        { "ColorLaser", 23, 6 },
        { "PCL5Ostrum", 35, 2 },
        { "PSOstrum", 36, 4 },
        { "PCLm", 39, 25 },
        { "PCLmMono", 40, 6 },
    };
    for (const Family &family : families) {
        const trak::PrinterProxy *proxy = trak::ProxyList::FindProxy(family.name);
        ASSERT_NE(proxy, nullptr) << family.name;
        EXPECT_EQ(proxy->PrinterType(), family.type) << family.name;
        EXPECT_EQ(proxy->ModelCount(), family.models) << family.name;
    }
    // Adds up the models by table name, so families outside the table cannot change the sum. The
    // five families above give 6 + 2 + 4 + 25 + 6 = 43 of the 291. Unlike the order test, this one
    // needs every family of the table to be registered, and adding or removing a model means
    // changing the total.
    size_t total = 0;
    for (const std::string &name : kTableOrder) {
        const trak::PrinterProxy *proxy = trak::ProxyList::FindProxy(name);
        ASSERT_NE(proxy, nullptr) << name;
        total += proxy->ModelCount();
    }
    EXPECT_EQ(total, 291u);

    struct Lookup
    {
        const char *model;
        const char *family;
    } lookups[] = {
        { "NQ Corin Color C410dn", "ColorLaser" },
        { "NQ Ostrum Color 500", "PCL5Ostrum" },
        // Holds a PCL5 name too; the PostScript family is registered later and wins.
        { "NQ Ostrum Color 500 PS", "PSOstrum" },
        { "NQ Tessel T41", "PCLm" },
        { "NQ Tessel Pro T72", "PCLm" },
        { "NQ Tessel Mono T14", "PCLmMono" },
        { "NQ Tessel Mono T20", "PCLmMono" },
    };
    for (const Lookup &lookup : lookups) {
        const trak::PrinterProxy *proxy = trak::ProxyList::FindProxy(lookup.model);
        ASSERT_NE(proxy, nullptr) << lookup.model;
        EXPECT_EQ(proxy->FamilyName(), lookup.family) << lookup.model;
    }
    // A monochrome Corin matches no list: its device ID decides.
    EXPECT_EQ(trak::ProxyList::FindProxy("NQ Corin 2200dn"), nullptr);
}

// A printer that answers with its device ID is given the family of its model, through the
// family's printer type, and checked for pens by that family.
TEST(PrinterFamiliesTest, ProbedDeviceIDsSelectTheFamilyOfTheirModel)
{
    struct Case
    {
        const char *deviceID;
        const char *family;
        // Passed to the PrintContext; a case that leaves it out gets 2, and only the monochrome
        // PCLm printer asks for 0.
        int color = 2;
    } cases[] = {
        { "MFG:NQ;MDL:Officewell 6150;VSTATUS:$H$Q;", "RBSpruce" },
        { "MFG:NQ;MDL:Deskwell 3320;VSTATUS:$H$Q;", "RBHazel" },
        { "MFG:NQ;MDL:Deskwell 1420;VSTATUS:$H$Q;", "RBClover" },
        { "MFG:NQ;MDL:Photowell 1150;VSTATUS:$C..$R;", "RBAlderPhoto" },
        { "MFG:NQ;MDL:Deskwell 840;VSTATUS:$C..$R;", "RBAlder" },
        { "MFG:NQ;MDL:Deskwell 315;VSTATUS:$C..$R;", "RBThorn" },
        { "MFG:NQ;MDL:Deskwell 200;VSTATUS:$R;", "RBSedge" },
        { "MFG:NQ;MDL:Deskwell 250;VSTATUS:$R;", "RBFern" },
        { "MFG:NQ;MDL:Ribbonjet 640;VSTATUS:$C..$R;", "SRMoraine" },
        { "MFG:NQ;MDL:Ribbonjet 420;VSTATUS:$C..$R;", "SRRill" },
        { "MFG:NQ;MDL:Ribbonjet 610;VSTATUS:$C..$R;", "SRTarn" },
        // A monochrome PCLm printer gets the monochrome family (which prints no colour), not the
        // colour one its command set alone would give.
        { "MFG:NQ;MDL:Tessel Mono T16;CMD:PCLM,PWGRaster;", "PCLmMono", 0 },
        { "MFG:NQ;MDL:Tessel T44;CMD:PCLM,PWGRaster;", "PCLm" },
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        // The order matters: the ID must be scripted before the probe, and the probe must run
        // before the context is built, because the context picks its family from what was probed.
        services.deviceIDs = { FakeSystemServices::WithLengthBytes(c.deviceID) };
        services.RunProbe();
        trak::PrintContext context(services, 0, 0, 0, 0, 0, c.color, 0);
        EXPECT_EQ(context.ConstructionStatus(), trak::StatusOk) << c.deviceID;
        ASSERT_TRUE(context.HasPrinter()) << c.deviceID;
        EXPECT_STREQ(trak::PrintContext::FamilyNameForType(context.SelectedPrinterType()), c.family) << c.deviceID;
        // A pen message may appear on the way, but the last status shown must then be 0, the one
        // that follows once the pens are accepted.
        EXPECT_TRUE(services.shownStatuses.empty() || services.shownStatuses.back() == 0) << c.deviceID;
    }
}

} // namespace
