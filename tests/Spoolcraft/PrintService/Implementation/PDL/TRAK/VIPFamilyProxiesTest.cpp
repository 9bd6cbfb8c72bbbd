/*
 * Tests nine printer families in three ways: by looking them up in the proxy list, by building
 * their printer objects directly, and by printing whole pages. Lookups go by family name, model
 * name or device ID. Directly built printers run on FakeSystemServices, and their modes, margins
 * and borderless kinds are compared with fixed values. The last test runs TRAKCAT as a separate
 * process and decodes its output back into pixel rows. Helpers at the top turn printer answers
 * into comparable values.
 */
#include "DeviceRegistry.h"
#include "FakeSystemServices.h"
#include "IMROchre.h"
#include "IMRSienna.h"
#include "KitStatus.h"
#include "MOProSorrel.h"
#include "PclRefDecode.h"
#include "PrinterFamilies.h"
#include "PrinterProxy.h"
#include "ProxyList.h"
#include "RBBlackOnly.h"
#include "RBBracken.h"
#include "RBPhotoBest.h"
#include "VIPKit.h"
#include "VIPStatus.h"
#include "ZTCTansy.h"

#include "TestSupport.h"
#include "platform/StandardPaths.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <vector>

using traktest::FakeSystemServices;
using traktest::VIPKit;

namespace {

// Keeps the printer's index order, so comparing the result checks the position of each mode as
// well as its class.
std::vector<std::string> ModeNames(const trak::Printer &printer)
{
    std::vector<std::string> names;
    for (int index = 0; index < printer.PrintModeCount(); ++index)
        names.push_back(VIPKit::ModeName(printer.PrintModeAt(index)));
    return names;
}

// Bundles the return value with the four edges so one comparison covers them all. Equality is
// exact, with no tolerance for the floats.
struct Margins
{
    int result;
    float left, right, top, bottom;
    bool operator==(const Margins &) const = default;
};
// gtest finds this by argument-dependent lookup and prints readable values on a failed comparison,
// so it has to stay in the same namespace as Margins.
std::ostream &operator<<(std::ostream &out, const Margins &m)
{
    return out << m.result << ": " << m.left << ", " << m.right << ", " << m.top << ", " << m.bottom;
}
Margins MarginsOf(trak::Printer &printer, int paper)
{
    // The edges start at -1, so one that PrinterMargins leaves unset shows up as -1 and not as a
    // plausible zero margin.
    Margins m { 0, -1, -1, -1, -1 };
    m.result = printer.PrinterMargins(paper, m.left, m.right, m.top, m.bottom);
    return m;
}
// Returns the kind that BorderlessSupport writes, or -1 if it writes none. The other four outputs
// are dropped.
int BleedKind(trak::Printer &printer, int paper, int *result = nullptr)
{
    int32_t kind = -1;
    float h = 0, v = 0, third = 0, fourth = 0;
    const int answer = printer.BorderlessSupport(paper, kind, h, v, &third, &fourth);
    if (result)
        *result = answer;
    return kind;
}

TEST(VIPFamilyProxiesTest, RegisteredInTableOrderWithTheirTypesAndModels)
{
    trak::PrinterFamilies::EnsureRegistered();
    struct Family
    {
        const char *name;
        int type;
        size_t models;
    } table[] = {
        { "IMROchre", 16, 5 },
        { "IMRSienna", 17, 6 },
        { "GenericVIP", 19, 133 },
        { "RBBracken", 20, 9 },
        { "RBSpruceVIP", 9, 18 },
        { "MOProSorrel", 21, 10 },
        { "ZTCTansy", 31, 5 },
        { "RBPhotoBest", 32, 2 },
        { "RBBlackOnly", 33, 3 },
    };
    // Only relative order is checked, so other families may stand between these. Starting at the
    // list's size lets the first family sit at any index; after that each index must be lower than
    // the one before.
    const std::vector<std::string> listed = trak::ProxyList::FamilyNames();
    size_t previous = listed.size();
    for (const Family &family : table) {
        SCOPED_TRACE(family.name);
        const auto at = std::find(listed.begin(), listed.end(), family.name);
        // The position is used in arithmetic below, so a missing family has to end the test here.
        ASSERT_NE(at, listed.end());
        // Each later family is met earlier in the list.
        EXPECT_LT(size_t(at - listed.begin()), previous);
        previous = size_t(at - listed.begin());
        const trak::PrinterProxy *proxy = trak::ProxyList::FindProxy(family.name);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->FamilyName(), family.name);
        EXPECT_EQ(proxy->PrinterType(), family.type);
        EXPECT_EQ(proxy->ModelCount(), family.models);
    }

