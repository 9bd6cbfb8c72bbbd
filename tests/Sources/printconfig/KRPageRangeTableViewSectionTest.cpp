/*
 * Exercises a page range section the way its table and fields would, checking rows, selected range
 * and reports against one another. Ranges are zero-based { start, length } pairs, while the texts
 * in the pickers and the wheel are page numbers counted from 1. A section is built from the
 * document's range and the stored range; row choices and typed texts then change it, and a
 * recorder set as delegate collects what it reports.
 */
#include "Sources/printconfig/KRPageRangeTableViewSection.h"

#include <gtest/gtest.h>

namespace {

// The range is read back from the section inside the callback, so an entry is right only if the
// section stored its new range before reporting.
class PageRangeSectionRecorder : public KRPageRangeTableViewSectionDelegate
{
public:
    void pageRangeTableViewSectionDidChangeRange(KRPageRangeTableViewSection *section) override
    {
        ranges.push_back(section->selectedRange());
    }
    void tableViewSectionNeedsReload(KRTableViewSection *) override { ++reloads; }
    std::vector<GBRange> ranges;
    int reloads = 0;
};

// value() yields a null pointer for a row outside the list, so a missing row counts as a mismatch
// instead of an invalid access.
template <typename T> bool pageRangeRowIs(const KRPageRangeTableViewSection &section, qsizetype row)
{
    return std::dynamic_pointer_cast<T>(section.pageRangeElements().value(row)) != nullptr;
}

TEST(KRPageRangeTableViewSectionTest, OpeningChoiceAndPickerFollowTheStoredRange)
{
    KRPageRangeTableViewSection all({ 0, 10 }, { 0, 10 });
    EXPECT_EQ(all.numberOfRows(), 3u);
    EXPECT_TRUE(pageRangeRowIs<KRPageRangeAllPagesSectionElement>(all, 0));
    EXPECT_EQ(all.selectedRange(), (GBRange { 0, 10 }));

    // The wheel sits directly below the chosen row: single page is row 1, so its picker is row 2
    // and the section grows to four rows.
    KRPageRangeTableViewSection single({ 0, 10 }, { 4, 1 });
    ASSERT_EQ(single.numberOfRows(), 4u);
    EXPECT_TRUE(pageRangeRowIs<KRPageRangeSinglePagePickerSectionElement>(single, 2));
    EXPECT_EQ(single.selectedRange(), (GBRange { 4, 1 }));

    KRPageRangeTableViewSection multiple({ 0, 10 }, { 1, 4 });
    ASSERT_EQ(multiple.numberOfRows(), 4u);
    const auto picker
        = std::dynamic_pointer_cast<KRPageRangeMultiplePagesPickerSectionElement>(multiple.pageRangeElements()[3]);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->firstText(), "2");
    EXPECT_EQ(picker->lastText(), "5");
}

TEST(KRPageRangeTableViewSectionTest, TypedRangesAndChoicesAreReported)
{
    KRPageRangeTableViewSection section({ 0, 10 }, { 1, 4 });
    PageRangeSectionRecorder recorder;
    section.setDelegate(&recorder);
    const auto picker
        = std::dynamic_pointer_cast<KRPageRangeMultiplePagesPickerSectionElement>(section.pageRangeElements()[3]);
    // "3" to "7" becomes start 2 and length 5. The reversed pair has no pages, yet it is still
    // reported, as an empty range.
    picker->setTexts("3", "7");
    picker->setTexts("7", "3");
    ASSERT_EQ(recorder.ranges.size(), 2u);
    EXPECT_EQ(recorder.ranges[0], (GBRange { 2, 5 }));
    EXPECT_EQ(recorder.ranges[1], GBRange {});

    // Choosing the selected row again changes nothing; all pages removes the picker row.
    section.updateWithRowSelected(2);
    EXPECT_EQ(recorder.ranges.size(), 2u);
    section.updateWithRowSelected(0);
    EXPECT_EQ(section.numberOfRows(), 3u);
    EXPECT_EQ(recorder.ranges.back(), (GBRange { 0, 10 }));
    // The picker keeps what was typed for when it comes back.
    section.updateWithRowSelected(2);
    EXPECT_EQ(picker->firstText(), "7");
    // The recorder is declared after the section and so is destroyed first; clearing the delegate
    // leaves the section no pointer to it.
    section.setDelegate(nullptr);
}

TEST(KRPageRangeTableViewSectionTest, WithoutPagesOnlyAllPagesCanBeChosen)
{
    KRPageRangeTableViewSection section({ 0, 0 }, { 0, 0 });
    section.updateWithRowSelected(1);
    section.updateWithRowSelected(2);
    EXPECT_TRUE(std::dynamic_pointer_cast<KRPageRangeAllPagesSectionElement>(section.selectedElement()));
    EXPECT_EQ(section.numberOfRows(), 3u);
}

TEST(KRPageRangeTableViewSectionTest, WheelRowsArePageNumbers)
{
    KRPageRangeSinglePagePickerSectionElement wheel({ 0, 3 });
    EXPECT_EQ(wheel.numberOfRows(), 3u);
    EXPECT_EQ(KRPageRangeSinglePagePickerSectionElement::titleForRow(0), "1");
    wheel.setSelectedRange({ 5, 1 }); // outside: unchanged
    EXPECT_EQ(wheel.selectedRange(), (GBRange { 0, 1 }));
    wheel.didSelectRow(2);
    EXPECT_EQ(wheel.selectedRange(), (GBRange { 2, 1 }));
}

} // namespace
