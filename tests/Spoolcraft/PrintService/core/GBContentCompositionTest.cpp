/*
 * Checks the mapping from composition names to a mode, a content size and display units, and how
 * these values survive comparison, copying and archiving. Compositions are looked up by name;
 * whether the size counts as specified is a separate flag, which decides what a copy keeps.
 */
#include "GBContentComposition.h"

#include <gtest/gtest.h>

TEST(GBContentComposition, KnownNamesGiveTheirModeAndSize)
{
    struct Case
    {
        const char *name;
        qint32 mode;
        bool specified;
        // Sizes are in points, 72 to the inch: 3.5 by 5 inches is 252 by 360. For the "two-" names
        // the width comes from the second number and the height is twice the first: 3.25 * 72 =
        // 234 and 2 * 2.5 * 72 = 360. The 64x84 row is in millimetres, hence the division by 25.4.
        QSizeF size;
        int units;
    } cases[] = {
        { "full-page-composition", 0, false, { 0, 0 }, 0 },
        { "custom-composition", 0, false, { 0, 0 }, 0 },
        { "3x5-composition", 0, true, { 216, 360 }, 0 },
        { "3.5x5-composition", 0, true, { 252, 360 }, 0 },
        { "4x6-composition", 0, true, { 288, 432 }, 0 },
        { "5x7-composition", 0, true, { 360, 504 }, 0 },
        { "two-2.5x3.25-composition", 1, true, { 234, 360 }, 2 },
        { "two-64x84-composition", 1, true, { 84 * 72 / 25.4, 128 * 72 / 25.4 }, 1 },
        { "someone-elses-composition", 0, false, { 0, 0 }, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto composition = GBContentComposition::compositionWithName(c.name);
        ASSERT_TRUE(composition);
        EXPECT_EQ(composition->name(), c.name);
        EXPECT_EQ(composition->compositionMode(), c.mode);
        EXPECT_EQ(composition->isContentSizeSpecified(), c.specified);
        EXPECT_DOUBLE_EQ(composition->contentSize().width(), c.size.width());
        EXPECT_DOUBLE_EQ(composition->contentSize().height(), c.size.height());
        EXPECT_EQ(composition->contentCompositionDisplayUnits(), c.units);
        EXPECT_EQ(composition->isFullPageContent(), QString(c.name) == "full-page-composition");
        EXPECT_EQ(composition->isCustomContentSize(), QString(c.name) == "custom-composition");
    }
    EXPECT_NEAR(
        GBContentComposition::compositionWithName("two-64x84-composition")->contentSize().width(), 238.110, 1e-3);
    // A null name gives no composition, whereas an unknown name above gives one with a zero size.
    EXPECT_FALSE(GBContentComposition::compositionWithName(QString()));
}

TEST(GBContentComposition, EqualityIgnoresTheContentSize)
{
    const GBContentComposition a("4x6-composition", 0, { 288, 432 });
    const GBContentComposition b("4x6-composition", 0, { 100, 100 });
    EXPECT_EQ(a, b);
    // Objects that compare equal must hash equal, so the size has to stay out of the hash as well.
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_NE(a, GBContentComposition("4x6-composition", 1, { 288, 432 }));
    EXPECT_NE(a, GBContentComposition("5x7-composition", 0, { 288, 432 }));
}

TEST(GBContentComposition, CopyKeepsOnlyASpecifiedSize)
{
    auto loose = *GBContentComposition::compositionWithName("custom-composition");
    // Setting a size stores it but does not make it a specified one, so the copy below falls back
    // to 0 by 0.
    loose.setContentSize({ 300, 200 });
    EXPECT_FALSE(loose.isContentSizeSpecified());
    EXPECT_EQ(loose.contentSize(), QSizeF(300, 200));
    const GBContentComposition looseCopy = loose.copy();
    EXPECT_EQ(looseCopy.contentSize(), QSizeF(0, 0));
    EXPECT_FALSE(looseCopy.isContentSizeSpecified());

    auto fixed = *GBContentComposition::compositionWithName("5x7-composition");
    fixed.setContentSize({ 361, 505 });
    // The copy takes the current size, 361 by 505, and not the 360 by 504 that belongs to the
    // name.
    const GBContentComposition fixedCopy = fixed.copy();
    EXPECT_TRUE(fixedCopy.isContentSizeSpecified());
    EXPECT_EQ(fixedCopy.contentSize(), QSizeF(361, 505));
}

TEST(GBContentComposition, ArchiveRoundTrip)
{
    const auto original = *GBContentComposition::compositionWithName("two-64x84-composition");
    const auto back = platform::KeyedUnarchiver::unarchiveObjectOfClass<GBContentComposition>(
        platform::KeyedArchiver::archivedData(original));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, original);
    EXPECT_TRUE(back->isContentSizeSpecified());
    EXPECT_EQ(back->contentSize(), original.contentSize());
    EXPECT_EQ(back->contentCompositionDisplayUnits(), 1);
    // Only the end of the description is compared; whatever stands before the brace is left open.
    EXPECT_TRUE(back->description().endsWith("{\n\tname: two-64x84-composition,\n\tmode: 1\n}"));
}