    struct Lookup
    {
        const char *model;
        const char *family;
    } lookups[] = {
        { "NQ Inkwell 4100", "GenericVIP" },
        // Listed by the catch-all family and by a later one: the later one wins.
        { "NQ Inkwell Mono 100", "RBBlackOnly" },
        { "NQ Photomate Pro 1", "RBPhotoBest" },
        { "NQ Photomate 330", "MOProSorrel" },
        { "NQ Snapdeck 520", "IMRSienna" },
        { "NQ Inkwell 3010", "RBSpruceVIP" },
        { "NQ Inkwell Lite 20 Series", "ZTCTansy" },
    };
    for (const Lookup &lookup : lookups) {
        // The same FindProxy call that took family names above is given model names here.
        const trak::PrinterProxy *proxy = trak::ProxyList::FindProxy(lookup.model);
        ASSERT_NE(proxy, nullptr) << lookup.model;
        EXPECT_EQ(proxy->FamilyName(), lookup.family) << lookup.model;
    }
    // A '$' name stops before further digits.
    const trak::PrinterProxy *proxy = trak::ProxyList::FindProxy("NQ Photomate Pro 12");
    // No match and a match by another family both pass. What must not happen is that "NQ Photomate
    // Pro 1" matches as a mere prefix of "NQ Photomate Pro 12".
    EXPECT_TRUE(!proxy || proxy->FamilyName() != "RBPhotoBest");
}

TEST(VIPFamilyProxiesTest, DeviceIDLevelsCreateTheVIPFamilies)
{
    // StatusDeviceID writes level 1 as version "00", level 2 as "01" and level 4 as "03". The
    // model name is the same in each case, so the level alone decides which family is expected.
    struct Case
    {
        int level;
        const char *family;
        int type;
    } cases[] = { { 1, "RBSpruceVIP", 9 }, { 2, "GenericVIP", 19 }, { 4, "GenericVIP", 19 } };
    for (const Case &c : cases) {
        FakeSystemServices services;
        // Both row widths are 0, so they follow the page. The rest is paper 3, quality 0, media 0
        // and colour 2, the same settings VIPKit uses by default.
        trak::PrintContext context(services, 0, 0, 3, 0, 0, 2, 0);
        ASSERT_EQ(context.SelectDeviceFromDeviceID(traktest::StatusDeviceID(c.level, {}, "100000000", "NQ Stranger")),
            trak::StatusOk)
            << c.level;
        EXPECT_EQ(context.SelectedPrinterType(), c.type);
        // The services must end up with the family's name, not the "NQ Stranger" from the device
        // ID.
        EXPECT_EQ(context.Services().ModelName(), c.family);
    }
}

TEST(VIPFamilyProxiesTest, BlackOnlyKeepsTheBlackAndWhiteModes)
{
    FakeSystemServices services;
    trak::RBBlackOnly printer(services);
    EXPECT_EQ(printer.PenType(), 0);
    EXPECT_EQ(ModeNames(printer),
        (std::vector<std::string> { "GrayModeRBCorrie", "RBCorrieKGrayMode", "VIPGrayFastDraftMode" }));
    // Colour setting 2 is requested, yet the selected mode must still have colour mode 0. VIPKit
    // accepts any SelectPrintMode result up to 0, so a negative one does not fail the test.
    VIPKit kit("RBBlackOnly", 3, 0, 0, 2);
    EXPECT_EQ(kit.context->CurrentMode()->m_colorMode, 0);
}

TEST(VIPFamilyProxiesTest, PhotoBestAndTansyReplaceModes)
{
    FakeSystemServices services;
    trak::RBPhotoBest best(services);
    // Stops here if the count is wrong, because index 8 is dereferenced below.
    ASSERT_EQ(best.PrintModeCount(), 14);
    EXPECT_EQ(VIPKit::ModeName(best.PrintModeAt(8)), "RBPhotoBestPhotoNormalMode");
    EXPECT_EQ(best.PrintModeAt(8)->m_qualityCode, 1);
    EXPECT_EQ(best.PrintModeAt(8)->m_quality, 0);
    EXPECT_EQ(best.PrintModeAt(8)->m_mediaCode, 3);
    EXPECT_EQ(BleedKind(best, 3), 0);
    EXPECT_EQ(MarginsOf(best, 3), (Margins { 1, 0.125f, 0.125f, 0.125f, 0.6f }));

    trak::ZTCTansy tansy(services);
    const std::vector<std::string> names = ModeNames(tansy);
    ASSERT_EQ(names.size(), 14u);
    EXPECT_EQ(names[0], "ZTCTansyKDraftGrayMode");
    EXPECT_EQ(names[3], "ZTCTansyCMYDraftGrayMode");
    EXPECT_EQ(names[6], "ZTCTansyDraftMode");
    // The slot between the replaced ones keeps its RBCorrieMode, which shows that replacement goes
    // by index and does not shift the list.
    EXPECT_EQ(names[1], "RBCorrieMode");
    // The three draft modes share these four values; what sets them apart is checked one by one
    // after the loop.
    for (int index : { 0, 3, 6 }) {
        const trak::PrintMode &mode = *tansy.PrintModeAt(index);
        EXPECT_EQ(mode.m_qualityCode, -2) << index;
        EXPECT_EQ(mode.m_quality, 1) << index;
        EXPECT_EQ(mode.m_rowFilter, 1) << index;
        EXPECT_EQ(mode.m_colorMatching, 0) << index;
    }
    EXPECT_EQ(tansy.PrintModeAt(0)->m_inkCount, 1);
    EXPECT_EQ(tansy.PrintModeAt(3)->m_colorMode, 1);
    EXPECT_EQ(tansy.PrintModeAt(6)->m_mediaCode, -1);
    EXPECT_EQ(tansy.PrintModeAt(6)->m_duplexCapable, 1);
}

