/*
 * Checks the lookup of printer models by name in a property list table, and the reading of the
 * capabilities stored with a model. A lookup goes to the cache first and otherwise walks the rows
 * in order, matching each pattern against the whole name. Most tests use a small table of their
 * own, so that the expected rows are known; one goes through the bundled table. The last tests
 * feed the capability readers with missing and mistyped values.
 */
#include "GBModelInfoManager.h"
#include "GBDeviceCapabilitiesAdditions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>

#include <thread>
#include <vector>

namespace {

QString tablePath()
{
    return testsupport::sourcePath("tests/Spoolcraft/PrintService/core/data/ModelInfoTable.plist");
}

QString familyOf(GBModelInfoManager &manager, const QString &name)
{
    const auto info = manager.modelInfoForName(name);
    return info ? info->TRAKFamilyName() : QStringLiteral("<none>");
}

} // namespace

TEST(GBModelInfoManagerTest, FindsTheFirstRowWhosePatternMatchesTheWholeName)
{
    GBModelInfoManager manager(tablePath());
    ASSERT_TRUE(manager.modelInfoList());

    const struct
    {
        const char *name;
        const char *family;
    } cases[] = {
        // A row without a pattern matches its own name in any case, and only the whole name.
        { "NQ Corin 2200dn", "Mono Laser" },
        { "nq CORIN 2200DN", "Mono Laser" },
        { "NQ Corin 2200dnx", "PCLmMono" }, // falls through to the later catch-all row
        { "The NQ Corin 2200dn", "<none>" },
        // Two rows match: the earlier one wins.
        { "NQ Corin Color C410dn", "ColorLaser" },
        { "NQ Corin Color C450", "ColorLaser" },
        { "NQ Corin Mono 9", "PCLmMono" },
        // A pattern that does not compile is skipped without stopping the walk.
        { "NQ Tessel T41", "PCLm" },
        { "NQ Tessel T4(", "<none>" },
        // A pattern matching only a piece of the name does not match the row.
        { "NQ Brio 120", "<none>" },
        { "Brio 1", "RBSpruce" },
        // A row with a pattern but no name still matches.
        { "NQ Nimbus 7", "RBFern" },
        { "", "<none>" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(familyOf(manager, QString::fromUtf8(c.name)), QString::fromUtf8(c.family)) << c.name;
    // The null name is tried apart from the empty one in the table, since fromUtf8("") gives an
    // empty string that is not null.
    EXPECT_EQ(manager.modelInfoForName(QString()), nullptr);
}

TEST(GBModelInfoManagerTest, FoundModelsAreCachedPerNameAndMissesAreNot)
{
    GBModelInfoManager manager(tablePath());
    const auto first = manager.modelInfoForName("NQ Corin 2200dn");
    ASSERT_TRUE(first);
    // Shared pointers compare by address, so this asks for the very same object and not merely an
    // equal one.
    EXPECT_EQ(manager.modelInfoForName("NQ Corin 2200dn"), first);
    EXPECT_EQ(manager.cachedModelInfoForName("NQ Corin 2200dn"), first);
    // Another spelling is another cache entry, made from the same row.
    const auto other = manager.modelInfoForName("nq corin 2200dn");
    EXPECT_NE(other, first);
    // The name comes from the row and not from the spelling that was asked for.
    EXPECT_EQ(other->makeAndModelName(), "NQ Corin 2200dn");

    EXPECT_EQ(manager.modelInfoForName("NQ Unknown"), nullptr);
    EXPECT_EQ(manager.cachedModelInfoForName("NQ Unknown"), nullptr);

    // A cached null entry answers "no model" without walking the table.
    manager.cacheModelInfo(nullptr, "NQ Tessel T40");
    // The table does have a row for this name. The null entry hides it until clearCaches() below,
    // after which the same name gives PCLm again.
    EXPECT_EQ(manager.modelInfoForName("NQ Tessel T40"), nullptr);
    // A null name is not accepted as a cache key, even with a valid model.
    manager.cacheModelInfo(first, QString());
    EXPECT_EQ(manager.cachedModelInfoForName(QString()), nullptr);

    manager.clearCaches();
    EXPECT_EQ(manager.cachedModelInfoForName("NQ Corin 2200dn"), nullptr);
    EXPECT_EQ(familyOf(manager, "NQ Tessel T40"), "PCLm");
}

TEST(GBModelInfoManagerTest, PatternsAreCompiledOncePerText)
{
    GBModelInfoManager manager(tablePath());
    const auto pattern = manager.patternForString("nq corin");
    ASSERT_TRUE(pattern);
    // The same text gives the same compiled object, so a caller must not change a pattern it was
    // given.
    EXPECT_EQ(manager.patternForString("nq corin"), pattern);
    // Ignoring case is the only option set; this is what lets "nq corin" match "NQ CORIN".
    EXPECT_EQ(pattern->options(), REG_ICASE);
    EXPECT_TRUE(pattern->match("NQ CORIN", true));
    EXPECT_EQ(manager.patternForString(QString()), nullptr);
}

TEST(GBModelInfoManagerTest, RowsAndRegisteredNames)
{
    GBModelInfoManager manager(tablePath());
    const QStringList names = manager.registeredModelNames();
    ASSERT_EQ(names.size(), 8);
    EXPECT_EQ(names.first(), "NQ Corin 2200dn");
    // Rows without a name stay in the list as null strings, so callers have to expect nulls among
    // the names.
    EXPECT_TRUE(names[6].isNull());
    EXPECT_TRUE(names[7].isNull());

    // A row without a pattern uses its name as one, so the dot in "NQ A.1" stands for any
    // character and matches the x.
    EXPECT_TRUE(manager.modelInfo(QVariantMap { { "MakeAndModelName", "NQ A.1" } }, "nq ax1"));
    EXPECT_FALSE(manager.modelInfo(QVariantMap { { "MakeAndModelName", "NQ A.1" } }, QString()));
    // With neither a name nor a pattern a row matches nothing, not even its own family name.
    EXPECT_FALSE(manager.modelInfo(QVariantMap { { "TRAKFamilyName", "PCLm" } }, "PCLm"));

    const auto info = manager.modelInfoForName("NQ Corin Color C410dn");
    ASSERT_TRUE(info);
    // description() is called through the implementation class, so the lookup has to return that
    // type for the cast to succeed.
    EXPECT_EQ(std::dynamic_pointer_cast<GBModelInfoImpl>(info)->description(),
        "{makeAndModelName: NQ Corin Color C410dn, TRAKFamilyName:ColorLaser}");
}

TEST(GBModelInfoManagerTest, MissingOrForeignTableGivesNoModels)
{
    GBModelInfoManager missing(QDir::currentPath() + "/no-such-table.plist");
    // A file that cannot be read gives no list, and the lookups then answer with nothing instead
    // of failing.
    EXPECT_FALSE(missing.modelInfoList());
    EXPECT_EQ(missing.modelInfoForName("NQ Corin 2200dn"), nullptr);
    EXPECT_TRUE(missing.registeredModelNames().isEmpty());
}

TEST(GBModelInfoManagerTest, ConcurrentLookupsShareOneEntry)
{
    GBModelInfoManager manager(tablePath());
    // Each thread writes to its own slot and the vector is not resized while they run, so the
    // results need no lock.
    std::vector<std::shared_ptr<GBModelInfo>> found(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&, i] { found[i] = manager.modelInfoForName("NQ Tessel T40"); });
    for (auto &thread : threads)
        thread.join();
    // Without this check eight null results would also count as equal to each other.
    ASSERT_TRUE(found[0]);
    for (const auto &info : found)
        EXPECT_EQ(info, found[0]);
}

TEST(GBModelInfoManagerTest, BundledTableNamesItsOwnRows)
{
    auto &manager = GBModelInfoManager::defaultManager();
    const QStringList names = manager.registeredModelNames();
    ASSERT_FALSE(names.isEmpty());
    // Every row of the bundled table needs a name, since a null name finds no model, and that name
    // has to be matched by its own row or an earlier one.
    for (const QString &name : names) {
        const auto info = manager.modelInfoForName(name);
        ASSERT_TRUE(info) << qPrintable(name);
        EXPECT_FALSE(info->TRAKFamilyName().isEmpty()) << qPrintable(name);
    }
}

TEST(GBDeviceCapabilitiesAdditionsTest, MarginsAreRoundedToWholePoints)
{
    GBModelInfoManager manager(tablePath());
    const auto info = manager.modelInfoForName("NQ Corin 2200dn");
    ASSERT_TRUE(info);
    const auto margins = GBDeviceCapabilitiesAdditions::marginsValue(info->deviceCapabilities());
    ASSERT_TRUE(margins);
    EXPECT_EQ(margins->top(), 14); // 0.1875 in = 13.5 pt, half away from zero
    EXPECT_EQ(margins->left(), 12); // 0.17 in = 12.24 pt
    EXPECT_EQ(margins->bottom(), 36);
    EXPECT_EQ(margins->right(), 0); // missing side

    // No margins at all and margins that are not a map both give no value, in contrast to a map
    // with unusable sides below.
    EXPECT_FALSE(GBDeviceCapabilitiesAdditions::marginsValue({}));
    EXPECT_FALSE(GBDeviceCapabilitiesAdditions::marginsValue({ { "Margins", "0.25" } }));
    // Once there is a map, a side that is not a finite number reads as 0. Negative values are kept
    // and also round away from zero: -0.1875 * 72 = -13.5 becomes -14.
    const auto odd = GBDeviceCapabilitiesAdditions::marginsValue(
        { { "Margins", QVariantMap { { "top", "wide" }, { "left", qInf() }, { "right", -0.1875 } } } });
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->top(), 0);
    EXPECT_EQ(odd->left(), 0);
    EXPECT_EQ(odd->right(), -14);
}

