/*
 * Checks how a paper option picks a sheet, is created, compared and archived. An option holds an
 * ordered list of compatible paper names, and the tests hand it papers from genericPaper to see
 * which one it accepts or prefers. Creation returns an empty result for unusable names, so the
 * tests dereference the result just where the arguments are known to be good. The compositions an
 * option allows travel with it through the archive but play no part in equality.
 */
#include "GBPaperOption.h"
#include "PrintSettingsFakes.h"

#include <gtest/gtest.h>

TEST(GBPaperOption, BorderlessOptionPrefersTheBorderlessPaper)
{
    const auto option = GBPaperOption::borderlessPaperOptionForPaperName("photo-4x6-10x15");
    ASSERT_TRUE(option);
    // The order is the preference: the borderless name comes first, and the selection below
    // depends on that.
    EXPECT_EQ(option->compatiblePaperNames(), QStringList({ "photo-4x6-10x15-borderless", "photo-4x6-10x15" }));

    const GBPaper bordered = genericPaper("photo-4x6-10x15");
    const GBPaper borderless = genericPaper("photo-4x6-10x15-borderless");
    const GBPaper letter = genericPaper("na-letter");
    struct Case
    {
        const char *what;
        QList<GBPaper> papers;
        // An empty expected value means that no paper in the list carries a compatible name; the
        // option does not fall back to the first paper on offer.
        std::optional<GBPaper> expected;
    } cases[] = {
        { "both, bordered first", { letter, bordered, borderless }, borderless },
        { "only bordered", { letter, bordered }, bordered },
        { "none compatible", { letter }, std::nullopt },
        { "empty list", {}, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The order of the option's names wins over the order of the list. With letter, bordered,
        // borderless the last paper is chosen, because its name stands first in the option.
        EXPECT_EQ(option->mostProperPaperFromTheList(c.papers), c.expected);
    }
}

TEST(GBPaperOption, CreationRulesForNamesAndCompositions)
{
    // An option needs both a name and at least one compatible paper name; lacking either, nothing
    // is created.
    EXPECT_FALSE(GBPaperOption::create("na-letter", {}));
    EXPECT_FALSE(GBPaperOption::create(QString(), { "na-letter" }));
    EXPECT_FALSE(GBPaperOption::singlePaperOptionForPaperName(QString()));
    EXPECT_FALSE(GBPaperOption::borderlessPaperOptionForPaperName(QString()));

    const auto plain = GBPaperOption::create("na-letter", { "na-letter" });
    ASSERT_TRUE(plain);
    const auto fullPage = *GBContentComposition::compositionWithName("full-page-composition");
    // With no compositions given, the full page is the one allowed composition and so also the
    // default.
    EXPECT_EQ(plain->allowedContentCompositions(), QList<GBContentComposition> { fullPage });
    EXPECT_EQ(plain->defaultContentComposition(), fullPage);

    // A default outside the allowed list is kept as given.
    const auto fourBySix = *GBContentComposition::compositionWithName("4x6-composition");
    const auto fiveBySeven = *GBContentComposition::compositionWithName("5x7-composition");
    const auto odd = GBPaperOption::create("na-letter", { "na-letter" }, { fourBySix }, fiveBySeven);
    EXPECT_EQ(odd->defaultContentComposition(), fiveBySeven);
    // With no explicit default, the first allowed composition is taken, here 5x7 because it is
    // listed before 4x6.
    const auto first = GBPaperOption::create("na-letter", { "na-letter" }, { fiveBySeven, fourBySix });
    EXPECT_EQ(first->defaultContentComposition(), fiveBySeven);
}

TEST(GBPaperOption, EqualityUsesNameAndCompatibleNamesInOrder)
{
    const auto single = GBPaperOption::singlePaperOptionForPaperName("photo-4x6-10x15");
    const auto borderless = GBPaperOption::borderlessPaperOptionForPaperName("photo-4x6-10x15");
    EXPECT_NE(single, borderless);
    // The right-hand option differs in its compositions alone, and the two are still equal.
    EXPECT_EQ(single,
        GBPaperOption::singlePaperOptionForPaperName(
            "photo-4x6-10x15", { *GBContentComposition::compositionWithName("4x6-composition") }));
    // Same option name and same two paper names, but reversed: the order is a preference, so the
    // options differ.
    EXPECT_NE(
        borderless, GBPaperOption::create("photo-4x6-10x15", { "photo-4x6-10x15", "photo-4x6-10x15-borderless" }));
}

TEST(GBPaperOption, CompatibilityNeedsANamedPaper)
{
    const auto option = GBPaperOption::borderlessPaperOptionForPaperName("na-letter");
    EXPECT_TRUE(option->isCompatibleWithPaper(genericPaper("na-letter")));
    EXPECT_TRUE(option->isCompatibleWithPaper(genericPaper("na-letter-borderless")));
    EXPECT_FALSE(option->isCompatibleWithPaper(genericPaper("iso-a4")));
    // The size is that of letter, but matching goes by name, and a paper with a null name matches
    // nothing.
    EXPECT_FALSE(option->isCompatibleWithPaper(GBPaper(QString(), { 612, 792 }, { 0, 0, 612, 792 })));
}

TEST(GBPaperOption, ArchiveRoundTripKeepsCompositions)
{
    QList<GBContentComposition> compositions;
    for (const char *name : { "full-page-composition", "two-2.5x3.25-composition", "two-64x84-composition" })
        compositions.append(*GBContentComposition::compositionWithName(name));
    // The default is the last of the three compositions, so a restore that fell back to the first
    // one would be noticed.
    const auto option
        = *GBPaperOption::borderlessPaperOptionForPaperName("photo-4x6-10x15", compositions, compositions[2]);
    const auto back = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBPaperOption>(
        platform::KeyedArchiver::archivedData(option));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, option);
    EXPECT_EQ(back->allowedContentCompositions(), compositions);
    EXPECT_EQ(back->defaultContentComposition(), compositions[2]);
    // Looks inside a restored composition, beyond what the list comparison above reports.
    EXPECT_TRUE(back->allowedContentCompositions()[1].isContentSizeSpecified());
}
