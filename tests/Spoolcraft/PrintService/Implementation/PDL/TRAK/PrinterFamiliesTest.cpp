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
    std::reverse(registered.begin(), registered.end());
    // Families of other kinds may not all be part of this build; the ones there keep the order.
    std::vector<std::string> expected;
    std::copy_if(kTableOrder.begin(), kTableOrder.end(), std::back_inserter(expected), [&](const std::string &name) {
        return std::find(registered.begin(), registered.end(), name) != registered.end();
    });
    registered.erase(std::remove_if(registered.begin(), registered.end(),
                         [](const std::string &name) {
                             return std::find(kTableOrder.begin(), kTableOrder.end(), name) == kTableOrder.end();
                         }),
        registered.end());
    EXPECT_EQ(registered, expected);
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
    EXPECT_EQ(trak::ProxyList::FindProxy("NQ Officewell 61800"), nullptr);
}

// A printer that answers with its device ID is given the family of its model, through the
// family's printer type, and checked for pens by that family.
TEST(PrinterFamiliesTest, ProbedDeviceIDsSelectTheFamilyOfTheirModel)
{
    struct Case
    {
        const char *deviceID;
        const char *family;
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
    };
    for (const Case &c : cases) {
        FakeSystemServices services;
        services.deviceIDs = { FakeSystemServices::WithLengthBytes(c.deviceID) };
        services.RunProbe();
        trak::PrintContext context(services, 0, 0, 0, 0, 0, 2, 0);
        EXPECT_EQ(context.ConstructionStatus(), trak::StatusOk) << c.deviceID;
        ASSERT_TRUE(context.HasPrinter()) << c.deviceID;
        EXPECT_STREQ(trak::PrintContext::FamilyNameForType(context.SelectedPrinterType()), c.family) << c.deviceID;
        EXPECT_TRUE(services.shownStatuses.empty() || services.shownStatuses.back() == 0) << c.deviceID;
    }
}

} // namespace