TEST(VIPFamilyProxiesTest, SorrelAndBrackenMargins)
{
    FakeSystemServices services;
    trak::MOProSorrel sorrel(services);
    // The kind goes with the margins below: paper 3 answers 4 and has an eighth of an inch on all
    // sides, while paper 0 answers 1 and keeps half an inch at the bottom.
    for (int paper : { 3, 10, 24, 29 })
        EXPECT_EQ(BleedKind(sorrel, paper), 4) << paper;
    for (int paper : { 0, 1, 4, 14 })
        EXPECT_EQ(BleedKind(sorrel, paper), 1) << paper;
    // Paper 14 differs from the others on two edges, the right one and the bottom one.
    EXPECT_EQ(MarginsOf(sorrel, 14), (Margins { 1, 0.125f, 0.5f, 0.125f, 0.75f }));
    EXPECT_EQ(MarginsOf(sorrel, 3), (Margins { 1, 0.125f, 0.125f, 0.125f, 0.125f }));
    EXPECT_EQ(MarginsOf(sorrel, 0), (Margins { 1, 0.125f, 0.125f, 0.125f, 0.5f }));

    trak::RBBracken bracken(services);
    // Result 0, where the sorrel printer answers 1 for the same paper.
    EXPECT_EQ(MarginsOf(bracken, 0).result, 0);
    // Both kits use paper 0 and the same settings, so the family is the only cause of a different
    // height.
    VIPKit kit("RBBracken", 0);
    VIPKit generic("GenericVIP", 0);
    // Letter: the paper table's margins rather than the family's half inch at the bottom.
    EXPECT_NE(kit.context->ImageableHeight(), generic.context->ImageableHeight());
}

TEST(VIPFamilyProxiesTest, OchreAndSienna)
{
    FakeSystemServices services;
    trak::IMROchre ochre(services);
    trak::IMRSienna sienna(services);
    const std::vector<std::string> ochreModes
        = { "GrayModeIMROchre", "IMROchreMode", "IMROchreNormalMode", "IMROchre2400Mode" };
    EXPECT_EQ(ModeNames(ochre), ochreModes);
    // Sienna's list is ochre's with one mode appended, which puts the extra one at index 4.
    std::vector<std::string> siennaModes = ochreModes;
    siennaModes.push_back("IMRFastNormalMode");
    EXPECT_EQ(ModeNames(sienna), siennaModes);
    const trak::PrintMode &fast = *sienna.PrintModeAt(4);
    EXPECT_EQ(fast.m_resolutionX[0], 600);
    EXPECT_EQ(fast.m_textResolution, 600);
    EXPECT_EQ(fast.m_compatiblePens[0], 1);
    EXPECT_EQ(fast.m_compatiblePens[1], trak::PrintMode::kUnusedPen);
    // Colour pen only: no black-only mode; gray is composite.
    for (const trak::Printer *printer :
        { static_cast<trak::Printer *>(&ochre), static_cast<trak::Printer *>(&sienna) }) {
        EXPECT_EQ(printer->PenType(), 1);
        for (int index = 0; index < printer->PrintModeCount(); ++index)
            EXPECT_NE(printer->PrintModeAt(index)->m_colorMode, 0);
    }
    EXPECT_EQ(ochre.LoadedPaperSize(), 4);
    EXPECT_EQ(sienna.LoadedPaperSize(), 24);
    // Ochre's kind depends on the paper, 4 for paper 24 but 1 for paper 0, while sienna answers 4
    // for paper 0 too.
    EXPECT_EQ(BleedKind(ochre, 24), 4);
    EXPECT_EQ(BleedKind(ochre, 0), 1);
    EXPECT_EQ(BleedKind(sienna, 0), 4);
    EXPECT_EQ(ochre.CheckPrintMode(ochre.PrintModeAt(2)), 0);

    // Pens: waits while the printer reports them asleep ("11" before the pen field).
    const std::string asleep
        = traktest::StatusDeviceID(3, { { 17, '1' }, { 18, '1' } }, "100000000", "NQ Snapdeck 100");
    // Level 3 is version "02", whose pen field starts at offset 19. Offsets 17 and 18 are
    // therefore the last two characters before "100000000": '1' in the asleep ID, '0' in this one.
    const std::string awake = traktest::StatusDeviceID(3, {}, "100000000", "NQ Snapdeck 100");
    FakeSystemServices probed;
    // Read at creation, by the firmware check, then twice by the pen check.
    probed.deviceIDs = { FakeSystemServices::WithLengthBytes(awake), FakeSystemServices::WithLengthBytes(awake),
        FakeSystemServices::WithLengthBytes(asleep), FakeSystemServices::WithLengthBytes(awake) };
    // The probe has to come before the printer is built, because the order of the queued IDs
    // counts on it.
    ASSERT_EQ(probed.RunProbe(), trak::StatusOk);
    trak::IMROchre checked(probed);
    EXPECT_EQ(checked.ConstructionStatus(), trak::StatusOk);
    EXPECT_EQ(checked.PenType(), 1);
    // One asleep reading followed by an awake one must show status 13 exactly once, and nothing
    // else.
    EXPECT_EQ(probed.shownStatuses, (std::vector<int> { 13 }));
}

