/*
 * Checks the plain functions that turn stored ranges, typed characters and field texts into one
 * another, with no view involved. Two conventions meet here: the opening choice and the row text
 * take zero-based ranges, while the keystroke and field functions take ranges whose start is a
 * page number, so { 1, 10 } is pages 1 to 10.
 */
#include "Sources/printconfig/KRPageRangeValues.h"

#include <gtest/gtest.h>

namespace {

using KRPageRangeValues::Choice;

TEST(KRPageRangeValuesTest, OpeningChoiceFollowsStoredRange)
{
    const GBRange whole { 0, 10 };
    EXPECT_EQ(KRPageRangeValues::initialChoice({ 0, 10 }, whole), Choice::AllPages);
    EXPECT_EQ(KRPageRangeValues::initialChoice({ 4, 1 }, whole), Choice::SinglePage);
    EXPECT_EQ(KRPageRangeValues::initialChoice({ 1, 4 }, whole), Choice::MultiplePages);
    // A one-page document: its only page is the whole document.
    EXPECT_EQ(KRPageRangeValues::initialChoice({ 0, 1 }, { 0, 1 }), Choice::AllPages);
}

// One edit: removed characters starting at position in text give way to replacement, and accepted
// is the expected verdict on the result.
struct KeystrokeCase
{
    QString text;
    qsizetype position;
    qsizetype removed;
    QString replacement;
    bool accepted;
};

TEST(KRPageRangeValuesTest, KeystrokesAreCheckedAgainstThePageCount)
{
    const GBRange nine { 1, 9 };
    const QList<KeystrokeCase> cases = {
        { "", 0, 0, "9", true }, { "1", 1, 0, "0", false }, // 10 in a 9-page document
        { "", 0, 0, "0", false }, { "", 0, 0, "a", false },
        { "", 0, 0, "2a", false }, // pasted text mixing digits and letters
        { "", 0, 0, "-1", false }, { "5", 0, 1, "", true }, // deleting to empty
        { "", 0, 0, "12", false }, { "", 0, 0, "99999999999999999999999", false },
        { "3", 5, 0, "1", false }, // a position beyond the text
    };
    for (const KeystrokeCase &c : cases) {
        EXPECT_EQ(
            KRPageRangeValues::shouldChangeCharacters(c.text, c.position, c.removed, c.replacement, nine), c.accepted)
            << c.text.toStdString() << " + " << c.replacement.toStdString();
    }
    // The same edit that is refused for nine pages: "1" followed by "0" makes 10, which is now the
    // last page.
    EXPECT_TRUE(KRPageRangeValues::shouldChangeCharacters("1", 1, 0, "0", { 1, 10 }));
}

TEST(KRPageRangeValuesTest, FieldsGiveARangeOfPageNumbersOrNothing)
{
    const GBRange ten { 1, 10 };
    // Both ends count, so 3 to 7 gives a length of 7 - 3 + 1 = 5.
    EXPECT_EQ(KRPageRangeValues::rangeFromFields("3", "7", ten), (GBRange { 3, 5 }));
    EXPECT_EQ(KRPageRangeValues::rangeFromFields("4", "4", ten), (GBRange { 4, 1 }));
    EXPECT_EQ(KRPageRangeValues::rangeFromFields("7", "3", ten), GBRange {});
    EXPECT_EQ(KRPageRangeValues::rangeFromFields("", "3", ten), GBRange {});
    EXPECT_EQ(KRPageRangeValues::rangeFromFields("3", "", ten), GBRange {});
    EXPECT_EQ(KRPageRangeValues::rangeFromFields("1", "10", ten), (GBRange { 1, 10 }));
    EXPECT_EQ(KRPageRangeValues::rangeFromFields("1", "11", ten), GBRange {});

    EXPECT_EQ(KRPageRangeValues::fieldsForRange({ 2, 4 }, ten), qMakePair(QString("2"), QString("5")));
    // No texts for a range that leaves the document: page 0 comes before the first page, and 8 + 4
    // - 1 = 11 comes after the tenth.
    EXPECT_EQ(KRPageRangeValues::fieldsForRange({ 0, 4 }, ten), qMakePair(QString(), QString()));
    EXPECT_EQ(KRPageRangeValues::fieldsForRange({ 8, 4 }, ten), qMakePair(QString(), QString()));
}

TEST(KRPageRangeValuesTest, RowValueText)
{
    // Zero-based input again: { 0, 3 } reads as pages 1 to 3, and a single page shows one number,
    // 4 + 1 = 5.
    EXPECT_EQ(KRPageRangeValues::rowValueText({ 0, 3 }, 10), "1 - 3");
    EXPECT_EQ(KRPageRangeValues::rowValueText({ 4, 1 }, 10), "5");
    // The whole document must not be shown as a span of numbers; the wording itself is left open
    // here.
    EXPECT_NE(KRPageRangeValues::rowValueText({ 0, 10 }, 10), "1 - 10");
}

} // namespace
