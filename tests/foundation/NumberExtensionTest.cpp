/*
 * Checks that a byte count is shown in the largest unit it fills, cut down to a whole number and
 * put into a localized format.
 */
#include "foundation/NumberExtension.h"

#include "platform/Bundle.h"

#include <gtest/gtest.h>

TEST(NumberExtension, FileSizesInWholeUnits)
{
    // Rows sit on both sides of each power of 1024: 1048575 is one byte short of 1 MB and shows
    // 1023 KB. GB is the top unit, so larger sizes just count higher.
    const struct
    {
        quint64 size;
        const char *key;
        quint64 shown;
    } cases[] = {
        { 0, "cNumberOfBytes", 0 },
        { 1023, "cNumberOfBytes", 1023 },
        { 1024, "cNumberOfKB", 1 },
        { 1048575, "cNumberOfKB", 1023 },
        { 1048576, "cNumberOfMB", 1 },
        { 1073741823, "cNumberOfMB", 1023 },
        { 1073741824, "cNumberOfGB", 1 },
        { 5497558138880ULL, "cNumberOfGB", 5120 },
        { 18446744073709551615ULL, "cNumberOfGB", 17179869183ULL },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        const QString format = platform::localizedString(c.key);
        ASSERT_TRUE(format.contains("%1")) << c.key;
        EXPECT_EQ(KRExtension::fileSizeStringRepresentation(c.size), format.arg(c.shown));
    }
    EXPECT_EQ(KRExtension::fileSizeStringRepresentation(1536), "1 KB");
}
