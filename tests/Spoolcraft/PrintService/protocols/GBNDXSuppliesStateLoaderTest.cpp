/*
 * Checks how ink and toner entries become supply levels, first by calling the mapping function
 * directly, then through the local loader and a fake printer. The local loader keeps its sources
 * in an ordered list, and the second test expects the management data loader at the head of it.
 */
#include "GBNDXSuppliesStateLoader.h"
#include "GBLocalSuppliesStateLoader.h"
#include "GBSuppliesState.h"

#include "NdxTestPrinter.h"

#include "platform/Scheduler.h"

using namespace suppliestest;
using namespace ndxtest;
using testsupport::FakeNdxPrinter;

TEST(GBNDXSuppliesStateLoaderTest, InksAndTonersOfKnownLabels)
{
    // The type arrives as "Ink" and is stored as "ink"; the label "K" becomes the name "black".
    auto info = GBNDXSuppliesStateLoader::levelInfoForColor(
        QStringLiteral("K"), 40, QStringLiteral("Ink"), QStringLiteral("ok"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->supplyName(), QStringLiteral("black"));
    EXPECT_EQ(info->supplyType(), QStringLiteral("ink"));
    EXPECT_EQ(info->lifeState(), quint32(GBSupplyLevelInfo::LifeStateOk));
    // One cartridge with three colours gets the three colour codes joined into one name, and a
    // level of 150 is cut to 100.
    info = GBNDXSuppliesStateLoader::levelInfoForColor(
        QStringLiteral("cmy"), 150, QStringLiteral("tonerCartridge"), QStringLiteral("missing"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->supplyColorName(), QStringLiteral("#00aeef#ed0a90#ffde00"));
    EXPECT_EQ(info->currentLevel(), 100);
    EXPECT_EQ(info->lifeState(), quint32(GBSupplyLevelInfo::LifeStateMissing));
    // Each call has a single unknown field, the type in the first and the label in the second, so
    // either alone is enough to give no info.
    EXPECT_FALSE(GBNDXSuppliesStateLoader::levelInfoForColor(QStringLiteral("K"), 40, QStringLiteral("printhead"), {}));
    EXPECT_FALSE(GBNDXSuppliesStateLoader::levelInfoForColor(QStringLiteral("Q"), 40, QStringLiteral("ink"), {}));
}

TEST(GBNDXSuppliesStateLoaderTest, LocalSuppliesLoaderAsksTheManagementDataFirst)
{
    platform::ScopedManualScheduler scheduler;
    Recorder recorder;
    FakeNdxPrinter printer;
    NdxPortForPrinter port(printer);
    GBLocalSuppliesStateLoader loader(loopback());
    ASSERT_FALSE(loader.suppliesStateLoaders().isEmpty());
    EXPECT_TRUE(dynamic_cast<GBNDXSuppliesStateLoader *>(loader.suppliesStateLoaders().first().get()));
    loader.setDelegate(&recorder);
    const auto answer = ask(recorder, [&] { loader.obtainSuppliesState(); });
    EXPECT_FALSE(answer.error);
    // The printhead is no supply; a level that is not a number counts as 0.
    EXPECT_EQ(joined(supplyNames(answer.value)), "tri-color | yellow | black");
    const auto state = answer.value.value<GBSuppliesStatePtr>();
    ASSERT_TRUE(state);
    // Index 1 is the yellow supply in the order checked above.
    EXPECT_EQ(state->levelsInfo()[1]->currentLevel(), 0);
}