TEST(VIPFamilyProxiesTest, EachFamilyPrintsATestPageThroughTrakcat)
{
    QTemporaryDir dir(platform::StandardPaths::temporaryDirectory() + "/trakcat-XXXXXX");
    for (const char *family : { "IMROchre", "IMRSienna", "GenericVIP", "RBBracken", "RBSpruceVIP", "MOProSorrel",
             "ZTCTansy", "RBPhotoBest", "RBBlackOnly" }) {
        SCOPED_TRACE(family);
        const QString output = dir.filePath(QString(family) + ".pcl");
        const auto run = testsupport::runProcess(
            TRAKCAT, { "--pattern", "--family", family, "--paper", "4x6", "--output", output });
        ASSERT_TRUE(run.ok) << run.err.toStdString();
        // Keys hold page, row and plane. Plane 1 carries the RGB rows, which are collected below
        // without the empty ones.
        const traktest::DecodedPlanes decoded = traktest::ReferenceDecodeFile(output).ByPlane();
        std::vector<std::vector<uint8_t>> rgb;
        for (const auto &[key, row] : decoded)
            if (std::get<2>(key) == 1 && !row.empty())
                rgb.push_back(row);
        // Guards the indexing below, and also fails if almost nothing was printed.
        ASSERT_GT(rgb.size(), 100u);
        const size_t width = rgb[0].size() / 3;
        ASSERT_GT(width, 100u);
        // The pattern: a black frame, colour bars in the top third (red is the fifth of eight).
        const std::vector<uint8_t> &first = rgb.front();
        EXPECT_EQ(first[3 * (width / 2)], 0);
        // A sixth of the way down is the middle of the top third, well inside the bars.
        const std::vector<uint8_t> &bars = rgb[rgb.size() / 6];
        // With eight equal bars, the centre of bar n, counted from 0, lies at (2n + 1)/16 of the
        // width. Red is bar 4, so 9/16; cyan is bar 1, so 3/16.
        const uint8_t *red = &bars[3 * (width * 9 / 16)];
        const uint8_t *cyan = &bars[3 * (width * 3 / 16)];
        // The grays match the usual luma weights: 0.299 x 255 is about 76 for red, and the
        // remaining 0.701 x 255 is about 179 for cyan. Testing two channels shows that they agree.
        if (std::string(family) == "RBBlackOnly") {
            // A black-only printer gets the grays of the bars' lightness: red 76, cyan 179.
            EXPECT_NEAR(red[0], 76, 2);
            EXPECT_NEAR(red[1], 76, 2);
            EXPECT_NEAR(cyan[0], 179, 2);
            EXPECT_NEAR(cyan[1], 179, 2);
            continue;
        }
        EXPECT_GE(red[0], 250);
        EXPECT_LE(red[1], 5);
        EXPECT_LE(red[2], 5);
        EXPECT_LE(cyan[0], 5);
        EXPECT_GE(cyan[1], 250);
    }
}

} // namespace