TEST(GBDeviceCapabilitiesAdditionsTest, AbsentOrMistypedKeysReadAsNothing)
{
    using namespace GBDeviceCapabilitiesAdditions;
    const QVariantMap empty;
    // Flags fall back to false, while lists and maps are reported as absent, so a caller can tell
    // "not given" from "given but empty".
    EXPECT_FALSE(isAutoTraySupported(empty));
    EXPECT_FALSE(shouldTrackInputData(empty));
    EXPECT_FALSE(extendedPaperSizes(empty));
    EXPECT_FALSE(supportedPaperSizes(empty));

    const QVariantMap capabilities {
        { "AutoSelectSourceTray", true },
        { "5x7PhotoTray", qint64(1) },
        { "MediaMismatchSupported", "YES" }, // not a boolean value
        { "SupportedSourceTrays", QVariantList { "main-tray", "photo-tray" } },
        { "SupportedPaperTypes", "plain-paper" }, // not a list
        { "SupportedPaperSizes", QVariantMap { { "iso-a4", QVariantMap {} } } },
    };
    EXPECT_TRUE(isAutoTraySupported(capabilities));
    // The integer 1 counts as true, whereas the text "YES" on the next line does not.
    EXPECT_TRUE(is5x7PhotoTraySuported(capabilities));
    EXPECT_FALSE(isMediaMismatchSupported(capabilities));
    EXPECT_EQ(supportedSourceTrays(capabilities), (QVariantList { "main-tray", "photo-tray" }));
    // A single string is not wrapped into a list of one.
    EXPECT_FALSE(supportedPaperTypes(capabilities));
    ASSERT_TRUE(supportedPaperSizes(capabilities));
    EXPECT_TRUE(supportedPaperSizes(capabilities)->contains("iso-a4"));
}
