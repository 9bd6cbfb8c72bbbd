/*
 * Exercises a wrapper over POSIX regular expressions: how type and case become compile flags, what
 * a pattern that cannot be compiled does, and how searching differs from matching the whole
 * string. The second argument of match() selects whole-string matching.
 */
#include "foundation/GBRegexPattern.h"

#include <gtest/gtest.h>

TEST(GBRegexPatternTest, OptionsFollowTypeAndCase)
{
    EXPECT_EQ(GBRegexPattern("a", false, GBRegexPattern::BasicType).options(), 0);
    EXPECT_EQ(GBRegexPattern("a", true, GBRegexPattern::BasicType).options(), REG_ICASE);
    // A nonzero type selects extended syntax: 7 here and 1 below both yield REG_EXTENDED.
    EXPECT_EQ(GBRegexPattern("a", false, 7).options(), REG_EXTENDED);
    EXPECT_EQ(GBRegexPattern("a", true, 1).options(), REG_EXTENDED | REG_ICASE);
}

TEST(GBRegexPatternTest, NullOrBrokenPatternsNeverMatch)
{
    GBRegexPattern nullPattern(QString(), false, 0);
    EXPECT_EQ(nullPattern.expression(), nullptr);
    EXPECT_FALSE(nullPattern.match("", false));
    EXPECT_FALSE(nullPattern.match("anything", false));

    // In basic syntax "\(" opens a group, so the missing "\)" makes compilation fail. The
    // expression stays null and even the literal text "ab(" is not matched.
    GBRegexPattern broken("ab\\(", false, 0);
    EXPECT_EQ(broken.expression(), nullptr);
    EXPECT_FALSE(broken.match("ab(", false));

    GBRegexPattern good("ab", false, 0);
    EXPECT_NE(good.expression(), nullptr);
}

TEST(GBRegexPatternTest, SearchAndWholeStringMatching)
{
    struct Case
    {
        const char *pattern;
        bool caseInsensitive;
        int type;
        const char *text;
        bool search;
        bool whole;
    };
    // The last two columns are the expected search and whole-string results. In "2200dn" the
    // digits match but "dn" is left over, so only the search succeeds. "bücher" has 6 characters
    // but 7 bytes, and a whole match has to end at byte 7.
    const Case cases[] = {
        { "Corin", false, 0, "NQ Corin 2200", true, false },
        { "corin", false, 0, "NQ Corin 2200", false, false },
        { "corin", true, 0, "NQ Corin 2200", true, false },
        { "NQ Corin [0-9]*", false, 0, "NQ Corin 2200", true, true },
        { "NQ Corin [0-9]*", false, 0, "NQ Corin 2200dn", true, false },
        // Basic syntax: "+" and "|" are plain characters; extended syntax gives them meaning.
        { "a+", false, 0, "a+", true, true },
        { "a+", false, 0, "aa", false, false },
        { "a+", false, 1, "aa", true, true },
        { "x|y", false, 1, "y", true, true },
        // Ranges are code point ranges whatever the locale: [A-Z] holds no lower-case letter.
        { "C[A-Z][0-9]", false, 0, "Cx4", false, false },
        { "C[A-Z][0-9]", false, 0, "CX4", true, true },
        // Whole-string length counts UTF-8 bytes.
        { "b.cher", false, 0, "bücher", true, true },
        { "", false, 0, "", true, true },
    };
    for (const Case &c : cases) {
        GBRegexPattern pattern(QString::fromUtf8(c.pattern), c.caseInsensitive, c.type);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(pattern.match(text, false), c.search) << c.pattern << " / " << c.text;
        EXPECT_EQ(pattern.match(text, true), c.whole) << c.pattern << " / " << c.text;
    }
}

TEST(GBRegexPatternTest, EmbeddedNulNeverMatchesAsAWhole)
{
    GBRegexPattern pattern("ab", false, 0);
    // Read as a C string this text ends after "ab" and would equal the pattern, so a whole match
    // must take the full five characters into account.
    const QString text = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    EXPECT_FALSE(pattern.match(text, true));
}
